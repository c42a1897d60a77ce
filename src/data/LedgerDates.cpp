#include "data/LedgerDates.h"

#include "data/CompanySettings.h"

namespace LedgerDates {

QDate carry(int year, int month, int day) {
    // Months first, then days, as setting a month and then a day would.
    int m0 = month - 1;
    year += m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    return QDate(year, m0 + 1, 1).addDays(day - 1);
}

QDateTime startOfDay(const QDate& day) { return QDateTime(day, QTime(0, 0, 0)); }

QDateTime endOfDay(const QDate& day) { return QDateTime(day, QTime(23, 59, 59)); }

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
        d = fromSqlText(v.toString()).date();
    if (d.isValid()) {
        month = d.month();
        day = d.day();
    }
}

QDateTime fromSqlText(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() >= 19) {
        QDateTime dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid())
            return dt;
    }
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? startOfDay(d) : QDateTime();
}

QString toSqlDate(const QDateTime& moment) { return moment.date().toString(QStringLiteral("yyyy-MM-dd")); }

QString toSqlDateTime(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace LedgerDates
