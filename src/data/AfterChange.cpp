/*
 * Carries a change in the books to the windows that show balances. Windows and the recalculator
 * are registered through AfterChange, and the Globals functions start recalculations and then
 * reload whatever is registered. Since a reload can close windows, the walks check that a window
 * is still there before touching it. Separately, accounts with newly stored balances gather in a
 * locked list, which a regular check empties to refresh the account list.
 */
#include "data/AfterChange.h"

#include "data/THRcalculateAccountBalance.h"
#include "data/TransactionInfo.h"

#include <QMutex>

namespace {

// These pointers are borrowed and have no lock; a window must be unregistered before it is
// destroyed.
MainWindowView* g_mainWindow = nullptr;
std::function<QList<SeparateAccountView*>()> g_separateWindows;
BalanceRecalculator* g_recalculator = nullptr;
QList<DrawnView*> g_drawnViews;

// Guards g_updated, which may be filled and read from different threads.
QMutex g_updatedMutex;
QVector<qint64> g_updated;

}  // namespace

namespace AfterChange {

void setMainWindow(MainWindowView* window) { g_mainWindow = window; }
MainWindowView* mainWindow() { return g_mainWindow; }

void setSeparateWindows(std::function<QList<SeparateAccountView*>()> lister) {
    g_separateWindows = std::move(lister);
}

QList<SeparateAccountView*> separateWindows() {
    // Calling an empty std::function would throw, so no lister means no windows.
    return g_separateWindows ? g_separateWindows() : QList<SeparateAccountView*>();
}

void addDrawnView(DrawnView* view) {
    // A view is listed at most once, however often it registers, so it is drawn once per pass.
    if (view && !g_drawnViews.contains(view))
        g_drawnViews.append(view);
}

void removeDrawnView(DrawnView* view) { g_drawnViews.removeAll(view); }

void setRecalculator(BalanceRecalculator* recalculator) { g_recalculator = recalculator; }

BalanceRecalculator& recalculator() {
    // With nothing installed, the shared stored-balance workers do the job.
    return g_recalculator ? *g_recalculator : StoredBalanceWorkers::instance();
}

void reset() {
    g_mainWindow = nullptr;
    g_separateWindows = nullptr;
    g_recalculator = nullptr;
    g_drawnViews.clear();
    QMutexLocker lock(&g_updatedMutex);
    g_updated.clear();
}

}  // namespace AfterChange

namespace {

// A window's reload may end it (its account was deleted) or run an event
// loop that closes it; the walks below ask again before each step, so they
// never reach a window gone meanwhile. A window still listed is alive.
bool stillListed(const SeparateAccountView* window) {
    // Compares the pointer without following it, so it may be asked about a window already
    // destroyed.
    return window && AfterChange::separateWindows().contains(window);
}

}  // namespace

namespace Globals {

void UpdateAccountBalances(qint64 accountID, qint64 fiscalYear, bool skipTotals) {
    // The recalculation is started before the refresh, which does not wait for its result.
    AfterChange::recalculator().recalculate(accountID, fiscalYear);
    if (!skipTotals)
        UpdateAllTotals();
}

void UpdateAccountBalancesTogether(const QVector<std::pair<qint64, qint64>>& accounts, bool skipTotals) {
    // All accounts go over in one request, followed by at most one refresh.
    AfterChange::recalculator().recalculateTogether(accounts);
    if (!skipTotals)
        UpdateAllTotals();
}

void UpdateAllTotals() {
    // Fetches the main window anew for each step, because the step before may have closed it. A
    // pointer kept across the steps could dangle.
    const auto onMain = [](const auto& step) {
        if (MainWindowView* main = AfterChange::mainWindow())
            step(*main);
    };
    onMain([](MainWindowView& main) { main.IRFLoadTransactions(); });
    onMain([](MainWindowView& main) { main.UpdateListBalances(); });
    onMain([](MainWindowView& main) { main.LoadTotals(true); });
    onMain([](MainWindowView& main) { main.RepaintTotals(); });
    onMain([](MainWindowView& main) { main.ReloadOverview(); });
    // The loop walks the list as it was at the start: windows opened meanwhile are not visited,
    // and closed ones fail the check before each call.
    for (SeparateAccountView* window : AfterChange::separateWindows()) {
        if (stillListed(window))
            window->IRFLoadTransactions();
        if (stillListed(window))
            window->LoadTotals(true);
        if (stillListed(window))
            window->RepaintTotals();
    }
}

namespace {

void drawEveryViewAnew() {
    // A copy: drawing may open or close another view.
    const QList<DrawnView*> views = g_drawnViews;
    // A view closed by an earlier one's drawing is no longer registered and is passed over.
    for (DrawnView* view : views)
        if (g_drawnViews.contains(view))
            view->DrawAnew();
}

}  // namespace

void ConversionsChanged() {
    UpdateAllTotals();
    drawEveryViewAnew();
}

void FiscalYearsChanged() {
    // The year list is filled before the registers and totals reload, so they follow the year then
    // chosen.
    if (MainWindowView* main = AfterChange::mainWindow())
        main->ReloadYears();
    UpdateAllTotals();
    drawEveryViewAnew();
}

void ReloadRegistersOfAccount(qint64 accountID) {
    // A register showing no account reports -1, so without this check an ID of -1 would match it.
    if (accountID <= 0)
        return;
    if (MainWindowView* main = AfterChange::mainWindow(); main && main->ListTransactions().MyAccountFrom() == accountID)
        main->ReloadAfterAccountChange();
    for (SeparateAccountView* window : AfterChange::separateWindows())
        if (stillListed(window) && window->myaccountviewing() == accountID)
            window->ReloadAfterAccountChange();
}

void ReloadSeparateRegisters() {
    for (SeparateAccountView* window : AfterChange::separateWindows())
        if (stillListed(window))
            window->IRFLoadTransactions();
}

void BroadCastTransaction(qint64 transactionID) {
    TransactionInfo row;
    row.TransactionID = transactionID;
    if (MainWindowView* main = AfterChange::mainWindow()) {
        RegisterView& reg = main->ListTransactions();
        // Tested against the account shown, so registers of uninvolved accounts are left alone.
        if (row.IsAttachedToAccount(reg.MyAccountFrom()))
            reg.LoadRecordBack(transactionID, true);
    }
    for (SeparateAccountView* window : AfterChange::separateWindows()) {
        // The listing is checked first, since asking a closed window for its account would already
        // reach freed memory.
        if (stillListed(window) && row.IsAttachedToAccount(window->myaccountviewing()))
            window->ListTransactions().LoadRecordBack(transactionID, true);
    }
}

QVector<qint64> AccountBalanceUpdatedID() {
    QMutexLocker lock(&g_updatedMutex);
    return g_updated;
}

void ListAccountBalanceUpdated(qint64 accountID) {
    QMutexLocker lock(&g_updatedMutex);
    // An account stored several times between two checks is listed once, as one refresh covers
    // them all.
    if (!g_updated.contains(accountID))
        g_updated.append(accountID);
}

bool CheckUpdateAccountListBalances() {
    {
        // The inner block releases the lock before the windows are called. The mutex is not
        // recursive, so a refresh that came back to this list would otherwise block itself.
        QMutexLocker lock(&g_updatedMutex);
        if (g_updated.isEmpty())
            return false;
        // Emptied before the refresh, so an account listed while it runs stays for the next check.
        g_updated.clear();
    }
    if (MainWindowView* main = AfterChange::mainWindow()) {
        main->UpdateListBalances();
        main->RepaintList();
    }
    // True whenever accounts were listed, even with no main window to refresh.
    return true;
}

}  // namespace Globals
