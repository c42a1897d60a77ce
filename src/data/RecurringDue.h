#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// The reminder sheet that lists due occurrences of recurring items
// (WinAlertRecur). The window installs itself; without one, due occurrences
// are only counted.
class RecurReminderSheet {
public:
    virtual ~RecurReminderSheet() = default;
    // Shows the sheet on the main window; showing it while up changes nothing.
    virtual void ShowOnMainWindow() = 0;
    // Lists one occurrence, once per short date and item.
    virtual void AddItem(const QDateTime& date, qint64 recurringID) = 0;
    // Sorts the list by its date column.
    virtual void domyendsort() = 0;
};

namespace RecurReminder {
void setSheet(RecurReminderSheet* sheet);  // nullptr: none
RecurReminderSheet* sheet();
}  // namespace RecurReminder

namespace db {
class Database;
}

// The day of the month a recurring item's months and years fall on. An item
// on the 31st is due on 30 September and again on 31 October; its LastRecur
// alone (30 September) cannot say so, nor tell the 31st from a month's end
// or from the 30th, so the day is kept beside it. Files from before, and
// rows whose LastRecur was changed without it, fall on LastRecur's own day.
namespace RecurDay {

inline const QString kColumn = QStringLiteral("RecurDay");

// The day an item with this LastRecur and stored day falls on: the stored
// day where LastRecur is that day or, in a month that lacks it, the month's
// last day; otherwise LastRecur's own day.
int of(const QDate& lastRecur, const QVariant& stored);
// The column in a select list: the stored day, or NULL for a file whose
// table has no such column yet.
QString selected(db::Database& db);
// Adds the column to a file that lacks it, for a save that writes it.
void keep(db::Database& db);

}  // namespace RecurDay

// The schedule arithmetic of recurring items (interval 0 years, 1 months,
// 2 days; a month or year step falls on the item's day or, where the month
// lacks it, on that month's last day) and the due check.
namespace ModDataDoers {

// One step of `count` units on `date`, the months and years on `day` (see
// RecurDay; 0 for the date's own). False for an interval with no unit, and
// with the date made invalid for a step past the last year the program reads.
bool StepRecur(qint64 interval, qint64 count, int day, QDateTime& date);

// The moment of the last due check that looked at the items; invalid until
// the first one of the run.
extern QDateTime LastRecurCheckTime;

// "1 Month", "2 Days", "0 Years", "-1 Year".
QString GetRecurInfoString(qint64 interval, qint64 count);
// The short date of the next occurrence after lastDate; "None" without a
// date, "Error" on failure.
// "None" too when there is no next one: an interval naming no unit, or a step
// past the dates the program reads.
QString GetNextRecurDate(qint64 interval, qint64 count, const QDateTime& lastDate, int day = 0);
// Counts every occurrence due up to today (and with showAlerts lists each in
// the reminder sheet). Unless forced, looks at most once per RecurRemindTime
// (0 a day, 1 an hour, 2 half an hour, other values seconds); 0 when it did
// not look or on failure.
int CheckForRecurred(bool showAlerts, bool force);
void ShowRecurred(const QDateTime& date, qint64 recurringID);

}  // namespace ModDataDoers
