/*
 * Searches the open company's accounts, transactions and people for a text on a worker and queues
 * what it finds for the main thread. Run copies the inputs and starts a job; the job runs the
 * group loaders in turn, and each find goes through the Sink into that run's Queues under its
 * mutex. The main thread empties the queues with TakePending while the job may still be adding to
 * them. Rows are queued before the outcome is known, so RunFailed decides at the end whether they
 * count. Worker and main thread share the Queues object and nothing else of THRSearch.
 */
#include "mainwindow/THRSearch.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/RunState.h"
#include "base/localizations.h"
#include "controls/ListBoxModel.h"
#include "data/ModYearSplit.h"
#include "data/PayeeInfo.h"
#include "format/DateHelper.h"
#include "format/NumberMask.h"

#include <QHash>

#include <cmath>
#include <optional>

// LastIndex is read after AddRow, so the tags land on the row just appended.
void ThreadedSearchRow::AddToListbox(ListBoxModel& list) const {
    list.AddRow(columns);
    const int row = list.LastIndex();
    list.setCellTag(row, 0, itemID);
    list.setCellTag(row, 1, AssociatedAccountID);
    list.setRowTag(row, itemType);
}

namespace SearchRows {

namespace {

const QString kHeader = QStringLiteral("TypeHeader");

// "Column LIKE '%' || ? || '%'", one per column, joined with OR; the text is
// bound once per column.
QString likeAny(const QStringList& columns) {
    // The terms come back without brackets around them, so a caller that adds an AND must bracket
    // them itself. The column names go into the SQL as they are and must be fixed names; the
    // searched text goes in by binding.
    QStringList terms;
    for (const QString& c : columns)
        terms << c + QStringLiteral(" LIKE '%' || ? || '%'");
    return terms.join(QStringLiteral(" OR "));
}

// Names met by one run, read once each.
class NameCache {
public:
    explicit NameCache(db::Database& db) : db_(db) {}

    // An account that is missing or cannot be read is remembered with an empty name, so its ID is
    // not queried again in this run. The failure is logged here and does not end the search; Run
    // learns of it through its ReadWatch.
    QString account(qint64 id) {
        auto it = accounts_.constFind(id);
        if (it != accounts_.constEnd())
            return *it;
        QString name;
        try {
            auto st = db_.prepare(QStringLiteral("SELECT Name FROM Dorivori WHERE ID = ?"));
            st.bindInt(1, id);
            if (st.step())
                name = st.textValue(0);
        } catch (const db::DatabaseError& e) {
            FailureLog::swallowed(lcData(), "SearchRows::account", e);
        }
        return *accounts_.insert(id, name);
    }

    // Works like account: a failed read is logged and the empty name is kept for the rest of the
    // run.
    QString person(qint64 id) {
        auto it = people_.constFind(id);
        if (it != people_.constEnd())
            return *it;
        QString name;
        try {
            name = PayeeInfo::ReadName(db_, id);
        } catch (const db::DatabaseError& e) {
            FailureLog::swallowed(lcData(), "SearchRows::person", e);
        }
        return *people_.insert(id, name);
    }

private:
    // Held by reference, so the database must outlive the cache; LoadTransactions makes one cache
    // per call.
    db::Database& db_;
    QHash<qint64, QString> accounts_;
    QHash<qint64, QString> people_;
};

// A title row keeps itemID 0 and has a single column, so its type is what tells it from a find.
ThreadedSearchRow header(const QString& title) {
    ThreadedSearchRow row;
    row.itemType = kHeader;
    row.columns << title;
    return row;
}

// An empty function means the run cannot be cancelled; calling it would throw, hence the test
// first.
bool stop(const std::function<bool()>& cancelled) { return cancelled && cancelled(); }

// Each group returns false when the run was cancelled in it.
bool LoadDorivori(db::Database& db, const Inputs& in, Sink& sink, const std::function<bool()>& cancelled,
                  bool& failed) {
    try {
        auto st = db.prepare(QStringLiteral("SELECT Type, ID, Name FROM Dorivori WHERE Name LIKE '%' || ? || '%' "
                                            "ORDER BY Name COLLATE NOCASE"));
        st.bindText(1, in.text);
        bool first = true;
        while (st.step()) {
            // The title waits for the first match, so a group that finds nothing leaves no heading
            // behind.
            if (first) {
                sink.searchRow(header(QStringLiteral("Dorivori")));
                first = false;
            }
            ThreadedSearchRow row;
            row.itemType = QStringLiteral("TypeAccount");
            row.itemID = st.intValue(1);
            row.columns << st.textValue(2);
            const qint64 type = st.intValue(0);
            // The stored type is used as an index into the names. A value outside the list leaves
            // the row with its name column alone.
            if (type >= 0 && type < in.accountTypeNames.size())
                row.columns << in.accountTypeNames.at(int(type));
            sink.searchRow(std::move(row));
            if (stop(cancelled))
                return false;
        }
    } catch (const db::DatabaseError& e) {
        // Stopping a query on cancel also surfaces as a DatabaseError. Asking first keeps a
        // cancelled run from being logged and marked as failed.
        if (stop(cancelled))
            return false;
        FailureLog::swallowed(lcData(), "SearchRows::LoadDorivori", e);
        // The function still returns true after this, so the later groups run; the flag alone
        // makes the whole search count as failed.
        failed = true;
        if (!e.isUnreadable())
            sink.refused(e.message());
    }
    return true;
}

bool LoadTransactions(db::Database& db, const Inputs& in, Sink& sink, const std::function<bool()>& cancelled,
                      bool& failed) {
    // The sign typed does not matter: "-50" gives 50 here, and the query then looks for both 50
    // and -50.
    const double n = std::fabs(in.amount);
    QString sql = QStringLiteral(
                      "SELECT Payee, AccountFrom, AccountTo, Amount, DateCreated, Memo, ExtraNotes, ID FROM "
                      "Transactions WHERE ( ") +
                  likeAny({QStringLiteral("Memo"), QStringLiteral("ExtraNotes"), QStringLiteral("DateCreated")});
    // The values must be added in the order of the question marks: three texts, the two amounts if
    // there are any, the text for PaymentMethod, then the year.
    QVariantList params{in.text, in.text, in.text};
    // A text without a leading number gives 0; without this test it would bring up every
    // transaction of amount 0.
    if (n != 0) {
        sql += QStringLiteral(" OR Amount = ? OR Amount = ?");
        params << n << -n;
    }
    // The bracket closes here so that the fiscal year limits all the alternatives. Without it, AND
    // would bind to the PaymentMethod test alone and the other matches would ignore the year.
    sql += QStringLiteral(" OR ") + likeAny({QStringLiteral("PaymentMethod")}) + QStringLiteral(" )");
    params << in.text;
    if (in.fiscalYear > 0) {
        sql += QStringLiteral(" AND FiscalYear = ?");
        params << in.fiscalYear;
    }
    sql += QStringLiteral(" ORDER BY DateCreated");
    try {
        auto st = db.prepare(sql);
        st.bindAll(params);
        NameCache names(db);
        // Display text by stored date, so each distinct DateCreated is parsed and formatted once
        // per run.
        QHash<QString, QString> dates;
        bool first = true;
        while (st.step()) {
            if (first) {
                sink.searchRow(header(QStringLiteral("Transactions")));
                first = false;
            }
            const qint64 payee = st.intValue(0);
            const qint64 from = st.intValue(1);
            const qint64 to = st.intValue(2);
            const QString stored = st.textValue(4);
            auto date = dates.constFind(stored);
            if (date == dates.constEnd()) {
                const QDateTime moment = DateHelper::fromSqlText(stored);
                // A stored date that cannot be parsed becomes an empty text, and the row is still
                // shown.
                date = dates.insert(stored, moment.isValid() ? DateHelper::shortDateText(moment.date()) : QString());
            }
            // Reads as date, source and target, such as "<date> - Checking > Rent", followed by
            // the payee's name in brackets when the payee ID is above 0.
            QString summary = *date + QStringLiteral(" - ") + names.account(from) + QStringLiteral(" > ") +
                              names.account(to);
            if (payee > 0)
                summary += QStringLiteral(" (") + names.person(payee) + QStringLiteral(")");
            // With both filled, "Deposit" and "paid late" become "Deposit. paid late"; with one
            // empty, the other stands alone without the separator.
            const QString memo = st.textValue(5);
            const QString notes = st.textValue(6);
            ThreadedSearchRow row;
            row.itemType = QStringLiteral("TypeTransaction");
            row.itemID = st.intValue(7);
            // The source account travels with the row, as the transaction's own ID does not tell
            // which account it belongs to.
            row.AssociatedAccountID = from;
            row.columns << summary
                        << (!memo.isEmpty() && !notes.isEmpty() ? memo + QStringLiteral(". ") + notes : memo + notes);
            sink.searchRow(std::move(row));
            if (stop(cancelled))
                return false;
        }
    } catch (const db::DatabaseError& e) {
        if (stop(cancelled))
            return false;
        FailureLog::swallowed(lcData(), "SearchRows::LoadTransactions", e);
        failed = true;
        if (!e.isUnreadable())
            sink.refused(e.message());
    }
    return true;
}

bool LoadPeople(db::Database& db, const Inputs& in, Sink& sink, const std::function<bool()>& cancelled,
                bool& failed) {
    QString sql = QStringLiteral(
        "SELECT ID, FirstName, LastName, Company, Email, Type, Phone1, Phone2, Mobile, Fax FROM People");
    QVariantList params;
    // Conditions are collected first, so WHERE and AND appear just when needed. With no text and
    // type -1 the query lists everybody, which is how people-only mode fills its list without a
    // search text.
    QStringList where;
    if (in.searchType != -1) {
        where << QStringLiteral("Type = ?");
        params << in.searchType;
    }
    if (!in.text.isEmpty()) {
        static const QStringList columns{"FirstName", "LastName", "Company", "Address1", "Address2",
                                         "City",      "Country",  "Email",   "Mobile",   "Notes",
                                         "Phone1",    "Phone2",   "State",   "Title",    "Zip"};
        where << QStringLiteral("(") + likeAny(columns) + QStringLiteral(")");
        // likeAny made one question mark per column, so the text is bound as many times as the
        // list is long.
        for (int i = 0; i < columns.size(); ++i)
            params << in.text;
    }
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY FirstName");
    try {
        auto st = db.prepare(sql);
        st.bindAll(params);
        bool first = true;
        while (st.step()) {
            if (first) {
                sink.searchRow(header(QStringLiteral("People")));
                first = false;
            }
            const qint64 id = st.intValue(0);
            const QString firstName = st.textValue(1);
            const QString lastName = st.textValue(2);
            const QString company = st.textValue(3);
            const qint64 type = st.intValue(5);
            const QString typeName =
                type >= 0 && type < in.peopleTypeNames.size() ? in.peopleTypeNames.at(int(type)) : QString();
            // Takes the first number that is not empty, in the order Phone1, Phone2, Mobile, Fax.
            // Fax is shown this way but is not among the columns searched.
            QString phone;
            for (int c = 6; c <= 9 && phone.isEmpty(); ++c)
                phone = st.textValue(c);

            ThreadedSearchRow found;
            found.itemType = QStringLiteral("TypePerson");
            found.itemID = id;
            found.columns << PayeeInfo::GetNameFrom(firstName, lastName, company) << typeName;
            // Each person yields two rows: a short one for the search list and this wider one for
            // the contact list. The company has a column of its own here, so the name is built
            // without it.
            ThreadedSearchRow contact;
            contact.itemType = found.itemType;
            contact.itemID = id;
            contact.columns << PayeeInfo::GetNameFrom(firstName, lastName, QString()) << company << typeName << phone
                            << st.textValue(4);
            // The rows are moved away here, so anything contact takes from found has to be copied
            // before this point.
            sink.searchRow(std::move(found));
            sink.contactRow(std::move(contact));
            if (stop(cancelled))
                return false;
        }
    } catch (const db::DatabaseError& e) {
        if (stop(cancelled))
            return false;
        FailureLog::swallowed(lcData(), "SearchRows::LoadPeople", e);
        failed = true;
        if (!e.isUnreadable())
            sink.refused(e.message());
    }
    return true;
}

}  // namespace

// Must run on the main thread, since it reads program-wide state such as the selected fiscal year;
// the worker then uses the copy alone.
Inputs CurrentInputs(const QString& text, bool contactsOnly, qint64 searchType) {
    Inputs in;
    in.text = text;
    in.contactsOnly = contactsOnly;
    in.searchType = searchType;
    in.fiscalYear = ModYearSplit::CurrentSelectedFiscalYear;
    // A search looks for the amount the text starts with ("2024-03" finds
    // 2024 too); it is only looked for, never stored.
    in.amount = LocaleNumber::readWritten(text);
    in.accountTypeNames = RunState::instance().AccountTypeNames;
    // The order fixes the meaning of People.Type, which indexes this list: 0 is Vendors, 1
    // Employees, 2 Customers and 3 Other.
    for (const char* name : {"Vendors", "Employees", "Customers", "Other"})
        in.peopleTypeNames << localizations::getlocalstring(QString::fromLatin1(name));
    return in;
}

bool Run(db::Database& db, const Inputs& in, Sink& sink, const std::function<bool()>& cancelled) {
    if (in.text.isEmpty() && !in.contactsOnly)
        return true;
    // A name looked up for a row swallows its failure; the watch still sees
    // the failed read behind it.
    const db::ReadWatch watch(db);
    // A text that matches nothing has no row between which to look at the
    // flag: the query itself stops, or every key typed would leave a whole
    // scan going behind it.
    std::optional<db::InterruptCheck> stopping;
    if (cancelled)
        stopping.emplace(db, cancelled);
    bool failed = false;
    if (!in.contactsOnly &&
        (!LoadDorivori(db, in, sink, cancelled, failed) || !LoadTransactions(db, in, sink, cancelled, failed)))
        return !failed && !watch.failed();
    // The result is not needed: this is the last group, and the verdict below is the same whether
    // or not it was cancelled.
    LoadPeople(db, in, sink, cancelled, failed);
    return !failed && !watch.failed();
}

}  // namespace SearchRows

// ---- the worker --------------------------------------------------------------------------

struct THRSearch::Queues : SearchRows::Sink {
    // Guards both row lists and Refusal, which the worker writes and the main thread reads.
    std::mutex mutex;
    std::vector<ThreadedSearchRow> PendingRows;
    std::vector<ThreadedSearchRow> PendingContactRows;

    void searchRow(ThreadedSearchRow&& row) override {
        const std::lock_guard lock(mutex);
        PendingRows.push_back(std::move(row));
    }
    void contactRow(ThreadedSearchRow&& row) override {
        const std::lock_guard lock(mutex);
        PendingContactRows.push_back(std::move(row));
    }
    // The first reason is kept; a later group refused in the same run does not replace it.
    void refused(const QString& why) override {
        const std::lock_guard lock(mutex);
        if (Refusal.isEmpty())
            Refusal = why;
    }
    QString Refusal;
};

// Receives the job's result, where true means everything was read. The flags are set before
// Delivered is called, so its handler already sees the finished state.
THRSearch::THRSearch() : job_([this](bool&& whole) {
    runningnow = false;
    HasFinishedLoading = true;
    RunFailed = !whole;
    if (Delivered)
        Delivered();
}) {}

THRSearch::~THRSearch() { Kill(); }

// Makes a new object instead of emptying the old one, because a cancelled worker may still hold
// the old one and add to it.
void THRSearch::SetupToStart() {
    run_ = std::make_shared<Queues>();
    queuesUsed_ = false;
}

// Clears the outcome flags as well, so a cancelled run is not taken for a finished or failed one.
void THRSearch::Kill() {
    job_.cancel();
    runningnow = false;
    HasFinishedLoading = false;
    RunFailed = false;
}

void THRSearch::Run() {
    Kill();
    // A cancelled run may still be finishing a row: it never shares a queue
    // with the next.
    if (!run_ || queuesUsed_)
        SetupToStart();
    // Queues prepared by an earlier SetupToStart are used once as they are; from here on the next
    // Run has to make new ones.
    queuesUsed_ = true;
    // The job keeps its own share, so the queues stay alive even after run_ has moved on to
    // another run.
    const std::shared_ptr<Queues> queues = run_;
    const SearchRows::Inputs in = SearchRows::CurrentInputs(MySearchString, ContactsOnly, MySearchType);
    runningnow = true;
    if (job_.start([queues, in](BackgroundJob::Context& ctx) {
            // A key typed meanwhile has already replaced this run: it opens
            // no connection to the file.
            if (ctx.cancelled())
                return true;
            try {
                return SearchRows::Run(ctx.db(), in, *queues, [&ctx] { return ctx.cancelled(); });
            } catch (const db::DatabaseError& e) {
                // The file could not be opened: nothing was read.
                FailureLog::swallowed(lcData(), "THRSearch::Run", e);
                // The false result reaches the delivery callback and becomes RunFailed there.
                return false;
            }
        }) == 0) {
        // No company open: nothing to find. A company whose file could not
        // be reached read nothing, which is no answer.
        runningnow = false;
        // No job was started, so the end is recorded here directly and can be read as soon as Run
        // returns.
        HasFinishedLoading = true;
        RunFailed = OpenCompany::instance().hasOpenCompany();
    }
}

QString THRSearch::Refusal() const {
    if (!run_)
        return {};
    const std::lock_guard lock(run_->mutex);
    return run_->Refusal;
}

// Can be called repeatedly during a run, each call giving the rows added since the last. Both
// outputs are emptied first, and swapping holds the lock briefly however many rows are waiting.
void THRSearch::TakePending(std::vector<ThreadedSearchRow>& rows, std::vector<ThreadedSearchRow>& contactRows) {
    rows.clear();
    contactRows.clear();
    if (!run_)
        return;
    const std::lock_guard lock(run_->mutex);
    rows.swap(run_->PendingRows);
    contactRows.swap(run_->PendingContactRows);
}
