/*
 * Holds the transaction editor's calculations apart from its window: signs and accounts of lines,
 * cell movement, the totals sentence, picture scaling and the saved window frame. The functions
 * work from their arguments and share no changing state. Two pairs depend on each other:
 * totalsSentence adds up amounts through readAmount and prints them through moneyText, and
 * readFrame expects the field order that frameText writes.
 */
#include "editors/TransactionEditorRules.h"

#include "base/localizations.h"
#include "data/LedgerMoney.h"
#include "format/Formatters.h"
#include "format/ModDataDoers.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace TransactionEditorRules {

namespace {

QString lookup(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A stored frame field: a number cut toward zero; anything else reads 0.
int frameField(const QStringList& fields, int index) {
    if (index >= fields.size())
        return 0;
    bool ok = false;
    const double value = fields.at(index).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    const double cut = std::trunc(value);
    // Converting a double beyond the int range is undefined in C++, so large values are clamped
    // before the cast.
    if (cut > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (cut < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(cut);
}

}  // namespace

// Seen from account 5, a row of 20 from 9 to 5 gives 20 with other account 9; seen from account 9
// it gives -20 with other account 5. A row that touches neither side is treated like the second
// case.
OrientedLine orient(qint64 rowAccountTo, qint64 rowAccountFrom, double rowAmount, qint64 toAccountID) {
    if (rowAccountTo == toAccountID)
        return {rowAmount, rowAccountFrom};
    return {-rowAmount, rowAccountTo};
}

bool isDirection(const QString& direction) {
    return direction == QLatin1String("right") || direction == QLatin1String("left") ||
           direction == QLatin1String("up") || direction == QLatin1String("down");
}

// Columns run from 0 to 5. With three lines, moving right from row 2, column 5 asks for a new line
// when tabEndBehavior is 0, and otherwise returns to column 0 of the same row. Moving up from the
// first row wraps to the last, while moving down from the last row appends a line and opens its
// first column. An unknown direction or a column out of range gives a default SplitMove.
SplitMove moveEdit(const QString& direction, int row, int column, int lineCount, qint64 tabEndBehavior) {
    const bool nextRow = tabEndBehavior == 0;
    const int last = lineCount - 1;
    if (direction == QLatin1String("right")) {
        if (column >= 0 && column <= 4)
            return {MoveKind::Open, row, column + 1};
        if (column == 5) {
            if (!nextRow)
                return {MoveKind::Open, row, 0};
            if (row >= last)
                return {MoveKind::AppendOnly, row, column};
            return {MoveKind::Open, row + 1, 0};
        }
        return {};
    }
    if (direction == QLatin1String("left")) {
        if (column >= 1 && column <= 5)
            return {MoveKind::Open, row, column - 1};
        if (column == 0) {
            if (!nextRow)
                return {MoveKind::Open, row, 5};
            if (row > 0)
                return {MoveKind::Open, row - 1, 5};
            return {MoveKind::ToDateField, row, column};
        }
        return {};
    }
    if (direction == QLatin1String("up")) {
        if (row > 0)
            return {MoveKind::Open, row - 1, column};
        return {MoveKind::Open, last, column};
    }
    if (direction == QLatin1String("down")) {
        if (row >= last)
            return {MoveKind::AppendAndOpen, last + 1, 0};
        return {MoveKind::Open, row + 1, column};
    }
    return {};
}

QString moneyText(double amount) {
    return Formatters::formatmoney(ModDataDoers::cstb(amount, false), false, false, QString());
}

double readAmount(const QString& text) { return LedgerMoney::readMoneyText(text); }

QString totalsSentence(qint64 toAccount, const QString& toText, const QList<TotalsLine>& lines) {
    if (toAccount == -1)
        return lookup("Please select an Account to associate the transaction(s) with.");
    const QString toPart = toAccount == -2 ? lookup("new account named ") + quoted(toText) : quoted(toText);

    double total = 0;
    bool multiple = false;
    // Lines are compared with the first line's account, and a tag that is not a number reads as 0.
    // Later lines with an empty tag are skipped, so an unfinished line does not turn the text into
    // "multiple accounts."
    const qint64 reference = lines.isEmpty() ? 0 : lines.first().fromTag.trimmed().toLongLong();
    for (int i = 0; i < lines.size(); ++i) {
        total += readAmount(lines.at(i).amountText);
        if (i > 0 && !lines.at(i).fromTag.isEmpty() && lines.at(i).fromTag.trimmed().toLongLong() != reference)
            multiple = true;
    }
    const QString firstFrom = lines.isEmpty() ? QString() : lines.first().fromText;
    const QString fromPart =
        multiple ? lookup("multiple accounts.") : QLatin1Char('"') + firstFrom + QStringLiteral(".\"");

    // The sign picks the direction and the amount is printed without it: lines of 30 and -50 total
    // -20, which reads as 20 paid from the account. A total of zero also takes the "paid from"
    // wording.
    if (total > 0)
        return lookup("A total of ") + moneyText(total) + QLatin1Char(' ') + lookup("will be paid to ") + toPart +
               QLatin1Char(' ') + lookup("from") + QLatin1Char(' ') + fromPart;
    return lookup("A total of ") + moneyText(-total) + QLatin1Char(' ') + lookup("will be paid from ") + toPart +
           QLatin1Char(' ') + lookup("to") + QLatin1Char(' ') + fromPart;
}

QSize thumbnailSize(const QSize& picture, const QSize& well) {
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 0 || h <= 0)
        return {};
    int width = 0;
    int height = 0;
    // The longer side is set to the well's size less 30 and the other follows the ratio: a 400 by
    // 200 picture in a 130 by 130 well becomes 100 by 50. Square pictures take the second branch.
    if (h < w) {
        const double ratio = static_cast<double>(h) / static_cast<double>(w);
        width = well.width() - 30;
        height = static_cast<int>(std::trunc((well.width() - 30) * ratio));
    } else {
        const double ratio = static_cast<double>(w) / static_cast<double>(h);
        width = static_cast<int>(std::trunc((well.height() - 30) * ratio));
        height = well.height() - 30;
    }
    // Truncation can bring the short side of a very thin picture to 0, so each side is kept at 1
    // or more.
    return {std::max(width, 1), std::max(height, 1)};
}

Frame readFrame(const QString& stored, const QSize& screen) {
    Frame frame;
    // An empty setting returns the default Frame, leaving centred as the type sets it; any other
    // text counts as a stored position, with absent fields read as 0.
    if (stored.isEmpty())
        return frame;
    const QStringList fields = stored.split(QLatin1Char(','));
    frame.centred = false;
    frame.left = frameField(fields, 0);
    frame.top = frameField(fields, 1);
    frame.width = frameField(fields, 2);
    frame.height = frameField(fields, 3);
    // A window saved beyond the right or bottom edge of the present screen, for example after a
    // change to a smaller one, is brought back to 200. Each direction is tested separately.
    if (frame.left > screen.width())
        frame.left = 200;
    if (frame.top > screen.height())
        frame.top = 200;
    return frame;
}

QString frameText(const QRect& frame) {
    return QStringLiteral("%1,%2,%3,%4").arg(frame.left()).arg(frame.top()).arg(frame.width()).arg(frame.height());
}

}  // namespace TransactionEditorRules
