#include "register/RegisterEditRules.h"

#include "base/localizations.h"
#include "format/NumberMask.h"
#include "data/ModPrefs.h"

#include <cmath>

namespace RegisterEditRules {

bool oneAmountColumn(int accountType) { return accountType >= 3 && accountType <= 6; }

double readAmount(const QString& text) {
    bool ok = false;
    const double value = LocaleNumber::read(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0;
}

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

int columnAfterMove(const QString& direction, int accountType, int column, const QString& column5,
                    const QString& column7) {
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
    if (direction.compare(QLatin1String("up"), Qt::CaseInsensitive) == 0)
        return row <= 0 ? last : row - 1;
    if (direction.compare(QLatin1String("down"), Qt::CaseInsensitive) == 0)
        return row >= last ? 0 : row + 1;
    return -1;
}

bool untouchedBlankRow(const QString& num, const QString& payee, const QString& account, const QString& column5,
                       const QString& column7) {
    return num.isEmpty() && payee == localizations::getlocalstring(QStringLiteral("Payee...")) &&
           account == localizations::getlocalstring(QStringLiteral("Account...")) && column5.isEmpty() &&
           column7.isEmpty();
}

QColor balanceColor(const QString& balance) {
    return ModPrefs::GetColor(readAmount(balance) < 0 ? "negativebalance" : "positivebalance");
}

qint64 checkNumber(const QString& num) { return static_cast<qint64>(std::trunc(readAmount(num))); }

qint64 payingAccount(qint64 registerAccount, qint64 otherAccount, const QString& column5, const QString& column7) {
    if (readAmount(column5) > 0)
        return registerAccount;
    if (readAmount(column7) > 0)
        return otherAccount;
    return 0;
}

}  // namespace RegisterEditRules
