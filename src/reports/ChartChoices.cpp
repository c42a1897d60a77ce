/*
 * Builds the chart pop-up's rows from fixed keys and two account queries, and decides which row
 * regains the selection after a refill. The two halves meet in the tag: a fixed row carries a key
 * text, an account row a whole number, and selectsAgain picks its comparison from that difference.
 * A failed query yields an empty list marked incomplete.
 */
#include "reports/ChartChoices.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "db/Database.h"
#include "format/VariantKinds.h"

#include <exception>

namespace ChartChoices {

namespace {

// Only the text is localized; the tag stays as written, so a key compares equal whatever the
// language.
Row fixed(const char* text, const char* tag) {
    return {localizations::getlocalstring(QString::fromLatin1(text)), QString::fromLatin1(tag), false};
}

Row separator() { return {QString(), QVariant(), true}; }

// One row per account of the query, in its order.
void addAccounts(const char* sql, QList<Row>& rows) {
    // The query must give the name in column 0 and the ID in column 1.
    auto st = OpenCompany::instance().db().prepare(QString::fromLatin1(sql));
    while (st.step())
        rows.append({st.textValue(0), QVariant(st.intValue(1)), false});
}

}  // namespace

Rows chartRows() {
    Rows out;
    QList<Row>& rows = out.rows;
    try {
        // Both queries are constant text.
        rows << fixed("Taxable Expenses vs. Taxable Income", "expensevsincome") << separator()
             << fixed("All Income Dorivori", "allincome") << fixed("All Taxable Income Dorivori", "taxincome")
             << fixed("All Non-Taxable Income Dorivori", "nontaxincome") << separator();
        addAccounts("SELECT Name, ID FROM Dorivori WHERE Type = '3' ORDER BY Name COLLATE NOCASE", rows);
        rows << separator() << fixed("All Expense Dorivori", "allexpense")
             << fixed("All Taxable Expense Dorivori", "taxexpense")
             << fixed("All Non-Taxable Expense Dorivori", "nontaxexpense") << separator();
        addAccounts("SELECT Name, ID FROM Dorivori WHERE Type = '4' ORDER BY Name COLLATE NOCASE", rows);
    } catch (const std::exception& e) {
        // A part of the choices is not the choices: none is offered. A file
        // that could not be read is told on its own.
        FailureLog::swallowed(lcData(), "ChartChoices::chartRows", e);
        out.complete = false;
        // rows refers to out.rows, so this also drops what was added before the failing query.
        rows.clear();
    }
    return out;
}

QStringList groupings() {
    QStringList out;
    for (const char* text : {"By Month: Year to Year", "By Month: Continuous", "By Quarter: Year to Year",
                             "By Quarter: Continuous", "By Fiscal Year", "By Calendar Year"})
        out << localizations::getlocalstring(QString::fromLatin1(text));
    return out;
}

bool selectsAgain(const Row& row, const QVariant& previousTag) {
    if (row.separator)
        return false;
    if (VariantKinds::isWholeNumber(row.tag)) {
        // A key text reads as no ID.
        const qint64 previous =
            VariantKinds::isWholeNumber(previousTag) ? previousTag.toLongLong() : previousTag.toString().toLongLong();
        // Zero is refused because text that is no number converts to 0: "allincome" selects no
        // account, while the text "12" selects the account with ID 12.
        return previous != 0 && previous == row.tag.toLongLong();
    }
    const QString previous = previousTag.toString();
    const QString tag = row.tag.toString();
    if (previous.compare(tag, Qt::CaseInsensitive) == 0)
        return true;
    // Reached only by fixed rows. The ID of an account that has gone is not empty, so it does not
    // fall back to this row.
    return previous.isEmpty() && tag == QLatin1String("allincome");
}

}  // namespace ChartChoices
