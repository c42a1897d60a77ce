#include "data/RowCurrencies.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/UserLocale.h"
#include "base/localizations.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"
#include "data/LedgerMoney.h"
#include "db/BulkWork.h"
#include "db/Database.h"
#include "format/ModCurrency.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <optional>
#include <utility>

namespace RowCurrencies {

const QString kWrittenName = QStringLiteral("ROWCURRENCIESWRITTEN");

namespace {

// Every stored form of "no currency".
const QString kWithout = CurrencyTable::storedIdSql(QStringLiteral("Currency")) + QStringLiteral(" IS NULL");

// Account IDs as one bound value: a JSON array the statements read with
// json_each, so a list of any length is never joined into SQL text.
QString idList(const QVector<qint64>& ids) {
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(double(id));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// What the step found: the rows to write, by the currency they get.
struct Plan {
    QMap<QString, QVector<qint64>> accountsOf;  // a currency other than the default -> its accounts
    QVector<qint64> foreign;                   // every account kept in one
    QSet<qint64> changed;                      // accounts of rows that get a currency
    bool everyAccountMarked = false;           // `changed` holds every account already
};

// The first currency every company has: the rows in it are the ones the
// index over the rows' currencies leaves out.
const QString kFirstCurrency = QStringLiteral("CU-1111");

// Every account -> the currency it is kept in.
QHash<qint64, QString> accountCurrencies(db::Database& db, const QString& defaultCurrency) {
    QHash<qint64, QString> own;
    auto st = db.prepare(QStringLiteral("SELECT ID, Currency FROM Dorivori"));
    while (st.step())
        own.insert(st.intValue(0), CurrencyTable::namesNone(st.textValue(1)) ? defaultCurrency : st.textValue(1));
    return own;
}

// The accounts holding converted rows: a converted row now counts to the
// cent, and the balance an account stored of such rows may be a cent off
// what it sums now. Asked once the indexes are there (a file written
// elsewhere has none of ours before): the rows in a currency other than the
// first are read from the index over the rows' currencies, which holds only
// them (a ledger has few), and the rows in the first currency, which it
// leaves out, only for the accounts not kept in it, through the account
// indexes, which carry the currency. Never a pass over every row.
QSet<qint64> convertedAccounts(db::Database& db, const QHash<qint64, QString>& own) {
    QSet<qint64> converted;
    // The terms of the index's own condition, written as it is: SQLite
    // reads a partial index only for a query that states them.
    auto triples = db.prepare(QStringLiteral("SELECT DISTINCT AccountFrom, AccountTo, Currency FROM Transactions "
                                             "WHERE Currency > '' AND Currency <> 'CU-1111' AND NOT (") +
                              kWithout + QLatin1Char(')'));
    while (triples.step()) {
        const QString currency = triples.textValue(2);
        for (const qint64 account : {triples.intValue(0), triples.intValue(1)}) {
            const auto found = own.constFind(account);
            if (found != own.constEnd() && !LedgerMoney::sameCurrency(currency, *found))
                converted.insert(account);
        }
    }
    auto inFirst = db.prepare(QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM Transactions WHERE AccountTo = ?1 AND Currency = ?2) OR "
        "EXISTS (SELECT 1 FROM Transactions WHERE AccountFrom = ?1 AND Currency = ?2)"));
    for (auto it = own.constBegin(); it != own.constEnd(); ++it) {
        if (LedgerMoney::sameCurrency(kFirstCurrency, *it) || converted.contains(it.key()))
            continue;
        inFirst.reset();
        inFirst.bindInt(1, it.key()).bindText(2, kFirstCurrency);
        if (inFirst.step() && inFirst.intValue(0) != 0)
            converted.insert(it.key());
    }
    return converted;
}

Plan plan(const QHash<qint64, QString>& own, const QString& defaultCurrency, bool everyAccountSummedNext) {
    Plan p;
    for (auto it = own.constBegin(); it != own.constEnd(); ++it) {
        if (!LedgerMoney::sameCurrency(*it, defaultCurrency)) {
            p.accountsOf[it->toUpper()].append(it.key());
            p.foreign.append(it.key());
        }
    }
    // In the order the accounts were listed before: by ID.
    for (QVector<qint64>& accounts : p.accountsOf)
        std::sort(accounts.begin(), accounts.end());
    std::sort(p.foreign.begin(), p.foreign.end());
    if (everyAccountSummedNext) {
        // Every account is marked: the pass that follows sums each one
        // anyway and settles them with its figures, so no pass over the
        // rows needs to tell which ones this step changes; the update
        // finds the rows by itself.
        for (auto it = own.constBegin(); it != own.constEnd(); ++it)
            p.changed.insert(it.key());
        p.everyAccountMarked = true;
    }
    return p;
}

bool stepDone() {
    OpenCompany& company = OpenCompany::instance();
    return !company.hasOpenCompany() || company.companyReadOnly() ||
           Globals::GetCompanySetting(kWrittenName, QStringLiteral("boolean"), -1).toBool() ||
           // Without a currency table every row is the one currency there is.
           ModCurrency::defaultcurrency().isEmpty();
}

QString countText(qint64 rows) {
    return localizations::getlocalstring(QStringLiteral("Transactions given the currency of their accounts: %1"))
        .arg(UserLocale::get().toString(rows));
}

}  // namespace

bool WriteWhereMissing(bool everyAccountSummedNext) {
    if (stepDone())
        return true;
    OpenCompany& company = OpenCompany::instance();
    const QString defaultCurrency = ModCurrency::defaultcurrency();
    Plan p;
    std::optional<db::BulkWorkScope> bulk;
    try {
        p = plan(accountCurrencies(company.db(), defaultCurrency), defaultCurrency, everyAccountSummedNext);
        // No account kept in another currency: no row gets one, and nothing
        // here reads a row. The converted rows are told after the indexes.
        if (p.foreign.isEmpty() && !p.everyAccountMarked)
            return true;
        bulk.emplace(company.db());
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "RowCurrencies::WriteWhereMissing", e);
        return false;  // asked again at the next opening
    }
    // The progress window counts the rows as each currency's are written,
    // and goes away even when the step fails.
    UiService& ui = Ui::service();
    std::optional<Ui::Waiting> window;
    const auto tell = [&window](qint64 given) {
        if (window)
            window->step(countText(given));
        else
            window.emplace(countText(given));
    };

    return LedgerAction::Run([&](db::Database& db) {
        if (!p.foreign.isEmpty()) {
            // By the rule every writer follows: the From account's currency
            // when it is kept in one other than the default, else the To
            // account's. Each row gets that currency's rate where rates are
            // kept per item, so it keeps its value as read now; otherwise
            // none, and it follows the table as it did. A rate stored for
            // the default currency never stays on a row in another.
            const QString foreign = idList(p.foreign);
            auto update = db.prepare(
                QStringLiteral("UPDATE Transactions NOT INDEXED SET Currency = ?1, ExchangeRate = ?2 WHERE ") +
                kWithout +
                QStringLiteral(" AND (AccountFrom IN (SELECT value FROM json_each(?3)) OR (AccountTo IN (SELECT "
                               "value FROM json_each(?3)) AND AccountFrom NOT IN (SELECT value FROM json_each(?4)))) "
                               "AND ID BETWEEN ?5 AND ?6") +
                (p.everyAccountMarked ? QString() : QStringLiteral(" RETURNING AccountFrom, AccountTo")));
            // Counted from what each update changed: a count of its own
            // would read every row once more. Each currency's rows are
            // written a range of IDs at a time, in the file's order, so the
            // count grows while the step runs rather than only at its end.
            const auto [first, last] = db::RowSlices::transactionIds(db);
            qint64 given = 0;
            for (auto it = p.accountsOf.constBegin(); it != p.accountsOf.constEnd(); ++it) {
                // The currency as its accounts name it.
                const QString currency =
                    db.scalar(QStringLiteral("SELECT Currency FROM Dorivori WHERE ID = ?"), {it.value().first()})
                        .toString();
                const QVariant rate = LedgerMoney::entryRate(currency);
                const QString accountsKept = idList(it.value());
                // A few hundredths of a second of writing between two
                // counts shown, the window taking its events at each.
                db::RowSlices slices;
                for (qint64 from = first; from <= last;) {
                    const qint64 to = std::min(last, from + slices.next() - 1);
                    update.reset();
                    update.bindText(1, currency)
                        .bind(2, rate)
                        .bindText(3, accountsKept)
                        .bindText(4, foreign)
                        .bindInt(5, from)
                        .bindInt(6, to);
                    // Both accounts of a row that gets a currency, read in it
                    // from now on, sum it differently.
                    qint64 changed = 0;
                    if (p.everyAccountMarked) {
                        update.run();
                        changed = db.scalar(QStringLiteral("SELECT changes()")).toLongLong();
                    } else {
                        while (update.step()) {
                            p.changed.insert(update.intValue(0));
                            p.changed.insert(update.intValue(1));
                            ++changed;
                        }
                    }
                    slices.done(to - from + 1);
                    from = to + 1;
                    given += changed;
                    if (changed > 0 || !window)
                        tell(given);
                    else
                        ui.progressMoved(0, 0);
                }
            }
        }
        // Rows given their currency lie all over the file: the commit
        // writes and syncs most of it while the window takes its events.
        if (window)
            db.commitAside([&ui] { ui.progressMoved(0, 0); });
        QSet<qint64> marked = p.changed;
        marked.remove(0);
        if (!marked.isEmpty())
            BalancesPending::MarkAccounts(db, QVector<qint64>(marked.begin(), marked.end()));
        // Every account marked leaves none for the converted rows to tell.
        if (p.everyAccountMarked)
            Globals::WriteCompanySetting(db, kWrittenName, true);
        return true;
    });
}

bool MarkConvertedAccounts() {
    if (stepDone())
        return true;
    OpenCompany& company = OpenCompany::instance();
    db::Database& db = company.db();
    QSet<qint64> converted;
    try {
        const QHash<qint64, QString> own = accountCurrencies(db, ModCurrency::defaultcurrency());
        const auto read = [&converted, &own](db::Database& db) { converted = convertedAccounts(db, own); };
        // Under the opening's window the reads take their moment aside.
        if (Ui::Waiting::up())
            db.runAside(read, [] { Ui::service().progressMoved(0, 0); });
        else
            read(db);
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "RowCurrencies::MarkConvertedAccounts", e);
        return false;  // asked again at the next opening
    }
    converted.remove(0);
    return LedgerAction::Run([&](db::Database& db) {
        if (!converted.isEmpty())
            BalancesPending::MarkAccounts(db, QVector<qint64>(converted.begin(), converted.end()));
        Globals::WriteCompanySetting(db, kWrittenName, true);
        return true;
    });
}

}  // namespace RowCurrencies
