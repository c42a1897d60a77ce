/*
 * Works out the register editor's answers from the account type and cell texts passed in, keeping
 * no state between calls. Account types 0 to 9 fall into three layouts of columns 5 and 7, and
 * saving, carrying and moving an amount all depend on them. Cell texts become numbers through
 * readAmount, so an unreadable one counts as 0. Saving and carrying each pick the cell that holds
 * the amount, and the two choices have to agree.
 */
#include "register/RegisterEditRules.h"

#include "base/localizations.h"
#include "format/NumberMask.h"
#include "data/ModPrefs.h"
#include "format/Formatters.h"
#include "format/ModDataDoers.h"

#include <cmath>

namespace {

enum class AmountLayout { TwoColumns, CreditCard, OneColumn, None };

AmountLayout amountLayout(int accountType) {
    switch (accountType) {
    case 0:
    case 1:
    case 7:
    case 8:
    case 9: return AmountLayout::TwoColumns;
    case 2: return AmountLayout::CreditCard;
    case 3:
    case 4:
    case 5:
    case 6: return AmountLayout::OneColumn;
    default: return AmountLayout::None;
    }
}

QString negatedAmountText(double value) {
    return Formatters::formatmoney(ModDataDoers::cstb(-value, false), false, false, QString());
}

}  // namespace

namespace RegisterEditRules {

// The same types as the OneColumn cases of amountLayout, written as a range; a change to one has
// to be made in the other.
bool oneAmountColumn(int accountType) { return accountType >= 3 && accountType <= 6; }

double readAmount(const QString& text) {
    bool ok = false;
    const double value = LocaleNumber::readWritten(text.trimmed(), &ok);
    // Text that reads as infinity or NaN also becomes 0, so the comparisons and sums made from it
    // stay finite.
    return ok && std::isfinite(value) ? value : 0;
}

// The sign depends on both type and column: "25" in column 5 gives 25 for type 0 but -25 for type
// 8, and in column 7 it gives -25 and 25.
double amountToSave(int accountType, const QString& column5, const QString& column7) {
    const double five = readAmount(column5);
    const double seven = readAmount(column7);
    switch (accountType) {
    case 3:
    case 6: return five;
    case 4:
    case 5: return -five;
    case 8:
    case 9:
        // Types 8 and 9 look at column 7 first, the default case at column 5 first; this matters
        // only when both hold text. carryTypedAmount repeats this order.
        if (!column7.isEmpty())
            return seven;
        if (!column5.isEmpty())
            return -five;
        return 0;
    default:
        if (!column5.isEmpty())
            return five;
        if (!column7.isEmpty())
            return -seven;
        return 0;
    }
}

int amountColumnFor(int accountType, bool rise) {
    switch (amountLayout(accountType)) {
    case AmountLayout::TwoColumns: return rise ? 7 : 5;
    case AmountLayout::CreditCard: return rise ? 5 : 7;
    case AmountLayout::OneColumn: return 5;
    case AmountLayout::None: return 0;
    }
    return 0;
}

std::optional<CarriedAmount> carryTypedAmount(int fromType, int toType, const QString& column5,
                                              const QString& column7, int editColumn) {
    CarriedAmount out{column5, column7, editColumn, true};
    const AmountLayout from = amountLayout(fromType);
    const AmountLayout to = amountLayout(toType);
    // Equal layouts put a rise and a fall in the same columns, so texts and editor stay where they
    // are.
    if (from == to)
        return out;
    const bool editsAmount = editColumn == 5 || editColumn == 7;
    // The cell the save of the old type reads the amount from.
    int typed = 0;
    if (from == AmountLayout::OneColumn)
        typed = column5.isEmpty() ? 0 : 5;
    else if (fromType == 8 || fromType == 9)
        typed = !column7.isEmpty() ? 7 : !column5.isEmpty() ? 5 : 0;
    else
        typed = !column5.isEmpty() ? 5 : !column7.isEmpty() ? 7 : 0;
    if (from == AmountLayout::None || to == AmountLayout::None) {
        if (typed != 0)
            return std::nullopt;
        return out;
    }
    // For example, an editor on the empty column 7 of type 0 stands for a rise, so under type 2 it
    // moves to column 5.
    if (typed == 0) {
        // No amount to carry: the editor keeps the direction it stood for.
        if (editsAmount)
            out.editColumn = from == AmountLayout::OneColumn
                                 ? 5
                                 : amountColumnFor(toType, editColumn == amountColumnFor(fromType, true));
        // Text can be left here only when coming from a one-amount register, whose save does not
        // read column 7.
        out.column7.clear();
        return out;
    }
    const QString text = typed == 5 ? column5 : column7;
    const double value = readAmount(text);
    // A one-amount register's figure falls by a negative amount; the other
    // registers show a fall in its own column as a positive amount.
    const bool rise = from == AmountLayout::OneColumn ? value >= 0 : typed == amountColumnFor(fromType, true);
    // The sign changes only for a fall that enters or leaves a one-amount register. From type 0 to
    // type 3, 25 in column 5 becomes minus 25 in column 5; from type 3 to type 2, minus 25 becomes
    // 25 in column 7. A zero never takes a sign.
    const bool negate = value != 0 && !rise && (from == AmountLayout::OneColumn || to == AmountLayout::OneColumn);
    const int target = amountColumnFor(toType, rise);
    const QString targetText = negate ? negatedAmountText(value) : text;
    out.column5 = target == 5 ? targetText : QString();
    out.column7 = target == 7 ? targetText : QString();
    if (editsAmount) {
        const bool onAmount = editColumn == typed || to == AmountLayout::OneColumn;
        // An editor on the other amount column stays opposite the amount: from type 0 to type 2,
        // an amount in column 5 moves to column 7 and an editor on column 7 moves to column 5.
        out.editColumn = onAmount ? target : (target == 5 ? 7 : 5);
        out.editorKeepsText = editColumn == typed && !negate;
    }
    return out;
}

int columnAfterMove(const QString& direction, int accountType, int column, const QString& column5,
                    const QString& column7) {
    // With two amount columns the move skips the empty one when the other holds a figure. With 40
    // in column 7 only, "right" goes 4, 7, 1 and "left" goes 1, 7, 4; with both at zero, each
    // direction visits 5 and 7.
    const bool one = oneAmountColumn(accountType);
    const bool fiveZero = readAmount(column5) == 0;
    const bool sevenZero = readAmount(column7) == 0;
    if (direction.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0) {
        switch (column) {
        case 1:
        case 2:
        case 3: return column + 1;
        case 4: return one || sevenZero ? 5 : 7;
        case 5: return !one && fiveZero ? 7 : 1;
        case 7: return 1;
        default: return 0;
        }
    }
    if (direction.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0) {
        switch (column) {
        case 1: return one || !fiveZero ? 5 : 7;
        case 2:
        case 3:
        case 4:
        case 5: return column - 1;
        case 7: return sevenZero ? 5 : 4;
        default: return 0;
        }
    }
    return -1;
}

int rowAfterMove(const QString& direction, int row, int rowCount) {
    if (rowCount <= 0)
        return -1;
    const int last = rowCount - 1;
    // With five rows, "up" from row 0 gives 4 and "down" from row 4 gives 0; a row outside the
    // list is also brought back inside it.
    if (direction.compare(QLatin1String("up"), Qt::CaseInsensitive) == 0)
        return row <= 0 ? last : row - 1;
    if (direction.compare(QLatin1String("down"), Qt::CaseInsensitive) == 0)
        return row >= last ? 0 : row + 1;
    return -1;
}

bool untouchedBlankRow(const QString& num, const QString& payee, const QString& account, const QString& column5,
                       const QString& column7) {
    // The prompts are compared in translated form, so the row must have been filled with the same
    // translations.
    return num.isEmpty() && payee == localizations::getlocalstring(QStringLiteral("Payee...")) &&
           account == localizations::getlocalstring(QStringLiteral("Account...")) && column5.isEmpty() &&
           column7.isEmpty();
}

QColor balanceColor(const QString& balance) {
    return ModPrefs::GetColor(readAmount(balance) < 0 ? "negativebalance" : "positivebalance");
}

qint64 payingAccount(qint64 registerAccount, qint64 otherAccount, const QString& column5, const QString& column7) {
    // Column 5 is tested first and wins when both are above 0; a zero, negative or unreadable text
    // falls through to the next test.
    if (readAmount(column5) > 0)
        return registerAccount;
    if (readAmount(column7) > 0)
        return otherAccount;
    return 0;
}

QString splitRowWord() {
    return localizations::getlocalstring(QStringLiteral("You cannot edit split transactions here!")) +
           QStringLiteral("\r\r") +
           localizations::getlocalstring(QStringLiteral("Double click the transaction to edit it in a separate window."));
}

}  // namespace RegisterEditRules
