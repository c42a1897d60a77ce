#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace db {
class Statement;
struct Row;
}  // namespace db

// The company's currencies and options as one value. ModCurrency keeps the
// program's one table behind a lock; a worker takes a copy (a snapshot) when
// it starts and converts through that, so edits on the main thread never
// change a table a worker is reading.
class CurrencyTable {
public:
    // One row per currency: 0 ID, 1 symbol, 2 online code, 3 rate text,
    // 4-6 reserved (stored and carried, never interpreted).
    QList<QStringList> currencies;
    QString defaultcurrency;
    // The last downloaded rate list: 0 name, 1 code, 2 rate text.
    QList<QStringList> onlinecurrencydata;
    int updatecurrenciesfrom = 0;  // 0 currency service, 1 companion, 2 none
    bool useindividualexchangerates = false;
    // As a new company has it until a file's own setting is read: amounts
    // convert. Off, nothing converts anywhere (totalincurrency).
    bool enablecurrencies = true;

    // The row of the ID, else of the default currency; repairs an empty
    // table or a missing default on the way.
    int findcurrencyspot(const QString& id);
    QString getcurrencysymbol(const QString& id);
    // A currency's short label: its online tag, or its sign where it has
    // none (the sign first while the default currency has none); a label
    // another currency shares also says the currency's ID.
    QString getcurrencydescriptivestring(const QString& id);
    // Every stored form of "no currency" (NULL or empty text, "none" as the
    // account editor stores "None Specified", "None" as a tag): the default
    // currency, wherever a currency is read.
    static bool namesNone(const QString& id);
    // The same over an SQL expression: its currency, NULL for every form of
    // none.
    static QString storedIdSql(const QString& expression);
    // A currency pop-up's text for row `spot` of a table: the sign with the
    // online tag beside it where there is one; where another currency's text
    // is the same, the ID too, as the short label says it.
    static QString popupLabel(const QList<QStringList>& currencies, int spot);
    // The online tag of a table row; empty for none ("None" included).
    static QString onlineTag(const QStringList& row);
    double grabexchangerate(const QString& id);
    // The amount unchanged while currencies are switched off.
    double totalincurrency(double amount, const QString& fromId, const QString& toId, double rowRate);
    // A Transactions row's amount in the target currency (empty: the
    // default currency; "trans": the row's own). A row without a currency
    // is in the default currency. 0 without a row.
    double recordtotalincurrency(const db::Statement* record, const QString& target);
    double recordtotalincurrency(const db::Row* record, const QString& target);
    // The same from a row's values, for loops that read them by position.
    double rowtotalincurrency(double amount, const QString& rowCurrency, double rowRate, const QString& target);

    // Empty text: the stored table text of the rows. Other text: replaces
    // the rows with the stored table it holds, and gives the empty text.
    QString toorfromstring(const QString& text);
    void loadsettings(const QString& options);
    QString settingsstring() const;
    // False, with nothing taken, when a rate of the page lies beyond the
    // bounds (a zero or negative one is only passed over, as ever).
    bool parsepageintocurrencies(const QString& page);
    // Takes the downloaded rates; false when the rate source is not the
    // currency service (nothing changed, nothing to save).
    bool updateallexchangerates();

    // A rate that converts: a finite number above 0.
    static bool isUsableRate(double rate);
    // The rates a reply from outside (the currency service, the companion)
    // may bring; a reply with one beyond them is refused whole.
    static constexpr double kMinRate = 1e-6;
    static constexpr double kMaxRate = 1e9;
    static bool rateInBounds(double rate);

    // For a copy that converts many rows and is not changed meanwhile
    // (LedgerMoney::RowConverter): each currency's rate text is read once.
    // Reading it takes the user's locale, and the workers that sum balances
    // side by side would otherwise wait on one another for it at every row.
    void keepRatesRead() { ratesRead_.emplace(); }

private:
    double rateOf(const QString& id);
    std::optional<QHash<QString, double>> ratesRead_;
    double convertRow(double amount, const QString& currency, const QString& target, double rowRate);
};
