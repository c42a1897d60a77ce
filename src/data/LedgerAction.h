#pragma once

// Shared ending of the ledger's all-or-nothing actions.
namespace LedgerAction {
// Undoes everything the action left pending on the open company file, then
// shows the database error that stopped it. The rollback comes first so that
// nothing can commit the half-done action while the message is up.
void Fail();
}  // namespace LedgerAction
