/*
 * Reduces dates to the pieces the ledger code computes with: midnight of a day, a setting's month
 * and day, and zero-padded text whose alphabetical order is also its date order.
 */
#include "data/LedgerDates.h"

#include "data/CompanySettings.h"
#include "format/DateHelper.h"

namespace LedgerDates {

QDateTime startOfDay(const QDate& day) { return QDateTime(day, QTime(0, 0, 0)); }

void settingMonthDay(const QString& settingName, int& month, int& day) {
    month = 1;
    day = 1;
    const QVariant v = Globals::GetCompanySetting(settingName, QStringLiteral("date"), 0);
    QDate d;
    if (v.typeId() == QMetaType::QDateTime)
        d = v.toDateTime().date();
    else if (v.typeId() == QMetaType::QDate)
        d = v.toDate();
    else if (v.typeId() == QMetaType::QString)
        d = DateHelper::fromSqlText(v.toString()).date();
    // The year is dropped: a stored 2023-04-06 gives month 4 and day 6, while an unreadable value
    // leaves 1 and 1.
    if (d.isValid()) {
        month = d.month();
        day = d.day();
    }
}

QString toSqlDate(const QDateTime& moment) { return moment.date().toString(QStringLiteral("yyyy-MM-dd")); }

QString toSqlDateTime(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace LedgerDates
