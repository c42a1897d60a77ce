#pragma once

#include "bills/BillCommands.h"
#include "bills/BillEntry.h"
#include "bills/PayBills.h"
#include "controls/ui/LocalizedWindow.h"
#include "data/AfterChange.h"

#include <QHash>

#include <optional>

class B11ComboBox;
class LocalizedCheckBox;
class LocalizedPushButton;
class LocalizedStaticText;
class QComboBox;
class QLabel;
class alternatelistbox;
struct ListCellGraphics;

// The window in which bills are paid (type 6) or expected payments received
// (type 5): the open items of the payable or receivable accounts, ticked and
// edited in place, then moved onto the chosen account by OK. One shared
// window, destroyed on close; asking for it again prepares it in place.
class WinPayBills : public LocalizedWindow, public PayBillsWindow, public DrawnView {
    Q_OBJECT
public:
    ~WinPayBills() override;
    static WinPayBills* instance();
    static WinPayBills* existing();
    // Fills the bill commands' seam.
    static void install();

    int AccountTypeHere = BillEntry::Payable;
    QString PrevStringForEdit;

    LocalizedStaticText* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    B11ComboBox* CombAccountTo = nullptr;
    QLabel* StaticText3 = nullptr;
    QComboBox* MyComboField = nullptr;
    QLabel* STbalance = nullptr;
    alternatelistbox* ListBox1 = nullptr;
    LocalizedCheckBox* CheckBox1 = nullptr;
    LocalizedPushButton* PushButton2 = nullptr;  // Cancel
    LocalizedPushButton* PushButton1 = nullptr;  // OK

    void PrepForType(int accountType) override;
    void IRFloadtransactions();
    void CalcBalanceFromPayments();
    bool CheckAccount();
    bool DoSave();

    void CombAccountTo_Change() { CalcBalanceFromPayments(); }
    // The balance line converts the ticked amounts at the rates of now: a
    // rate changed meanwhile, on whatever road, shows before OK pays by it.
    void DrawAnew() override { CalcBalanceFromPayments(); }
    bool ListBox1_CellClick(int row, int column);
    void ListBox1_CellAction(int row, int column);
    bool ListBox1_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int y);
    void CheckBox1_Action();
    void PushButton1_Action();
    void PushButton2_Action() { close(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WinPayBills(QWidget* parent = nullptr);
    void ListBox1_Open();
    bool Window_KeyDown(const QString& key);
    // Opens a cell for editing in place, keeping its text to put back.
    void editCell(int row, int column);
    // A key the list got with no cell open: a character typed goes into the
    // selected row's cell last edited (Date at first), opened for it.
    bool ListBox1_KeyDown(const QString& key);
    qint64 chosenAccount() const;
    // Fills a row's cells and tags from an item.
    void showItem(int row, const PayBills::OpenItem& item);
    // The rows of items the file no longer holds as listed show them (every
    // line of their splits) as they now are, with what the user typed in
    // them and their ticks, save what the save dropped or left unticked; a
    // row no longer open or no longer on file leaves the list and the Total.
    void showAsNow(const PayBills::Paid& paid);
    // The row as the user left it.
    PayBills::TickedRow rowAsTyped(int row) const;
    // Each listed item as the file held it, and what the user set in its
    // row, by ID.
    QHash<qint64, PayBills::Listed> listed_;
    QHash<qint64, PayBills::TypedCells> typed_;
    // Takes what an edit gave: into the row, a date into every line of its
    // item.
    void take(int row, int column, const PayBills::CellEdit& edit);
    // The cell being edited, the column edited last, and whether the user
    // changed the open cell's text.
    PayBills::CellSpot editing_{};
    int lastColumn_ = 1;
    bool cellTyped_ = false;
    // A cell whose typed text was refused: opened again with it, for the
    // user to mend or drop with Escape.
    struct RefusedCell {
        PayBills::CellSpot spot;
        QString typed;
    };
    std::optional<RefusedCell> refused_;
    void reopenRefused();
    // The open cell holds a refused text, told of and not touched since.
    bool toldOpen_ = false;
};
