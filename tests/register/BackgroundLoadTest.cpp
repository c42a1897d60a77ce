/*
 * Tests how a register's rows and running balances are worked out on other threads and brought to
 * the list. A builder pushes rows into a sink on the worker, MoveQueuedRows takes them over on the
 * main thread, LoadEnded gets the records, and MBalThr then sums the balances that CopyBalances
 * writes into column 9, with BalancesLoaded as the last step. Several tests install a builder of
 * their own and hold it with atomic flags, which fixes the moment at which a load is replaced or
 * stopped. The list is touched from the main thread alone, so a test must run events or call the
 * move itself before it looks at the rows.
 */
#include "register/ui/LBTransactionViewer.h"

#include "base/OpenCompany.h"
#include "register/ui/CANVtotalsbar.h"
#include "data/ModPrefs.h"
#include "format/ModCurrency.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

// A register that notes what reaches its end steps.
class RecordingRegister : public LBTransactionViewer {
public:
    // One call of LoadEnded: the account the list had at that moment, the row of the current date
    // line, and the number of records, with a null pointer counted as 0.
    struct Ended {
        qint64 account;
        int line;
        size_t records;
    };
    std::vector<Ended> ended;
    int totals = 0;

    void LoadEnded(int line, std::shared_ptr<BalanceRows> records) override {
        // The size is read before the move, which leaves records null. The base call after it
        // keeps the real end step going, without which no balances would follow.
        ended.push_back({MyAccountFrom, line, records ? records->size() : 0});
        LBTransactionViewer::LoadEnded(line, std::move(records));
    }
    void BalancesLoaded() override {
        ++totals;
        LBTransactionViewer::BalancesLoaded();
    }
};

// A fake row as the builder would make it: its ID, and its date as a tag.
RegisterRows::Row fakeRow(qint64 id) {
    // Tag 0 is what ids() reads back. Text 7 is the amount, so each fake row adds 1.00 and the nth
    // row of a load shows a balance of n.
    RegisterRows::Row row;
    row.id = id;
    row.tags[0] = id;
    row.tags[2] = QDateTime(QDate(2025, 1, 10), QTime(0, 0));
    row.texts[3] = QStringLiteral("row %1").arg(id);
    row.texts[7] = QStringLiteral("1.00");
    return row;
}

class BackgroundLoadTest : public ::testing::Test {
protected:
    BackgroundLoadTest() {
        ModPrefs::DisplayOrder = 0;
        // The fake rows carry their amounts as text alone, as a company with
        // currencies switched off shows them.
        ModCurrency::setenablecurrencies(false);
        // The handler is shared by the whole process; the old one is kept for the destructor. A
        // failure without an exception object is noted as "?".
        savedReport = OpenCompany::instance().unhandledFailure;
        OpenCompany::instance().unhandledFailure = [this](const std::exception* e) {
            failures << QString::fromUtf8(e ? e->what() : "?");
        };
        LBTransactionViewer::seams().InputCancelled = [this](LBTransactionViewer&, bool reloadNot) {
            cancelledEdits << reloadNot;
        };
        bank = ledger.account({.type = AccountType::Bank, .name = "Bank", .startDate = "2020-01-01 00:00:00"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        file.db().commit();
        list.MYAccountType = 0;
    }
    ~BackgroundLoadTest() override {
        // A builder may still be looping on this flag, and the wait below would then not return.
        // The builder is removed only after the wait, when the load threads are done with it.
        release = true;
        list.mythr->Kill();
        list.mythr->waitForAll();
        MyTransLoadThread::builder() = nullptr;
        LBTransactionViewer::seams() = {};
        OpenCompany::instance().unhandledFailure = savedReport;
        ModPrefs::DisplayOrder = 0;
        ModCurrency::reset();
    }
    // Lets the load and its balances end and reach the list.
    void settle() {
        // Waiting and event handling alternate because finished work reaches the list on this
        // thread, and the balances start only once the rows have ended. After 200 passes it gives
        // up, so an end that never comes shows as a failed check and not as an endless loop.
        for (int i = 0; i < 200 && !(list.mythr->HasEnded() && list.MBalThr->HasEnded()); ++i) {
            list.mythr->waitForAll();
            list.MBalThr->waitForAll();
            QCoreApplication::processEvents();
        }
    }
    QStringList column(int c) {
        QStringList out;
        for (int row = 0; row < list.ListCount(); ++row)
            out << list.Cell(row, c);
        return out;
    }
    // The IDs from top to bottom, with the blank row as -1.
    QList<qint64> ids() {
        QList<qint64> out;
        for (int row = 0; row < list.ListCount(); ++row)
            out << list.CellTag(row, 0).toLongLong();
        return out;
    }

    // Members are built in this order and destroyed in reverse, so the clock and locale are pinned
    // before the file and list exist and stay pinned until both are gone.
    PinnedClock clock{2025, 3, 10, 9};
    PinnedLocale locale{"en_US"};
    TempCompanyFile file;
    LedgerBuilder ledger;
    RecordingRegister list;
    qint64 bank = 0, rent = 0;
    QStringList failures;
    QList<bool> cancelledEdits;
    decltype(OpenCompany::instance().unhandledFailure) savedReport;
    // Written by the main thread while a builder reads it on the worker, hence atomic.
    std::atomic<bool> release{false};
};

TEST_F(BackgroundLoadTest, RowsTheBlankRowAndTheCurrentDateLineByOrder) {
    // The pinned day is 10 March 2025, so one transaction lies before it and one after, and the
    // line has a place between them.
    const qint64 past = ledger.transaction({.from = bank, .to = rent, .amount = 8, .date = "2025-03-01 00:00:00"});
    const qint64 future = ledger.transaction({.from = rent, .to = bank, .amount = 5, .date = "2025-03-20 00:00:00"});
    file.db().commit();
    CANVtotalsbar bar;
    list.CANVtotals = &bar;
    const QString today = "3/10/2025";
    struct Case {
        // The line is given by the row it lies under. Oldest first puts past at row 0, so the line
        // is 0; newest first puts the blank row at 0 and future at 1, so the line is 1.
        int order;
        QList<qint64> ids;
        int blank;
        int line;
    };
    // Any stored order but 0 reads as newest first.
    for (const Case& c : {Case{0, {past, future, -1}, 2, 0}, Case{1, {-1, future, past}, 0, 1},
                          Case{7, {-1, future, past}, 0, 1}}) {
        SCOPED_TRACE(c.order);
        ModPrefs::DisplayOrder = c.order;
        list.ended.clear();
        cancelledEdits.clear();
        list.LoadAccount(bank, true, false);
        settle();
        EXPECT_EQ(cancelledEdits, QList<bool>{true});  // an open edit goes unsaved, its row not reloaded
        EXPECT_EQ(ids(), c.ids);
        EXPECT_EQ(list.ListIndex(), c.blank);
        EXPECT_EQ(list.AddedFuturesLine, c.line);
        ASSERT_EQ(list.ended.size(), 1u);
        // The blank row is in the list but not among the records.
        EXPECT_EQ(list.ended.at(0).records, 2u);
        EXPECT_EQ(list.Cell(c.blank, 1), today);
        EXPECT_TRUE(list.CellTag(c.blank, 1).toBool());
        EXPECT_EQ(list.Cell(c.blank, 3), "Payee...");
        EXPECT_EQ(list.Cell(c.blank, 4), "Account...");
        EXPECT_EQ(list.Cell(c.blank, 9), "");
    }
    EXPECT_EQ(bar.MyAccountFor, bank);
    EXPECT_TRUE(bar.IsLoading);  // the balances asked the bar for its totals
    // bar is a local and is destroyed before the list, so the list must let go of it here.
    list.CANVtotals = nullptr;
}

TEST_F(BackgroundLoadTest, AnAccountWithoutRowsGetsTheBlankRowAlone) {
    list.LoadAccount(rent, true, false);
    settle();
    EXPECT_EQ(ids(), QList<qint64>{-1});
    EXPECT_EQ(list.ListIndex(), 0);
    // -1 means no line, as there is no dated row to draw it under.
    EXPECT_EQ(list.AddedFuturesLine, -1);
    ASSERT_EQ(list.ended.size(), 1u);
    EXPECT_EQ(list.ended.at(0).records, 0u);
    EXPECT_EQ(list.totals, 1);  // the balance stage still ends with the totals
}

TEST_F(BackgroundLoadTest, ANewLoadSupersedesTheOneRunning) {
    const qint64 a = rent;
    const qint64 b = bank;
    std::atomic<bool> aStarted{false};
    MyTransLoadThread::builder() = [&](db::Database&, const RegisterRows::LoadInputs& in, RegisterRows::RowSink& sink,
                                       const std::function<bool()>& cancelled) -> qint64 {
        if (in.account == a) {
            sink.addRow(fakeRow(1));
            aStarted = true;
            // Holds A between its two rows, so that B's load surely comes while A is running. The
            // row added afterwards belongs to a replaced load and must not show.
            while (!release && !cancelled())
                QThread::msleep(1);
            sink.addRow(fakeRow(2));
            return 1;
        }
        sink.addRow(fakeRow(20));
        sink.addRow(fakeRow(21));
        return -1;
    };
    list.LoadAccount(a, true, false);
    // The flag is set after addRow, so once it is seen row 1 is in the queue and the move below
    // has something to take.
    while (!aStarted)
        QThread::msleep(1);
    list.mythr->MoveQueuedRows();  // A's first row reaches the list
    EXPECT_EQ(ids(), QList<qint64>{1});
    list.LoadAccount(b, true, false);
    release = true;
    settle();
    EXPECT_EQ(ids(), (QList<qint64>{20, 21, -1}));
    ASSERT_EQ(list.ended.size(), 1u);  // A's balances never start
    EXPECT_EQ(list.ended.at(0).account, b);
    EXPECT_EQ(list.totals, 1);
    // Two rows of 1.00. A balance of 3.00 would mean that A's row had been counted in.
    EXPECT_EQ(list.Cell(1, 9), "2.00");
}

TEST_F(BackgroundLoadTest, AStoppedLoadAddsNothingMore) {
    std::atomic<bool> started{false};
    MyTransLoadThread::builder() = [&](db::Database&, const RegisterRows::LoadInputs&, RegisterRows::RowSink& sink,
                                       const std::function<bool()>& cancelled) -> qint64 {
        sink.addRow(fakeRow(1));
        started = true;
        while (!release && !cancelled())
            QThread::msleep(1);
        sink.addRow(fakeRow(2));
        return -1;
    };
    list.LoadAccount(bank, true, false);
    while (!started)
        QThread::msleep(1);
    // The main window's register with no account selected.
    list.CancelLoad();
    // The load is cancelled before the list is emptied, so that rows still in the queue can't fill
    // it again.
    list.DeleteAllRows();
    release = true;
    // A fixed number of passes, because there is no end to wait for: the test gives late rows
    // every chance to arrive.
    for (int i = 0; i < 20; ++i) {
        list.mythr->waitForAll();
        QCoreApplication::processEvents();
    }
    // Asks for the queue directly too, in case row 2 is lying there without an event to fetch it.
    list.mythr->MoveQueuedRows();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_TRUE(list.ended.empty());
}

TEST_F(BackgroundLoadTest, AFailedLoadThenAGoodOne) {
    MyTransLoadThread::builder() = [&](db::Database&, const RegisterRows::LoadInputs& in, RegisterRows::RowSink& sink,
                                       const std::function<bool()>&) -> qint64 {
        // The row's ID is the account number, so the IDs tell which load a row came from. Account
        // 1 fails after its row has been handed over, account 2 succeeds.
        sink.addRow(fakeRow(in.account));
        if (in.account == 1)
            throw std::runtime_error("the rows could not be read");
        return -1;
    };
    list.LoadAccount(1, true, false);
    for (int i = 0; i < 20; ++i) {
        list.mythr->waitForAll();
        QCoreApplication::processEvents();
    }
    list.mythr->MoveQueuedRows();
    EXPECT_EQ(failures, QStringList{"the rows could not be read"});
    // The failed run ends as one that read a row wrong: nothing of it shows.
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_TRUE(list.mythr->HasEnded());
    // A failed load still passes through LoadEnded, but without records.
    ASSERT_EQ(list.ended.size(), 1u);
    EXPECT_EQ(list.ended.front().records, 0u);
    list.LoadAccount(2, true, false);
    settle();
    EXPECT_EQ(ids(), (QList<qint64>{2, -1}));
    EXPECT_EQ(list.ended.size(), 2u);
    // One in all: the good load came to its totals, the failed one did not.
    EXPECT_EQ(list.totals, 1);
}

TEST_F(BackgroundLoadTest, EveryRowArrivesOnceWhileTicksRunDuringTheLoad) {
    constexpr int kRows = 3000;
    MyTransLoadThread::builder() = [&](db::Database&, const RegisterRows::LoadInputs&, RegisterRows::RowSink& sink,
                                       const std::function<bool()>&) -> qint64 {
        for (int id = 1; id <= kRows; ++id)
            sink.addRow(fakeRow(id));
        return kRows;
    };
    list.LoadAccount(bank, true, false);
    // Ticks as fast as the main thread can make them, racing the worker.
    while (!list.mythr->HasEnded()) {
        list.mythr->MoveQueuedRows();
        QCoreApplication::processEvents();
    }
    settle();
    ASSERT_EQ(list.ListCount(), kRows + 1);
    for (int row = 0; row < kRows; ++row)
        ASSERT_EQ(list.CellTag(row, 0).toLongLong(), row + 1);
    EXPECT_EQ(list.CellTag(kRows, 0).toLongLong(), -1);
    ASSERT_EQ(list.ended.size(), 1u);
    EXPECT_EQ(list.ended.at(0).line, kRows - 1);
    EXPECT_EQ(list.ended.at(0).records, size_t(kRows));
    // 3000 rows of 1.00 add up to this on the last stored row, whose balance is also bold.
    EXPECT_EQ(list.Cell(kRows - 1, 9), "3,000.00");
    EXPECT_TRUE(list.rows().CellBold(kRows - 1, 9));
    EXPECT_EQ(list.totals, 1);
}

// A load of more rows than one batch reaches the list a bounded batch a
// pass, and its balances a bounded slice a pass; every row arrives once, in
// order, with the balance summed to it.
TEST_F(BackgroundLoadTest, ALongLoadAndItsBalancesComeABoundedPartAPass) {
    // Two full batches and ten rows more, so at least three moves are needed.
    const int rows = MyTransLoadThread::kRowsPerPass * 2 + 10;
    MyTransLoadThread::builder() = [&](db::Database&, const RegisterRows::LoadInputs&, RegisterRows::RowSink& sink,
                                       const std::function<bool()>&) -> qint64 {
        for (int id = 1; id <= rows; ++id)
            sink.addRow(fakeRow(id));
        return -1;
    };
    list.LoadAccount(bank, true, false);
    // Every row is queued before the list takes any: a move takes one batch,
    // cut short when its time is up, never before its first rows.
    list.mythr->waitForAll();
    list.mythr->MoveQueuedRows();
    EXPECT_GE(list.ListCount(), MyTransLoadThread::kRowsPerCheck);
    EXPECT_LE(list.ListCount(), MyTransLoadThread::kRowsPerPass);
    // No events are handled in this loop, since they could bring balances in before the check that
    // there are none yet.
    while (!list.mythr->HasEnded())
        list.mythr->MoveQueuedRows();
    ASSERT_EQ(list.ListCount(), rows + 1);
    // Every balance is summed before the list takes any: a copy takes one
    // slice.
    list.MBalThr->waitForAll();
    // Counts the filled cells of column 9; a null QString equals an empty text, so cells without a
    // balance drop out.
    const auto balancesIn = [this] { return int(column(9).size() - column(9).count(QString())); };
    EXPECT_EQ(balancesIn(), 0);
    list.MBalThr->CopyBalances();
    EXPECT_EQ(balancesIn(), THRLoadBalancesForListbox::kCopySlice);
    ASSERT_TRUE(waitForWork([this] { return list.MBalThr->HasEnded(); }));
    QStringList expected;
    // Each row adds 1.00, so the balance at row n is n with two decimals; the blank row at the end
    // has none.
    for (int id = 1; id <= rows; ++id)
        expected << QLocale(QLocale::English, QLocale::UnitedStates).toString(double(id), 'f', 2);
    expected << QString();
    EXPECT_EQ(column(9), expected);
    for (int row = 0; row < rows; ++row)
        ASSERT_EQ(list.CellTag(row, 0).toLongLong(), row + 1);
    EXPECT_TRUE(list.rows().CellBold(rows - 1, 9));
    EXPECT_EQ(list.totals, 1);
}

}  // namespace
