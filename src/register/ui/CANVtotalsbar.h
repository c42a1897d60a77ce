#pragma once

#include "controls/ui/OpensOnce.h"
#include "register/THRCanvTotalsBar.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class CANVtotalsbar;
class QMenu;
class QPainter;

// The totals bar's polling timer: every 500 ms it looks whether the worker
// has finished and hands its texts to the bar. A result that no longer
// belongs to the bar's account is never shown.
class TIMERCanvTotalsBar : public QTimer {
    Q_OBJECT
public:
    explicit TIMERCanvTotalsBar(QObject* parent = nullptr);
    QPointer<CANVtotalsbar> MyCanvas;
    THRCanvTotalsBar* MyThread = nullptr;

    static constexpr int kPeriodMs = 500;

    void Event_Action();
};

// The strip under a register that shows the account's chosen totals side by
// side (WinMain.CanvTotals and the separate account window's). The register
// it sits under sets its account; a press on a field picks that field's
// kind, which is stored per account.
class CANVtotalsbar : public QWidget, public OpensOnce {
    Q_OBJECT
public:
    explicit CANVtotalsbar(QWidget* parent = nullptr);
    ~CANVtotalsbar() override;

    // Shows the kind pop-up and answers the chosen action (null when
    // dismissed); tests answer for the user.
    static std::function<QAction*(QMenu& menu, const QPoint& at)> popUpMenu;

    qint64 MyAccountFor = 0;               // 0: no account, nothing drawn, presses open nothing
    QVector<int> MyTotalTypes;             // the kind of each field, 101 positions
    QVector<QString> MyCalculatedTotals;   // the texts handed over by the timer
    QStringList ItemTypeDescriptions;      // the kind names, filled at open
    bool HasUpdated = false;
    int totalsloaded = 0;
    bool IsLoading = false;
    // The last pass could not read the company file: the bar says so in
    // place of its fields rather than showing them blank.
    bool couldNotBeRead = false;
    std::unique_ptr<THRCanvTotalsBar> myThr;
    TIMERCanvTotalsBar* MyTimer = nullptr;
    QPointer<QWidget> myProgressWheel;

    // Raised at the end of the bar's own open.
    std::function<void()> Open;

    void drawall(QPainter& g);
    void LoadTotals(bool force);
    void CreateMyDrawPict(QPainter& g);
    void showpopupfor(int x);
    int FieldsVisible() const;
    void ClearStuff();
    // Stores the kinds of fields 0..20 for MyAccountFor; false when the write
    // failed (shown). The kinds in memory stay as they are either way.
    bool SaveFieldsToAccount();
    void LoadFieldsFromAccount();
    void StartThreadedLoad(int fieldCount);

protected:
    void openEvent() override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Repaints at once, or asks for a paint while one is under way.
    void repaintNow();
    bool painting_ = false;
};
