#include "data/ModYearSplit.h"

#include "app/AppCore.h"
#include "app/Clock.h"
#include "data/CompanySettings.h"

#include <QList>
#include <QPair>

#include <algorithm>
#include <vector>

namespace ModYearSplit {

qint64 CurrentSelectedFiscalYear = 0;

namespace {

QDateTime dateFromStored(const QString& text) {
    QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid()) moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid()) moment = day.startOfDay();
    }
    return moment;
}

}  // namespace

int GetFiscalYearForDate(const QDateTime& date) {
    if (!date.isValid()) return 0;
    const QDateTime start =
        Globals::GetCompanySetting(QStringLiteral("FiscalYearStartDate"), QStringLiteral("date"), 0).toDateTime();
    const int startMonth = start.isValid() ? start.date().month() : 1;
    const int startDay = start.isValid() ? start.date().day() : 1;
    const QDate d = date.date();
    if (startMonth == 1 && startDay == 1) return d.year();
    // A fiscal year that starts mid-year ends, and is numbered, in the next
    // calendar year.
    const bool onOrAfterStart = d.month() > startMonth || (d.month() == startMonth && d.day() >= startDay);
    return onOrAfterStart ? d.year() + 1 : d.year();
}

void PutYearsIntoTransactions() {
    db::Database& db = AppCore::instance().db();
    std::vector<QPair<qint64, int>> years;
    try {
        auto st = db.prepare(QStringLiteral("SELECT ID, DateCreated FROM Transactions"));
        while (st.step()) years.emplace_back(st.intValue(0), GetFiscalYearForDate(dateFromStored(st.textValue(1))));
    } catch (const db::DatabaseError&) {
        return;
    }
    if (years.empty()) return;
    for (const auto& [id, year] : years) {
        try {
            db.execute(QStringLiteral("UPDATE Transactions SET FiscalYear = ? WHERE ID = ?"), {year, id});
        } catch (const db::DatabaseError&) {
            // One row that cannot be written keeps its old year; the rest go on.
        }
    }
    db.commit();
}

void ProcessAndSplitYears(bool selectCurrentYear) {
    db::Database& db = AppCore::instance().db();
    const int currentYear = GetFiscalYearForDate(Clock::now());
    QList<int> years{currentYear};
    try {
        auto st = db.prepare(QStringLiteral("SELECT DISTINCT FiscalYear FROM Transactions"));
        while (st.step())
            if (!st.isNull(0)) years << int(st.intValue(0));
    } catch (const db::DatabaseError&) {
    }
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    try {
        db.execute(QStringLiteral("DELETE FROM FiscalYears WHERE 1"));
        for (int year : years) db.execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (?)"), {year});
    } catch (const db::DatabaseError&) {
    }
    db.commit();
    // The accounts' stored year-start balances follow the new list once the
    // balance computation is in place; nothing here depends on them yet.
    if (selectCurrentYear) CurrentSelectedFiscalYear = currentYear;
}

}  // namespace ModYearSplit
