#include "register/RegisterLoad.h"

#include "base/FreeBehind.h"
#include "base/OpenCompany.h"
#include "controls/ListBoxModel.h"

#include <QElapsedTimer>

#include <algorithm>
#include <deque>
#include <limits>
#include <mutex>

// ---- row buffers -----------------------------------------------------------------------

void ThreadedRow::SetupColumns(int n) {
    n = std::max(n, 0);
    ColumnCount = n;
    myColumns.resize(n);
    myColumnTags.resize(n);
    myCellCheck.resize(n);
}

void ThreadedRow::PutCell(int column, const QString& text) {
    if (column >= 0 && column < ColumnCount)
        myColumns[column] = text;
}

void ThreadedRow::PutCellTag(int column, const QVariant& value) {
    if (column >= 0 && column < ColumnCount)
        myColumnTags[column] = value;
}

void ThreadedRow::PutCellCheck(int column, bool flag) {
    if (column >= 0 && column < ColumnCount)
        myCellCheck[column] = flag;
}

void RegisterListTarget::DropLoadedRows() { LoadedRows().DeleteAllRows(); }

// ---- the load --------------------------------------------------------------------------

// What one load hands from its worker to the list. Each load has its own, so
// a superseded load can only ever fill a queue nobody reads.
struct MyTransLoadThread::LoadRun {
    std::mutex mutex;
    std::vector<ThreadedRow> MyPendingRows;
    std::shared_ptr<BalanceRows> MyBalanceRows = std::make_shared<BalanceRows>();
    bool HasFinishedLoading = false;
    bool failed = false;  // the rows could not all be read
    qint64 AddedFuturesLineID = -1;
    bool ended = false;  // main thread: the end steps ran
    // Main thread: the rows taken from the queue and not yet in the list,
    // the first batch from `next` on, and whether a move of them is asked.
    std::deque<std::vector<ThreadedRow>> taken;
    size_t next = 0;
    bool moveAsked = false;
    bool reserved = false;  // the list made room for every row read
};

ThreadedLoadTimer::ThreadedLoadTimer(QObject* parent) : QTimer(parent) {
    setInterval(kPeriodMs);
    connect(this, &QTimer::timeout, this, [this] { Event_Action(); });
}

void ThreadedLoadTimer::Event_Action() {
    if (!MyThread || !MyLB)
        return;
    MyThread->moveSoon();
}

MyTransLoadThread::RowBuilder& MyTransLoadThread::builder() {
    static RowBuilder builder;
    return builder;
}

MyTransLoadThread::MyTransLoadThread(RegisterListTarget* list)
    : mylbfor(list), receiver_(std::make_unique<QObject>()), job_([this](bool&& reached) {
          // A run that found the file moved away and was not run again where
          // the company followed it read nothing.
          if (!reached && run_) {
              const std::lock_guard lock(run_->mutex);
              run_->failed = true;
              run_->HasFinishedLoading = true;
          }
          MoveQueuedRows();
      }) {}

MyTransLoadThread::~MyTransLoadThread() { Kill(); }

std::optional<ThreadedBalanceRow> MyTransLoadThread::CreateBalanceRow(const RunningBalances::Inputs& in,
                                                                      const ThreadedRow& row) {
    if (row.IsBlankRow || row.ColumnCount <= 7)
        return std::nullopt;
    return RunningBalances::balanceRow(in, row.myColumnTags.at(0).toLongLong(), row.myColumns.at(5),
                                       row.myColumnTags.at(5), row.myColumns.at(7), row.myColumnTags.at(7));
}

void MyTransLoadThread::Kill() {
    job_.cancel();
    if (MyThreadedLoadTimer) {
        // It may be the one ticking right now.
        MyThreadedLoadTimer->stop();
        MyThreadedLoadTimer->MyThread = nullptr;
        MyThreadedLoadTimer->deleteLater();
        MyThreadedLoadTimer = nullptr;
    }
    run_.reset();
}

void MyTransLoadThread::Run() {
    Kill();
    auto run = std::make_shared<LoadRun>();
    run_ = run;
    auto* timer = new ThreadedLoadTimer(receiver_.get());
    timer->MyLB = mylbfor;
    timer->MyThread = this;
    MyThreadedLoadTimer = timer;
    timer->start();

    RowBuilder build = builder();
    if (!build)
        build = [](db::Database& db, const RegisterRows::LoadInputs& in, RegisterRows::RowSink& sink,
                   const std::function<bool()>& cancelled) {
            return RegisterRows::DoActualAccountLoad(db, in, RegisterRows::kAllTransactions, sink, cancelled);
        };
    const RegisterRows::LoadInputs in = inputs;
    RunningBalances::Inputs balanceInputs = balances;
    balanceInputs.accountType = MyAccountType;
    balanceInputs.displayOrder = in.displayOrder;
    balanceInputs.currencies = in.currencies.enablecurrencies;
    const int columns = MyColumnCount;
    const bool blank = loadblank;
    const bool editBlank = editthatblank;

    const quint64 started = job_.start([this, run, build, in, balanceInputs, columns, blank,
                                        editBlank](BackgroundJob::Context& ctx) {
        int queued = 0;
        // Queues a finished buffer with its balance record; the first screen
        // goes to the list at once rather than at the next tick.
        auto queue = [&](ThreadedRow&& row) {
            std::optional<ThreadedBalanceRow> record = CreateBalanceRow(balanceInputs, row);
            {
                const std::lock_guard lock(run->mutex);
                run->MyPendingRows.push_back(std::move(row));
                if (record)
                    run->MyBalanceRows->push_back(*record);
            }
            if (++queued == kFirstScreen)
                askMove(run);
        };
        struct Into : RegisterRows::RowSink {
            std::function<void(RegisterRows::Row&&)> put;
            void addRow(RegisterRows::Row&& row) override { put(std::move(row)); }
            void loadFailed() override { failed = true; }
            bool failed = false;
        } sink;
        sink.put = [&](RegisterRows::Row&& cells) {
            // The builder's lists become the buffer's; only the texts change form.
            ThreadedRow row;
            const int n = std::min(columns, int(cells.texts.size()));
            row.myColumns.reserve(columns);
            for (int c = 0; c < n; ++c)
                row.myColumns.append(cells.texts.at(c) ? std::move(*cells.texts[c]) : QString());
            row.myColumnTags = std::move(cells.tags);
            row.ColumnCount = int(row.myColumns.size());
            row.SetupColumns(columns);
            row.PutCellCheck(6, cells.reconciled);
            queue(std::move(row));
        };
        const std::function<bool()> cancelled = [&ctx] { return ctx.cancelled(); };
        qint64 futuresLine = -1;
        auto loadRows = [&] {
            db::Database& db = ctx.db();
            futuresLine = build(db, in, sink, cancelled);
        };
        try {
            // Reached before anything is queued: a run that finds the file
            // moved away is run again whole once the company follows it.
            ctx.db();
            if (in.displayOrder == 0)
                loadRows();
            if (blank) {
                ThreadedRow marker;
                marker.IsBlankRow = true;
                marker.EditThatBlank = editBlank;
                queue(std::move(marker));
            }
            if (in.displayOrder != 0)
                loadRows();
        } catch (...) {
            if (ctx.metMovedFile())
                return false;
            // A run ended by a failure (its connection could not be opened)
            // still ends: the list shows no part of it, and what waited for
            // the load's end (a row kept through it) is let go. The failure
            // itself goes on to the application's report.
            const std::lock_guard lock(run->mutex);
            run->failed = true;
            run->HasFinishedLoading = true;
            throw;
        }
        const std::lock_guard lock(run->mutex);
        run->AddedFuturesLineID = futuresLine;
        run->failed = sink.failed;
        run->HasFinishedLoading = true;
        return true;
    });
    if (started == 0 && OpenCompany::instance().hasOpenCompany()) {
        // A company whose file could not be reached read nothing: the load
        // ends as one that failed, never waiting for a run.
        const std::lock_guard lock(run->mutex);
        run->failed = true;
        run->HasFinishedLoading = true;
    }
}

bool MyTransLoadThread::HasEnded() const { return run_ && run_->ended; }

void MyTransLoadThread::askMove(const std::shared_ptr<LoadRun>& run) {
    QMetaObject::invokeMethod(
        receiver_.get(),
        [this, run] {
            if (run_ != run)
                return;
            run->moveAsked = false;
            MoveQueuedRows();
        },
        Qt::QueuedConnection);
}

void MyTransLoadThread::moveSoon() {
    // A move already on its way is the one: a second, run in the same pass
    // of the event loop, would hold the pass twice as long.
    if (!run_ || run_->moveAsked)
        return;
    run_->moveAsked = true;
    askMove(run_);
}

void MyTransLoadThread::MoveQueuedRows(bool whole) {
    const std::shared_ptr<LoadRun> run = run_;
    if (!run || run->ended || !mylbfor)
        return;
    std::vector<ThreadedRow> rows;
    bool finished = false;
    bool failed = false;
    qint64 futuresLineID = -1;
    {
        // The flag is read with the queue it covers: a row queued just before
        // the load ended is taken in this same pass.
        const std::lock_guard lock(run->mutex);
        finished = run->HasFinishedLoading;
        failed = run->failed;
        futuresLineID = run->AddedFuturesLineID;
        if (!finished && mylbfor->TakesRowsWhole())
            return;
        rows.swap(run->MyPendingRows);
    }
    // A pass of a bounded time, the old rows' emptying counted in it: a
    // batch of a set size of a hundred thousand rows held the main thread
    // over 50 ms, the keys and the painting with it, and on a busy machine
    // the same batch takes longer.
    QElapsedTimer pass;
    pass.start();
    const bool emptied = mylbfor->TakesRowsWhole();
    if (emptied)
        mylbfor->RowsArriveWhole();
    if (!rows.empty())
        run->taken.push_back(std::move(rows));
    ListBoxModel& model = mylbfor->LoadedRows();
    if (finished && !run->reserved) {
        // Every row is read: the list makes room for them once.
        run->reserved = true;
        size_t coming = 0;
        for (const std::vector<ThreadedRow>& batch : run->taken)
            coming += batch.size();
        model.reserveRows(model.ListCount() + int(coming - run->next));
    }
    const QElapsedTimer* timed = whole ? nullptr : &pass;
    // The views' first look at a list just emptied (the rows in sight
    // measured afresh) is most of a pass: the pass that empties it brings
    // only the first rows.
    const int most = whole ? std::numeric_limits<int>::max() : emptied ? kRowsPerCheck : kRowsPerPass;
    for (int left = most; left > 0 && !run->taken.empty();) {
        if (timed && left < most && pass.hasExpired(kPassMs))
            break;
        std::vector<ThreadedRow>& batch = run->taken.front();
        const size_t from = run->next;
        const size_t to = std::min(batch.size(), from + size_t(left));
        const std::optional<size_t> added = addRows(std::span(batch).subspan(from, to - from), run, timed);
        if (!added)
            return;
        run->next = from + *added;
        left -= int(*added);
        if (run->next == batch.size()) {
            if (batch.size() > size_t(kRowsPerCheck))
                freeBehind(std::move(batch));
            run->taken.pop_front();
            run->next = 0;
        }
    }
    if (!run->taken.empty()) {
        moveSoon();
        return;
    }
    if (!finished)
        return;
    run->ended = true;
    if (MyThreadedLoadTimer)
        MyThreadedLoadTimer->stop();
    if (failed) {
        // Part of a register is not the register: it shows empty, and no
        // running balance is drawn from the part.
        mylbfor->DropLoadedRows();
        run->MyBalanceRows->clear();
    }
    int line = -1;
    if (futuresLineID >= 0) {
        for (int row = 0; row < model.ListCount(); ++row) {
            if (model.CellTag(row, 0).toLongLong() == futuresLineID) {
                line = row;
                break;
            }
        }
    }
    mylbfor->LoadEnded(line, run->MyBalanceRows);
}

std::optional<size_t> MyTransLoadThread::addRows(std::span<ThreadedRow> rows, const std::shared_ptr<LoadRun>& run,
                                                 const QElapsedTimer* pass) {
    ListBoxModel& model = mylbfor->LoadedRows();
    const int columns = model.ColumnCount();
    // The rows of a batch wait unannounced while they take their tags, then
    // reach the views in one notification.
    int batch = 0;
    auto flush = [&] {
        if (batch > 0)
            model.flushPendingRows();
        batch = 0;
    };
    size_t added = 0;
    for (ThreadedRow& row : rows) {
        if (pass && added > 0 && added % kRowsPerCheck == 0 && pass->hasExpired(kPassMs))
            break;
        ++added;
        if (row.IsBlankRow) {
            flush();
            mylbfor->AddBlankLine();
            // Selecting the row may have started another load.
            if (run_ != run)
                return std::nullopt;
            continue;
        }
        // A buffer made for another column count is widened or cut.
        if (row.ColumnCount != columns)
            row.SetupColumns(columns);
        if (mylbfor->TakeLoadedRow(row))
            continue;
        model.AddRow(std::move(row.myColumns), std::move(row.myColumnTags), std::move(row.myRowTag),
                     std::move(row.myCellCheck));
        ++batch;
    }
    flush();
    if (added > 0)
        mylbfor->LoadedRowsAdded();
    if (run_ != run)
        return std::nullopt;
    return added;
}
