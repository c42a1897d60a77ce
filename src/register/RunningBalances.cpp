#include "register/RunningBalances.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UserLocale.h"
#include "controls/ListBoxModel.h"
#include "data/AccountBalances.h"
#include "data/ModYearSplit.h"
#include "db/Database.h"
#include "format/ModCurrency.h"
#include "register/RegisterMoneyText.h"
#include "register/RegisterRows.h"
#include "data/ModPrefs.h"

#include <QElapsedTimer>

#include <algorithm>
#include <deque>
#include <mutex>

namespace RunningBalances {

Inputs ReadForRun(qint64 account, int accountType) {
    Inputs in;
    in.account = account;
    in.fiscalYear = ModYearSplit::CurrentSelectedFiscalYear;
    in.startFromRows = true;
    in.accountType = accountType;
    in.displayOrder = RegisterRows::displayOrder(ModPrefs::DisplayOrder);
    in.currencies = ModCurrency::enablecurrencies();
    in.numbers = LocaleNumber::Reader(UserLocale::get());
    return in;
}

std::optional<double> StartingBalance(db::Database& db, const Inputs& in) {
    return AccountBalances::YearStartFromRows(db, in.account, in.fiscalYear);
}

Inputs Read(qint64 account, int accountType) {
    Inputs in = ReadForRun(account, accountType);
    in.startFromRows = false;
    if (!OpenCompany::instance().hasOpenCompany())
        return in;
    // Rows that cannot be read give no register to put balances in either;
    // the stored figure is the best there is.
    const std::optional<double> summed = StartingBalance(OpenCompany::instance().db(), in);
    in.startingBalance =
        summed ? *summed : AccountBalances::GetStartingBalance(account, QString(), in.fiscalYear);
    return in;
}

double amountOf(const Inputs& in, const QString& five, const QVariant& fiveTag, const QString& seven,
                const QVariant& sevenTag) {
    auto value = [&](const QString& text, const QVariant& tag) {
        return in.currencies ? tag.toDouble() : in.numbers.read(text);
    };
    double amount = 0.0;
    if (!five.isEmpty())
        amount = -value(five, fiveTag);
    else if (!seven.isEmpty())
        amount = value(seven, sevenTag);
    return in.accountType == 2 ? -amount : amount;
}

QString balanceText(double balance) { return RegisterRows::amountText(balance); }

ThreadedBalanceRow balanceRow(const Inputs& in, qint64 id, const QString& five, const QVariant& fiveTag,
                              const QString& seven, const QVariant& sevenTag) {
    ThreadedBalanceRow record;
    record.valueToAdd = amountOf(in, five, fiveTag, seven, sevenTag);
    record.forID = id;
    return record;
}

void PutInBalances(ListBoxModel& rows, const Inputs& in) {
    constexpr int column = kBalanceColumn;
    if (rows.ColumnCount() <= column)
        return;
    const RegisterMoneyText money;
    double balance = in.startingBalance;
    int last = -1;
    std::vector<std::pair<int, QString>> texts;
    texts.reserve(size_t(rows.ListCount()));
    auto visit = [&](int row) {
        if (rows.CellTag(row, 0).toLongLong() == -1)
            return;
        balance += amountOf(in, rows.Cell(row, 5), rows.CellTag(row, 5), rows.Cell(row, 7), rows.CellTag(row, 7));
        texts.emplace_back(row, money(balance));
        if (rows.CellBold(row, column))
            rows.setCellBold(row, column, false);
        last = row;
    };
    if (in.displayOrder == 0) {
        for (int row = 0; row < rows.ListCount(); ++row)
            visit(row);
    } else {
        for (int row = rows.ListCount() - 1; row >= 0; --row)
            visit(row);
    }
    rows.setCells(column, texts);
    if (last != -1)
        rows.setCellBold(last, column, true);
}

}  // namespace RunningBalances

// ---- the threaded path -----------------------------------------------------------------

struct THRLoadBalancesForListbox::BalanceRun {
    std::mutex mutex;
    // Summed records not yet taken by the main thread, in the order summed.
    std::vector<ThreadedBalanceRow> ready;
    bool hasFinishedLoading = false;
    // A copy has been asked of the main thread and not yet made.
    bool copyAsked = false;

    // Main thread only.
    // The walk's direction through the list: the records come in it.
    bool newestFirst = false;
    // The hands of records taken and not yet copied, the first from `next`
    // on; kept apart, since joining them moved every record again.
    std::deque<std::vector<ThreadedBalanceRow>> taken;
    size_t next = 0;
    // The run had summed every record when the last ones were taken.
    bool allTaken = false;
    // The row the walk reaches next; none before the first copy.
    std::optional<int> nextRow;
    // Rows by transaction, made only when a record's row is not where the
    // walk expects it (the list changed since the run began).
    QHash<qint64, int> rowOf;
    bool indexed = false;
    bool goOnPosted = false;  // a copy of the next slice is asked
    bool ended = false;       // the totals were reloaded
};

ThreadedBalanceLoadTimer::ThreadedBalanceLoadTimer(QObject* parent) : QTimer(parent) {
    setInterval(kPeriodMs);
    connect(this, &QTimer::timeout, this, [this] { Event_Action(); });
}

void ThreadedBalanceLoadTimer::Event_Action() {
    if (!MyThread || !MyLB)
        return;
    MyThread->CopyBalances();
}

THRLoadBalancesForListbox::THRLoadBalancesForListbox(BalanceListTarget* list)
    : mylbfor(list), receiver_(std::make_unique<QObject>()), job_([this](bool&&) { CopyBalances(); }) {}

THRLoadBalancesForListbox::~THRLoadBalancesForListbox() { Kill(); }

void THRLoadBalancesForListbox::Run(BalanceRows records, const RunningBalances::Inputs& inputs) {
    start([records = std::move(records)](BackgroundJob::Context&) mutable { return std::move(records); }, inputs);
}

namespace {

// Each loaded row's change to the balance, by its transaction.
class AmountsByID : public RegisterRows::RowSink {
public:
    explicit AmountsByID(const RunningBalances::Inputs& in) : in_(in) {}
    void addRow(RegisterRows::Row&& row) override {
        const auto text = [&row](int column) { return row.texts.value(column).value_or(QString()); };
        amounts.insert(row.id, RunningBalances::amountOf(in_, text(5), row.tags.value(5), text(7), row.tags.value(7)));
    }
    void loadFailed() override { failed = true; }
    QHash<qint64, double> amounts;
    bool failed = false;

private:
    const RunningBalances::Inputs& in_;
};

}  // namespace

void THRLoadBalancesForListbox::RunOver(const ListBoxModel& rows, qint64 account, int accountType) {
    // Only the rows' transactions are copied here, in the list's order:
    // copying the amount cells of a hundred thousand rows held the main
    // thread 40-70 ms after every write. The run reads the amounts again, as
    // the register shows them, on its own connection.
    std::vector<qint64> ids;
    ids.reserve(size_t(rows.ListCount()));
    for (int row = 0; row < rows.ListCount(); ++row) {
        const qint64 id = rows.CellTag(row, 0).toLongLong();
        if (id > 0)
            ids.push_back(id);
    }
    const RegisterRows::LoadInputs load = RegisterRows::CurrentInputs(account, accountType);
    const RunningBalances::Inputs in = RunningBalances::ReadForRun(account, accountType);
    start(
        [ids = std::move(ids), load, in](BackgroundJob::Context& ctx) {
            AmountsByID amounts(in);
            BalanceRows records;
            try {
                RegisterRows::DoActualAccountLoad(ctx.db(), load, RegisterRows::kAllTransactions, amounts,
                                                  [&ctx] { return ctx.cancelled(); });
            } catch (const db::DatabaseError& e) {
                FailureLog::swallowed(lcData(), "THRLoadBalancesForListbox::RunOver", e);
                return records;
            }
            // Rows that could not be read get no balances, never made-up ones.
            if (amounts.failed || ctx.cancelled())
                return records;
            records.reserve(ids.size());
            for (const qint64 id : ids) {
                ThreadedBalanceRow record;
                record.forID = id;
                // A row gone since (deleted elsewhere) changes nothing; the
                // reload that deletion sets off follows.
                record.valueToAdd = amounts.amounts.value(id, 0.0);
                records.push_back(record);
            }
            return records;
        },
        in);
}

THRLoadBalancesForListbox::Hold& THRLoadBalancesForListbox::beforeLastHand() {
    static Hold hold;
    return hold;
}

void THRLoadBalancesForListbox::start(std::function<BalanceRows(BackgroundJob::Context&)> makeRecords, const RunningBalances::Inputs& inputs) {
    Kill();
    auto run = std::make_shared<BalanceRun>();
    run->newestFirst = inputs.displayOrder != 0;
    run_ = run;
    auto* timer = new ThreadedBalanceLoadTimer(receiver_.get());
    timer->MyLB = mylbfor;
    timer->MyThread = this;
    MyThreadedBalanceLoadTimer = timer;
    timer->start();
    QObject* receiver = receiver_.get();
    const quint64 started = job_.start([this, run, receiver, makeRecords = std::move(makeRecords), inputs,
                                        hold = beforeLastHand()](BackgroundJob::Context& ctx) mutable {
        BalanceRows records = makeRecords(ctx);
        // Oldest to newest: the records come in the register's order.
        const int n = int(records.size());
        const RegisterMoneyText money;
        double balance = inputs.startingBalance;
        int last = -1;
        // Summed records go to the main thread in chunks, not one lock each.
        constexpr int kChunk = 1024;
        std::vector<ThreadedBalanceRow> chunk;
        chunk.reserve(kChunk);
        // Summed balances are shown as soon as they are ready rather than at
        // the timer's next tick, which on a busy machine left the column blank
        // for seconds. One copy is asked at a time, and no sooner than
        // kAskEveryMs after the last, so the main thread takes them in hands
        // rather than one pass each.
        constexpr qint64 kAskEveryMs = 200;
        QElapsedTimer sinceAsked;
        bool unread = false;
        if (inputs.startFromRows) {
            std::optional<double> start;
            try {
                start = RunningBalances::StartingBalance(ctx.db(), inputs);
            } catch (const db::DatabaseError& e) {
                // The file could not be opened: no balances, never made-up ones.
                FailureLog::swallowed(lcData(), "THRLoadBalancesForListbox::Run", e);
            }
            unread = !start;
            balance = start.value_or(0.0);
        }
        // The last hand also says the run is done and is always asked for,
        // so the column is complete without waiting for the timer.
        auto hand = [&](bool finished) {
            bool ask = false;
            {
                const std::lock_guard lock(run->mutex);
                if (run->ready.empty())
                    run->ready.swap(chunk);
                else
                    run->ready.insert(run->ready.end(), std::make_move_iterator(chunk.begin()),
                                      std::make_move_iterator(chunk.end()));
                if (finished) {
                    // The newest record comes again with its bold mark before
                    // the run says it is done.
                    if (last >= 0) {
                        ThreadedBalanceRow& newest = records[size_t(inputs.displayOrder == 0 ? last : n - 1 - last)];
                        newest.isBold = true;
                        run->ready.push_back(newest);
                    }
                    run->hasFinishedLoading = true;
                }
                if (!run->copyAsked &&
                    (finished || !sinceAsked.isValid() || sinceAsked.elapsed() >= kAskEveryMs)) {
                    run->copyAsked = true;
                    ask = true;
                }
            }
            chunk.clear();
            chunk.reserve(kChunk);
            if (!ask)
                return;
            sinceAsked.start();
            postCopy(receiver, run);
        };
        // Without its starting balance no row has a balance to show: the run
        // ends with none, and the totals are still reloaded.
        for (int k = 0; k < n && !unread; ++k) {
            if (ctx.cancelled())
                return false;
            ThreadedBalanceRow& record = records[size_t(inputs.displayOrder == 0 ? k : n - 1 - k)];
            if (record.forID <= 0)
                continue;
            balance += record.valueToAdd;
            record.calculatedBalance = money(balance);
            record.isReadyToDisplay = true;
            last = k;
            chunk.push_back(record);
            if (int(chunk.size()) == kChunk)
                hand(false);
        }
        if (hold)
            hold([&ctx] { return ctx.cancelled(); });
        hand(true);
        return true;
    });
    if (started == 0 && OpenCompany::instance().hasOpenCompany()) {
        // A company whose file could not be reached gives no run: the sums
        // end with none, and the totals that wait for them are asked, to
        // say that they could not be read rather than wait for ever.
        const std::lock_guard lock(run->mutex);
        run->hasFinishedLoading = true;
    }
}

bool THRLoadBalancesForListbox::Kill() {
    job_.cancel();
    if (MyThreadedBalanceLoadTimer) {
        // It may be the one ticking right now.
        MyThreadedBalanceLoadTimer->stop();
        MyThreadedBalanceLoadTimer->MyThread = nullptr;
        MyThreadedBalanceLoadTimer->deleteLater();
        MyThreadedBalanceLoadTimer = nullptr;
    }
    const bool pending = run_ && !run_->ended;
    run_.reset();
    return pending;
}

bool THRLoadBalancesForListbox::HasEnded() const { return run_ && run_->ended; }

void THRLoadBalancesForListbox::postCopy(QObject* receiver, const std::shared_ptr<BalanceRun>& run) {
    QMetaObject::invokeMethod(
        receiver,
        [this, run] {
            if (run_ != run)
                return;
            CopyBalances();
        },
        Qt::QueuedConnection);
}

int THRLoadBalancesForListbox::rowFor(BalanceRun& run, const ListBoxModel& rows, qint64 id) {
    const int count = rows.ListCount();
    const int step = run.newestFirst ? -1 : 1;
    if (!run.nextRow)
        run.nextRow = run.newestFirst ? count - 1 : 0;
    const int next = *run.nextRow;
    auto holds = [&](int row) { return row >= 0 && row < count && rows.CellTag(row, 0).toLongLong() == id; };
    // Between two records' rows lie only rows without one (the blank entry
    // row); the newest record comes again for its bold mark, at the row
    // just written.
    constexpr int kLookAhead = 8;
    for (int k = 0, row = next; k < kLookAhead && row >= 0 && row < count; ++k, row += step) {
        if (holds(row))
            return row;
    }
    if (holds(next - step))
        return next - step;
    // The list changed since the run began (a row moved or went): the rows
    // are looked up by transaction, from an index made once for the run and
    // made again when it is found out of date.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!run.indexed) {
            run.rowOf.clear();
            run.rowOf.reserve(count);
            for (int row = 0; row < count; ++row)
                run.rowOf.insert(rows.CellTag(row, 0).toLongLong(), row);
            run.indexed = true;
            attempt = 1;
        }
        const int row = run.rowOf.value(id, -1);
        if (row == -1)
            return -1;  // not listed: a row gone since
        if (holds(row))
            return row;
        run.indexed = false;
    }
    return -1;
}

void THRLoadBalancesForListbox::CopyBalances() {
    const std::shared_ptr<BalanceRun> run = run_;
    if (!run || run->ended || !mylbfor)
        return;
    run->goOnPosted = false;
    std::vector<ThreadedBalanceRow> fresh;
    {
        // The flag is read with the records it covers, so the pass that sees
        // the run finished also has its last record and bold mark.
        const std::lock_guard lock(run->mutex);
        run->allTaken = run->hasFinishedLoading;
        fresh.swap(run->ready);
        run->copyAsked = false;
    }
    if (!fresh.empty())
        run->taken.push_back(std::move(fresh));
    ListBoxModel& rows = mylbfor->LoadedRows();
    constexpr int column = RunningBalances::kBalanceColumn;
    if (rows.ColumnCount() <= column)
        run->taken.clear();
    // Every record is copied once, in a bounded slice per pass of the event
    // loop: copying a hundred thousand balances at once held the main thread
    // about 100 ms, the keys and the painting with it.
    std::vector<std::pair<int, QString>> texts;
    for (int left = kCopySlice; left > 0 && !run->taken.empty();) {
        const std::vector<ThreadedBalanceRow>& hand = run->taken.front();
        const size_t end = std::min(hand.size(), run->next + size_t(left));
        left -= int(end - run->next);
        for (; run->next < end; ++run->next) {
            const ThreadedBalanceRow& record = hand[run->next];
            const int row = rowFor(*run, rows, record.forID);
            if (row == -1)
                continue;
            run->nextRow = row + (run->newestFirst ? -1 : 1);
            if (rows.Cell(row, column) != record.calculatedBalance)
                texts.emplace_back(row, record.calculatedBalance);
            if (record.isBold && !rows.CellBold(row, column))
                rows.setCellBold(row, column, true);
        }
        if (run->next == hand.size()) {
            run->taken.pop_front();
            run->next = 0;
        }
    }
    if (!texts.empty())
        rows.setCells(column, texts);
    if (!run->taken.empty()) {
        if (!run->goOnPosted) {
            run->goOnPosted = true;
            postCopy(receiver_.get(), run);
        }
        return;
    }
    if (!run->allTaken)
        return;
    run->ended = true;
    if (MyThreadedBalanceLoadTimer)
        MyThreadedBalanceLoadTimer->stop();
    mylbfor->BalancesLoaded();
}
