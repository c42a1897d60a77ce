#pragma once

class WinNewTransaction;

// The transaction editor's save: the checks and prompts first, then every
// line written and every removed part deleted in one action, then the
// registers told and the balances recalculated.
namespace TransactionSaveSteps {
// WinNewTransaction.DoSave: true once the transaction is stored; false when a
// check stopped it or the write failed (nothing is stored then).
bool DoSave(WinNewTransaction& window, bool unused);
// Makes DoSave the window's save, lets the openers make the window and
// gives check printing its split-part chooser.
void install();
}  // namespace TransactionSaveSteps
