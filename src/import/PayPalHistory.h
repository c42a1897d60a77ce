#pragma once

#include "import/ImportText.h"
#include "import/PaymentImport.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The PayPal history import without its window: pasted rows, column roles
// and their checks, the readers of PayPal dates and amounts, and the writer.
namespace PayPalHistory {

// ---- pasted rows ------------------------------------------------------------
// CR LF becomes CR, then every LF becomes CR, as the paste box keeps it.
QString normaliseLineEnds(const QString& text);

struct Table {
    int columns = 0;  // the most tab-separated fields of any line
    QVector<QStringList> rows;  // `columns` trimmed cells each
};

// Lines at CR, LF or CR LF, fields at tabs; a line of fewer than two fields
// gives no row. False, with the problem naming the line, for text beyond the
// paste limits or a line of more than PaymentImport::kMaxColumns fields.
bool parse(const QString& text, Table& table, ImportText::Problem& problem);

// The sample row of the role list: the second row when there are two or
// more, else the first; -1 for none.
int sampleRow(int rowCount);

// ---- column roles -------------------------------------------------------------
inline constexpr char kNone[] = "None";
// The role names a column may hold, canonical case, "None" first.
const QStringList& roleNames();
// One of the four role names (case ignored) in its canonical case, else "None".
QString canonicalRole(const QString& text);
// Column i takes the i-th field (from 0) of the saved roles split at "/".
QStringList restoreRoles(const QString& settings, int columns);
// Gives `row` the role; any other row that held it gets "None" and is listed
// in `cleared`. "None" touches no other row.
void chooseRole(QStringList& roles, int row, const QString& role, QVector<int>* cleared = nullptr);
bool hasRole(const QStringList& roles, const QString& role);
// The first column with that role (case ignored); 0 when none has it.
int getdatacolumn(const QStringList& roles, const QString& role);

// ---- checks before writing ------------------------------------------------------
struct Flags {
    bool splittingwithfees = true;
    bool alldatestoday = false;
};
// Continue or Cancel: true for Continue.
bool showactualwarning(const QString& message, const QString& explanation);
// The account check first, then Gross (required), Fee, Payee and Date, each
// missing one asking whether to go on. A flag is set before its question
// and keeps its value when the chain stops earlier.
bool dowarnings(const QStringList& roles, const std::function<bool()>& accountCheck, Flags& flags);

// ---- readers ------------------------------------------------------------------------
// "Sep 30, 2010": month from the first three letters, day and year from the
// second and third fields; every part not read keeps `today`'s. The day is
// clamped to its month; a two-digit year takes the imports' century
// (ImportText::fullYear). A year outside the imports' years gives no date.
// A numeric date ("10/01/2019", "2019-10-01") is read by the shared reader
// of imported dates in the user's day/month order.
QDate getdatefrompp(const QString& text, const QDate& today);
// The whole cell as an amount, beside it a currency sign or code ("EUR 7.25",
// "(5.00) USD" is -5.00, "- 12.50" is -12.50), in the notation the cell
// alone shows; 0 for a cell the import refuses.
double getamountfrompp(const QString& text);

// ---- writing -----------------------------------------------------------------------
// Every row as a transaction (with its fee part when flags.splittingwithfees),
// committed together, then the recalculation, the saved choices and the
// message. False when the write failed: nothing saved, no message of success.
bool doimport(const QVector<QStringList>& rows, const QStringList& roles, const Flags& flags,
              const std::array<qint64, PaymentImport::kSlots>& accounts);

}  // namespace PayPalHistory
