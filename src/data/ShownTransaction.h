#pragma once

#include <QString>

// A transaction as the list the user chose it in shows it: its date, payee
// and amount in that list's own texts. A question about deleting or
// duplicating it names it by them, so the user answers about the row they
// see, not one the view has left.
namespace Globals {

struct ShownTransaction {
    QString date;
    QString payee;   // empty when the row names none
    QString amount;
};

// The question's sentence, then the transaction a line each, under a blank
// line; a text the row left empty gives no line.
QString AskedAbout(const QString& sentence, const ShownTransaction& shown);

}  // namespace Globals
