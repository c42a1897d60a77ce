#pragma once

#include "checks/CheckPrintClass.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace db {
class Database;
}

namespace CheckForTransaction {

// The columns of one transaction row the check is made from.
struct Row {
    qint64 id = 0;
    qint64 attachedTo = 0;
    qint64 accountFrom = 0;
    qint64 accountTo = 0;
    double amount = 0;
    QString memo{};
    QDateTime date{};  // invalid when the row has none
    qint64 checkNumber = 0;
    qint64 payee = 0;
};

// The check the rows make, and the account the money leaves from (-1 when
// there were no rows). The payee's name and address are not filled here.
struct Fold {
    CheckPrintClass check;
    qint64 bankAccount = -1;
};
// The first row alone decides the paying side; amounts add up by absolute
// value; memos are kept once each, ignoring case, in row order.
Fold fold(const QList<Row>& rows);

// BankNo is the routing number, one space, the account number: (routing,
// account). A missing field is empty, and so is one between two spaces.
std::pair<QString, QString> splitBankNo(const QString& bankNo);

// What the command does with a transaction.
struct Plan {
    enum class Outcome { Nothing, Message, Print };
    Outcome outcome = Outcome::Nothing;
    QString message;  // for Message
    CheckPrintClass check;
    int format = 0;  // the bank account's CheckPrintFormat, for Print
};
// Chooses the parts of a split head to print: the chosen IDs, empty when
// cancelled.
using PartPicker = std::function<QList<qint64>(qint64 headID)>;
// Reads the transaction (and the chosen parts of a split) and its paying
// account from the open company file; writes nothing.
Plan plan(qint64 transactionID, const PartPicker& pickParts);
// WinSelectSplitPart.DoShowModal, filled by the transaction editor; until
// then a split head cannot be printed as a check.
PartPicker& splitPartPicker();

}  // namespace CheckForTransaction

namespace Globals {
// "Full Check" for 0, "Onto Preprinted Check Type n" for 1 to 4, else "".
QString GetCheckPrintFormatName(int formatType);
}  // namespace Globals
