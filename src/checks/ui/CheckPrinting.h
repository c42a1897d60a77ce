#pragma once

#include "checks/CheckForTransaction.h"

#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

namespace CheckPrinting {
// WinSelectSplitPart.DoShowModal (CheckForTransaction::splitPartPicker).
inline CheckForTransaction::PartPicker& splitPartPicker() { return CheckForTransaction::splitPartPicker(); }
// The page setup a full check prints on: the application's shared one
// unless a test puts its own in place.
std::function<QPrinter*()>& pageSetup();
// What the user can do about a value too small to read: move its field in
// the check format, or (where the check has no layout to change) shorten it.
enum class Remedy { Move, Shorten };
// Tells the user that the check was not printed, naming the values that
// would print too small to read on the paper chosen.
void refuseUnreadable(const QStringList& fields, Remedy remedy);
}  // namespace CheckPrinting

namespace Globals {
// Prints the transaction, or the chosen parts of a split, as one check in
// the format of the bank account the money leaves from; writes nothing.
void PrintCheckForTransaction(qint64 transactionID);
// The shared check format window, loaded for the format and shown as a
// sheet on `parent`.
void EditCheckFormat(QWidget* parent, int formatType);
}  // namespace Globals
