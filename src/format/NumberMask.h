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

// Numbers in the user's locale: the locale's decimal separator, a leading
// sign, and digits grouped either by threes as the masks write them or as the
// locale itself groups (lakhs in Indian locales, no group in four-digit
// numbers where the locale leaves it out), so every text a mask writes reads
// back as its number. Digits may be ASCII (as the masks write them) or the
// locale's own; a typed space stands for a no-break space separator and an
// apostrophe for a right single quote.
//
// Two readers, for two kinds of text. What a user types goes through
// readBounded() or readWhole(): the value, or why there is none, bounded by
// what the field takes; the text must be wholly a number (no exponent, no
// trailing letters). Text the program itself wrote (a formatted list cell, a
// stored setting, a rate saved by an earlier version) goes through
// readWritten(), which also takes what Qt reads and, failing that, gives the
// number at the start of the text: it is never to see typed text.
namespace LocaleNumber {
// Program-written text: empty text reads as 0; text that is not wholly a
// number gives the number at its start (0 when there is none) and *ok false.
double readWritten(const QString& text, bool* ok = nullptr);
double readWritten(const QString& text, const QLocale& locale, bool* ok = nullptr);

// The largest whole number a number column takes: past it a double no longer
// holds every whole number, and a number read would be stored as another.
inline constexpr qint64 kLargestWhole = 9007199254740991;  // 2^53 - 1
// The largest amount the program takes, either way: typed, imported or
// received.
inline constexpr double kLargestAmount = 999999999999.99;
// "The number ... is too large ...", naming what was typed and the largest.
QString tooLargeMessage(const QString& typed, qint64 largest = kLargestWhole);
// "The number ... is too small ...", naming what was typed and the smallest, as written for the field.
QString tooSmallMessage(const QString& typed, const QString& least);

// Why a typed number has no value: a field refuses such text with a word and
// keeps what it held, never taking 0 or another number in its place.
// TooSmall comes only from a reader given a smallest value (readInRange, WholeRange.h).
enum class Problem { None, Unreadable, TooLarge, NotWhole, TooSmall };

// A typed whole number (a check number, a count, a row): its value, or why
// there is none. Empty text reads as 0. A number with a fraction is not
// whole (never cut); one beyond `largest` either way, or with more digits
// than a double holds, is too large.
struct WholeReading {
    Problem problem = Problem::None;
    qint64 value = 0;
    bool ok() const { return problem == Problem::None; }
};
class Reader;
WholeReading readWhole(const QString& text, qint64 largest = kLargestWhole);
WholeReading readWhole(const QString& text, const Reader& reader, qint64 largest = kLargestWhole);

// A typed amount bounded by `largest` either way: its value, or why there is
// none (Unreadable, TooLarge). Empty text reads as 0.
struct AmountReading {
    Problem problem = Problem::None;
    double value = 0;
    bool ok() const { return problem == Problem::None; }
};
// The value is kept to the cent (toCents).
AmountReading readBounded(const QString& text, double largest);
// The amount read from `text` (as `value`) to the cent, rounded half away
// from zero on the decimal digits written, never on the double read, which
// lies just under some of them: 1.005 is 1.01 as 0.125 is 0.13. Where the
// digits do not read as the value (text read from its start), on the
// shortest digits that give the value.
double toCents(const QString& text, double value);
// The same for text written under `locale` (a file brought in).
double toCents(const QString& text, double value, const QLocale& locale);
// A typed number from `least` to `most` (a rate): TooSmall below, TooLarge
// above. Empty text reads as 0, which `least` may refuse.
AmountReading readInRange(const QString& text, double least, double most);

// The message refusing `typed` for `problem`, and the explanation naming the
// field and what it takes ("The row takes a whole number of at most
// 9,007,199,254,740,991.").
QString refusalMessage(Problem problem, const QString& typed, qint64 largest = kLargestWhole);
QString refusalMessage(Problem problem, const QString& typed, double largest);
QString wholeFieldTakes(const QString& field, qint64 largest = kLargestWhole);
QString amountFieldTakes(const QString& field, double largest);
QString refusalMessage(Problem problem, const QString& typed, double least, double most);
QString rangeFieldTakes(const QString& field, double least, double most);

// Reads many numbers under one locale, as readWritten() does, for files
// brought in (imports). The locale's signs are taken once, and a plain
// number ("-1234.56" with the locale's decimal point) is read without asking
// the locale again: the system locale answers every question through a lock,
// which shows in an import of a long file.
class Reader {
public:
    explicit Reader(const QLocale& locale);
    double read(const QString& text, bool* ok = nullptr) const;
    const QLocale& locale() const { return locale_; }

private:
    QLocale locale_;
    QChar point_;      // null: no plain reading under this locale
    bool plainMinus_;  // the locale's minus sign is "-"
};
}  // namespace LocaleNumber
