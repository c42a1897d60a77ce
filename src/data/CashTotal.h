#pragma once

#include <QDateTime>

namespace Globals {
// The cash total at a moment: the balance of every Bank and Cash account
// (sub-accounts each on their own), each converted into the default currency
// before adding. 0 for a null date or on any failure.
double GetCashTotalAtDate(const QDateTime& date);
}  // namespace Globals
