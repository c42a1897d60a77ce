#pragma once

#include "base/BackgroundJob.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ListBoxModel;

// One find of the search, made whole on the worker and handed to a list on
// the main thread.
struct ThreadedSearchRow {
    QString itemType;  // "TypeHeader", "TypeAccount", "TypeTransaction" or "TypePerson"
    QStringList columns;
    qint64 itemID = 0;
    qint64 AssociatedAccountID = 0;

    // Main thread: appends the row; cell 0's tag is itemID, cell 1's
    // AssociatedAccountID and the row tag itemType.
    void AddToListbox(ListBoxModel& list) const;
};

namespace SearchRows {

// What one search reads, copied from the main thread when it starts.
struct Inputs {
    QString text;                // matched as typed; LIKE's "%" and "_" keep their meaning
    bool contactsOnly = false;   // people only
    qint64 searchType = -1;      // People.Type to list, -1 for every type
    qint64 fiscalYear = -1;      // only a year above 0 narrows the transactions
    double amount = 0;           // the text's leading number; 0 adds no amount test
    QStringList accountTypeNames;
    QStringList peopleTypeNames;  // the four type names, looked up
};

// The inputs as the main thread sees them now, for this text and mode.
Inputs CurrentInputs(const QString& text, bool contactsOnly, qint64 searchType);

// Where a run puts its rows, in order.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void searchRow(ThreadedSearchRow&& row) = 0;   // PendingRows
    virtual void contactRow(ThreadedSearchRow&& row) = 0;  // PendingContactRows
    // A query the company file refused to run (a text too long or too
    // complex for a pattern): why, in SQLite's words.
    virtual void refused(const QString& why) { Q_UNUSED(why); }
};

// The run: accounts and transactions unless people only, then people. An
// empty text outside people-only mode runs no query. `cancelled` is asked
// after every find, and while a query runs (which it then stops). False
// when a query failed or a read could not read the file: the rows given are
// then not the search, and are dropped.
bool Run(db::Database& db, const Inputs& in, Sink& sink, const std::function<bool()>& cancelled = {});

}  // namespace SearchRows

// The search worker shared by the search page and the people page. Each run
// queues its rows under a lock of its own; the page's timer takes them. A
// new run cancels the one going, and nothing of the old run reaches a list.
class THRSearch {
public:
    THRSearch();
    ~THRSearch();
    THRSearch(const THRSearch&) = delete;
    THRSearch& operator=(const THRSearch&) = delete;

    // ---- inputs of the next run, set by the caller
    QString MySearchString;
    bool ContactsOnly = false;
    qint64 MySearchType = -1;

    // ---- main thread state
    // True from Run until the run is delivered (or killed).
    bool runningnow = false;
    // True once the run was delivered: every row it made is queued.
    bool HasFinishedLoading = false;
    // With HasFinishedLoading: the run could not read all it looked for, and
    // the rows it queued are to be dropped rather than shown.
    bool RunFailed = false;

    // Forgets the queued rows of any earlier run.
    void SetupToStart();
    // Starts a run on the inputs (cancelling one going).
    void Run();
    // Cancels the running run; its rows reach no list.
    void Kill();
    bool isRunning() const { return job_.isRunning(); }
    void waitForAll() { job_.waitForAll(); }

    // Main thread: moves the queued rows out, in the worker's order.
    void TakePending(std::vector<ThreadedSearchRow>& rows, std::vector<ThreadedSearchRow>& contactRows);
    // Main thread, with RunFailed: why the company file refused a query of
    // the run; empty when it could not be read instead.
    QString Refusal() const;

    // Raised on the main thread when a run is delivered.
    std::function<void()> Delivered;

private:
    struct Queues;
    std::shared_ptr<Queues> run_;
    bool queuesUsed_ = false;
    BackgroundJob::Job<bool> job_;
};
