#pragma once

#include "import/DelimitedText.h"
#include "import/ImportText.h"

#include <QString>

#include <optional>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>

// The delimited text import without its window: reading the file, splitting
// it, the roles of the columns and the three importers, which work on the
// mapped table (the headings and cells the user sees on the last step).
namespace DelimitedImport {

// A line that splits into more fields than this is refused, naming it.
inline constexpr qsizetype kMaxColumns = 1000;
// A file of more lines than this is refused: every line becomes a row of
// the window's lists, and a file of millions of short or empty lines would
// take gigabytes to show.
inline constexpr qint64 kMaxLines = 1000000;
// The progress text is written before every this many rows.
inline constexpr int kProgressEvery = 500;

// ---- reading and splitting --------------------------------------------------

// CR LF when its count is at least the LF and the CR count, else CR when CR
// outnumbers LF, else LF. A CR LF pair counts as one CR and one LF too.
// Where the text's double quotes pair up, line breaks inside them are not
// counted: they belong to a field.
QString chooseLineBreak(const QString& text);

// Reads the whole file with the shared reader and picks its line break.
// False, with the problem naming the file or the line, when it cannot be
// read, is too large, has more than kMaxLines lines or holds an over-long
// line.
bool readFile(const QString& path, QString& text, QString& lineBreak, ImportText::Problem& problem);

// The split options of the second step.
struct SplitOptions {
    std::array<bool, 5> delimiters{true, false, false, false, false};  // tab ; , space other
    QString other;
    bool consecutiveAsOne = false;
    QString qualifier = QStringLiteral("\"");  // "" for none
    qint64 startRow = 1;
};

// The start-row field as a line number from 1 to kMaxLines; nothing for
// text that is no such number (never cut, never read as another).
std::optional<qint64> readStartRow(const QString& text);
// Why the start-row field's text is refused, naming the field and what it
// takes; empty when it reads.
QString startRowProblem(const QString& text);
// Why the split step cannot go on to the columns: its start row is refused,
// or the file has no line from that row on. Empty when it can.
QString columnsStepProblem(const QString& startRowText, const ModDataDoers::TextTable& values);
// The qualifier row's text as the split takes it: "None" (any case) is "".
QString qualifierOf(const QString& rowText);

enum class SplitResult { Split, BadStartRow, TooWide, Unclosed };
// Splits the text; on anything but Split `values` keeps its table. TooWide
// and Unclosed (a qualifier left open, see delimitedtoarray) set the
// problem naming the line. With `origins`, a split tells there where each row comes from (a
// field may hold line breaks, a line may hold fewer fields than the table).
SplitResult split(const QString& text, const QString& lineBreak, const SplitOptions& options,
                  ModDataDoers::TextTable& values, ImportText::Problem& problem,
                  ModDataDoers::RowOrigins* origins = nullptr,
                  const ModDataDoers::SplitProgress& progress = nullptr);

// Whether a list of that width shows its columns narrow (80 points each):
// when there are more of them than fit at 80 points.
bool narrowColumns(qsizetype columns, double listWidth);
// The widths of the split preview: eleven of 150 points, or 80 for every
// column once they are narrow.
QList<int> splitPreviewWidths(qsizetype columns, double listWidth);

// ---- the mapped table --------------------------------------------------------

// A cell without its enclosing qualifier: row 0 of the qualifier pop-up
// strips double quotes, row 1 single quotes, any other row nothing. Inside
// a pair it strips, a doubled qualifier is one.
QString withoutQualifier(const QString& field, int qualifierRow);

// The last step's table: a heading per column (" " is no role) and the
// cells, every row as wide as the headings.
struct MappedTable {
    QStringList headings;
    QVector<QStringList> rows;
    qint64 firstLine = 1;  // the file's line of the first row
    // Each row's line and fields in the file; where none are given, rows
    // follow firstLine line by line and hold every column.
    ModDataDoers::RowOrigins origins{};
    qint64 lineOf(qsizetype row) const { return origins.lines.value(row, firstLine + row); }
    qsizetype fieldsOf(qsizetype row) const { return origins.fields.value(row, columnCount()); }
    qsizetype columnCount() const { return headings.size(); }
    qsizetype rowCount() const { return rows.size(); }
    QString cell(qsizetype row, qsizetype column) const { return rows[row].value(column); }
};

// The headings for a table of `columns` columns: the kept ones for the
// columns that had them, " " for the others ("" counts as " ").
QStringList keepHeadings(const QStringList& old, qsizetype columns);

// Gives the role to one column and takes it from every other ("None" only
// clears that column). A column outside the headings changes nothing.
void setlistboxheading(QStringList& headings, qsizetype column, const QString& text);

// The role family of an "Import as:" row: "account", "transaction",
// "person", or `current` for the separator row.
QString kindText(int kindIndex, const QString& current);
// The entries of the role pop-up: "None", a separator (empty) and the
// looked-up labels of the family.
QStringList roleMenuRows(const QString& kind);
// The pop-up row that shows a heading: 0 for " " or "None", the first label
// that matches (row = position + 1), or -1 to leave the pop-up as it is.
int roleMenuRow(const QString& heading, const QString& kind);

// ---- the importers -----------------------------------------------------------

// How a run ended: nothing to import (no rows or no columns), stopped by a
// question or a failure (nothing written; the window stays), or committed.
enum class Outcome { NothingToDo, Stopped, Imported };

Outcome doimportaccount(const MappedTable& table, bool forCompanySetup);
// Person type = "Import as:" row - 3.
Outcome doimportpeople(const MappedTable& table, int personType, bool forCompanySetup);

struct TransactionChoices {
    bool invertAmounts = false;
    QString currency;  // the chosen currency's ID; "" for the default
    QString rateText;  // the hidden rate field's text
    bool forCompanySetup = false;
};
// Where no amount of the file tells whether its "." or "," separates
// thousands or decimals, and some amount reads both ways ("2.500"), the user
// is asked which is meant before the direction question
// (ImportText::askTwoWays); Cancel stops the import.
Outcome doimporttransaction(const MappedTable& table, const TransactionChoices& choices);

// ---- the direction question and the currency ------------------------------

// The first row told in words: the amount it will store, read in the file's
// notation with its column's sign and Invert Amounts, the account it is paid
// from and the one it is paid to, placeholders filled in and sides swapped
// for a negative amount. No amount for a row that stores none.
struct Direction {
    QString amount, from, to;
};
Direction firstLineDirection(const MappedTable& table, bool invertAmounts, const ImportText::Notation& notation);
// The question's explanation for a direction.
QString directionExplanation(const Direction& direction);
// Asks the question; true for OK.
bool ConfirmDorivori(const MappedTable& table, bool invertAmounts, const ImportText::Notation& notation);
// The same in the notation of the table's amounts.
bool ConfirmDorivori(const MappedTable& table, bool invertAmounts);

// One pop-up row per currency (text, ID) and the row to select (-1: none).
struct CurrencyRows {
    QStringList texts;
    QStringList ids;
    int selected = -1;
};
CurrencyRows loadcurrencies(const QString& id);
// The rate field's text for a currency.
QString rateText(const QString& currencyID);

}  // namespace DelimitedImport
