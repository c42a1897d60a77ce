#pragma once

#include <QObject>

class WinMain;

// Page 2 of the main window's page panel: the recurring items, their next
// dates and the count of occurrences awaiting review. It works the controls
// the main window lays out for the page and lives as long as the window.
class RecurringItemsPage : public QObject {
    Q_OBJECT
public:
    explicit RecurringItemsPage(WinMain& window);

    // The page of a window, or null before one was attached.
    static RecurringItemsPage* of(const WinMain& window);

    // Rebuilds the list and the count state; a failure ends it quietly.
    void IRFLoadRecurringItems();

    void LBRecurringItems_Open();
    void LBRecurringItems_DoubleClick();
    bool LBRecurringItems_KeyDown(const QString& key);
    void PBReviewPendingRecur_Action();
    void BTNRecurAdd_Action();
    void BTNRecurDelete_Action();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintBack();
    void paintBottom();
    WinMain& w_;
};
