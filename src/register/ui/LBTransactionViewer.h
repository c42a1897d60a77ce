#pragma once

#include "controls/ui/alternatelistbox.h"
#include "register/RegisterLoad.h"
#include "register/RunningBalances.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CANVtotalsbar;

// The register list: one account's transactions under the ten register
// columns, with the blank entry row, its totals bar and its cell editors.
// The window that hosts it sets it up and calls LoadAccount for the account
// to show.
class LBTransactionViewer : public alternatelistbox, public RegisterListTarget {
    Q_OBJECT
public:
    explicit LBTransactionViewer(QWidget* parent = nullptr);
    ~LBTransactionViewer() override;

    // ---- state the host and the loader write
    qint64 MyAccountFrom = -1;  // the account shown, -1 for none
    int AddedFuturesLine = -1;  // the row of the current-date line, -1 for none
    int MYAccountType = 0;      // type code of the account shown
    // ---- the open cell edit, -2 while no cell is edited
    qint64 CurrentlyEditingRecord = -2;
    int CurrentEditRow = -2;
    int CurrentEditColumn = -2;
    bool IsEditing = false;       // a cell editor is open
    bool ChangedCurrent = false;  // the edited row holds unsaved changes

    // ---- links made once by the hosting window
    QPointer<QWidget> myprogressWheel;
    QPointer<QWidget> MyEditingField;
    QPointer<QWidget> MYComboField;
    CANVtotalsbar* CANVtotals = nullptr;

    // ---- the loader and the running-balance worker, made with the list
    std::unique_ptr<MyTransLoadThread> mythr;
    std::unique_ptr<THRLoadBalancesForListbox> MBalThr;

    // The comma-separated widths of the ten columns ("*" shares what is
    // left, 0 hides the column).
    QString ColumnWidths() const { return columnWidths_; }
    void setColumnWidths(const QString& widths);
    // Alignment codes: 0 default (left), 1 left, 2 centred, 3 right.
    int ColumnAlignment(int column) const { return alignments_.value(column, 0); }
    void setColumnAlignment(int column, int alignment);
    int ColumnType(int column) const { return rows().ColumnType(column); }
    void setColumnType(int column, int type) { rows().setColumnType(column, type); }
    // False: the vertical scroll bar is always shown.
    bool AutoHideScrollbars() const;
    void setAutoHideScrollbars(bool hide);

    // Starts loading the account's rows in the background and returns at
    // once: a running load and its balances are cancelled, the open edit is
    // dropped and the rows go (loadblank), the totals bar is pointed at the
    // account, and the rows, the blank entry row and then the running
    // balances arrive over the following ticks.
    void LoadAccount(qint64 accountID, bool loadblank, bool editthatblank);
    // Stops a running load and its balances; nothing more of them reaches
    // the list.
    void CancelLoad();
    // Appends the blank entry row (today's date, "Payee...", "Account...")
    // and selects it.
    void AddBlankLine() override;
    // Starts the running-balance worker over a load's records.
    void PutInBalancesThreaded(const BalanceRows& balanceRows);
    // Recomputes column 9 at once from the rows; a threaded run still going
    // is cancelled, and the totals it had yet to reload are reloaded here.
    void PutInBalances();
    // Rewrites register row `row` from the transaction, on the main thread
    // (the account argument plays no part: the register's account is
    // MyAccountFrom). A transaction that gives no row leaves the row as it
    // was; no balance is computed and column 9 is never written.
    void DoActualAccountLoad(qint64 accountID, qint64 transactionID, int row);
    // Ends the open cell edit; reloadNot true drops it without reloading its
    // row from the company file.
    void InputCancelled(bool reloadNot);
    // Opens (or, with keep, places again) the cell editor over a cell; a row
    // of -2 does nothing.
    void EditRecord(qint64 record, int row, int column, bool keep);
    // Makes the two cell editors (a text field and a completing combo) as
    // children of `host`, the window holding the list, and links them in.
    void MakeCellEditors(QWidget* host);
    // Checks and writes the edited row; False keeps the edit open.
    bool SaveRecord(bool askConfirmation, bool restoreOnDecline);
    // Hides both cell editors without saving or reloading.
    void HideInputs();

    // ---- row commands
    // Writes only the Reconciled mark of one transaction.
    void DoSaveRec(qint64 transactionID, bool reconciled);
    // Opens the selected row in the transaction editor (the blank row: a new
    // transaction to this account), saving a changed row first.
    void EditSelectedTransactionInSeparateWindow();
    void TellDeleteTransaction();
    void DoDuplicate();

    // Filled by the register loader and the in-place editing; each does
    // nothing while empty. Tests record the calls.
    struct Seams {
        std::function<void(LBTransactionViewer&, qint64 accountID, bool loadblank, bool editthatblank)> LoadAccount;
        std::function<void(LBTransactionViewer&, bool reloadNot)> InputCancelled;
        std::function<void(LBTransactionViewer&, qint64 record, int row, int column, bool keep)> EditRecord;
    };
    static Seams& seams();

    // RegisterListTarget
    ListBoxModel& LoadedRows() override { return rows(); }
    void LoadEnded(int addedFuturesLine, std::shared_ptr<BalanceRows> balanceRows) override;
    void BalancesLoaded() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool Event_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int y) override;

private:
    void applyColumnWidths();
    QString columnWidths_;
    QVector<int> alignments_;
};
