#pragma once

#include <QVector>

#include <functional>

namespace db {
class Database;
}

// Shared ending of the all-or-nothing write actions on the company file.
namespace LedgerAction {
// Undoes everything the action left pending on the open company file, then
// shows the database error that stopped it. The rollback comes first so that
// nothing can commit the half-done action while the message is up.
void Fail();

// Runs an action's statements on the open company file and commits them:
// true once committed. A failed statement (db::DatabaseError) or commit ends
// in Fail() and false. The statements return false to stop without a commit
// when they found nothing to do or have already failed and reported it.
bool Run(const std::function<bool(db::Database&)>& statements);

// The accounts an action touched, each listed once, in the order met.
void AddOnce(QVector<qint64>& accounts, qint64 account);
// Recalculates each listed account; only the last request refreshes views.
void Recalculate(const QVector<qint64>& accounts, qint64 fiscalYear);
}  // namespace LedgerAction
