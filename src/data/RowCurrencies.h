#pragma once

#include <QString>

// Transaction rows stored without a currency by earlier versions (imports,
// a recurring item's Create, setup and sample data).
namespace RowCurrencies {

// The company setting that says the step below is done.
extern const QString kWrittenName;

// Once per file, at an opening with its currencies loaded: every row stored
// without a currency that touches an account kept in a currency other than
// the default is given the currency every writer gives such a row (the From
// account's when it is kept in one, else the To account's), with that
// currency's rate where rates are kept per item and none otherwise, in one
// action under a progress window that counts the rows as they are written;
// the accounts whose figures this changes are marked for the opening's
// recomputation. Rows left without one are the default currency's. True
// when nothing was left to do or the action was committed.
// everyAccountSummedNext: the opening sums every account next (the version
// pass of an older file); every account is then marked, and the rows are not
// read to tell which accounts the step changes.
// Without an account kept in another currency it reads no row.
bool WriteWhereMissing(bool everyAccountSummedNext);

// The rest of the same step, once the opening's indexes are built: the
// accounts holding rows in a currency other than their own (converted
// rows, which now count to the cent) are marked for the opening's
// recomputation, and the step is noted done. Reads the indexes, never every
// row; nothing when the step is done already.
bool MarkConvertedAccounts();

}  // namespace RowCurrencies
