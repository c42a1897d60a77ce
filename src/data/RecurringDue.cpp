#include "data/RecurringDue.h"

#include "base/OpenCompany.h"
#include "base/Clock.h"
#include "base/FailureLog.h"
#include "base/localizations.h"
#include "data/CompanySettings.h"
#include "format/DateHelper.h"

#include <exception>

namespace {

RecurReminderSheet* g_sheet = nullptr;

// One step of the recurrence on the running date; false for an interval
// that has no unit. A step that would leave the range of dates (a huge
// count) makes the date invalid and returns false, so every walk ends.
bool stepDate(int interval, int count, QDateTime& date) {
    const QDate d = date.date();
    // Whole years stay far inside int, whatever the stored count.
    constexpr qint64 kLastYear = 1'000'000;
    QDate next;
    switch (interval) {
        case 0: {
            const qint64 year = qint64(d.year()) + count;
            if (year > kLastYear || year < -kLastYear) {
                date = QDateTime();
                return false;
            }
            next = DateHelper::makeDate(int(year), d.month(), d.day());
            break;
        }
        case 1: {
            const qint64 month = qint64(d.month()) + count;
            if (month / 12 > kLastYear || month / 12 < -kLastYear) {
                date = QDateTime();
                return false;
            }
            const qint64 zeroBased = month - 1;
            const qint64 carry = zeroBased >= 0 ? zeroBased / 12 : -((-zeroBased + 11) / 12);
            next = DateHelper::makeDate(int(d.year() + carry), int(zeroBased - carry * 12 + 1), d.day());
            break;
        }
        case 2:
            next = d.addDays(count);
            break;
        default:
            return false;
    }
    if (!next.isValid() || (count > 0 && next <= d)) {
        date = QDateTime();
        return false;
    }
    date = QDateTime(next, date.time());
    return true;
}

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

namespace RecurReminder {
void setSheet(RecurReminderSheet* sheet) { g_sheet = sheet; }
RecurReminderSheet* sheet() { return g_sheet; }
}  // namespace RecurReminder

namespace ModDataDoers {

QDateTime LastRecurCheckTime;

QString GetRecurInfoString(int interval, int count) {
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

QString GetNextRecurDate(int interval, int count, const QDateTime& lastDate) {
    if (!lastDate.isValid())
        return localizations::getlocalstring(QStringLiteral("None"));
    try {
        // An item not yet started shows its first occurrence too: the due
        // check's first date for it is also one step after LastRecur.
        QDateTime next = lastDate;
        stepDate(interval, count, next);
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

        auto st = OpenCompany::instance().db().prepare(
            QStringLiteral("SELECT ID, LastRecur, RecurInterval, RecurValue FROM RecurringTransactions"));
        int count = 0;
        while (st.step()) {
            const QDateTime last = DateHelper::fromSqlText(st.textValue(1));
            if (!last.isValid() || !(last < today))
                continue;
            const int interval = int(st.intValue(2));
            const int value = int(st.intValue(3));
            if (value <= 0)
                continue;
            QDateTime running = last;
            while (running <= today) {
                if (!stepDate(interval, value, running))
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
