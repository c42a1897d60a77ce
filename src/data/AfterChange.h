#pragma once

#include <QList>
#include <QVector>

#include <functional>
#include <utility>

// What every writer of transactions calls after its change, and the seams
// through which that reaches the windows that show balances.
//
// The writer's order:
//   1. write the rows inside LedgerAction::Run, listing every touched account
//      in its LedgerAction::Owed;
//   2. Run marks the owed accounts, commits, then calls
//      Globals::UpdateAccountBalances(account, fiscalYear, skipTotals) once
//      per owed account, skipTotals true on every call but the last;
//   3. Globals::BroadCastTransaction(id) for each written row;
//   4. reload its own views.
// Deleted rows cannot be broadcast; deletions rely on step 2 alone. A writer
// never asks for a recalculation itself: one asked for outside Run would
// have no mark behind it.

// The register list of a window, as the propagation needs it.
class RegisterView {
public:
    virtual ~RegisterView() = default;
    // LBTransactionViewer.MyAccountFrom: the account shown (-1 for none).
    virtual qint64 MyAccountFrom() const = 0;
    // Reloads the row in place (or the whole register when it holds no row
    // with that ID) and, with putBalances, recomputes the running balances.
    virtual void LoadRecordBack(qint64 transactionID, bool putBalances) = 0;
};

// The main window's parts that show balances.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    virtual RegisterView& ListTransactions() = 0;
    // WinMain.IRFLoadTransactions: reloads the register for the selected
    // account; with none selected it cancels editing and clears the totals.
    virtual void IRFLoadTransactions() = 0;
    // After the account its register shows changed, as
    // SeparateAccountView::ReloadAfterAccountChange. A view that holds no
    // typed row has nothing more to do than reload.
    virtual void ReloadAfterAccountChange() { IRFLoadTransactions(); }
    // LBmainwinCanv.UpdateBalances: re-reads every account row's balance.
    virtual void UpdateListBalances() = 0;
    // Repaints WinMain.ListDorivori.
    virtual void RepaintList() = 0;
    // CANVtotalsbar.LoadTotals(force) on WinMain.CanvTotals, and its repaint.
    virtual void LoadTotals(bool force) = 0;
    virtual void RepaintTotals() = 0;
    // The company overview, while it shows: its figures are summed anew.
    virtual void ReloadOverview() {}
    // After the fiscal years changed: the year pop-up and the account list
    // are filled anew (WinMain.IRFLoadDorivori), and the search, while it
    // shows, runs again for the year now chosen.
    virtual void ReloadYears() {}
};

// One separate account window (WinViewDorivorIeparate).
class SeparateAccountView {
public:
    virtual ~SeparateAccountView() = default;
    virtual qint64 myaccountviewing() const = 0;
    virtual RegisterView& ListTransactions() = 0;
    virtual void IRFLoadTransactions() = 0;
    // After the account shown changed (its opening balance, date, type,
    // currency or parent): reloads the register whole, with the account's
    // new layout and signs; a row the user typed and has not saved comes
    // back into the reloaded rows as typed, its editor open.
    virtual void ReloadAfterAccountChange() = 0;
    virtual void LoadTotals(bool force) = 0;
    virtual void RepaintTotals() = 0;
};

// A window that converts amounts through the currency table, or picks its
// rows by the fiscal years, as it draws them (a report, a chart): drawn anew
// from the company file when either changes.
class DrawnView {
public:
    virtual ~DrawnView() = default;
    virtual void DrawAnew() = 0;
};

// Recomputes an account's stored balances in the background. The stored-
// balance worker is the one the program installs; tests install a recorder.
class BalanceRecalculator {
public:
    virtual ~BalanceRecalculator() = default;
    virtual void recalculate(qint64 accountID, qint64 fiscalYear) = 0;
    // Many accounts owed by one change (a rate that moves nearly every
    // account, typed key by key): one run for them all, each after the
    // other, rather than a run each side by side, which would each read the
    // file while the user types. The default asks for each alone.
    virtual void recalculateTogether(const QVector<std::pair<qint64, qint64>>& accounts) {
        for (const auto& [account, fiscalYear] : accounts)
            recalculate(account, fiscalYear);
    }
};

namespace AfterChange {
// The windows register themselves here; none is required. The main window
// sets itself (nullptr while it does not exist); the separate windows are
// listed in the window system's order, front to back.
void setMainWindow(MainWindowView* window);
MainWindowView* mainWindow();
void setSeparateWindows(std::function<QList<SeparateAccountView*>()> lister);
QList<SeparateAccountView*> separateWindows();
// Each drawn view lists itself while it is open.
void addDrawnView(DrawnView* view);
void removeDrawnView(DrawnView* view);
// nullptr restores the stored-balance worker.
void setRecalculator(BalanceRecalculator* recalculator);
BalanceRecalculator& recalculator();
// Puts every seam back to its default (tests).
void reset();
}  // namespace AfterChange

namespace Globals {

// Starts the recalculation of the account's stored balances (fiscalYear: a
// fiscal-year number, or ModYearSplit::EveryYear); unless skipTotals, then
// refreshes every view at once, without waiting for it.
void UpdateAccountBalances(qint64 accountID, qint64 fiscalYear, bool skipTotals);
// The same for many accounts at once (account, fiscal year), recalculated
// together (BalanceRecalculator::recalculateTogether).
void UpdateAccountBalancesTogether(const QVector<std::pair<qint64, qint64>>& accounts, bool skipTotals);
// Reloads the main register, re-reads the account list's balances, restarts
// the main totals bar, sums the overview anew when it shows, then does the
// same for every separate account window.
void UpdateAllTotals();
// Reloads the row in every register that shows one of its two accounts.
void BroadCastTransaction(qint64 transactionID);
// After the currency table changed how amounts convert (a rate, the default,
// per-item rates, currencies switched on or off), whether or not a stored
// balance moved: every display that converts at display time shows the new
// figures at once, as UpdateAllTotals does, and every open report and chart
// is drawn anew.
void ConversionsChanged();
// After a fiscal-year pass (a new start month, Refresh Year List), by
// whatever road it ran: the main window's year pop-up lists the years now
// held and names the year now chosen, and every register, the search, every
// totals bar, the overview and every open report and chart follow it.
void FiscalYearsChanged();
// Reloads every register that shows the account, its running balances and
// headings with it (after the account itself changed); a register with a
// typed, unsaved row keeps it (ReloadAfterAccountChange).
void ReloadRegistersOfAccount(qint64 accountID);
// Reloads every separate account window's register for the fiscal year
// chosen in the main window: the year is one setting for every register.
void ReloadSeparateRegisters();

// The accounts whose stored balances were written since the main window's
// timer last looked. Safe from any thread.
QVector<qint64> AccountBalanceUpdatedID();
// Lists the account once (used when recomputed balances have been stored).
void ListAccountBalanceUpdated(qint64 accountID);
// WinMain.TimerCheckUpdateAccountListBalances, every second: when accounts
// are listed, re-reads the account list's balances (so the list shows the
// stored values just written, not those it cached before), repaints it and
// empties the list. Returns whether it found any.
bool CheckUpdateAccountListBalances();

}  // namespace Globals
