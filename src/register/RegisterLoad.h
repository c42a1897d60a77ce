#pragma once

#include "base/BackgroundJob.h"
#include "register/RegisterColumns.h"
#include "register/RegisterRows.h"
#include "register/RunningBalances.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class ListBoxModel;
class QElapsedTimer;

// One register row on its way from the loader to the register list. It is
// queued only when complete, so the list never sees half a row; the blank
// entry row travels as a marker without columns.
struct ThreadedRow {
    QStringList myColumns;
    QVariant myRowTag;
    QVector<QVariant> myColumnTags;
    int ColumnCount = 0;
    QVector<bool> myCellCheck;
    bool IsBlankRow = false;
    bool EditThatBlank = false;

    // Resizes the three lists to n entries, keeping what they hold.
    void SetupColumns(int n);
    // Writes outside 0..ColumnCount-1 are dropped.
    void PutCell(int column, const QString& text);
    void PutCellTag(int column, const QVariant& value);
    void PutCellCheck(int column, bool flag);
};

// What the loading needs of the register list it fills; main thread only.
class RegisterListTarget : public BalanceListTarget {
public:
    // Appends the blank entry row and selects it.
    virtual void AddBlankLine() = 0;
    // Every row of the load is in the list: the current-date line's row
    // (-1 for none) and the load's balance records.
    virtual void LoadEnded(int addedFuturesLine, std::shared_ptr<BalanceRows> balanceRows) = 0;
    // A row the list keeps through the load (one the user is typing) stays
    // where the user works in it while the loaded rows come in around it: a
    // loaded row that is the same row is taken into it (true) instead of
    // being added, and after each batch the list puts the kept row where it
    // belongs. A list that keeps no row adds every row.
    virtual bool TakeLoadedRow(ThreadedRow&) { return false; }
    virtual void LoadedRowsAdded() {}
    // True: the list still shows the rows the load replaces, and takes the
    // load's rows only once they are all built, in one pass that starts
    // with RowsArriveWhole, so no frame shows a list half filled.
    virtual bool TakesRowsWhole() const { return false; }
    virtual void RowsArriveWhole() {}
    // The load could not read every row: the list shows none of them.
    virtual void DropLoadedRows();
};

class MyTransLoadThread;

// The load's polling timer: every 250 ms it asks for the finished rows to be
// moved into the list, and once the load has ended and every row is in, the
// end steps run and it stops. One timer per load; a newer load's timer
// replaces it.
class ThreadedLoadTimer : public QTimer {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 250;
    explicit ThreadedLoadTimer(QObject* parent = nullptr);
    RegisterListTarget* MyLB = nullptr;
    MyTransLoadThread* MyThread = nullptr;
    void Event_Action();
};

// The register's loader: builds one account's rows on a worker with its own
// read-only connection and queues them for the list, with the blank entry
// row after them (oldest first) or before them (newest first). Everything
// the worker needs is copied in when the load starts. A new load cancels the
// running one, and nothing of a superseded load reaches the list.
class MyTransLoadThread {
public:
    // Builds the rows of one load; tests put a slow or failing one here.
    using RowBuilder = std::function<qint64(db::Database&, const RegisterRows::LoadInputs&, RegisterRows::RowSink&,
                                            const std::function<bool()>& cancelled)>;
    static RowBuilder& builder();
    // Rows of the first screen: handed to the list as soon as they are built.
    static constexpr int kFirstScreen = 40;

    explicit MyTransLoadThread(RegisterListTarget* list = nullptr);
    ~MyTransLoadThread();
    MyTransLoadThread(const MyTransLoadThread&) = delete;
    MyTransLoadThread& operator=(const MyTransLoadThread&) = delete;

    RegisterListTarget* mylbfor = nullptr;

    // ---- inputs of the next load, primed by the list
    qint64 MyAccountFrom = 0;
    bool loadblank = true;
    bool editthatblank = false;
    int MyAccountType = 0;
    int MyColumnCount = RegisterColumns::kColumnCount;
    // The main thread's view when the load starts (order, colours,
    // currencies, fiscal year, now); the balance records use the same copy.
    RegisterRows::LoadInputs inputs;
    // The balance rule's inputs, copied at the same moment.
    RunningBalances::Inputs balances;

    // Starts the primed load: fresh queues, a new timer, then the worker.
    void Run();
    // Cancels the running load; nothing more of it reaches the list.
    void Kill();
    bool isRunning() const { return job_.isRunning(); }
    void waitForAll() { job_.waitForAll(); }

    // ---- what the timer reads (main thread)
    ThreadedLoadTimer* MyThreadedLoadTimer = nullptr;
    // Moves the queued rows of the current load into the list, at most
    // kRowsPerPass a call and for about kPassMs (at least kRowsPerCheck rows
    // whatever the clock says); the rest follow in the next passes of the
    // event loop. Once the load has ended and every row is in, runs the end
    // steps once. Whole moves every queued row at once: input that acts on
    // the list must find every row in it.
    void MoveQueuedRows(bool whole = false);
    static constexpr int kRowsPerPass = 16384;
    static constexpr int kPassMs = 6;
    static constexpr int kRowsPerCheck = 256;
    // Asks for a move in a coming pass of the event loop, unless one is
    // asked already.
    void moveSoon();
    // Whether the current load has ended and its end steps ran.
    bool HasEnded() const;

    // The balance record of a finished transaction row; none for the blank
    // row.
    static std::optional<ThreadedBalanceRow> CreateBalanceRow(const RunningBalances::Inputs& in,
                                                              const ThreadedRow& row);

private:
    struct LoadRun;
    // Moves the rows in, the first of them until the pass's time is up;
    // how many it took, none when another load took over meanwhile.
    std::optional<size_t> addRows(std::span<ThreadedRow> rows, const std::shared_ptr<LoadRun>& run,
                                  const QElapsedTimer* pass);
    // Asks the main thread to move the rows of the run, if it is still the
    // current one.
    void askMove(const std::shared_ptr<LoadRun>& run);

    std::shared_ptr<LoadRun> run_;
    std::unique_ptr<QObject> receiver_;
    BackgroundJob::Job<bool> job_;
};
