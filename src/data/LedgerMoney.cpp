#include "data/LedgerMoney.h"

#include "db/Database.h"
#include "format/Formatters.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"

#include <cmath>

namespace LedgerMoney {

namespace {
QString effective(const QString& id) { return CurrencyTable::namesNone(id) ? ModCurrency::defaultcurrency() : id; }
}  // namespace

bool sameCurrency(const QString& a, const QString& b) {
    return effective(a).compare(effective(b), Qt::CaseInsensitive) == 0;
}

double convert(const QString& from, const QString& to, double amount, double rowRate) {
    if (sameCurrency(from, to))
        return amount;
    // To the cent, as a converted row is.
    return std::round(ModCurrency::totalincurrency(amount, effective(from), effective(to), rowRate) * 100.0) / 100.0;
}

QString rowCurrencySql(const QString& given, const QString& other) {
    // An account of the default currency, or naming none in any form, says
    // nothing of the row's: a category in a bank's row is kept in the default
    // currency.
    const QString foreign = QStringLiteral("(SELECT Currency FROM Dorivori WHERE ID = %1 AND ") +
                            CurrencyTable::storedIdSql(QStringLiteral("Currency")) +
                            QStringLiteral(" IS NOT NULL AND Currency <> ?1 COLLATE NOCASE)");
    return QStringLiteral("COALESCE(%1, %2, ?1)").arg(foreign.arg(given), foreign.arg(other));
}

QVariant storedCurrency(const QString& id) { return CurrencyTable::namesNone(id) ? QVariant() : QVariant(id); }

QVariant rowCurrency(db::Database& db, qint64 given, qint64 other) {
    return storedCurrency(db.scalar(QStringLiteral("SELECT ") +
                                        rowCurrencySql(QStringLiteral("?2"), QStringLiteral("?3")),
                                    {ModCurrency::defaultcurrency(), given, other})
                              .toString());
}

QVariant entryRate(const QVariant& currency) {
    CurrencyTable table = ModCurrency::snapshot();
    if (!table.useindividualexchangerates || table.currencies.isEmpty())
        return {};
    const double rate = table.grabexchangerate(effective(currency.toString()));
    return CurrencyTable::isUsableRate(rate) ? QVariant(rate) : QVariant();
}

QVariant entryRate(const QVariant& currency, double given) {
    return CurrencyTable::isUsableRate(given) ? QVariant(given) : entryRate(currency);
}

QVariant editedRowCurrency(db::Database& db, const QString& stored, const QVector<qint64>& before,
                           const QVector<qint64>& after) {
    // Without a currency table there is no other currency to move to.
    if (ModCurrency::defaultcurrency().isEmpty() || after.isEmpty())
        return storedCurrency(stored);
    const auto kept = [&db](const QVector<qint64>& accounts) {
        QStringList currencies;
        for (const qint64 account : accounts)
            currencies << effective(accountCurrency(db, account).toString()).toUpper();
        // The currencies its accounts are kept in, not how many lines it
        // has: a line added or removed in one of them moves nothing.
        currencies.sort();
        currencies.removeDuplicates();
        return currencies;
    };
    const QStringList now = kept(after);
    if (!before.isEmpty() && kept(before) == now)
        return storedCurrency(stored);
    for (const QString& currency : now)
        if (sameCurrency(currency, stored))
            return storedCurrency(effective(stored));
    return rowCurrency(db, after.first(), after.value(1, after.first()));
}

QVariant accountCurrency(db::Database& db, qint64 account) {
    return storedCurrency(
        effective(db.scalar(QStringLiteral("SELECT Currency FROM Dorivori WHERE ID = ?"), {account}).toString()));
}

RowConverter::RowConverter(const QString& target)
    : table_(ModCurrency::snapshot()),
      target_(CurrencyTable::namesNone(target) ? table_.defaultcurrency : target),
      targetIsDefault_(target_.compare(table_.defaultcurrency, Qt::CaseInsensitive) == 0) {
    table_.keepRatesRead();
}

double RowConverter::operator()(const QString& rowCurrency, double amount, double rowRate) {
    // Most rows are in the target currency already (a row without a currency
    // is in the default one); every other one converts exactly as the
    // currency module converts a record.
    if (CurrencyTable::namesNone(rowCurrency) ? targetIsDefault_
                                              : rowCurrency.compare(target_, Qt::CaseInsensitive) == 0)
        return amount;
    return table_.rowtotalincurrency(amount, rowCurrency, rowRate, target_);
}

double RowConverter::operator()(const db::Statement& row) { return table_.recordtotalincurrency(&row, target_); }

double toCents(double value) { return std::round(value * 100.0) / 100.0 + 0.0; }

QString moneyText(double value) {
    // Rounded to cents first, and -0 made 0, so nothing prints as "-0.00".
    return Formatters::formatmoney(ModDataDoers::cstb(toCents(value), false), false, false, QString());
}

double readMoneyText(const QString& text) {
    if (text.trimmed().isEmpty())
        return 0.0;
    // Read the way the money masks write, so every locale's grouping (lakhs,
    // ungrouped four-digit numbers) keeps the balance's value.
    bool ok = false;
    const double v = LocaleNumber::readWritten(text.trimmed(), &ok);
    return ok ? v : 0.0;
}

}  // namespace LedgerMoney
