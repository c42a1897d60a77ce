#include "format/NumberMask.h"

#include "base/UserLocale.h"
#include "base/localizations.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

bool isNumberChar(QChar c) {
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// A decimal text without sign ("1234.005") rounded on its digits, half
// away from zero, to `decimals` places: integer digits and exactly
// `decimals` fraction digits.
void roundDecimalDigits(const QString& text, int decimals, QString& integerDigits, QString& fractionDigits) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    integerDigits = point < 0 ? text : text.left(point);
    fractionDigits = point < 0 ? QString() : text.mid(point + 1);
    if (fractionDigits.size() <= decimals) {
        fractionDigits += QString(decimals - fractionDigits.size(), QLatin1Char('0'));
        return;
    }
    const bool up = fractionDigits[decimals] >= QLatin1Char('5');
    fractionDigits.truncate(decimals);
    if (!up)
        return;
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
        roundDecimalDigits(text, decimals, integerDigits, fractionDigits);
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

namespace {

constexpr qsizetype kLeadingNumberSearch = 64;

// Digit counts between grouping separators, the most significant group first.
using Groups = QList<int>;

// A grouping where the last group has `last` digits, every group before it
// `others`, and the first at most `others`.
bool groupedAs(const Groups& groups, int last, int others) {
    if (groups.size() < 2)
        return true;
    if (groups.last() != last || groups.first() < 1 || groups.first() > others)
        return false;
    for (qsizetype i = 1; i + 1 < groups.size(); ++i)
        if (groups[i] != others)
            return false;
    return true;
}

// Reads the longest start of a text that is a number grouped as the masks
// write it (by threes) or as the locale groups it (Indian locales in lakhs;
// Qt also refuses groups in four-digit numbers where the locale leaves them
// out, while the masks always write them). Digits of any script, the
// locale's signs and "-", "+", U+2212.
class Scanner {
public:
    Scanner(const QString& text, const QLocale& locale) : text_(text), locale_(locale) {}

    // The number and how many characters of the text it takes; 0 characters
    // when the text does not start with a number.
    double read(qsizetype& length) {
        const bool negative = readSign();
        Groups groups{0};
        QString digits;  // ASCII digits and a "." for the C locale
        qsizetype end = 0;
        qsizetype digitsAtEnd = 0;
        const auto markEnd = [&] {
            end = at_;
            digitsAtEnd = digits.size();
        };

        for (;;) {
            if (const int digit = digitAt(at_); digit >= 0) {
                digits += QLatin1Char(char('0' + digit));
                ++groups.last();
                at_ += digitWidth_;
                if (validGrouping(groups))
                    markEnd();
            } else if (const qsizetype width = separatorAt(at_); width > 0 && groups.last() > 0 &&
                                                                   digitAt(at_ + width) >= 0) {
                groups.append(0);
                at_ += width;
            } else {
                break;
            }
        }
        // A decimal point only follows a whole integer part, or none (".5").
        const bool integerRead = digits.isEmpty() || end == at_;
        const QString point = locale_.decimalPoint();
        if (integerRead && !point.isEmpty() && QStringView(text_).mid(at_).startsWith(point)) {
            at_ += point.size();
            digits += QLatin1Char('.');
            if (digits.size() > 1)
                markEnd();  // "12." as "#.##" writes it
            for (int digit = digitAt(at_); digit >= 0; digit = digitAt(at_)) {
                digits += QLatin1Char(char('0' + digit));
                at_ += digitWidth_;
                markEnd();
            }
        }
        length = end;
        if (end == 0)
            return 0;
        QString number = digits.left(digitsAtEnd);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
        const double magnitude = QLocale::c().toDouble(number);
        return negative ? -magnitude : magnitude;
    }

private:
    bool readSign() {
        const QString minus[] = {locale_.negativeSign(), QStringLiteral("-"), QStringLiteral("\u2212")};
        const QString plus[] = {locale_.positiveSign(), QStringLiteral("+")};
        for (const QString& sign : minus)
            if (!sign.isEmpty() && text_.startsWith(sign)) {
                at_ = sign.size();
                return true;
            }
        for (const QString& sign : plus)
            if (!sign.isEmpty() && text_.startsWith(sign)) {
                at_ = sign.size();
                return false;
            }
        return false;
    }

    // The value of a decimal digit of any script at `at` (a code point of one
    // or two UTF-16 units, its size left in digitWidth_), or -1.
    int digitAt(qsizetype at) {
        if (at >= text_.size())
            return -1;
        char32_t c = text_[at].unicode();
        digitWidth_ = 1;
        if (QChar::isHighSurrogate(c) && at + 1 < text_.size() && text_[at + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text_[at], text_[at + 1]);
            digitWidth_ = 2;
        }
        return QChar::category(c) == QChar::Number_DecimalDigit ? QChar::digitValue(c) : -1;
    }

    // The size of a grouping separator at `at`, or 0. Where the locale
    // separates with a space of some kind, any of the usual spaces does (a
    // typed space for the no-break space written); where it uses a right
    // single quotation mark, a typed apostrophe does.
    qsizetype separatorAt(qsizetype at) const {
        const QString separator = locale_.groupSeparator();
        if (separator.isEmpty() || at >= text_.size())
            return 0;
        if (QStringView(text_).mid(at).startsWith(separator))
            return separator.size();
        if (separator.size() != 1)
            return 0;
        const QChar own = separator[0];
        const QChar c = text_[at];
        if (own.isSpace())
            return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) ? 1 : 0;
        if (own == QChar(0x2019))
            return c == QLatin1Char('\'') ? 1 : 0;
        return 0;
    }

    bool validGrouping(const Groups& groups) {
        if (groupedAs(groups, 3, 3))
            return true;
        if (!ownLast_) {
            // The locale's own group sizes, from how it writes a long number.
            QLocale grouping = locale_;
            grouping.setNumberOptions(QLocale::DefaultNumberOptions);
            const QStringList runs = grouping.toString(Q_INT64_C(123456789012345)).split(locale_.groupSeparator());
            ownLast_ = runs.size() >= 3 ? int(runs.last().toUcs4().size()) : 0;
            ownOthers_ = runs.size() >= 3 ? int(runs[runs.size() - 2].toUcs4().size()) : 0;
        }
        return *ownLast_ > 0 && groupedAs(groups, *ownLast_, ownOthers_);
    }

    const QString& text_;
    const QLocale& locale_;
    qsizetype at_ = 0;
    qsizetype digitWidth_ = 1;
    std::optional<int> ownLast_;
    int ownOthers_ = 0;
};

}  // namespace

double readWritten(const QString& text, bool* ok) { return readWritten(text, UserLocale::get(), ok); }

namespace {

// Typed text: wholly a number as the locale writes it, as the masks write it
// or as the locale groups it, nothing else: Qt's own reading also takes an
// exponent ("1e5" would be 100000), and the leading number of "12abc" is no
// reading at all. No number typed into a field is longer than the search,
// and the grouping checks grow with the digits read.
double readTyped(const QString& trimmed, const QLocale& locale, bool* ok) {
    *ok = false;
    if (trimmed.isEmpty() || trimmed.size() > kLeadingNumberSearch)
        return 0;
    const QString exponent = locale.exponential();
    const bool exponential = trimmed.contains(QLatin1Char('e'), Qt::CaseInsensitive) ||
                             (!exponent.isEmpty() && trimmed.contains(exponent, Qt::CaseInsensitive));
    if (!exponential) {
        const double value = locale.toDouble(trimmed, ok);
        if (*ok && std::isfinite(value))
            return value;
    }
    qsizetype length = 0;
    const double value = Scanner(trimmed, locale).read(length);
    *ok = length == trimmed.size() && std::isfinite(value);
    return *ok ? value : 0;
}

// Text made wholly of a number's characters (a sign, digits, separators, a
// point) with more digits than a double tells apart: a number past the
// range of every reading, not a text that is no number.
bool overlongNumeral(const QString& trimmed, const QLocale& locale) {
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();
    int digits = 0;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c.isDigit())
            ++digits;
        else if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+') || c == QChar(0x2212)))
            continue;
        else if (!group.contains(c) && !point.contains(c) && c != QLatin1Char(' ') && c != QChar(0x00A0) &&
                 c != QChar(0x202F) && c != QLatin1Char('\''))
            return false;
    }
    return digits > std::numeric_limits<double>::digits10;
}

template <typename ReadFn>
WholeReading classifyWhole(const QString& text, const QLocale& locale, qint64 largest, ReadFn readNumber) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    bool ok = false;
    const double value = readNumber(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return {overlongNumeral(trimmed, locale) ? Problem::TooLarge : Problem::Unreadable, 0};
    if (std::fabs(value) > double(largest))
        return {Problem::TooLarge, 0};
    if (std::trunc(value) != value)
        return {Problem::NotWhole, 0};
    return {Problem::None, static_cast<qint64>(value)};
}

}  // namespace

WholeReading readWhole(const QString& text, qint64 largest) {
    const QLocale locale = UserLocale::get();
    return classifyWhole(text, locale, largest, [&](const QString& t, bool* ok) { return readTyped(t, locale, ok); });
}

WholeReading readWhole(const QString& text, const Reader& reader, qint64 largest) {
    return classifyWhole(text, reader.locale(), largest, [&](const QString& t, bool* ok) { return reader.read(t, ok); });
}

AmountReading readInRange(const QString& text, double least, double most) {
    const QString trimmed = text.trimmed();
    const QLocale locale = UserLocale::get();
    bool ok = trimmed.isEmpty();
    const double value = ok ? 0 : readTyped(trimmed, locale, &ok);
    if (!ok)
        return {overlongNumeral(trimmed, locale) ? Problem::TooLarge : Problem::Unreadable, 0};
    if (value > most)
        return {Problem::TooLarge, 0};
    if (value < least)
        return {Problem::TooSmall, 0};
    return {Problem::None, value};
}

AmountReading readBounded(const QString& text, double largest) {
    AmountReading reading =
        readInRange(text, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    if (!reading.ok())
        return reading;
    // The bound holds for the amount kept, to the cent: 999,999,999,999.995
    // is kept as a sum past it. Beyond it either way is too large: a sum
    // this far below zero is as far out of the program's reach as one above.
    reading.value = toCents(text, reading.value);
    if (std::fabs(reading.value) > largest)
        return {Problem::TooLarge, 0};
    return reading;
}

namespace {
// The number's decimal text as plain digits ("-1234.005"), from the digits
// of the text as the locale writes it; empty where the text is not written
// so (a sign after the number, an exponent, letters).
QString plainDecimalText(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    QString plain;
    bool pointSeen = false;
    qsizetype at = 0;
    for (const QString& sign : {QStringLiteral("-"), QString(QChar(0x2212)), locale.negativeSign(),
                                QStringLiteral("+"), locale.positiveSign()})
        if (!sign.isEmpty() && trimmed.startsWith(sign)) {
            if (sign != QStringLiteral("+") && sign != locale.positiveSign())
                plain += QLatin1Char('-');
            at = sign.size();
            break;
        }
    while (at < trimmed.size()) {
        const QChar c = trimmed[at];
        if (!point.isEmpty() && QStringView(trimmed).mid(at).startsWith(point)) {
            if (pointSeen)
                return {};
            pointSeen = true;
            plain += QLatin1Char('.');
            at += point.size();
        } else if (c.isDigit()) {
            plain += QChar(QLatin1Char('0').unicode() + c.digitValue());
            ++at;
        } else if (!group.isEmpty() && QStringView(trimmed).mid(at).startsWith(group)) {
            at += group.size();
        } else if (c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QLatin1Char('\'')) {
            ++at;
        } else {
            return {};
        }
    }
    return plain;
}
}  // namespace

double toCents(const QString& text, double value) { return toCents(text, value, UserLocale::get()); }

double toCents(const QString& text, double value, const QLocale& locale) {
    if (!std::isfinite(value))
        return value;
    // Most amounts already are cents: a long import reads them without
    // going through their text again.
    if (const double near = std::round(value * 100.0) / 100.0; near == value && std::fabs(value) < 1e13)
        return value + 0.0;
    // The digits typed where they read as the value; else (text the program
    // wrote, read from its start) the shortest text of the value, which
    // holds the digits a double was made from.
    QString plain = plainDecimalText(text, locale);
    bool ok = false;
    if (plain.toDouble(&ok) != value || !ok)
        plain = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    QString integerDigits, fractionDigits;
    roundDecimalDigits(negative ? plain.mid(1) : plain, 2, integerDigits, fractionDigits);
    const double cents =
        ((integerDigits.isEmpty() ? QStringLiteral("0") : integerDigits) + QLatin1Char('.') + fractionDigits).toDouble();
    // A sum that rounds to nothing carries no sign.
    return (negative ? -cents : cents) + 0.0;
}

namespace {

QString shownTyped(const QString& typed) {
    QString shown = typed.trimmed();
    if (shown.size() > 60)
        shown = shown.left(30) + QStringLiteral("\u2026") + shown.right(29);
    return shown;
}

QString amountText(double amount) { return UserLocale::get().toString(amount, 'f', 2); }

// A bound of a range as the user reads it: grouped, with the decimals it has
// and no more (0.000001, 1,000,000,000).
QString rangeText(double bound) {
    return UserLocale::get().toString(bound, 'f', QLocale::FloatingPointShortest);
}

QString problemText(Problem problem, const QString& typed, const QString& tooLarge) {
    switch (problem) {
    case Problem::None: return {};
    case Problem::TooLarge: return tooLarge;
    case Problem::NotWhole:
        return localizations::getlocalstring(QStringLiteral("The number %1 is not a whole number."))
            .arg(shownTyped(typed));
    case Problem::TooSmall:
        return localizations::getlocalstring(QStringLiteral("The number %1 is too small.")).arg(shownTyped(typed));
    case Problem::Unreadable: break;
    }
    return localizations::getlocalstring(QStringLiteral("\"%1\" cannot be read as a number.")).arg(shownTyped(typed));
}

}  // namespace

QString tooLargeMessage(const QString& typed, qint64 largest) {
    return localizations::getlocalstring(QStringLiteral("The number %1 is too large. A number here can be at most %2."))
        .arg(shownTyped(typed), UserLocale::get().toString(largest));
}

QString tooSmallMessage(const QString& typed, const QString& least) {
    return localizations::getlocalstring(QStringLiteral("The number %1 is too small. A number here must be at least %2."))
        .arg(shownTyped(typed), least);
}

QString refusalMessage(Problem problem, const QString& typed, qint64 largest) {
    return problemText(problem, typed, problem == Problem::TooLarge ? tooLargeMessage(typed, largest) : QString());
}

QString refusalMessage(Problem problem, const QString& typed, double largest) {
    const QString tooLarge =
        localizations::getlocalstring(QStringLiteral("The number %1 is too large. A number here can be at most %2."))
            .arg(shownTyped(typed), amountText(largest));
    return problemText(problem, typed, tooLarge);
}

QString wholeFieldTakes(const QString& field, qint64 largest) {
    return localizations::getlocalstring(QStringLiteral("%1 takes a whole number of at most %2."))
        .arg(field, UserLocale::get().toString(largest));
}

QString amountFieldTakes(const QString& field, double largest) {
    return localizations::getlocalstring(QStringLiteral("%1 takes an amount of at most %2."))
        .arg(field, amountText(largest));
}

QString refusalMessage(Problem problem, const QString& typed, double least, double most) {
    if (problem == Problem::TooSmall)
        return tooSmallMessage(typed, rangeText(least));
    return problemText(problem, typed,
                       localizations::getlocalstring(
                           QStringLiteral("The number %1 is too large. A number here can be at most %2."))
                           .arg(shownTyped(typed), rangeText(most)));
}

QString rangeFieldTakes(const QString& field, double least, double most) {
    return localizations::getlocalstring(QStringLiteral("%1 takes a number from %2 to %3."))
        .arg(field, rangeText(least), rangeText(most));
}

double readWritten(const QString& text, const QLocale& locale, bool* ok) {
    const QString trimmed = text.trimmed();
    bool whole = true;
    double value = 0;
    if (!trimmed.isEmpty()) {
        // The locale's own way first (Qt also reads exponents), then the
        // grouping the masks write, or the start of the text that is a number
        // (a typed "12abc" reads as 12).
        value = locale.toDouble(trimmed, &whole);
        if (!whole) {
            // The leading number is looked for in the first characters only:
            // the grouping checks grow with the digits read, and no number
            // the program writes or accepts is longer.
            const QString head = trimmed.left(kLeadingNumberSearch);
            qsizetype length = 0;
            value = Scanner(head, locale).read(length);
            whole = length == trimmed.size();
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

Reader::Reader(const QLocale& locale) : locale_(locale), plainMinus_(locale.negativeSign() == QStringLiteral("-")) {
    const QString point = locale.decimalPoint();
    if (locale.zeroDigit() == QStringLiteral("0") && point.size() == 1 && !point[0].isDigit() &&
        point[0] != QLatin1Char('-'))
        point_ = point[0];
}

double Reader::read(const QString& text, bool* ok) const {
    // Plain: an optional "-", ASCII digits, at most one decimal point with a
    // digit on each side. The locale reads such a text as the C locale reads
    // it with "." for the point; anything else takes the full way.
    const qsizetype size = text.size();
    bool plain = !point_.isNull() && size > 0 && size <= 40;
    qsizetype i = 0;
    if (plain && text[0] == QLatin1Char('-')) {
        plain = plainMinus_;
        i = 1;
    }
    qsizetype pointAt = -1;
    if (plain) {
        const qsizetype firstDigit = i;
        for (; i < size && plain; ++i) {
            const QChar c = text[i];
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                continue;
            if (c == point_ && pointAt < 0 && i > firstDigit && i + 1 < size)
                pointAt = i;
            else
                plain = false;
        }
        plain = plain && size > firstDigit;
    }
    if (!plain)
        return readWritten(text, locale_, ok);
    // Only ASCII digits, "-" and "." are left: read as C reads them, without
    // the locale machinery that dominated long imports.
    char c[48];
    for (qsizetype k = 0; k < size; ++k)
        c[k] = k == pointAt ? '.' : char(text[k].unicode());
    double value = 0;
    const auto [end, error] = std::from_chars(c, c + size, value);
    const bool whole = error == std::errc() && end == c + size;
    if (!whole || !std::isfinite(value))
        return readWritten(text, locale_, ok);
    if (ok)
        *ok = true;
    return value;
}

}  // namespace LocaleNumber
