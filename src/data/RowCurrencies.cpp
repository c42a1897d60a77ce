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
    QSet<qint64> converted;                    // accounts that hold rows in another currency
    bool rowsMayChange = false;                // some rows may get a currency
    bool everyAccountMarked = false;           // `changed` holds every account already
};

// The accounts holding converted rows. Rows that get a currency tell their
// accounts as the update writes them, so only the rows already in one are
// read here: one pass over the table in its own order, which needs no index
// (a file written elsewhere has none of ours yet; such rows lie all over the
// file, and reaching them through the accounts' indexes would read every
// page of it again and again). A ledger holds few such triples, and leaving
// out the rows without a currency (most of a ledger) keeps their collection
// small.
void collectConvertedAccounts(db::Database& db, Plan& p, const QHash<qint64, QString>& own) {
    auto triples = db.prepare(QStringLiteral("SELECT DISTINCT AccountFrom, AccountTo, Currency FROM Transactions "
                                             "NOT INDEXED WHERE NOT (") +
                              kWithout + QLatin1Char(')'));
    while (triples.step()) {
        const QString currency = triples.textValue(2);
        // A converted row now counts to the cent: the balance an account
        // stored of such rows may be a cent off what it sums now.
        for (const qint64 account : {triples.intValue(0), triples.intValue(1)}) {
            const auto found = own.constFind(account);
            if (found != own.constEnd() && !LedgerMoney::sameCurrency(currency, *found))
                p.converted.insert(account);
        }
    }
}

Plan plan(db::Database& db, const QString& defaultCurrency, bool everyAccountSummedNext) {
    Plan p;
    QHash<qint64, QString> own;  // every account -> the currency it is kept in
    auto st = db.prepare(QStringLiteral("SELECT ID, Currency FROM Dorivori"));
    while (st.step()) {
        const QString currency = CurrencyTable::namesNone(st.textValue(1)) ? defaultCurrency : st.textValue(1);
        own.insert(st.intValue(0), currency);
        if (!LedgerMoney::sameCurrency(currency, defaultCurrency)) {
            p.accountsOf[currency.toUpper()].append(st.intValue(0));
            p.foreign.append(st.intValue(0));
        }
    }
    if (everyAccountSummedNext) {
        // Every account is marked: the pass that follows sums each one
        // anyway and settles them with its figures, so no pass over the
        // rows needs to tell which ones this step changes; the update
        // finds the rows by itself.
        for (auto it = own.constBegin(); it != own.constEnd(); ++it)
            p.changed.insert(it.key());
        p.everyAccountMarked = true;
    } else {
        collectConvertedAccounts(db, p, own);
    }
    p.rowsMayChange = !p.foreign.isEmpty();
    return p;
}

QString countText(qint64 rows) {
    return localizations::getlocalstring(QStringLiteral("Transactions given the currency of their accounts: %1"))
        .arg(UserLocale::get().toString(rows));
}

}  // namespace

bool WriteWhereMissing(bool everyAccountSummedNext) {
    OpenCompany& company = OpenCompany::instance();
    if (!company.hasOpenCompany() || company.companyReadOnly() ||
        Globals::GetCompanySetting(kWrittenName, QStringLiteral("boolean"), -1).toBool())
        return true;
    const QString defaultCurrency = ModCurrency::defaultcurrency();
    // Without a currency table every row is the one currency there is.
    if (defaultCurrency.isEmpty())
        return true;
    // The plan's pass, where there is one, and the update read the same
    // pages: both under one scope, the update finds them still in the cache.
    std::optional<db::BulkWorkScope> bulk;
    Plan p;
    try {
        bulk.emplace(company.db());
        p = plan(company.db(), defaultCurrency, everyAccountSummedNext);
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "RowCurrencies::WriteWhereMissing", e);
        return false;  // asked again at the next opening
    }
    // The progress window counts the rows as each currency's are written,
    // and goes away even when the step fails.
    UiService& ui = Ui::service();
    struct HideProgress {
        UiService& ui;
        bool shown = false;
        ~HideProgress() {
            if (shown)
                ui.hideProgress();
        }
    } hide{ui};

    return LedgerAction::Run([&](db::Database& db) {
        if (p.rowsMayChange) {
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
                    if (changed > 0 || !hide.shown) {
                        ui.showProgress(QString(), countText(given));
                        hide.shown = true;
                    } else {
                        ui.progressMoved(0, 0);
                    }
                }
            }
        }
        // Rows given their currency lie all over the file: the commit
        // writes and syncs most of it while the window takes its events.
        if (hide.shown)
            db.commitAside([&ui] { ui.progressMoved(0, 0); });
        QSet<qint64> marked = p.changed;
        marked.unite(p.converted);
        marked.remove(0);
        if (!marked.isEmpty())
            BalancesPending::MarkAccounts(db, QVector<qint64>(marked.begin(), marked.end()));
        Globals::WriteCompanySetting(db, kWrittenName, true);
        return true;
    });
}

}  // namespace RowCurrencies
