#include "data/RecurringDue.h"

#include "base/OpenCompany.h"
#include "base/Clock.h"
#include "base/FailureLog.h"
#include "base/localizations.h"
#include "data/CompanySettings.h"
#include "db/Database.h"
#include "format/DateHelper.h"

#include <algorithm>
#include <exception>

namespace {

RecurReminderSheet* g_sheet = nullptr;

QDateTime todayAtMidnight() { return QDateTime(Clock::today(), QTime(0, 0)); }

qint64 remindSeconds() {
    const qint64 setting =
        qint64(Globals::GetCompanySetting(QStringLiteral("RecurRemindTime"), QStringLiteral("number"), 3).toDouble());
    switch (setting) {
        case 0:
            return 86400;
        case 1:
            return 3600;
        case 2:
            return 1800;
        default:
            return setting;
    }
}

}  // namespace

namespace RecurDay {

int of(const QDate& lastRecur, const QVariant& stored) {
    bool ok = false;
    const qint64 day = stored.isNull() ? 0 : stored.toLongLong(&ok);
    if (!ok || day < 1 || day > 31 || !lastRecur.isValid())
        return lastRecur.day();
    return std::min(int(day), lastRecur.daysInMonth()) == lastRecur.day() ? int(day) : lastRecur.day();
}

QString selected(db::Database& db) {
    return db.columnNames(QStringLiteral("RecurringTransactions")).contains(kColumn, Qt::CaseInsensitive)
               ? kColumn
               : QStringLiteral("NULL AS ") + kColumn;
}

void keep(db::Database& db) {
    if (!db.columnNames(QStringLiteral("RecurringTransactions")).contains(kColumn, Qt::CaseInsensitive))
        db.execute(QStringLiteral("ALTER TABLE RecurringTransactions ADD COLUMN ") + kColumn + QStringLiteral(" integer"));
}

}  // namespace RecurDay

namespace RecurReminder {
void setSheet(RecurReminderSheet* sheet) { g_sheet = sheet; }
RecurReminderSheet* sheet() { return g_sheet; }
}  // namespace RecurReminder

namespace ModDataDoers {

QDateTime LastRecurCheckTime;

bool StepRecur(qint64 interval, qint64 count, int day, QDateTime& date) {
    const QDate d = date.date();
    QDate next;
    switch (interval) {
        case 0:
            // A count of years past any date read is a step past the last
            // year, not a product that overflows.
            if (count > -10'000'000 && count < 10'000'000)
                next = DateHelper::stepMonths(d, count * 12, day);
            break;
        case 1:
            next = DateHelper::stepMonths(d, count, day);
            break;
        case 2:
            // Past the dates the program reads the step ends anyway.
            if (count > -10'000'000 && count < 10'000'000)
                next = d.addDays(count);
            break;
        default:
            return false;
    }
    // A step past the last year read never falls due and is shown as none.
    if (!next.isValid() || next.year() > DateHelper::kLastYearRead || (count > 0 && next <= d)) {
        date = QDateTime();
        return false;
    }
    date = QDateTime(next, date.time());
    return true;
}

QString GetRecurInfoString(qint64 interval, qint64 count) {
    const QString ending = (count == 0 || count >= 2) ? QStringLiteral("s") : QString();
    QString unit;
    switch (interval) {
        case 0:
            unit = localizations::getlocalstring(QStringLiteral("Year"));
            break;
        case 1:
            unit = localizations::getlocalstring(QStringLiteral("Month"));
            break;
        case 2:
            unit = localizations::getlocalstring(QStringLiteral("Day"));
            break;
        default:
            break;
    }
    return QString::number(count) + QLatin1Char(' ') + unit + ending;
}

QString GetNextRecurDate(qint64 interval, qint64 count, const QDateTime& lastDate, int day) {
    if (!lastDate.isValid())
        return localizations::getlocalstring(QStringLiteral("None"));
    try {
        // An item not yet started shows its first occurrence too: the due
        // check's first date for it is also one step after LastRecur.
        // No step (an interval naming no unit, one past the dates read) is
        // no next date: the due check never enters one.
        QDateTime next = lastDate;
        if (!StepRecur(interval, count, day, next))
            return localizations::getlocalstring(QStringLiteral("None"));
        return DateHelper::shortDateText(next.date());
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "ModDataDoers::GetNextRecurDate", e);
        return QStringLiteral("Error");
    }
}

int CheckForRecurred(bool showAlerts, bool force) {
    try {
        const QDateTime now = Clock::now();
        if (LastRecurCheckTime.isValid()) {
            if (remindSeconds() > LastRecurCheckTime.secsTo(now) && !force)
                return 0;
        }
        LastRecurCheckTime = Clock::now();
        const QDateTime today = todayAtMidnight();

        db::Database& db = OpenCompany::instance().db();
        auto st = db.prepare(QStringLiteral("SELECT ID, LastRecur, RecurInterval, RecurValue, ") +
                             RecurDay::selected(db) + QStringLiteral(" FROM RecurringTransactions"));
        int count = 0;
        while (st.step()) {
            const QDateTime last = DateHelper::fromSqlText(st.textValue(1));
            if (!last.isValid() || !(last < today))
                continue;
            // Read whole: the columns are 64-bit, and a count cut to fewer
            // bits would be another count.
            const qint64 interval = st.intValue(2);
            const qint64 value = st.intValue(3);
            if (value <= 0)
                continue;
            const int day = RecurDay::of(last.date(), st.value(4));
            QDateTime running = last;
            while (running <= today) {
                if (!StepRecur(interval, value, day, running))
                    break;
                if (running <= today) {
                    ++count;
                    if (showAlerts)
                        ShowRecurred(running, st.intValue(0));
                }
            }
        }
        if (count > 0 && showAlerts && g_sheet)
            g_sheet->domyendsort();
        return count;
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "ModDataDoers::CheckForRecurred", e);
        return 0;
    }
}

void ShowRecurred(const QDateTime& date, qint64 recurringID) {
    if (!g_sheet)
        return;
    g_sheet->ShowOnMainWindow();
    g_sheet->AddItem(date, recurringID);
}

}  // namespace ModDataDoers
