#pragma once

#include <QString>
#include <QVector>

#include <array>

namespace ModDataDoers {

// The column roles the delimited import offers for a kind of import
// ("account", "transaction" or "person", case ignored), comma-separated;
// "" for any other kind.
QString getimportlabels(const QString& kind);

// A table of cells, (row, column) from 0; every row has the same width.
using TextTable = QVector<QVector<QString>>;

// Splits text into a table. Flags: tab, ";", ",", " ", the other delimiter
// (which splits only when it is one character). The qualifier and the
// "after a delimiter" state carry over from one line to the next; qualifier
// characters stay in the cells. Rows start at line `firstRow` (from 1); a
// first row below 1 gives no table, one past the last line no rows.
TextTable delimitedtoarray(const QString& text, const std::array<bool, 5>& flags, const QString& other,
                           bool consecutiveAsOne, const QString& qualifier, const QString& lineBreak,
                           qint64 firstRow);
// The same with a limit: a line that opens more than maxColumns fields gives
// no table and its number (from 1) in tooWideLine.
TextTable delimitedtoarray(const QString& text, const std::array<bool, 5>& flags, const QString& other,
                           bool consecutiveAsOne, const QString& qualifier, const QString& lineBreak,
                           qint64 firstRow, qsizetype maxColumns, qint64& tooWideLine);

// An account type code (0-6) from a "Type" cell; unknown text gives 0.
int FigureAccountTypeFromString(const QString& text);
// False for "", "NO", "NO TAX", "NOT TAXABLE" and "0"; true otherwise.
bool FigureTaxableFromString(const QString& text);

}  // namespace ModDataDoers
