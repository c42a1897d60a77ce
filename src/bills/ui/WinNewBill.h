#pragma once

#include "bills/BillCommands.h"
#include "bills/BillEntry.h"
#include "controls/ui/LocalizedWindow.h"

class CanvCalendarOpener;
class LocalizedPushButton;
class LocalizedStaticText;
class QComboBox;
class QLabel;
class SelectAllEditField;
class moneyfield;

// The small window in which a payable bill or an expected receivable payment
// is entered ahead of its payment. One shared window, destroyed on close;
// asking for it again while it is open prepares it in place. It has no
// close box, and a close from the window manager counts as Cancel.
class WinNewBill : public LocalizedWindow, public NewBillWindow {
    Q_OBJECT
public:
    // The shared window, made on first use; existing() does not make one.
    static WinNewBill* instance();
    static WinNewBill* existing();
    // Fills the bill commands' seam.
    static void install();

    qint64 CurrentAPARAccountNumber = 0;
    int AccountTypeHere = BillEntry::Payable;
    bool boolloading = false;
    // The exchange rate of the last currency picked, as locale money text;
    // empty for none (stored as 0: the currency table's rate).
    QString EDexchangerate;

    LocalizedStaticText* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    SelectAllEditField* DateField = nullptr;
    CanvCalendarOpener* CanvCalendarOpener1 = nullptr;
    QLabel* StaticText3 = nullptr;
    QComboBox* CombAccountTo = nullptr;
    QLabel* StaticText5 = nullptr;
    QComboBox* CombPayee = nullptr;
    LocalizedStaticText* StaticText4 = nullptr;
    moneyfield* EditField1 = nullptr;
    QComboBox* PopCurrency = nullptr;
    LocalizedStaticText* StaticText41 = nullptr;
    SelectAllEditField* EditField11 = nullptr;
    LocalizedPushButton* PushButton3 = nullptr;  // Create Another
    LocalizedPushButton* PushButton2 = nullptr;  // Cancel
    LocalizedPushButton* PushButton1 = nullptr;  // OK

    void PrepForType(int accountType, qint64 accountID) override;
    void CreateSemiBlank() override;
    bool DoSave();
    bool CheckAccount();
    bool CheckPayee();
    void loadcurrencies(const QString& currencyID);

    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void PopCurrency_Change();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit WinNewBill(QWidget* parent = nullptr);
    BillEntry::Form form() const;
    bool Window_KeyDown(const QString& key);
};
