#include "data/CurrencyChanges.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "data/BalancesPending.h"
#include "data/LedgerAction.h"
#include "data/ModYearSplit.h"
#include "db/Database.h"
#include "format/ModDataDoers.h"

#include <QSet>

#include <limits>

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

// The ID the first currency of every company has: rows stored with it, or
// with no currency at all, are most rows of most files, and the index over
// the rows' currencies leaves them out (building it at an opening then sorts
// only the rows in other currencies). Its condition is repeated, word for
// word, by every query that reads it.
const QString kFirstCurrency = QStringLiteral("CU-1111");
const QString kListedRows = QStringLiteral(" Currency > '' AND Currency <> 'CU-1111' ");

// The currencies each account holds rows in, as conversions read a row's
// currency (one without a currency is the default's), upper-cased: all of
// them when `complete`, else those of the rows the index lists.
struct Held {
    QHash<qint64, QSet<QString>> byAccount;
    bool complete = false;
};

// Read by look-ups in the index over each row's currency and accounts: one
// per distinct currency, account and pair of accounts, whatever the number
// of rows, so a rate typed key by key never reads the rows themselves.
Held currenciesHeld(db::Database& db, const QString& defaultCurrency) {
    Held held;
    const auto add = [&held, &defaultCurrency](const QVariant& stored, qint64 account) {
        const bool none = stored.isNull() || CurrencyTable::namesNone(stored.toString());
        held.byAccount[account].insert(none ? key(defaultCurrency) : key(stored.toString()));
    };
    // A file whose indexes could not be built yet (one only read) answers
    // from one pass over the rows, rather than from look-ups that would each
    // read them all.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                   {QStringLiteral("TransactionsCurrencyAccounts")})
             .isValid()) {
        auto rows = db.prepare(QStringLiteral("SELECT DISTINCT Currency, AccountTo, AccountFrom FROM Transactions"));
        while (rows.step())
            for (const int side : {1, 2})
                if (!rows.isNull(side))
                    add(rows.value(0), rows.intValue(side));
        held.complete = true;
        return held;
    }
    // Each stored form of a currency in turn, then within it each To
    // account, then each From account of that pair: every step seeks the
    // next value past the last one.
    auto nextCurrency = db.prepare(QStringLiteral("SELECT Currency FROM Transactions WHERE Currency > ?1 AND") +
                                   kListedRows + QStringLiteral("ORDER BY Currency LIMIT 1"));
    auto nextTo = db.prepare(QStringLiteral("SELECT AccountTo FROM Transactions WHERE Currency = ?1 AND") +
                             kListedRows + QStringLiteral("AND AccountTo > ?2 ORDER BY AccountTo LIMIT 1"));
    auto nextFrom = db.prepare(QStringLiteral("SELECT AccountFrom FROM Transactions WHERE Currency = ?1 AND") +
                               kListedRows +
                               QStringLiteral("AND AccountTo IS ?2 AND AccountFrom > ?3 ORDER BY AccountFrom LIMIT 1"));
    auto toWithout = db.prepare(QStringLiteral("SELECT 1 FROM Transactions WHERE Currency = ?1 AND") + kListedRows +
                                QStringLiteral("AND AccountTo IS NULL LIMIT 1"));
    constexpr qint64 kBelowEvery = std::numeric_limits<qint64>::min();
    for (QVariant stored = QString();;) {
        nextCurrency.reset();
        nextCurrency.bind(1, stored);
        if (!nextCurrency.step())
            break;
        stored = nextCurrency.value(0);
        QVector<QVariant> tos;
        for (qint64 after = kBelowEvery;;) {
            nextTo.reset();
            nextTo.bind(1, stored).bindInt(2, after);
            if (!nextTo.step())
                break;
            after = nextTo.intValue(0);
            tos.append(after);
            add(stored, after);
        }
        toWithout.reset();
        toWithout.bind(1, stored);
        if (toWithout.step())
            tos.append(QVariant());
        for (const QVariant& to : std::as_const(tos)) {
            for (qint64 after = kBelowEvery;;) {
                nextFrom.reset();
                nextFrom.bind(1, stored).bind(2, to).bindInt(3, after);
                if (!nextFrom.step())
                    break;
                after = nextFrom.intValue(0);
                add(stored, after);
            }
        }
    }
    return held;
}

QVector<qint64> touchedBy(db::Database& db, const Difference& d) {
    QVector<qint64> touched;
    if (!d.any())
        return touched;
    const Held held = currenciesHeld(db, d.defaultCurrency);
    // The currencies of the rows the index leaves out: an account holding
    // any row may hold some in them, and moves with them.
    QSet<QString> unlisted;
    if (!held.complete)
        unlisted = {key(d.defaultCurrency), key(kFirstCurrency)};
    auto anyRow = db.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Transactions WHERE AccountTo = ?1) OR "
                                            "EXISTS (SELECT 1 FROM Transactions WHERE AccountFrom = ?1)"));
    const auto holdsRows = [&anyRow](qint64 account) {
        anyRow.reset();
        anyRow.bindInt(1, account);
        return anyRow.step() && anyRow.intValue(0) != 0;
    };
    auto list = db.prepare(QStringLiteral("SELECT ID, Currency FROM Dorivori"));
    while (list.step()) {
        const qint64 account = list.intValue(0);
        const QSet<QString> listed = held.byAccount.value(account);
        // An account without a currency is the default currency's.
        const QString own =
            key(CurrencyTable::namesNone(list.textValue(1)) ? d.defaultCurrency : list.textValue(1));
        bool moves = false;
        if (d.everything || d.changed.contains(own)) {
            // Every row in another currency converts through the change.
            const bool otherListed = listed.size() > 1 || (!listed.isEmpty() && !listed.contains(own));
            const bool otherUnlisted = unlisted.size() > 1 || (!unlisted.isEmpty() && !unlisted.contains(own));
            moves = otherListed || (otherUnlisted && holdsRows(account));
        } else {
            moves = listed.intersects(d.changed) || (unlisted.intersects(d.changed) && holdsRows(account));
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
            // A rate is stored at every key: its accounts are recomputed by
            // one run aside, started again at the next key, never by a run
            // each that would read the whole file side by side.
            owed.recalculatedTogether();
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
