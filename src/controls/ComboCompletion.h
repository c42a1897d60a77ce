#pragma once

#include <QString>
#include <QStringList>

// Which row of an auto-completing combo box a typed text chooses.
namespace ComboCompletion {

// The row the typed text completes to, -1 when none: a row equal to the
// text (ignoring case) wins, so typing "Bank" never completes to an earlier
// "Bank Fees"; otherwise the first row that begins with the text, ignoring
// case. The empty text chooses nothing.
// A current row (>= 0) whose text equals the typed text stays chosen, so a
// row picked from the list keeps its own identity among rows of equal text.
int completionRow(const QStringList& rows, const QString& typed, int currentRow = -1);

// The first row equal to the text, ignoring case; -1 when none.
int equalRow(const QStringList& rows, const QString& text, int currentRow = -1);

}  // namespace ComboCompletion
