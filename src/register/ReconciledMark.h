#pragma once

#include <QtGlobal>

// The reconciled mark of one transaction row, written from a register's
// check box.
namespace ReconciledMark {

// Stores the mark on that one row (never on the other parts of its split)
// and commits it; nothing else changes, no balance among them. A database
// error is rolled back and shown. False when nothing was stored (the error,
// or no row with that ID), so the caller can put the box back.
bool Write(qint64 transactionID, bool reconciled);

}  // namespace ReconciledMark
