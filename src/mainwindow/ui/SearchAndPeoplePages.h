#pragma once

#include "mainwindow/THRSearch.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class LocalizedListBox;
class QLabel;
class WinMain;
struct ListCellGraphics;

// Polls one search run every 250 ms: moves its rows into the lists and, once
// the run was delivered, takes the rest, hides the wheel, shows the label
// over an empty results list (or that the file could not be read) and stops. A new run brings a new timer.
class TIMERSearch : public QTimer {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 250;
    explicit TIMERSearch(QObject* parent = nullptr);

    QPointer<LocalizedListBox> MyLB;
    THRSearch* MyThread = nullptr;
    QPointer<QWidget> MyProgressWheel;
    QPointer<QLabel> myNoResultsLabel;
    QPointer<LocalizedListBox> myContactLB;

    void Event_Action();

private:
    // Over the empty list: nothing found, or the company file not read.
    void showOnLabel(const QString& text);
};

// Pages 1 (search results) and 3 (people) of the main window's page panel,
// which share one search worker. It works the controls the main window lays
// out for them and lives as long as the window.
class SearchAndPeoplePages : public QObject {
    Q_OBJECT
public:
    explicit SearchAndPeoplePages(WinMain& window);
    ~SearchAndPeoplePages() override;

    static SearchAndPeoplePages* of(const WinMain& window);

    std::unique_ptr<THRSearch> MySearchThread;
    QPointer<TIMERSearch> MySearchTimer;

    void StartSearch();
    void EndSearch();
    void StartSearchThread(bool contactsOnly);
    void IRFLoadPeople();
    void TryDeletePeople();

    // ---- handlers
    void EDSearchField_TextChange();
    bool SearchField_KeyDown(int qtKey);
    void EditFind();
    void LBSearch_DoubleClick();
    bool LBSearch_CellBackgroundPaint(ListCellGraphics& g, int row, int column);
    bool LBSearch_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int y);
    void LBPeople_Open();
    void LBPeople_Change();
    void LBPeople_DoubleClick();
    bool LBPeople_KeyDown(const QString& key);
    void BTNPeopleAdd_Action();
    void BTNPeopleMerge_Action();
    void POPPeopleFilter_Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The IDs of the selected people rows, in list order.
    QList<qint64> selectedPeople() const;
    void paintPeopleBar();
    void paintStripesBelowResults();
    WinMain& w_;
};
