#include "format/CurrencyTable.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "db/Database.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"

#include <cmath>

namespace {

const QString kCurrencyInfo = QStringLiteral("<CURRENCYINFO>");
const QString kTrans = QStringLiteral("trans");
constexpr int kColumns = 7;

QString itemTag(int column) { return QStringLiteral("<INFOITEM%1>").arg(column); }

bool sameId(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void trace(const char* code) { OpenCompany::instance().addcurrentmethod(QString::fromLatin1(code)); }

}  // namespace

bool CurrencyTable::isUsableRate(double rate) { return std::isfinite(rate) && rate > 0; }

bool CurrencyTable::rateInBounds(double rate) { return std::isfinite(rate) && rate >= kMinRate && rate <= kMaxRate; }

int CurrencyTable::findcurrencyspot(const QString& id) {
    trace("0000637");
    for (int row = 0; row < currencies.size(); ++row)
        if (sameId(currencies[row].value(0), id))
            return row;
    if (!sameId(id, defaultcurrency))
        return findcurrencyspot(defaultcurrency);
    if (currencies.isEmpty())
        currencies.append({QStringLiteral("CU-1111"), QStringLiteral("$"), QStringLiteral("USD"), QStringLiteral("1"),
                           QString(), QString(), QString()});
    defaultcurrency = currencies[0].value(0);
    return 0;
}

QString CurrencyTable::getcurrencysymbol(const QString& id) {
    trace("0000806ccw");
    return currencies[findcurrencyspot(id)].value(1);
}

bool CurrencyTable::namesNone(const QString& id) {
    const QString text = id.trimmed();
    return text.isEmpty() || sameId(text, QStringLiteral("none"));
}

QString CurrencyTable::storedIdSql(const QString& expression) {
    return QStringLiteral("(CASE WHEN trim(%1) = '' OR trim(%1) = 'none' COLLATE NOCASE THEN NULL ELSE %1 END)")
        .arg(expression);
}

QString CurrencyTable::onlineTag(const QStringList& row) {
    // "None" is what the settings store for a currency the currency service
    // does not know: it names no currency, so it never labels one.
    const QString tag = row.value(2).trimmed();
    if (sameId(tag, QStringLiteral("None")) || sameId(tag, localizations::getlocalstring(QStringLiteral("None"))))
        return {};
    return tag;
}

QString CurrencyTable::popupLabel(const QList<QStringList>& currencies, int spot) {
    const auto text = [](const QStringList& row) {
        const QString sign = row.value(1).trimmed();
        const QString tag = onlineTag(row);
        if (tag.isEmpty())
            return sign;
        return sign.isEmpty() ? tag : sign + QStringLiteral(" (") + tag + QLatin1Char(')');
    };
    const QStringList row = currencies.value(spot);
    const QString own = text(row);
    const QString id = row.value(0);
    for (int other = 0; other < currencies.size(); ++other)
        if (other != spot && text(currencies[other]).compare(own, Qt::CaseInsensitive) == 0)
            return own.isEmpty() ? id : own + QStringLiteral(" (") + id + QLatin1Char(')');
    return own.isEmpty() ? id : own;
}

QString CurrencyTable::getcurrencydescriptivestring(const QString& id) {
    trace("0000806");
    const QString defaultCode = currencies[findcurrencyspot(defaultcurrency)].value(2);
    const bool signFirst = sameId(defaultCode, localizations::getlocalstring(QStringLiteral("None")));
    if (signFirst) {
        // Without an online code of the default currency no rates can be
        // downloaded.
        updatecurrenciesfrom = 2;
    }
    const auto label = [signFirst](const QStringList& row) {
        const QString tag = onlineTag(row);
        const QString sign = row.value(1).trimmed();
        const QString& first = signFirst ? sign : tag;
        return first.isEmpty() ? (signFirst ? tag : sign) : first;
    };
    const int spot = findcurrencyspot(id);
    const QString own = label(currencies[spot]);
    // Two currencies are never labelled alike: where another one's label is
    // the same, each says its ID too.
    for (int other = 0; other < currencies.size(); ++other) {
        if (other != spot && label(currencies[other]).compare(own, Qt::CaseInsensitive) == 0) {
            const QString ownId = currencies[spot].value(0);
            return own.isEmpty() ? ownId : own + QStringLiteral(" (") + ownId + QLatin1Char(')');
        }
    }
    return own;
}

double CurrencyTable::grabexchangerate(const QString& id) {
    trace("0000806ccaw");
    return rateOf(id);
}

double CurrencyTable::rateOf(const QString& id) {
    if (ratesRead_) {
        const auto read = ratesRead_->constFind(id);
        if (read != ratesRead_->constEnd())
            return *read;
    }
    const double rate = ModDataDoers::FRMtodoublefromstdbl(currencies[findcurrencyspot(id)].value(3));
    if (ratesRead_)
        ratesRead_->insert(id, rate);
    return rate;
}

double CurrencyTable::totalincurrency(double amount, const QString& fromId, const QString& toId, double rowRate) {
    // Currencies switched off: amounts are used as entered, never converted
    // with rates, so every figure of an account adds its rows as its register
    // does.
    if (sameId(fromId, toId) || !enablecurrencies)
        return amount;
    const auto fromRate = [&] {
        return useindividualexchangerates && isUsableRate(rowRate) ? rowRate : rateOf(fromId);
    };
    // A rate of zero, below zero or unreadable converts nothing: the amount
    // stays as it is rather than becoming 0, infinite or NaN in balances.
    if (sameId(toId, defaultcurrency)) {
        const double r = fromRate();
        return isUsableRate(r) ? amount * r : amount;
    }
    if (!sameId(fromId, defaultcurrency)) {
        const double r = fromRate();
        const double to = rateOf(toId);
        return isUsableRate(r) && isUsableRate(to) ? amount * r / to : amount;
    }
    const double to = rateOf(toId);
    return isUsableRate(to) ? amount / to : amount;
}

double CurrencyTable::convertRow(double amount, const QString& currency, const QString& target, double rowRate) {
    // A row stored without a currency (a recurring item's or an import's)
    // is in the default currency, as an account without one is: left as it
    // stands it would add one currency's figures to another's.
    const QString& from = namesNone(currency) ? defaultcurrency : currency;
    const QString& to = sameId(target, kTrans) ? from : namesNone(target) ? defaultcurrency : target;
    if (sameId(from, to))
        return amount;
    try {
        // A converted row counts to the cent, as it would have been entered
        // in the target currency: every figure summed from rows then adds up
        // to the lines drawn of it, and both sides of a row move alike.
        return std::round(totalincurrency(amount, from, to, rowRate) * 100.0) / 100.0;
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcFormat(), "CurrencyTable::convertRow", e);
        return amount;
    }
}

double CurrencyTable::recordtotalincurrency(const db::Statement* record, const QString& target) {
    const QString to = target.isEmpty() ? defaultcurrency : target;
    if (!record)
        return 0;
    const double amount = record->doubleValue(QStringLiteral("Amount"));
    const bool hasRate = record->columnIndex(QStringLiteral("ExchangeRate")) >= 0;
    const bool hasCurrency = record->columnIndex(QStringLiteral("Currency")) >= 0;
    return convertRow(amount, hasCurrency ? record->textValue(QStringLiteral("Currency")) : QString(), to,
                      hasRate ? record->doubleValue(QStringLiteral("ExchangeRate")) : 0);
}

double CurrencyTable::rowtotalincurrency(double amount, const QString& rowCurrency, double rowRate,
                                         const QString& target) {
    return convertRow(amount, rowCurrency, target.isEmpty() ? defaultcurrency : target, rowRate);
}

double CurrencyTable::recordtotalincurrency(const db::Row* record, const QString& target) {
    const QString to = target.isEmpty() ? defaultcurrency : target;
    if (!record)
        return 0;
    const double amount = record->value(QStringLiteral("Amount")).toDouble();
    return convertRow(amount, record->value(QStringLiteral("Currency")).toString(), to,
                      record->value(QStringLiteral("ExchangeRate")).toDouble());
}

QString CurrencyTable::toorfromstring(const QString& text) {
    if (text.isEmpty()) {
        QString out;
        for (const QStringList& row : currencies) {
            out += kCurrencyInfo;
            for (int column = 0; column < kColumns; ++column)
                out += itemTag(column) + row.value(column) + itemTag(column);
            out += kCurrencyInfo;
        }
        return out;
    }
    currencies.clear();
    for (const QString& piece : text.split(kCurrencyInfo)) {
        if (piece.isEmpty())
            continue;
        QStringList row;
        for (int column = 0; column < kColumns; ++column) {
            const QString tag = itemTag(column);
            const qsizetype first = piece.indexOf(tag);
            if (first < 0) {
                row.append(QString());
                continue;
            }
            const qsizetype start = first + tag.size();
            const qsizetype second = piece.indexOf(tag, start);
            row.append(second < 0 ? piece.mid(start) : piece.mid(start, second - start));
        }
        currencies.append(row);
    }
    return {};
}

void CurrencyTable::loadsettings(const QString& options) {
    const QStringList fields = options.split(QStringLiteral("////"));
    defaultcurrency = fields.value(0);
    const double source = LocaleNumber::readWritten(fields.value(1));
    updatecurrenciesfrom = std::abs(source) < 2147483647.0 ? static_cast<int>(std::trunc(source)) : 2;
    useindividualexchangerates = ModDataDoers::StringToBoolean(fields.value(2));
    enablecurrencies = ModDataDoers::StringToBoolean(fields.value(3));
}

QString CurrencyTable::settingsstring() const {
    const QString separator = QStringLiteral("////");
    return defaultcurrency + separator + QString::number(updatecurrenciesfrom) + separator +
           ModDataDoers::BooleanToString(useindividualexchangerates) + separator +
           ModDataDoers::BooleanToString(enablecurrencies);
}

bool CurrencyTable::parsepageintocurrencies(const QString& page) {
    trace("0000808");
    onlinecurrencydata.clear();
    const QString decimal = NumberMask::localDecimalSeparator();
    for (QString line : page.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line == QLatin1String(" "))
            continue;
        // The reply comes from outside: a line that is not "code::name::rate"
        // is skipped rather than offered as a currency.
        const QStringList fields = line.split(QStringLiteral("::"));
        if (fields.size() < 3 || fields[0].trimmed().isEmpty())
            continue;
        QString rate = fields[2];
        if (decimal != QLatin1String("."))
            rate.replace(QLatin1Char('.'), decimal);
        bool ok = false;
        const double value = LocaleNumber::readWritten(rate, &ok);
        if (ok && (value > 0 || !std::isfinite(value)) && !rateInBounds(value)) {
            onlinecurrencydata.clear();
            return false;
        }
        onlinecurrencydata.append({fields[1], fields[0], rate});
    }
    return true;
}

bool CurrencyTable::updateallexchangerates() {
    trace("0000809");
    if (updatecurrenciesfrom != 0)
        return false;
    const QString defaultCode = currencies[findcurrencyspot(defaultcurrency)].value(2);
    for (QStringList& row : currencies) {
        while (row.size() < kColumns)
            row.append(QString());
        if (sameId(row[2], defaultCode)) {
            // Locale-free, as every rate is stored: a "1,00" would read
            // differently under another locale.
            row[3] = ModDataDoers::FRMtostdblfromdouble(1);
            continue;
        }
        for (const QStringList& online : onlinecurrencydata) {
            if (!sameId(online.value(1), row[2]))
                continue;
            bool ok = false;
            const double rate = LocaleNumber::readWritten(online.value(2), &ok);
            // A zero, negative or unreadable rate is never stored: the old
            // rate stays.
            if (ok && isUsableRate(rate))
                row[3] = ModDataDoers::FRMtostdblfromdouble(rate);
        }
    }
    return true;
}
