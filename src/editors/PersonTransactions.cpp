/*
 * Gathers a person's transactions as ready-made cell texts and lays such rows out on pages. load()
 * turns each database row into four cells in the order of headings(), and print() draws them by
 * that position. load() keeps an empty list apart from an unreadable one, and each case has its
 * own message here.
 */
#include "editors/PersonTransactions.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "data/AccountInfo.h"
#include "data/PayeeInfo.h"
#include "db/Database.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "reports/ReportSurface.h"

#include <cmath>

namespace PersonTransactions {

// The select list must supply ID, AccountFrom, AccountTo and DateCreated, which are read by name
// below; without DateCreated every row is passed over. A personID of -1 gives an empty list, not a
// failure.
std::optional<QList<Row>> load(qint64 personID, const QString& selectList) {
    QList<Row> rows;
    if (personID == -1) return rows;
    db::Database& db = OpenCompany::instance().db();
    // The names of the rows' accounts come from look-ups that answer empty
    // when they fail; the watch still sees a file that could not be read
    // behind them.
    const db::ReadWatch watch(db);
    try {
        db::Statement st =
            db.prepare(QStringLiteral("SELECT ") + selectList + QStringLiteral(" from Transactions WHERE Payee = ?"));
        st.bindInt(1, personID);
        AccountInfo account;
        while (st.step()) {
            QDate day;
            QTime time;
            if (st.columnIndex(QStringLiteral("DateCreated")) < 0 ||
                !DateHelper::sqlTextParts(st.textValue(QStringLiteral("DateCreated")), day, time))
                continue;
            Row row;
            row.id = st.intValue(QStringLiteral("ID"));
            const double amount = ModCurrency::recordtotalincurrency(&st, QString());
            account.AccountNumber = st.intValue(QStringLiteral("AccountFrom"));
            const QString from = account.GetMyName();
            account.AccountNumber = st.intValue(QStringLiteral("AccountTo"));
            const QString to = account.GetMyName();
            row.cells = QStringList{DateHelper::shortDateText(day), from, to, amountText(amount)};
            rows << row;
        }
    } catch (const db::DatabaseError& e) {
        // Some of a person's transactions are not their list, and no list
        // either: the caller says they could not be read.
        FailureLog::swallowed(lcData(), "PersonTransactions::load", e);
        return std::nullopt;
    }
    // Asked only after the loop, when every name look-up is done. A failed look-up throws nothing
    // here, so without this test the list would come back with blank account names.
    if (watch.failed())
        return std::nullopt;
    return rows;
}

QString amountText(double amount) {
    return Formatters::formatmoney(ModDataDoers::cstb(amount, false), false, false, QString());
}

QStringList headings() {
    return {localizations::getlocalstring(QStringLiteral("Date")),
            localizations::getlocalstring(QStringLiteral("Account From")),
            localizations::getlocalstring(QStringLiteral("Account To")),
            localizations::getlocalstring(QStringLiteral("Amount"))};
}

QString title(const QString& first, const QString& last, const QString& company) {
    return PayeeInfo::GetNameFrom(first, last, company) + QLatin1Char(' ') +
           localizations::getlocalstring(QStringLiteral("Transactions"));
}

// Shares the width left after fixed margins between the two account columns. A width of 612 gives
// 422 / 2 + 100 = 311; 611 gives 210.5, cut to 210, so 310.
int accountToColumn(int width) {
    return int(std::trunc((width - 190) / 2.0)) + 100;
}

QString emptyListMessage() {
    return localizations::getlocalstring(QStringLiteral("There are not transactions for this Person."));
}

QString unreadListMessage() {
    return localizations::getlocalstring(
        QStringLiteral("The transactions of this person could not be read from it: nothing was printed."));
}

namespace {

// Leaves the surface at size 11 in grey, so the caller must set its own size and colour again
// before drawing rows. The last heading is measured at that size to end 10 points from the right
// edge.
void drawHeadings(ReportSurface& g, const QStringList& heads, int y) {
    const int w = g.width();
    g.setTextSize(11);
    g.setForeColor(QColor(150, 150, 150));
    g.DrawString(heads.value(0), 10, y);
    g.DrawString(heads.value(1), 100, y);
    g.DrawString(heads.value(2), accountToColumn(w), y);
    g.DrawString(heads.value(3), w - 10 - g.StringWidth(heads.value(3)), y);
}

}  // namespace

// Cells are fetched with value(), so a row with fewer than four draws blanks. With no rows at all,
// the title and headings are still drawn.
void print(ReportSurface& g, const QString& title, const QList<QStringList>& rows, double pageHeight) {
    const int w = g.width();
    const QStringList heads = headings();
    g.setTextSize(12);
    g.setForeColor(Qt::black);
    // Measured after the size is set, since the width found centres the title.
    g.DrawString(title, int(w / 2.0 - g.StringWidth(title) / 2.0), 20);
    int y = 40;
    drawHeadings(g, heads, y);
    y += 16;
    g.setTextSize(10);
    g.setForeColor(Qt::black);
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& cells = rows[i];
        g.DrawString(cells.value(0), 10, y);
        g.DrawString(cells.value(1), 100, y);
        g.DrawString(cells.value(2), accountToColumn(w), y);
        g.DrawString(cells.value(3), w - 10 - g.StringWidth(cells.value(3)), y);
        // y now points at the next row, and the test below asks whether that row still fits. At a
        // page height of 792 the break comes once y reaches 762: the first page starts its rows at
        // 56 and holds 45, later pages start at 36 and hold 46.
        y += 16;
        // No page of headings alone after the last row.
        if (y + 30 >= pageHeight && i + 1 < rows.size()) {
            g.NextPage();
            y = 20;
            drawHeadings(g, heads, y);
            y += 16;
            g.setTextSize(10);
            g.setForeColor(Qt::black);
        }
    }
}

}  // namespace PersonTransactions
