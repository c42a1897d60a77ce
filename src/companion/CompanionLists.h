#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

// The rows of the companion import window's three lists, read from a list or
// item reply with the company file's lookups. A row's cells carry a text and
// a tag; an invalid tag is an unset one.
struct CompanionCell {
    QString text;
    QVariant tag;
};

struct CompanionRow {
    QVector<CompanionCell> cells;
    // Locked when filled: imported already, a separator, or a type of unknown
    // kind. Such a row is never offered a type and never written, whatever
    // its state tag later says.
    bool locked = false;
};

namespace CompanionLists {

// The state tag that marks a row that cannot be imported.
inline constexpr int kLocked = -1;

// Debt/credit types: columns " ", name, kind, imported as.
QVector<CompanionRow> debtCreditTypes(const QString& payload);

// Clients, contacts and employees: columns " ", name, kind, import as.
// `modes` receives the check-box mode asked for by each person row, in order
// (0 clients and contacts, 1 employees).
QVector<CompanionRow> people(const QString& payload, QVector<int>* modes);

// Billable items: columns " ", date, description, amount, income account,
// import info. `dataType` 1 debts, 2 payments.
QVector<CompanionRow> items(const QString& payload, int dataType);

// One reply read into the rows of the import window's list.
struct ReplyRows {
    QVector<CompanionRow> rows;
    QVector<int> modes;  // people only: see people()
};

// Reads a reply as the import window shows it: a list (importMode -1:
// dataType 1 types, 2 people) or items (dataType 1 debts, 2 payments); a
// kind of neither reads no rows. Nothing when the reading under way
// (CompanionRecords::Reading) was cancelled.
std::optional<ReplyRows> read(const QString& payload, int dataType, int importMode);

// "Default Bank Account: " and the name of the account in BRNSYNCdefaultbank.
QString defaultBankLabel();

// The item or invoice records of a reply that hold an unreadable date or
// number, as a refusal message; empty when the reply reads whole.
QString checkItemReply(const QString& payload);
QString checkInvoiceReply(const QStringList& records);

}  // namespace CompanionLists
