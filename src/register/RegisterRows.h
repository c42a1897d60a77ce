#pragma once

#include "format/CurrencyTable.h"
#include "data/ModPrefs.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

namespace db {
class Database;
}

// How the register's rows are built from the Transactions table: which
// transactions become rows (a split as one row), and what each of the ten
// cells holds. The background loader and the direct reload of one row share
// it, each through its own RowSink.
namespace RegisterRows {

inline constexpr qint64 kAllTransactions = -10;

// What a load copies from the main thread when it starts, so a load on a
// worker never reads the preferences or the currency table while they change.
struct LoadInputs {
    qint64 account = 0;      // the register's account (MyAccountFrom)
    int accountType = 0;     // its type code (MyAccountType)
    int displayOrder = 0;    // 0 oldest first, 1 newest first
    qint64 fiscalYear = -1;  // the chosen fiscal year; only a year above 0 filters
    ModPrefs::ColorSet colors;
    CurrencyTable currencies;
    QDateTime now;  // today-at-one is made from its date
};

// The stored display order as the register uses it everywhere: anything but
// 0 is newest first.
int displayOrder(qint64 stored);

// The inputs of a load of the account as the main thread sees them now.
LoadInputs CurrentInputs(qint64 account, int accountType);

// One register row. A text or tag left empty (nullopt, invalid) is not
// written, so a reload into an existing row leaves that cell as it was.
struct Row {
    qint64 id = 0;
    QVector<std::optional<QString>> texts = QVector<std::optional<QString>>(10);
    QVector<QVariant> tags = QVector<QVariant>(10);
    bool reconciled = false;  // column 6's check box
    bool payment = false;     // the amount leaves the account
};

// The amount cells of a row for a register of the type: column 5 and 7 texts
// (nullopt: untouched), their tags (the converted amount, with the same sign
// change, only while currencies are enabled) and the payment flag.
struct AmountCells {
    std::optional<QString> five;
    std::optional<QString> seven;
    QVariant fiveTag;
    QVariant sevenTag;
    bool payment = false;
};
AmountCells amountColumns(int accountType, bool toSide, double amount, double converted, bool currenciesEnabled);

// The money text of an amount as the register shows it.
QString amountText(double amount);

class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void addRow(Row&& row) = 0;
    // The rows could not all be read: those given are not the register and
    // are to be dropped.
    virtual void loadFailed() {}
};

// Loads the account's transactions (kAllTransactions) or the one transaction
// into the sink, reading through db. Returns the ID of the row the
// current-date line follows, -1 for none. `cancelled`, when given, is asked
// between rows. A refused query, or a look-up of a row's names that could
// not be read, ends the load and tells the sink, which drops the rows made so
// far; a look-up whose row is gone answers empty and the row still shows.
qint64 DoActualAccountLoad(db::Database& db, const LoadInputs& inputs, qint64 transactionID, RowSink& sink,
                           const std::function<bool()>& cancelled = {});

}  // namespace RegisterRows
