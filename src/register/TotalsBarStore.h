#pragma once

#include <QVector>

// An account's chosen totals kinds as the totals bar reads and writes them
// (Dorivori.TotalsFields), on the open company file.
namespace TotalsBarStore {

// TotalsBarLayout::kPositions kinds; no company, no row, NULL, an empty or
// unreadable value all read as kind 0 ("Balance") in every position.
QVector<int> LoadFieldsFromAccount(qint64 accountID);

// Writes the kinds of fields 0..20 as one action: true once committed; a
// failure is rolled back and shown.
bool SaveFieldsToAccount(qint64 accountID, const QVector<int>& kinds);

}  // namespace TotalsBarStore
