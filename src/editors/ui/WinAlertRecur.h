#pragma once

#include "controls/ui/LocalizedWindow.h"
#include "data/RecurringDue.h"
#include "editors/RecurredItems.h"

#include <QPointer>

class LocalizedPopupMenu;
class LocalizedStaticText;
class QLabel;
class QPushButton;
class alternatelistbox;

// The Recurred Items sheet: the due occurrences the checks found, which
// Create enters as transactions and Later leaves for the next check. One
// sheet at a time, made by the reminder seam; it is deleted when it closes.
class WinAlertRecur : public LocalizedWindow {
    Q_OBJECT
public:
    explicit WinAlertRecur(QWidget* parent = nullptr);

    LocalizedStaticText* Label1 = nullptr;
    alternatelistbox* ListBox1 = nullptr;
    QLabel* StaticText1 = nullptr;
    LocalizedPopupMenu* PopupMenu1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton1 = nullptr;
    bool isloading = false;

    void AddItem(const QDateTime& date, qint64 recurringID);
    void domyendsort();
    void loadsettings();

    void PushButton1_Action();  // Create
    void PushButton2_Action() { close(); }  // Later
    void PopupMenu1_Change();
    void ListBox1_Open();
    bool ListBox1_CellClick(int row, int column, int x, int y);
    void ListBox1_CellAction(int row, int column);

    // The rows as Create reads them.
    QVector<RecurredItems::Row> rows() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    RecurredItems::Listed listed_;
};

// The reminder seam over the one sheet: the first showing makes it, its
// closing forgets it.
class RecurReminderWindow : public RecurReminderSheet {
public:
    void ShowOnMainWindow() override;
    void AddItem(const QDateTime& date, qint64 recurringID) override;
    void domyendsort() override;
    // The sheet now up, or null.
    WinAlertRecur* current() const { return sheet_; }

private:
    QPointer<WinAlertRecur> sheet_;
    // The opening of the company the sheet was made for.
    quint64 sheetOpening_ = 0;
};
RecurReminderWindow& recurReminderWindow();
