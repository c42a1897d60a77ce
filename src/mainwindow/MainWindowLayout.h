#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// The design of the company window: every control with its container, page,
// place, edge locks, visibility and tab place at creation, in creation order
// (a later control lies above an earlier one). Places are in the window's
// content coordinates, also for a control inside another one.
namespace MainWindowLayout {

enum Lock : int { L = 1, T = 2, R = 4, B = 8 };

// Keeps a control's distances to the locked edges of the content area: a
// control locked on two opposite edges stretches, one locked on a single
// edge keeps its size and follows that edge.
struct EdgeAnchor {
    QRect rect;       // the control's place when the content had `reference` size
    QSize reference;
    int locks = L | T;
    QRect at(const QSize& content) const;
};

struct Control {
    QString name;        // "AccountFilter(2)" for a member of the control array
    QString className;   // the class the design gives it
    QString container;   // empty: the window
    int page = -1;       // page of PagePanel1, -1 for none
    QRect rect;          // at the design content size
    int locks = L | T;
    bool visible = true;
    int tab = 0;
};

inline constexpr QSize kDesignContent{854, 530};

const QList<Control>& controls();
// The control of that name, or null.
const Control* find(const QString& name);
// Where the design puts the control when the content has this size.
QRect placeAt(const QString& name, const QSize& content);

// The non-visual members: timers with their periods.
inline constexpr int kRecurringPeriodMs = 600000;  // TMrecurringtrans, repeating
inline constexpr int kStartupCheckDelayMs = 1000;  // Timer2, one tick
inline constexpr int kBalanceRepaintPeriodMs = 1000;  // TimerCheckUpdateAccountListBalances, repeating

// The rows of the people filter pop-up.
const QStringList& peopleFilterRows();

}  // namespace MainWindowLayout
