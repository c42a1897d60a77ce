/*
 * Builds what the recurring items page shows. The loader reads the whole table into memory,
 * resolving names and formatting each cell on the way, and hands the rows over only when neither
 * the query nor a name lookup has failed. The count state is worked out separately, from the
 * number passed in alone.
 */
#include "mainwindow/RecurringPageRows.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "data/AccountInfo.h"
#include "data/PayeeInfo.h"
#include "data/RecurringDue.h"
#include "db/Database.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/ModDataDoers.h"

#include <optional>

namespace RecurringPageRows {

void load(const std::function<void(const Row&)>& add) {
    // Optional because the statement is prepared inside the try block but stepped after it.
    std::optional<db::Statement> st;
    try {
        db::Database& db = OpenCompany::instance().db();
        // The last column, index 8, is whatever expression RecurDay picks for this database; the
        // row code below reads columns by position, so the order here must match it.
        st.emplace(db.prepare(
            QStringLiteral("SELECT ID, AccountFrom, AccountTo, Payee, Amount, RecurInterval, RecurValue, LastRecur, ") +
            RecurDay::selected(db) + QStringLiteral(" FROM RecurringTransactions")));
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcMainWindow(), "RecurringPageRows::load", e);
        return;
    }
    // The rows reach the list only once all were read: a list with some of
    // them missing, or with names a failed read kept back, is not shown.
    const db::ReadWatch watch(OpenCompany::instance().db());
    QList<Row> rows;
    AccountInfo account;
    PayeeInfo payee;
    while (true) {
        try {
            if (!st->step())
                break;
        } catch (const db::DatabaseError& e) {
            FailureLog::swallowed(lcMainWindow(), "RecurringPageRows::load", e);
            return;
        }
        Row row;
        row.id = st->intValue(0);
        // One lookup object serves both names, so the first must be fetched before the number is
        // changed for the second.
        account.AccountNumber = st->intValue(1);
        const QString from = account.GetMyName();
        account.AccountNumber = st->intValue(2);
        const QString to = account.GetMyName();
        payee.PayeeNumber = st->intValue(3);
        const qint64 interval = st->intValue(5);
        const qint64 value = st->intValue(6);
        const QDateTime last = DateHelper::fromSqlText(st->textValue(7));
        row.cells = {from,
                     to,
                     payee.GetMyName(),
                     ModDataDoers::GetRecurInfoString(interval, value),
                     ModDataDoers::GetNextRecurDate(interval, value, last, RecurDay::of(last.date(), st->value(8))),
                     Formatters::formatmoney(ModDataDoers::cstb(st->doubleValue(4), false), false, false, QString())};
        rows << row;
    }
    // Catches failed reads that did not throw out of the loop, such as those behind a name.
    if (watch.failed())
        return;
    for (const Row& row : rows)
        add(row);
}

// A count of 1 reads "There are 1 item(s) awaiting your review."; zero or less disables the review
// and greys the text. The caption carries the number in either case.
CountState countState(qint64 count) {
    using localizations::getlocalstring;
    CountState s;
    s.count = count;
    s.reviewEnabled = count > 0;
    s.explainVisible = count > 0;
    if (count > 0) {
        s.explain = getlocalstring(QStringLiteral("There are ")) + QString::number(count) +
                    getlocalstring(QStringLiteral(" item(s) awaiting your review."));
        s.explainColor = QColor(50, 50, 50);
    } else {
        s.explain = getlocalstring(QStringLiteral("You have no recurring items awaiting review."));
        s.explainColor = QColor(162, 162, 162);
    }
    s.reviewCaption = getlocalstring(QStringLiteral("Review Recurred Items")) + QStringLiteral(": ") + QString::number(count);
    return s;
}

}  // namespace RecurringPageRows
