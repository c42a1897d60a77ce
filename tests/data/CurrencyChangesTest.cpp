#include "LedgerFixture.h"

#include "data/CurrencyChanges.h"

#include <algorithm>
#include <optional>

namespace {

CurrencyTable tableWith(const QString& defaultId, double euro, double pound) {
    CurrencyTable t;
    t.currencies = {{QStringLiteral("CU-1111"), QStringLiteral("$"), QStringLiteral("USD"), QStringLiteral("1"), {},
                     {}, {}},
                    {QStringLiteral("482913"), QStringLiteral("E"), QStringLiteral("EUR"), QString::number(euro), {},
                     {}, {}},
                    {QStringLiteral("555555"), QStringLiteral("P"), QStringLiteral("GBP"), QString::number(pound),
                     {}, {}, {}}};
    t.defaultcurrency = defaultId;
    t.useindividualexchangerates = false;
    t.enablecurrencies = true;
    return t;
}

class CurrencyChangesTest : public LedgerFixture {
protected:
    QVector<qint64> touched(const CurrencyTable& before, const CurrencyTable& after) {
        QVector<qint64> out = CurrencyChanges::TouchedAccounts(db(), before, after);
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The accounts a change moves are those that convert a row through it,
// whatever form the rows store their currency in (none, empty, "None", the
// ID in another letter case, the default's ID), read through the index
// over the rows' currencies or, on a file without it, from the rows.
TEST_F(CurrencyChangesTest, AChangeMovesTheAccountsThatConvertARowThroughIt) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank")});
    const qint64 euroBank =
        ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Euro Bank"), .currency = "482913"});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
    const qint64 idle = ledger.account({.type = AccountType::Cash, .name = QStringLiteral("Idle")});
    const qint64 fees = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Fees")});
    // Euro sales into the euro bank; dollar rent from the bank in every form
    // "no currency" takes, and once as the default's ID in lower case; a fee
    // paid from the euro bank stored as "None" (the default's, converted
    // into euros).
    ledger.transaction({.from = sales, .to = euroBank, .amount = 10});
    for (const QVariant& stored : {QVariant(), QVariant(QString()), QVariant(QStringLiteral(" none ")),
                                   QVariant(QStringLiteral("cu-1111"))})
        db().execute(QStringLiteral("INSERT INTO Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, "
                                    "AccountTo, DateCreated, Amount, Currency) VALUES (0, 2025, ?, ?, ?, ?, ?)"),
                     {bank, rent, QStringLiteral("2025-01-10 00:00:00"), 5, stored});
    db().execute(QStringLiteral("UPDATE Transactions SET Currency = ? WHERE AccountTo = ?"),
                 {QStringLiteral("482913"), euroBank});
    db().execute(QStringLiteral("INSERT INTO Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, "
                                "DateCreated, Amount, Currency) VALUES (0, 2025, ?, ?, ?, ?, ?)"),
                 {euroBank, fees, QStringLiteral("2025-01-10 00:00:00"), 2, QStringLiteral("None")});
    commit();
    Q_UNUSED(idle);  // no row: never moves
    const CurrencyTable now = tableWith(QStringLiteral("CU-1111"), 1.1, 1.3);
    const struct Case {
        const char* what;
        CurrencyTable after;
        QVector<qint64> moved;
        // Where it differs, read from every row: the index leaves out the
        // rows without a currency or in the first currency, and an account
        // holding any row may hold some of them.
        std::optional<QVector<qint64>> fromEveryRow{};
    } cases[] = {
        // The euro bank holds a dollar row; sales hold euro rows.
        {"the euro's rate", tableWith(QStringLiteral("CU-1111"), 1.2, 1.3), {euroBank, sales}},
        {"a currency no row is in", tableWith(QStringLiteral("CU-1111"), 1.1, 1.4), {}},
        // Every account holding a row in a currency other than its own: rows
        // and accounts without one are now the euro's, the row naming the
        // dollar is not.
        {"the default", tableWith(QStringLiteral("482913"), 1.1, 1.3), {bank, rent, euroBank, sales, fees},
         QVector<qint64>{bank, rent}},
        {"nothing", now, {}},
    };
    for (const bool indexed : {true, false}) {
        if (!indexed) {
            db().execute(QStringLiteral("DROP INDEX TransactionsCurrencyAccounts"));
            commit();
        }
        for (const Case& c : cases) {
            QVector<qint64> moved = !indexed && c.fromEveryRow ? *c.fromEveryRow : c.moved;
            std::sort(moved.begin(), moved.end());
            EXPECT_EQ(touched(now, c.after), moved) << c.what << (indexed ? "" : " (without the index)");
        }
    }
    // Rates kept per item switched on: every account converting a row moves.
    CurrencyTable perItem = now;
    perItem.useindividualexchangerates = true;
    QVector<qint64> moved{euroBank, sales};
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(touched(now, perItem), moved);
    EXPECT_FALSE(touched(now, perItem).contains(bank));
    EXPECT_FALSE(touched(now, perItem).contains(fees));
}

}  // namespace
