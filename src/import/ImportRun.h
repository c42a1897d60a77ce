#pragma once

#include "base/UiService.h"
#include "import/ImportText.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <optional>
#include <initializer_list>

namespace db {
class Database;
}

// What the transaction imports share once a file is read: dating rows,
// resolving account names (the only questions a run asks, all before the
// first write), writing the rows as one action, and the end of a run.
namespace ImportRun {

// One Transactions row of an import, before and after its names are
// resolved.
struct Row {
    QDateTime date;
    qint64 fiscalYear = 0;
    double amount = 0;
    QString toName;  // unused when the run has a fixed target
    QString fromName;
    QString memo;
    QString payeeName;
    qint64 to = 0;    // resolved: an account ID, or 0/-1 for none
    qint64 from = 0;
};

// Rows written together: more than one written row makes a split.
using Group = QVector<Row>;

// Dates of one run, read by the shared reader of imported files: a date text
// read once, the current moment for text that is no date, and the company's
// fiscal year of each. Every date text of a run is noted first, with its
// line; `settle` then learns the file's day/month order (and, for QIF
// marks, whether the file uses them) from them and, when some are empty,
// cannot be read or lie outside the plausible years, says how many and where
// before anything is written. Note each row with the line that gives its
// date or, when it has none, the line where the row is.
class Dating {
public:
    // Reads a date that names its month in a form of one import's own; an
    // invalid date when the text is no date of that form.
    using NamedMonthReader = std::function<QDate(const QString& text)>;

    explicit Dating(ImportText::TwoDigitYears years = ImportText::TwoDigitYears::Window);
    // Texts that begin with a letter are read by `reader` rather than by the
    // user's own date forms.
    void readNamedMonths(NamedMonthReader reader) { namedMonths_ = std::move(reader); }
    void note(const QString& text, qint64 line);
    // False when dates cannot be read and the user cancelled, or when the
    // user pressed Cancel on the import's window meanwhile.
    bool settle();
    void date(const QString& text, Row& row);
    // The day of a text with the settled order; invalid when it is no date.
    QDate read(const QString& text) const;

private:
    struct Noted {
        qint64 rows = 0;
        QVector<qint64> lines;   // the first few
        bool moreLines = false;  // lines beyond those kept
    };
    ImportText::TwoDigitYears years_;
    NamedMonthReader namedMonths_;
    ImportText::DayOrder order_;
    bool marked_ = false;  // a noted date has an apostrophe year
    bool dayFirst_ = false;
    QHash<QString, Noted> noted_;
    QHash<QString, QDateTime> parsed_;
    QDateTime now_;
    int startMonth_ = 1;
    int startDay_ = 1;
};

// Account names to IDs for one run: each distinct name (case ignored) is
// looked up, and the user asked, at most once; a cancelled choice is kept.
class Accounts {
public:
    qint64 resolve(const QString& name);
    // A resolved account joins the touched list once.
    qint64 resolveAndTouch(const QString& name);
    void touch(qint64 account);
    const QVector<qint64>& touched() const { return touched_; }

private:
    QHash<QString, qint64> cache_;
    QVector<qint64> touched_;
};

// The fiscal years of a run, each once; the recalculation takes the only
// one, or every year (-2) when there are none or several.
class FiscalYears {
public:
    void add(qint64 year);
    qint64 argument() const;

private:
    QVector<qint64> years_;
};

// The waiting window over the rows a run writes, told by the clock rather
// than by a count of rows, and the recurring-items timer kept quiet
// meanwhile. The rows go in slices of a few hundredths of a second, each run
// aside (db::Database::runAside): the window comes up once the run has gone
// on for a moment, then takes its events and shows the share written while a
// slice runs and between slices, however long one row takes on a busy
// machine. Its Cancel stops the run, which the action then undoes whole.
// Under the window of the import's reading (ImportText::ReadingProgress) it
// is a step of that window, which the user has seen since the command.
class Progress {
public:
    static constexpr qint64 kSliceMs = 40;
    // `total`: the calls of `row` the run will make.
    Progress(const QString& label, qint64 total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Writes the run's rows with `db`, inside its action: `row` writes (or
    // skips) the next one and answers whether any are left; it runs on a
    // thread of its own and asks nothing of the user. `between` runs on this
    // thread after each slice. False once Cancel was pressed, here or on the
    // window of the import's reading before the first row: the
    // statements then stop and answer false, and the action undoes the rows.
    bool write(db::Database& db, const std::function<bool()>& row, const std::function<void()>& between = {});
    // Called by `row`: the slice ends after this row, so that `between` can
    // tell what it has to tell.
    void endSlice() { endSlice_ = true; }
    // The run's commit, which writes every page it changed, runs aside while
    // the window takes its events; from here on Cancel is gone. Called last
    // in the statements.
    void commitAside(db::Database& db);

private:
    // The window once the moment has passed, its share, its events.
    void turn();
    QString label_;
    qint64 total_;
    std::atomic<qint64> done_{0};
    std::atomic<bool> endSlice_{false};
    std::optional<Ui::WaitingAfterAMoment> window_;
    bool cancelGone_ = false;
    bool wasRunning_ = false;
};

// Writes every group as one action and commits: in each group the first row
// actually written (both accounts resolved) is the head (-2) of the others;
// a lone written row is a plain one (0). Each row's payee is found (or
// added) whether or not its row is written. The touched accounts are owed
// to the stored balances for fiscalYear (LedgerAction::Owed). False when the
// action failed and was rolled back (the failure is shown).
bool writeGroups(const QVector<Group>& groups, const QVector<qint64>& touched, qint64 fiscalYear);

// Writes `count` lines as one action and commits. Each line runs inside a
// savepoint of the action's transaction: a line the database refuses is
// undone alone, its error shown, and the run goes on; a company file that
// fails as a whole (read-only, full, unreadable) ends the run with everything
// rolled back. `writeLine` returns an account whose stored balances the line
// changed (0 for none), collected in `written` and owed for fiscalYear
// (every year unless given). False when the run failed.
bool writeEachLine(qint64 count, const std::function<qint64(db::Database&, qint64 line)>& writeLine,
                   QVector<qint64>& written);
bool writeEachLine(qint64 count, const std::function<qint64(db::Database&, qint64 line)>& writeLine,
                   QVector<qint64>& written, qint64 fiscalYear);

// After a committed run: the open company settings window's reloads.
void finish();
void reloadCompanySettingsWindow();
// Only the named reloads (such as "IRFloadPeople") of an open company settings
// window; none is made for the call.
void reloadCompanySettingsWindow(std::initializer_list<const char*> reloads);

// "The file holds nothing to import.": told before anything is asked.
void tellNothingToImport();
// "The file ends inside a transaction.", with what of it is left out.
void tellEndsInsideTransaction(const QString& explanation);

// Ends an action after a failure that is not the database's: rolls back
// what the run wrote and says the import failed.
void failUnexpected();

}  // namespace ImportRun
