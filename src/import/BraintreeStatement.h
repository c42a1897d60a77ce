#pragma once

#include "import/ImportText.h"
#include "import/PaymentImport.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// The Braintree statement import without its window: records of a fixed
// number of lines, the readers of their dates and amounts, and the writer.
namespace BraintreeStatement {

// Record lengths outside these give no rows.
inline constexpr qint64 kMinRecordLength = 5;
inline constexpr qint64 kMaxRecordLength = 1000000000;

// The line without any space, "$", "(" or ")".
QString CleanThis(const QString& line);

// The whole-number part of the record length field; -1 when it is empty,
// not wholly a number, or outside kMinRecordLength..kMaxRecordLength.
qint64 recordLength(const QString& text);

// Why the paste step cannot go on to the accounts: a record length the
// field refuses, or no row to import. Empty when it can.
QString pasteStepProblem(const QString& lengthText, qsizetype rows);

// The record length field after one step of its arrows (+1 or -1); text
// that is not wholly a number stays as it is.
QString stepRecordLength(const QString& text, int step);

// Preview rows (Date, Gross, Fees, Net) of the pasted statement lines: lines
// at LF, a stray CR dropped; empty lines skipped only where a record may
// begin; an incomplete last record dropped. The amount lines are read in the
// paste's one notation. False, with the problem, for text beyond the paste
// limits, amounts of two notations, or an amount line that is no amount in
// the paste's notation or beyond the import's bounds (naming its line; no
// rows then).
bool LoadListFromText(const QString& text, const QString& lengthText, QVector<QStringList>& rows,
                      ImportText::Problem& problem);

// The Date cell, "/" and the year, read in the user's date order; an
// invalid date when it is none.
QDateTime getdatefrompp(const QString& cell, const QString& year);
// The whole text as a number; 0 when it is none.
double getamountfrompp(const QString& text);

// Every row as a deposit with its fee part, committed together, then the
// recalculation (the one fiscal year met, else every year), the saved
// accounts and the message. False when the write failed.
bool doimport(const QVector<QStringList>& rows, const QString& year,
              const std::array<qint64, PaymentImport::kSlots>& accounts);

}  // namespace BraintreeStatement
