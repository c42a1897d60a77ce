#pragma once

#include <QDateTime>
#include <QString>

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

// The schedule arithmetic of recurring items (interval 0 years, 1 months,
// 2 days; steps carry over: 31 January plus a month is 3 March, 29 February
// plus a year is 1 March) and the due check.
namespace ModDataDoers {

// The moment of the last due check that looked at the items; invalid until
// the first one of the run.
extern QDateTime LastRecurCheckTime;

// "1 Month", "2 Days", "0 Years", "-1 Year".
QString GetRecurInfoString(int interval, int count);
// The short date of the next occurrence after lastDate; "None" without a
// date, "Error" on failure.
QString GetNextRecurDate(int interval, int count, const QDateTime& lastDate);
// Counts every occurrence due up to today (and with showAlerts lists each in
// the reminder sheet). Unless forced, looks at most once per RecurRemindTime
// (0 a day, 1 an hour, 2 half an hour, other values seconds); 0 when it did
// not look or on failure.
int CheckForRecurred(bool showAlerts, bool force);
void ShowRecurred(const QDateTime& date, qint64 recurringID);

}  // namespace ModDataDoers
