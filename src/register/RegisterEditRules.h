#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The decisions of the register's in-place editing that need no window:
// which amount column a typed amount stands in, where Tab and the arrows
// lead, when two clicks make a double click, and how a row is drawn.
namespace RegisterEditRules {

// Income, Expense, Receivable and Payable registers show one amount column.
bool oneAmountColumn(int accountType);

// An amount cell's text read as a number in the user's locale (grouping and
// a leading decimal separator allowed); text that is no number is 0.
double readAmount(const QString& text);

// The stored Amount of a row typed into a register of the type: the inverse
// of the loader's placement, so a row saved unchanged keeps its meaning. A
// column whose text is not empty wins, even when it reads 0.
double amountToSave(int accountType, const QString& column5, const QString& column7);

// The amount column of the type's register that shows the account's figure
// rising (rise true) or falling: a two-amount register adds column 7 to its
// running balance and takes column 5 off, a credit card's balance counts the
// other way round, and a one-amount register shows both in column 5, a fall
// with a minus sign. 0 for a type whose register shows no amounts.
int amountColumnFor(int accountType, bool rise);

// A typed amount as another type's register shows it: the columns' texts
// and the amount column the editor stands on.
struct CarriedAmount {
    QString column5;
    QString column7;
    int editColumn = 0;
    // The editor's cell still reads as the editor showed it, so what is typed
    // there (and the cursor) stays; otherwise the editor shows the cell.
    bool editorKeepsText = true;
};
// The amount typed under `fromType`'s columns (the one the save reads) moved
// to the column of `toType` that shows the same rise or fall of the
// account's figure, with the sign that column uses for it; an editor on an
// amount column follows the amount, or the direction it stood for. Texts of
// the same meaning stay as typed. Nothing when an amount is typed and either
// type's register shows no amounts: its meaning cannot be carried.
std::optional<CarriedAmount> carryTypedAmount(int fromType, int toType, const QString& column5,
                                              const QString& column7, int editColumn);

// The cell the editor moves to within its row for "right" or "left" (case
// ignored): 0 for none, -1 for any other direction.
int columnAfterMove(const QString& direction, int accountType, int column, const QString& column5,
                    const QString& column7);

// "up" or "down" (case ignored), wrapping between the first and last rows;
// -1 for any other direction or an empty list.
int rowAfterMove(const QString& direction, int row, int rowCount);

// Two clicks make a double click when the second comes within 30 ticks.
inline constexpr qint64 kDoubleClickTicks = 30;
inline bool isDoubleClick(qint64 now, qint64 lastClickTicks) { return now - lastClickTicks <= kDoubleClickTicks; }
// And only with no press between them, on another control or a menu: the
// program had read `pressesThen` presses by the first click, `pressesNow` by
// the second, its own press included (a press the window system never
// handed on counts nothing).
inline bool noPressBetween(quint64 pressesNow, quint64 pressesThen) { return pressesNow - pressesThen <= 1; }

// The blank entry row as it was added: no number, the two prompts, no amount.
bool untouchedBlankRow(const QString& num, const QString& payee, const QString& account, const QString& column5,
                       const QString& column7);
inline const QColor kUntouchedBlankColor{150, 150, 150};

// The colour of a balance text: "negativebalance" below 0, else (an empty
// cell included) "positivebalance".
QColor balanceColor(const QString& balance);

// The account a typed check pays out of: the register's account when column
// 5 holds more than 0, else the other account when column 7 does; 0 for none.
qint64 payingAccount(qint64 registerAccount, qint64 otherAccount, const QString& column5, const QString& column7);

// What the user is told when a row of a split transaction would take a
// change in the register: it is edited in its own window.
QString splitRowWord();

}  // namespace RegisterEditRules
