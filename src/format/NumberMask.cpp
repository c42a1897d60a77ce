#include "format/NumberMask.h"

#include "base/UserLocale.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

bool isNumberChar(QChar c) {
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// The digits of |number| rounded half away from zero to `decimals` places,
// as integer digits and exactly `decimals` fraction digits.
void roundedDigits(double magnitude, int decimals, QString& integerDigits, QString& fractionDigits) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = magnitude * scale;
    QString text;
    if (scaled < 4.0e15) {
        // Exact in a double: round here so that halves go away from zero.
        text = QString::number(std::round(scaled), 'f', 0);
        if (text.size() <= decimals)
            text = QString(decimals - text.size() + 1, QLatin1Char('0')) + text;
        integerDigits = text.left(text.size() - decimals);
        fractionDigits = text.right(decimals);
    } else {
        // The product would no longer be exact, and the double's binary
        // expansion shows noise where its precision ends (100.1 is
        // 100.0999999999999943...). Round the shortest text that reads back
        // as the same double instead, at the last place.
        text = QString::number(magnitude, 'f', QLocale::FloatingPointShortest);
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        integerDigits = point < 0 ? text : text.left(point);
        fractionDigits = point < 0 ? QString() : text.mid(point + 1);
        if (fractionDigits.size() > decimals) {
            const bool up = fractionDigits[decimals] >= QLatin1Char('5');
            fractionDigits.truncate(decimals);
            if (up) {
                QString digits = integerDigits + fractionDigits;
                qsizetype at = digits.size() - 1;
                for (; at >= 0 && digits[at] == QLatin1Char('9'); --at)
                    digits[at] = QLatin1Char('0');
                if (at < 0)
                    digits.prepend(QLatin1Char('1'));
                else
                    digits[at] = QChar(digits[at].unicode() + 1);
                integerDigits = digits.left(digits.size() - decimals);
                fractionDigits = digits.right(decimals);
            }
        } else {
            fractionDigits += QString(decimals - fractionDigits.size(), QLatin1Char('0'));
        }
    }
    while (integerDigits.size() > 1 && integerDigits.startsWith(QLatin1Char('0')))
        integerDigits.remove(0, 1);
    if (integerDigits == QLatin1String("0"))
        integerDigits.clear();
}

}  // namespace

NumberMask::NumberMask(const QString& mask) {
    bool numberPlaced = false;
    bool afterPoint = false;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('\\')) {
            if (i + 1 < mask.size())
                pieces_.append(Piece{Piece::Literal, QString(mask[++i])});
        } else if (c == QLatin1Char('-')) {
            pieces_.append(Piece{Piece::Minus, {}});
        } else if (c == QLatin1Char('+')) {
            pieces_.append(Piece{Piece::Plus, {}});
        } else if (isNumberChar(c)) {
            if (!numberPlaced) {
                pieces_.append(Piece{Piece::Number, {}});
                numberPlaced = true;
            }
            if (c == QLatin1Char('.')) {
                hasPoint_ = true;
                afterPoint = true;
            } else if (c == QLatin1Char(',')) {
                grouped_ = true;
            } else if (afterPoint) {
                ++maxDecimals_;
                if (c == QLatin1Char('0'))
                    minDecimals_ = maxDecimals_;
            } else if (c == QLatin1Char('0')) {
                ++minIntegerDigits_;
            }
        } else {
            pieces_.append(Piece{Piece::Literal, QString(c)});
        }
    }
}

QString NumberMask::format(double number) const { return format(number, UserLocale::get()); }

QString NumberMask::format(double number, const QLocale& locale) const {
    if (!std::isfinite(number))
        number = 0;
    QString integerDigits;
    QString fractionDigits;
    roundedDigits(std::fabs(number), maxDecimals_, integerDigits, fractionDigits);
    // A number that rounds to zero carries no sign: ".00", never "-.00".
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    const bool negative = number < 0 && (!integerDigits.isEmpty() || fractionDigits.contains(nonZero));

    if (integerDigits.size() < minIntegerDigits_)
        integerDigits = QString(minIntegerDigits_ - integerDigits.size(), QLatin1Char('0')) + integerDigits;
    if (grouped_) {
        const QString separator = locale.groupSeparator();
        for (int at = integerDigits.size() - 3; at > 0; at -= 3)
            integerDigits.insert(at, separator);
    }
    while (fractionDigits.size() > minDecimals_ && fractionDigits.endsWith(QLatin1Char('0')))
        fractionDigits.chop(1);

    QString body = integerDigits;
    if (hasPoint_)
        body += locale.decimalPoint() + fractionDigits;

    QString out;
    bool signWritten = false;
    for (const Piece& piece : pieces_) {
        switch (piece.kind) {
        case Piece::Literal:
            out += piece.text;
            break;
        case Piece::Minus:
            if (negative)
                out += QLatin1Char('-');
            signWritten = true;
            break;
        case Piece::Plus:
            out += negative ? QLatin1Char('-') : QLatin1Char('+');
            signWritten = true;
            break;
        case Piece::Number:
            // A mask without a sign position still shows that a number is
            // negative.
            if (negative && !signWritten)
                out += QLatin1Char('-');
            out += body;
            break;
        }
    }
    return out;
}

QString NumberMask::localDecimalSeparator() {
    const QString thousand = NumberMask(QStringLiteral("#,###.00")).format(1000);
    return thousand.mid(thousand.size() - 3, 1);
}

namespace LocaleNumber {

double read(const QString& text, bool* ok) { return read(text, UserLocale::get(), ok); }

double read(const QString& text, const QLocale& locale, bool* ok) {
    const QString trimmed = text.trimmed();
    bool whole = true;
    double value = 0;
    if (!trimmed.isEmpty()) {
        value = locale.toDouble(trimmed, &whole);
        if (!whole) {
            // The longest start of the text that reads as a number, as a
            // typed "12abc" reads as 12.
            value = 0;
            for (qsizetype length = trimmed.size() - 1; length > 0; --length) {
                bool partOk = false;
                const double part = locale.toDouble(trimmed.left(length), &partOk);
                if (partOk) {
                    value = part;
                    break;
                }
            }
        }
    }
    if (!std::isfinite(value)) {
        value = 0;
        whole = false;
    }
    if (ok)
        *ok = whole;
    return value;
}

}  // namespace LocaleNumber
