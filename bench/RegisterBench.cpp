// Loading a register of 100,000 rows or more: the first screen, every row with its
// running balance (both display orders), and the direct recomputation of the
// balances over the same rows.
//
// The register is the busiest Bank account of the shared large company file
// (support/LargeCompany.h), about 130,000 rows of 1,000,000. A smaller shared
// file is copied once, with that account topped up to 100,000 rows:
//   TALLYMOOR_REGISTER_BENCH_FILE  where to keep it (default in the temp folder)

#include "support/AnsweringUi.h"
#include "support/BenchMain.h"
#include "support/LargeCompany.h"

#include "app/AppCore.h"
#include "base/OpenCompany.h"
#include "controls/ListBoxModel.h"
#include "base/Clock.h"
#include "base/UserLocale.h"
#include "data/AfterChange.h"
#include "data/CompanySettings.h"
#include "data/ModYearSplit.h"
#include "format/ModCurrency.h"
#include "register/RegisterLoad.h"
#include "register/RegisterRowSave.h"
#include "register/RunningBalances.h"
#include "data/ModPrefs.h"
#include "base/UiService.h"
#include "register/ui/LBTransactionViewer.h"
#include "register/ui/WinViewDorivorIeparate.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/ui/WinMain.h"
#include "data/THRcalculateAccountBalance.h"
#include "editors/TransactionEditorRules.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/TransactionSaveSteps.h"
#include "editors/ui/WinNewTransaction.h"
#include "base/EditorOpeners.h"
#include "controls/ui/LocalizedControls.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr qint64 kRegisterRows = 100000;

struct RegisterCompany {
    RegisterCompany() {
        // The shared file's main Bank account is the register of a real
        // business's books when it has the rows: no copy is needed then.
        const BenchCompany::Company& shared = BenchCompany::company();
        if (shared.rows >= kRegisterRows) {
            account = shared.bank;
            rows = shared.rows;
            return;
        }
        QString path = qEnvironmentVariable("TALLYMOOR_REGISTER_BENCH_FILE");
        if (path.isEmpty())
            path = QDir::temp().filePath(QStringLiteral("tallymoor-register-bench-%1.rudo").arg(kRegisterRows));
        AppCore& app = AppCore::instance();
        if (!QFile::exists(path)) {
            QElapsedTimer timer;
            timer.start();
            const qint64 busiest = BenchCompany::company().bank;
            if (!app.db().backupTo(path) || !BenchCompany::openCompany(path))
                std::abort();
            topUp(busiest);
            std::fprintf(stderr, "made the register file in %.1f s: %s\n", timer.elapsed() / 1000.0,
                         qPrintable(path));
        } else if (!BenchCompany::openCompany(path)) {
            std::abort();
        }
        app.UpdateDataBaseFile();
        app.db().commit();
        ModCurrency::reset();
        ModCurrency::loadsettings(
            Globals::GetCompanySetting(QStringLiteral("CURRENCYSETTINGS"), QStringLiteral("string"), 1).toString());
        ModCurrency::toorfromstring(
            Globals::GetCompanySetting(QStringLiteral("CURRENCIESSTRING"), QStringLiteral("string"), 1).toString());
        account = app.db()
                      .scalar(QStringLiteral("SELECT ID FROM Dorivori WHERE Type = 0 ORDER BY ID LIMIT 1"))
                      .toLongLong();
        rows = app.db()
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE AccountTo = ? OR AccountFrom = ?"),
                           {account, account})
                   .toLongLong();
    }

    // Plain rows between the account and the others, over the file's years.
    static void topUp(qint64 account) {
        db::Database& db = AppCore::instance().db();
        const qint64 have =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE AccountTo = ? OR AccountFrom = ?"),
                      {account, account})
                .toLongLong();
        QVector<qint64> others;
        auto list = db.prepare(QStringLiteral("SELECT ID FROM Dorivori WHERE ID <> ?"));
        list.bindInt(1, account);
        while (list.step())
            others << list.intValue(0);
        QRandomGenerator rng(20251213);
        auto row = db.prepare(QStringLiteral(
            "INSERT INTO Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, Payee, DateCreated, "
            "Amount, ExchangeRate, Currency, Reconciled, CheckNumber, Memo) VALUES (0, 0, ?, ?, 0, ?, ?, 0, '', 0, ?, '')"));
        const QDate first(2020, 7, 1);
        for (qint64 i = have; i < kRegisterRows; ++i) {
            const qint64 other = others.at(int(rng.bounded(int(others.size()))));
            const bool in = rng.bounded(2) == 0;
            const QString when = first.addDays(rng.bounded(5 * 365)).toString(QStringLiteral("yyyy-MM-dd")) +
                                 QStringLiteral(" 00:00:00");
            row.reset();
            row.bindAll({in ? other : account, in ? account : other, when, rng.bounded(100000) / 100.0,
                         rng.bounded(3) == 0 ? qint64(rng.bounded(9000) + 1000) : qint64(0)});
            row.run();
        }
        db.commit();
        // The chosen year stays as a reopened file has it: today's fiscal
        // year may hold none of these rows, and the first screen would then
        // never fill.
        if (!ModYearSplit::PutYearsIntoTransactions() || !ModYearSplit::ProcessAndSplitYears(false))
            std::abort();
    }

    qint64 account = 0;
    qint64 rows = 0;
};

// The main thread's own clock, in milliseconds: the time it worked, not the
// time it waited for events or for the processor.
double mainThreadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The main thread's passes of the event loop until `done` holds: their work,
// the longest, and the longest while `loading` held and after it.
struct Passes {
    double work = 0;
    double longest = 0;
    double longestLoad = 0;
    double longestBalance = 0;
    double count = 0;
    template <typename Done, typename Loading>
    void runUntil(Done done, Loading loading) {
        while (!done()) {
            const bool load = loading();
            const double started = mainThreadMs();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            const double pass = mainThreadMs() - started;
            work += pass;
            longest = std::max(longest, pass);
            double& kind = load ? longestLoad : longestBalance;
            kind = std::max(kind, pass);
            ++count;
        }
    }
};

RegisterCompany& registerCompany() {
    static RegisterCompany c;
    return c;
}

// The register list as the loading sees it, without a window.
class BenchList : public RegisterListTarget {
public:
    BenchList() : loader(this), balances(this) {
        model.setColumnCount(10);
        model.setFreesRowsBehind(true);
    }
    ListBoxModel& LoadedRows() override { return model; }
    void AddBlankLine() override { model.AddRow(QStringList{QString()}); }
    void LoadEnded(int, std::shared_ptr<BalanceRows> records) override {
        loaded = true;
        balances.Run(std::move(*records), loader.balances);
    }
    void BalancesLoaded() override { done = true; }

    void start(qint64 account) {
        loader.Kill();
        balances.Kill();
        model.DeleteAllRows();
        loaded = false;
        done = false;
        loader.MyAccountFrom = account;
        loader.inputs = RegisterRows::CurrentInputs(account, 0);
        loader.balances = RunningBalances::ReadForRun(account, 0);
        loader.balances.displayOrder = loader.inputs.displayOrder;
        loader.MyColumnCount = 10;
        loader.Run();
    }
    template <typename Until>
    void waitUntil(Until until) {
        while (!until())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

    ListBoxModel model;
    MyTransLoadThread loader;
    THRLoadBalancesForListbox balances;
    bool loaded = false;
    bool done = false;
};

void BM_RegisterFirstScreen(benchmark::State& state) {
    RegisterCompany& c = registerCompany();
    ModPrefs::DisplayOrder = state.range(0);
    BenchList list;
    for (auto _ : state) {
        list.start(c.account);
        list.waitUntil([&] { return list.model.ListCount() >= 30; });
        state.PauseTiming();
        list.loader.Kill();
        list.loader.waitForAll();
        state.ResumeTiming();
    }
    state.counters["account_rows"] = double(c.rows);
}
BENCHMARK(BM_RegisterFirstScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RegisterWithBalances(benchmark::State& state) {
    RegisterCompany& c = registerCompany();
    ModPrefs::DisplayOrder = state.range(0);
    BenchList list;
    for (auto _ : state) {
        list.start(c.account);
        list.waitUntil([&] { return list.done; });
    }
    state.counters["list_rows"] = double(list.model.ListCount());
}
BENCHMARK(BM_RegisterWithBalances)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectBalances(benchmark::State& state) {
    RegisterCompany& c = registerCompany();
    ModPrefs::DisplayOrder = state.range(0);
    BenchList list;
    list.start(c.account);
    list.waitUntil([&] { return list.done; });
    const RunningBalances::Inputs in = RunningBalances::Read(c.account, 0);
    for (auto _ : state)
        RunningBalances::PutInBalances(list.model, in);
    state.counters["list_rows"] = double(list.model.ListCount());
}
BENCHMARK(BM_DirectBalances)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the main thread does for a row saved on the busiest Bank account's
// register, every row of it listed, from the save until its balances are
// back: the row's write and commit (the recalculation of the stored figures
// it asks for runs elsewhere and is not measured), then every pass of the
// event loop until the register's balances are all in. The time reported is
// the main thread's work over all those passes; pass_max_ms is the longest
// single one, the one the user feels (save_ms the save's own, load_pass_ms
// the longest while the rows come back, balance_pass_ms the longest after),
// and back_ms the wall time until the balances are in. Passes are timed on the main thread's own clock: a loaded
// machine lengthens the wait between them, not the work in them. The year
// shown: 0 the latest fiscal year of its rows, 1 All Time, 2 today's fiscal
// year (after the file's rows: none of them listed, all of them before its
// start). reloaded 1: the register is reloaded after the write, as the
// refresh that follows a write reloads every register of the main window and
// the separate windows; its rows and balances come back in those passes too.
void BM_SaveMainThread(benchmark::State& state) {
    const qint64 bank = BenchCompany::company().bank;
    BenchCompany::ScratchCopy copy;
    BenchCompany::NoRecalculation none;
    AfterChange::setRecalculator(&none);
    db::Database& db = AppCore::instance().db();
    // The latest year holding the account's rows (the year list runs on to
    // today's, which may hold none of the generated rows).
    const qint64 latest =
        db.scalar(QStringLiteral("SELECT MAX(FiscalYear) FROM Transactions WHERE AccountFrom = ?"), {bank}).toLongLong();
    const bool reloaded = state.range(1) != 0;
    const qint64 savedYear = ModYearSplit::CurrentSelectedFiscalYear;
    const qint64 shown[] = {latest, ModYearSplit::AllTime, ModYearSplit::GetFiscalYearForDate(Clock::now())};
    ModYearSplit::CurrentSelectedFiscalYear = shown[state.range(0)];
    ModPrefs::DisplayOrder = 0;
    const std::vector<db::Row> found =
        db.query(QStringLiteral("SELECT ID, AccountTo, DateCreated FROM Transactions WHERE AccountFrom = ? AND "
                                "TransactionAttachedTo = 0 AND FiscalYear = ? ORDER BY ID DESC LIMIT 1"),
                 {bank, latest});
    if (found.empty()) {
        std::fprintf(stderr, "no row of the account in %lld\n", latest);
        std::abort();
    }
    RegisterRowSave::Row row;
    row.id = found.front().values.value(0).toLongLong();
    row.account = bank;
    row.accountTag = found.front().values.value(1).toLongLong();
    const QDate date =
        QDate::fromString(found.front().values.value(2).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    row.date = UserLocale::get().toString(date, QLocale::ShortFormat);
    BenchList list;
    list.start(bank);
    list.waitUntil([&] { return list.done; });
    int n = 0;
    QElapsedTimer wall;
    double writing = 0;
    double behind = 0;
    double longest = 0;
    double saving = 0;
    Passes passes;
    for (auto _ : state) {
        row.column5 = QString::number(10 + (++n % 2)) + QStringLiteral(".00");
        qint64 year = 0;
        wall.start();
        const double saveStarted = mainThreadMs();
        if (RegisterRowSave::Write(row, year, row.accountTag, latest) != RegisterRowSave::WriteResult::Written) {
            std::fprintf(stderr, "the row was not written: %s\n", qPrintable(row.date));
            std::abort();
        }
        writing += wall.nsecsElapsed() / 1e6;
        if (reloaded)
            list.start(bank);
        else
            list.balances.RunOver(list.model, bank, 0);
        // The save's own pass, then every pass until the balances are in.
        const double work = mainThreadMs() - saveStarted;
        saving += work;
        longest = std::max(longest, work);
        list.done = false;
        const double before = passes.work;
        passes.runUntil([&] { return list.done; }, [&] { return reloaded && !list.loaded; });
        behind += wall.nsecsElapsed() / 1e6;
        state.SetIterationTime((work + passes.work - before) / 1000.0);
    }
    state.counters["list_rows"] = double(list.model.ListCount());
    state.counters["write_ms"] = benchmark::Counter(writing, benchmark::Counter::kAvgIterations);
    state.counters["back_ms"] = benchmark::Counter(behind, benchmark::Counter::kAvgIterations);
    state.counters["pass_max_ms"] = std::max(longest, passes.longest);
    state.counters["save_ms"] = benchmark::Counter(saving, benchmark::Counter::kAvgIterations);
    state.counters["load_pass_ms"] = passes.longestLoad;
    state.counters["balance_pass_ms"] = passes.longestBalance;
    state.counters["passes"] = benchmark::Counter(passes.count, benchmark::Counter::kAvgIterations);
    ModYearSplit::CurrentSelectedFiscalYear = savedYear;
    AfterChange::setRecalculator(nullptr);
}
// A set count: the timed part is tens of milliseconds, the waits between
// its passes up to a second, and a count chosen by the timed part alone runs
// for minutes.
BENCHMARK(BM_SaveMainThread)
    ->ArgNames({"year", "reloaded"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// What the main thread does after a delete or a duplicate is answered on the
// busiest Bank account's register (All Time, every row listed, at its end),
// as the user has it: in a register window (main 0), or in the main window
// with the account chosen in its list (main 1), where the refresh after the
// write re-reads the account list, the totals bar and the overview too, and
// the stored balances are recalculated by the program's own worker. For the
// register window: the answer's own pass (the write,
// its commit and the refresh that reloads the register; the recalculation of
// the stored figures runs elsewhere and is not measured), then every pass of
// the event loop until the rows and their balances are back. pass_max_ms is
// the longest single pass, the one that keeps the program from painting
// (answer_ms the answer's own, load_pass_ms the longest while the rows come
// back, balance_pass_ms the longest after); the time reported is the main
// thread's work over all of them, on its own clock. The row acted on: the
// third in view for a duplicate (the copy goes in above the rows below it),
// the third from the end for a delete (the rows above it move down).
enum class Command { Delete, Duplicate, EditorOk };

void commandMainThread(benchmark::State& state, Command command, bool inMain) {
    const qint64 bank = BenchCompany::company().bank;
    BenchCompany::ScratchCopy copy;
    BenchCompany::NoRecalculation none;
    AfterChange::setRecalculator(inMain ? nullptr : &none);
    AnsweringUi answering;
    Ui::install(&answering);
    const qint64 savedYear = ModYearSplit::CurrentSelectedFiscalYear;
    ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllTime;
    ModPrefs::DisplayOrder = 0;
    ModPrefs::ConfirmSavingChanges = false;
    WinViewDorivorIeparate* window = nullptr;
    LBTransactionViewer* shown = nullptr;
    if (inMain) {
        WinMain* main = WinMain::instance();
        main->show();
        main->IRFLoadDorivori();
        main->ListDorivori->waitForBalances();
        main->ListDorivori->setListIndex(AccountListCommands::rowOfAccount(*main->ListDorivori, bank));
        shown = main->ListTransactions;
    } else {
        WinViewDorivorIeparate::install();
        window = new WinViewDorivorIeparate;
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        AfterChange::setSeparateWindows([window] { return QList<SeparateAccountView*>{&window->view()}; });
        window->myaccountviewing = bank;
        window->show();
        window->IRFLoadTransactions();
        shown = window->ListTransactions;
    }
    LBTransactionViewer& list = *shown;
    // The program's own recalculation of the stored balances ends too: its
    // hand-back to the main thread is part of what the user waits for.
    const auto settled = [&] {
        return list.mythr && list.mythr->HasEnded() && list.MBalThr && list.MBalThr->HasEnded() &&
               (!inMain || !StoredBalanceWorkers::instance().isRunning());
    };
    while (!settled())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    double longest = 0;
    double answered = 0;
    int n = 0;
    Passes passes;
    for (auto _ : state) {
        list.scrollToBottom();
        QCoreApplication::processEvents();
        const int row = command == Command::Duplicate ? list.rowAt(0) + 2 : list.ListCount() - 3;
        list.setListIndex(row);
        QCoreApplication::processEvents();
        WinNewTransaction* editor = nullptr;
        if (command == Command::EditorOk) {
            // Opened as a double click opens it, its amount changed as
            // typing changes it; the opening is not timed.
            const qint64 id = list.CellTag(row, 0).toLongLong();
            Globals::EditTransaction(id, bank);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<WinNewTransaction*>(w); found && found->TransIDHere == id)
                    editor = found;
            // The application's window service shows it; the benchmark has none.
            if (editor)
                editor->show();
            if (!editor || editor->ListBox1->ListCount() == 0) {
                std::fprintf(stderr, "the transaction editor did not open\n");
                std::abort();
            }
            editor->ListBox1->setCell(0, LBSplitEditor::State, QStringLiteral("change"));
            editor->ListBox1->setCell(0, LBSplitEditor::Amount,
                                      TransactionEditorRules::moneyText(10 + (++n % 2)));
            QCoreApplication::processEvents();
        }
        const double started = mainThreadMs();
        if (command == Command::Duplicate)
            list.DoDuplicate();
        else if (command == Command::Delete)
            list.TellDeleteTransaction();
        else
            editor->PushButton1->click();
        const double work = mainThreadMs() - started;
        if (editor && editor->isVisible()) {
            std::fprintf(stderr, "the transaction editor did not save\n");
            std::abort();
        }
        answered += work;
        longest = std::max(longest, work);
        const double before = passes.work;
        passes.runUntil(settled, [&] { return !list.mythr->HasEnded(); });
        state.SetIterationTime((work + passes.work - before) / 1000.0);
    }
    state.counters["list_rows"] = double(list.ListCount());
    state.counters["pass_max_ms"] = std::max(longest, passes.longest);
    state.counters["answer_ms"] = benchmark::Counter(answered, benchmark::Counter::kAvgIterations);
    state.counters["load_pass_ms"] = passes.longestLoad;
    state.counters["balance_pass_ms"] = passes.longestBalance;
    state.counters["passes"] = benchmark::Counter(passes.count, benchmark::Counter::kAvgIterations);
    list.CancelLoad();
    list.mythr->waitForAll();
    list.MBalThr->waitForAll();
    if (inMain) {
        StoredBalanceWorkers::instance().waitForAll();
        QCoreApplication::processEvents();
        WinMain::destroyInstance();
    } else {
        AfterChange::setSeparateWindows(nullptr);
        delete window;
    }
    Ui::install(nullptr);
    ModYearSplit::CurrentSelectedFiscalYear = savedYear;
    AfterChange::setRecalculator(nullptr);
}

void BM_CommandMainThread(benchmark::State& state) {
    commandMainThread(state, state.range(0) != 0 ? Command::Duplicate : Command::Delete, state.range(1) != 0);
}
BENCHMARK(BM_CommandMainThread)
    ->ArgNames({"duplicate", "main"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The same after the transaction editor's OK on a row near the end of the
// register, its amount changed: the save, its refresh and every pass until
// the rows and balances are back (answer_ms the OK's own pass).
void BM_EditorOkMainThread(benchmark::State& state) {
    TransactionSaveSteps::install();
    commandMainThread(state, Command::EditorOk, state.range(0) != 0);
}
BENCHMARK(BM_EditorOkMainThread)
    ->ArgName("main")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // A load that fails must say so, not leave the benchmark waiting.
    OpenCompany::instance().unhandledFailure = [](const std::exception* e) {
        std::fprintf(stderr, "load failed: %s\n", e ? e->what() : "?");
        std::abort();
    };
    return runBenchmarksWith<QApplication>(argc, argv);
}
