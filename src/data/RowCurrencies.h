#pragma once

#include <QString>

// Transaction rows stored without a currency by earlier versions (imports,
// a recurring item's Create, setup and sample data).
namespace RowCurrencies {

// The company setting that says the step below is done.
extern const QString kWrittenName;

// Once per file, at an opening with its currencies loaded: every row stored
// without a currency between accounts kept in one currency other than the
// default is given that currency, in one action, and the accounts whose
// figures this changes are marked for the opening's recomputation. Rows left
// without one are the default currency's. True when nothing was left to do
// or the action was committed.
bool WriteWhereMissing();

}  // namespace RowCurrencies
