#pragma once

#include <QString>
#include <QVector>

#include <array>
#include <functional>

namespace ModDataDoers {

// The column roles the delimited import offers for a kind of import
// ("account", "transaction" or "person", case ignored), comma-separated;
// "" for any other kind.
QString getimportlabels(const QString& kind);

// A table of cells, (row, column) from 0; every row has the same width.
using TextTable = QVector<QVector<QString>>;

// Splits text into a table. Flags: tab, ";", ",", " ", the other delimiter
// (which splits only when it is one character). The qualifier and the
// "after a delimiter" state carry over from one line to the next: a line
// that ends inside a field enclosed in the qualifier goes on in the same
// field, its line break part of the text, so a field written with line
// breaks in it comes back whole. A qualifier that is never closed, or one
// opened inside a field and not closed on its line, gives no table: it
// would run the lines after it into one field. Qualifier characters stay in
// the cells. Rows start at line `firstRow` (from 1); a first row below 1
// gives no table, one past the last line no rows.
TextTable delimitedtoarray(const QString& text, const std::array<bool, 5>& flags, const QString& other,
                           bool consecutiveAsOne, const QString& qualifier, const QString& lineBreak,
                           qint64 firstRow);

// Where the rows of a split table come from.
struct RowOrigins {
    QVector<qint64> lines;      // the line (from 1) each row starts on
    QVector<qsizetype> fields;  // the fields its text holds; the table pads the others with ""
};
// What the bounded split tells beside its table.
struct SplitNotes {
    qint64 tooWideLine = 0;   // a line (from 1) that opens more than maxColumns fields: no table
    qint64 unclosedLine = 0;  // where a qualifier opens that is not closed as above: no table
    RowOrigins rows;
};
// Told, as a split goes, the lines (from 1) it has read of how many.
using SplitProgress = std::function<void(qsizetype done, qsizetype lines)>;
// The same with a limit on the fields of a line, and the lines of the rows;
// `progress`, when given, is told after every line.
TextTable delimitedtoarray(const QString& text, const std::array<bool, 5>& flags, const QString& other,
                           bool consecutiveAsOne, const QString& qualifier, const QString& lineBreak,
                           qint64 firstRow, qsizetype maxColumns, SplitNotes& notes,
                           const SplitProgress& progress = nullptr);

// An account type code (0-6) from a "Type" cell; unknown text gives 0.
int FigureAccountTypeFromString(const QString& text);
// False for "", "NO", "NO TAX", "NOT TAXABLE" and "0"; true otherwise.
bool FigureTaxableFromString(const QString& text);

}  // namespace ModDataDoers
