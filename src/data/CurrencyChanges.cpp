#include "data/CurrencyChanges.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "data/BalancesPending.h"
#include "data/LedgerAction.h"
#include "data/ModYearSplit.h"
#include "db/Database.h"
#include "format/ModDataDoers.h"

#include <QSet>

#include <utility>

namespace CurrencyChanges {

namespace {

QString key(const QString& id) { return id.toUpper(); }

// Each currency's rate by ID; a row without a readable rate counts as 0.
QHash<QString, double> ratesOf(const CurrencyTable& table) {
    QHash<QString, double> rates;
    for (const QStringList& row : table.currencies)
        if (!rates.contains(key(row.value(0))))
            rates.insert(key(row.value(0)), ModDataDoers::FRMtodoublefromstdbl(row.value(3)));
    return rates;
}

}  // namespace

namespace {

// What differs between two tables for a conversion: everything (the default,
// the per-item option, currencies on or off), or the currencies whose rate
// changed or which came or went.
struct Difference {
    bool everything = false;
    QSet<QString> changed;
    QString defaultCurrency;  // after, as conversions read it
    bool any() const { return everything || !changed.isEmpty(); }
};

Difference differenceOf(CurrencyTable before, CurrencyTable after) {
    Difference d;
    if (after.currencies.isEmpty() && before.currencies.isEmpty())
        return d;
    // The defaults as conversions read them (a missing one repaired).
    const QString defaultBefore = before.currencies.isEmpty()
                                      ? QString()
                                      : before.currencies[before.findcurrencyspot(before.defaultcurrency)].value(0);
    d.defaultCurrency = after.currencies.isEmpty()
                            ? QString()
                            : after.currencies[after.findcurrencyspot(after.defaultcurrency)].value(0);
    d.everything = key(defaultBefore) != key(d.defaultCurrency) ||
                   before.useindividualexchangerates != after.useindividualexchangerates ||
                   before.enablecurrencies != after.enablecurrencies;
    if (d.everything)
        return d;
    const QHash<QString, double> was = ratesOf(before);
    const QHash<QString, double> is = ratesOf(after);
    for (auto it = is.constBegin(); it != is.constEnd(); ++it)
        if (!was.contains(it.key()) || was.value(it.key()) != it.value())
            d.changed.insert(it.key());
    for (auto it = was.constBegin(); it != was.constEnd(); ++it)
        if (!is.contains(it.key()))
            d.changed.insert(it.key());
    return d;
}

QVector<qint64> touchedBy(db::Database& db, const Difference& d) {
    QVector<qint64> touched;
    if (!d.any())
        return touched;
    const bool everything = d.everything;
    const QSet<QString>& changed = d.changed;
    const QString& defaultCurrency = d.defaultCurrency;
    // Read through each account's own indexes, which carry the currency; a
    // row or an account without a currency is the default currency's.
    const QString rowCurrency =
        QStringLiteral("upper(COALESCE(%1, ?2))").arg(CurrencyTable::storedIdSql(QStringLiteral("Currency")));
    auto other = db.prepare(QStringLiteral("SELECT 1 FROM Transactions WHERE AccountTo = ?1 AND %1 <> ?3 UNION ALL "
                                           "SELECT 1 FROM Transactions WHERE AccountFrom = ?1 AND %1 <> ?3 LIMIT 1")
                                .arg(rowCurrency));
    auto inCurrency = db.prepare(QStringLiteral("SELECT 1 FROM Transactions WHERE AccountTo = ?1 AND %1 = ?3 UNION "
                                                "ALL SELECT 1 FROM Transactions WHERE AccountFrom = ?1 AND %1 = ?3 "
                                                "LIMIT 1")
                                     .arg(rowCurrency));
    const auto holds = [&](db::Statement& query, qint64 account, const QString& currency) {
        query.reset();
        query.bindInt(1, account).bindText(2, key(defaultCurrency)).bindText(3, currency);
        return query.step();
    };
    QVector<std::pair<qint64, QString>> accounts;
    auto list = db.prepare(QStringLiteral("SELECT ID, Currency FROM Dorivori"));
    while (list.step()) {
        const QString own = CurrencyTable::namesNone(list.textValue(1)) ? defaultCurrency : list.textValue(1);
        accounts.append({list.intValue(0), key(own)});
    }
    for (const auto& [account, own] : accounts) {
        bool moves = false;
        if (everything || changed.contains(own)) {
            // Every row in another currency converts through the change.
            moves = holds(other, account, own);
        } else {
            for (const QString& currency : changed)
                if ((moves = holds(inCurrency, account, currency)))
                    break;
        }
        if (moves)
            touched.append(account);
    }
    return touched;
}

}  // namespace

QVector<qint64> TouchedAccounts(db::Database& db, CurrencyTable before, CurrencyTable after) {
    return touchedBy(db, differenceOf(std::move(before), std::move(after)));
}

void Written(db::Database& db, const CurrencyTable& before, const CurrencyTable& after) {
    const Difference difference = differenceOf(before, after);
    if (!difference.any())
        return;
    QVector<qint64> touched;
    bool every = false;
    try {
        touched = touchedBy(db, difference);
    } catch (const db::DatabaseError& e) {
        // Not knowing which, every account's figures are owed.
        FailureLog::swallowed(lcData(), "CurrencyChanges::Written", e);
        every = true;
    }
    OpenCompany& company = OpenCompany::instance();
    if (company.hasOpenCompany() && &company.db() == &db && db.inAction()) {
        // Joins the action that writes the table: marked in its commit and
        // recomputed once it is committed. What converts as it is shown
        // (the overview, reports) moves whether or not a stored balance
        // did, so the displays are refreshed either way, once.
        LedgerAction::Run([&](db::Database&, LedgerAction::Owed& owed) {
            if (every)
                owed.addEveryAccount(ModYearSplit::EveryYear);
            else
                owed.add(touched, ModYearSplit::EveryYear);
            owed.conversionsChanged();
            return true;
        });
        return;
    }
    if (touched.isEmpty() && !every)
        return;
    if (every)
        BalancesPending::Mark(db);
    else
        BalancesPending::MarkAccounts(db, touched);
}

bool IsTableSetting(const QString& name) {
    return name.compare(QLatin1String("CURRENCIESSTRING"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("CURRENCYSETTINGS"), Qt::CaseInsensitive) == 0;
}

}  // namespace CurrencyChanges
