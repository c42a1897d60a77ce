#include "data/LedgerMoney.h"

#include "format/Formatters.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"

#include <cmath>

namespace LedgerMoney {

namespace {
QString effective(const QString& id) { return id.isEmpty() ? ModCurrency::defaultcurrency() : id; }
}  // namespace

bool sameCurrency(const QString& a, const QString& b) {
    return effective(a).compare(effective(b), Qt::CaseInsensitive) == 0;
}

double convert(const QString& from, const QString& to, double amount, double rowRate) {
    if (sameCurrency(from, to))
        return amount;
    return ModCurrency::totalincurrency(amount, effective(from), effective(to), rowRate);
}

RowConverter::RowConverter(const QString& target)
    : table_(ModCurrency::snapshot()),
      target_(target.isEmpty() ? table_.defaultcurrency : target),
      targetIsDefault_(target_.compare(table_.defaultcurrency, Qt::CaseInsensitive) == 0) {}

double RowConverter::operator()(const QString& rowCurrency, double amount, double rowRate) {
    // Most rows are in the target currency already (a row without a currency
    // is in the default one); every other one converts exactly as the
    // currency module converts a record.
    if (rowCurrency.isEmpty() ? targetIsDefault_ : rowCurrency.compare(target_, Qt::CaseInsensitive) == 0)
        return amount;
    return table_.rowtotalincurrency(amount, rowCurrency, rowRate, target_);
}

double RowConverter::operator()(const db::Statement& row) { return table_.recordtotalincurrency(&row, target_); }

QString moneyText(double value) {
    // Rounded to cents first, and -0 made 0, so nothing prints as "-0.00".
    const double rounded = std::round(value * 100.0) / 100.0 + 0.0;
    return Formatters::formatmoney(ModDataDoers::cstb(rounded, false), false, false, QString());
}

double readMoneyText(const QString& text) {
    if (text.trimmed().isEmpty())
        return 0.0;
    // Read the way the money masks write, so every locale's grouping (lakhs,
    // ungrouped four-digit numbers) keeps the balance's value.
    bool ok = false;
    const double v = LocaleNumber::read(text.trimmed(), &ok);
    return ok ? v : 0.0;
}

}  // namespace LedgerMoney
