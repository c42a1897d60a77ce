#pragma once

#include <QString>
#include <QtGlobal>

#include "format/WholeRange.h"

// Check numbers. AccountInfo::GetNextCheckNumber (declared with the record
// handle) offers one more than the highest check paid out of an account.
namespace Globals {

// Whether the caller may save checkNumber for the account: when another row
// paying out of the account (a zero amount on the From side counts) already
// uses it, the user is asked. The row being saved is never a clash. Income and
// Expense accounts, and any failure before the answer, give true.
bool ConfirmCheckNumber(qint64 checkNumber, qint64 accountID, qint64 transactionID);

// The numbers a check number takes: 0 is none, and a check is never numbered
// below it.
inline constexpr LocaleNumber::WholeRange kCheckNumbers{0, LocaleNumber::kLargestWhole};
// A check number typed in any window or read from an imported file, in the
// user's locale: a whole number in kCheckNumbers (0 when empty: no check
// number), or why it is refused. Never cut, never read as 0.
LocaleNumber::WholeReading ReadCheckNumber(const QString& typed);
LocaleNumber::WholeReading ReadCheckNumber(const QString& typed, const LocaleNumber::Reader& reader);
// Tells the user why `typed` is refused, naming the field and what it takes.
void TellCheckNumberRefused(const LocaleNumber::WholeReading& reading, const QString& typed);
// The message refusing `typed`, and the explanation of a refused check
// number: "The check number takes ...".
QString CheckNumberRefusal(const LocaleNumber::WholeReading& reading, const QString& typed);
QString CheckNumberTakes();

// An amount typed in a window, as its cell is left or its row is about to be
// saved: whether it reads as an amount the program takes (empty text is no
// amount). When not, the user is told why, naming `field` ("The amount"),
// and the caller keeps what was stored: unreadable or too large text is
// never saved as 0 or as another number.
bool TypedAmountTaken(const QString& typed, const QString& field);

}  // namespace Globals
