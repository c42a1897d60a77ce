#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One recurring transaction as its editor shows it, and its save. The editor
// window only moves these values in and out of its controls.
namespace RecurringItem {

// The repeat units, which are also the rows of the unit pop-up.
enum Unit { Years = 0, Months = 1, Days = 2 };

// What the editor shows after loading.
struct Loaded {
    enum Status {
        NewItem,      // the defaults of a new item
        Stored,       // a stored row
        Missing,      // no row with that ID (the message has been shown)
        QueryFailed,  // the row could not be read; nothing is shown
    };
    Status status = NewItem;
    // Picker selections (0 selects no row); meaningful for NewItem and Stored.
    qint64 from = 0;
    qint64 to = 0;
    qint64 payee = 0;
    QString amount;
    QString memo;
    QString caption = QStringLiteral("Initial Date:");  // looked up
    QString date;   // short-date text
    QString count;  // the repeat count
    int unit = Years;
    // Whether the pickers are filled; they stay without rows when the item
    // could not be shown.
    bool fillsPickers() const { return status == NewItem || status == Stored; }
};

// -1 gives the new-item defaults: a week from today, every 1 month.
Loaded load(qint64 recurID);
Loaded newItem();

// What the user entered; an empty optional is a picker with no selected row.
struct Entries {
    std::optional<qint64> from;
    std::optional<qint64> to;
    std::optional<qint64> payee;
    // The boxes' texts: a name typed that no row holds is looked for in the
    // file, and a message names what is no longer there.
    QString fromName;
    QString toName;
    QString payeeName;
    QString amount;
    QString memo;
    QString date;
    QString count;
    int unit = Months;
};

enum class SaveResult {
    Saved,        // written and committed
    Refused,      // a check failed, its message shown; nothing written
    DateRefused,  // the date did not parse; the focus belongs in the date field
    Failed,       // the write failed: rolled back and the error shown
};

// Checks the entries in order, stopping at the first failure with its
// message, then inserts (recurID -1) or rewrites the stored row and commits.
// The accounts and payee are found in the file, not in the boxes: one gone
// since it was listed, or one the file could not give, is told and refused.
// The entry a refusal is about, which takes the keys back (None where the
// refusal names no one entry).
enum class Entry { None, From, To, Amount, Date, Count };
SaveResult save(qint64 recurID, const Entries& entries, Entry* refused = nullptr);

// A new item's LastRecur: one step before the entered date, so the entered
// date is its first occurrence. A month or year step lands on the entered
// day or, where the earlier month lacks it, on that month's last day; the
// item keeps its day (RecurDay), so the step forward gives the entered date
// again. Invalid where the step leaves the dates the program reads back.
QDateTime stepBack(const QDateTime& date, qint64 count, int unit);
// The largest count stepBack takes from `day` in `unit`.
qint64 largestStepBack(const QDate& day, int unit);

}  // namespace RecurringItem
