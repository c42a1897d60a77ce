#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// Formats numbers with a mask in the user's locale:
//   #  a digit shown only where it is significant (no leading zeros before
//      the decimal separator, no trailing zeros after it)
//   0  a digit always shown (zero-filled)
//   .  the locale's decimal separator, written even when no decimal follows
//   ,  digits grouped by thousands with the locale's grouping separator
//   -  a minus sign for a negative number, nothing otherwise
//   +  a plus sign for a positive number, a minus sign for a negative one
//   \x the character x, literally
// The number is rounded half away from zero to the mask's last decimal; past
// the precision of a double, the shortest decimal that stands for it is the
// number rounded.
// Integer positions set a minimum: more digits are all written.
class NumberMask {
public:
    explicit NumberMask(const QString& mask);

    QString format(double number) const;  // in the user's locale
    QString format(double number, const QLocale& locale) const;

    static QString apply(double number, const QString& mask) { return NumberMask(mask).format(number); }

    // The user's decimal separator: the third character from the end of 1000
    // formatted with "#,###.00".
    static QString localDecimalSeparator();

private:
    struct Piece {
        enum Kind { Literal, Minus, Plus, Number } kind;
        QString text;
    };
    QList<Piece> pieces_;
    int minIntegerDigits_ = 0;
    int minDecimals_ = 0;
    int maxDecimals_ = 0;
    bool grouped_ = false;
    bool hasPoint_ = false;
};

// Reads a typed or stored number in the user's locale: the locale's decimal
// separator, a leading sign, and digits grouped either by threes as the masks
// write them or as the locale itself groups (lakhs in Indian locales, no
// group in four-digit numbers where the locale leaves it out), so every text
// a mask writes reads back as its number. Digits may be ASCII (as the masks
// write them) or the locale's own; a typed space stands for a no-break space
// separator and an apostrophe for a right single quote.
// Empty text reads as 0. Text that is not wholly a number gives the number
// at its start (0 when there is none) and *ok false.
namespace LocaleNumber {
double read(const QString& text, bool* ok = nullptr);

// The largest whole number a number column takes: past it a double no longer
// holds every whole number, and a number read would be stored as another.
inline constexpr qint64 kLargestWhole = 9007199254740991;  // 2^53 - 1
// A number read for a whole-number column (a check number), truncated toward
// zero; nothing when it does not fit (larger than kLargestWhole either way,
// or not finite). A caller refuses it with tooLargeMessage, never storing
// another number in its place.
std::optional<qint64> whole(double number);
// "The number ... is too large ...", naming what was typed and the largest.
QString tooLargeMessage(const QString& typed, qint64 largest = kLargestWhole);
double read(const QString& text, const QLocale& locale, bool* ok = nullptr);

// Reads many numbers under one locale, as read() does. The locale's signs are
// taken once, and a plain number ("-1234.56" with the locale's decimal point)
// is read without asking the locale again: the system locale answers every
// question through a lock, which shows in an import of a long file.
class Reader {
public:
    explicit Reader(const QLocale& locale);
    double read(const QString& text, bool* ok = nullptr) const;

private:
    QLocale locale_;
    QChar point_;      // null: no plain reading under this locale
    bool plainMinus_;  // the locale's minus sign is "-"
};
}  // namespace LocaleNumber
