#pragma once

#include "base/UiService.h"
#include "format/NumberMask.h"

#include <QByteArray>
#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

// Reading the files the imports take: one reader for all of them, and the
// checks that turn a file into lines or refuse it before anything is asked
// or written.
namespace ImportText {

inline constexpr qint64 kMaxFileBytes = qint64(128) * 1024 * 1024;
inline constexpr qsizetype kMaxLineLength = 65536;
// The largest amount an import accepts, either sign.
inline constexpr double kMaxAmount = LocaleNumber::kLargestAmount;

// Why a file was refused; `line` counts from 1 (0: the file as a whole).
struct Problem {
    int line = 0;
    QString what;  // the reason, already through the text lookup
    // The user stopped the reading: nothing to tell.
    bool cancelled = false;
    bool isProblem() const { return !what.isEmpty(); }
};

// Bytes to text: a UTF-8 or UTF-16 byte-order mark decides; without one,
// bytes that are valid UTF-8 are UTF-8 and anything else is Windows-1252.
QString decode(const QByteArray& bytes);
// The same text, decoded about `partBytes` at a time with the reading's
// window looking for Cancel in between; false when the user cancelled.
bool decode(const QByteArray& bytes, QString& text, qsizetype partBytes = qsizetype(1) << 20);
QChar fromWindows1252(uchar byte);

// Reads at most kMaxFileBytes of a file and decodes it. False, with the
// problem, when the file cannot be read or is too large.
bool readFile(const QString& path, QString& text, Problem& problem);

// Splits text into lines at CR, LF or CR LF; a line end at the very end of
// the text opens no further line. A line longer than kMaxLineLength or with
// a NUL character is a problem naming it.
bool splitLines(const QString& text, QStringList& lines, Problem& problem);

// Calls `line` with each line of the text and its number (from 1), split as
// splitLines does, without keeping them; `line` returns false to stop. False
// with the problem for an over-long line or a NUL character, or cancelled
// when the user stops the reading on its progress window.
bool forEachLine(const QString& text, const std::function<bool(QStringView line, int number)>& line,
                 Problem& problem);

// ---- dates in imported files -------------------------------------------------

// The years an imported date can be meant for. A four-digit year within
// them is read as written; a year outside them makes its date one that
// cannot be read ("12/31/9999" is a placeholder, not a day).
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2099;

// What a one- or two-digit year means. Window: the hundred years that end
// ten years after today (in 2026: 1937 to 2036), whatever the file. QifMarks:
// a QIF file that marks the years from 2000 on with an apostrophe before the
// year ("1/15'04"); after a slash the year is in the 1900s ("12/03/95"). A
// file whose dates show no apostrophe does not use the marks and is read with
// Window (ImportRun::Dating decides).
enum class TwoDigitYears { Window, QifMarks };

// The year meant by a year written with `digits` digits: one or two digits
// fall in the Window years, more are taken as written. 0 when that year lies
// outside kFirstYear..kLastYear (or the written year is negative).
int fullYear(int written, int digits);

// A numeric date as files write it: three numbers split by "/", "-", "." or
// (before the year) "'", with spaces allowed around them ("8/ 1/97",
// "6/ 1' 0"), optionally followed by a time of day. A first number of three
// or more digits is a year-first date ("2019-11-02", "2012/3/22").
struct DateParts {
    int number[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    bool apostrophe = false;  // the year follows an apostrophe
    bool yearFirst() const { return digits[0] >= 3; }
};
bool dateParts(QStringView text, DateParts& parts);

// Whether the user's short date puts the day before the month.
bool localeDayFirst();

// The day of numeric date text, day first or month first as told (a
// year-first date is always year, month, day); an invalid date when the text
// is none or its day is no plausible one.
QDate readDate(QStringView text, bool dayFirst, TwoDigitYears years);

// Whether an imported day can be meant as the day of an entry: a valid date
// from kFirstYear to kLastYear. Anything else is asked about like a date
// that cannot be read.
bool plausibleDate(const QDate& day);

// A day read by a reader of the user's own date forms (a month by name,
// say), which puts a two-digit year in the current century: the year is
// moved into the Window years unless `text` writes it with three or more
// digits. Invalid when the day is no plausible one.
QDate windowedTypedDate(const QDate& day, QStringView text);

// Learns a file's day/month order from its date texts: a first number above
// 12 somewhere can only be a day, a second number above 12 only a day too.
class DayOrder {
public:
    void see(QStringView text);
    // The order to read with: the file's own when its dates show one and
    // only one, else the user's.
    bool dayFirst() const;

private:
    bool firstAbove12_ = false;
    bool secondAbove12_ = false;
};

// An amount as the imports read it: "$", "€" and "£" dropped, then the user's
// locale, or the C locale where only that reads the whole text ("100.00"
// under a "," decimal). An amount in parentheses is negative ("(5.00)" is
// -5.00). The whole text must be the number: "12abc" or "1,0049999" is no
// amount, nor is "0,005" under a "," grouping, nor a currency sign alone;
// an empty text is 0. A file's amounts are read with its Notation, which
// never rounds; a text read alone (a sum the program wrote) is kept to the
// cent, half away from zero on the digits written.
// False (and 0) when the text is no amount, false when the amount lies
// beyond kMaxAmount: either way the import refuses it with amountProblem,
// never storing a part of it.
bool readAmount(const QString& text, double& amount);
// The same with a reader the caller made once for a whole file: taking the
// user's locale costs more than reading the amount.
bool readAmount(const QString& text, double& amount, const LocaleNumber::Reader& reader);
// A number read as an amount is, but kept as written (a rate, a part of a
// date): no cents to keep.
bool readNumber(const QString& text, double& number, const LocaleNumber::Reader& reader);

// The problem of an amount that readAmount refused, on a line: one that
// cannot be read, or one beyond kMaxAmount.
Problem amountProblem(int line, const QString& text);

// The notation of one file's amounts, decided from all of them before any is
// read: a file is written in one notation, and a cell that happens to fit
// another ("2,500" in a file of "1,234.56") is never read in it. The
// notations are the user's locale, the C locale ("1,234.56") and, where the
// user's is not one, a "," decimal with "." groups ("1.234,56"); the last
// only for a file where some amount is written that way and read by no "."
// decimal ("12,50", "1.234,56", "1.000.000"), so a fraction of a cent
// ("1.005") is never taken for a thousands group by a user whose decimal is
// ".".
// An amount reads as money in a notation when it reads whole there with
// nothing but zeros past the cent ("-45.6700" is -45.67). The amounts that
// read as money in one kind of decimal only ("12.50", "1,234", "1.234,56")
// decide the file: its notation is the one (the user's first, then C, then
// the comma one) that reads every one of them; a file whose deciding amounts
// no one notation reads all of has two notations and is refused. An amount with one "." or "," and three digits
// after it, the last a zero ("2.500", "-3,000", "0,100"), is a thousands
// group in one kind and decimals with zeros in the other: it decides
// nothing, and is read in the notation the others decide. Where none decides
// and there is such an amount, the file is not guessed at: settle refuses
// it naming the first one and both its readings, and the caller may ask the
// user which is meant (settleAs). Each amount is then read in the file's
// notation alone, as written, never rounded: one it does not read as money
// is refused.
class Notation {
public:
    // An amount that reads two ways, on its line, with both readings.
    struct TwoWays {
        int line = 0;
        QString text;
        double asGroup = 0;     // its separator a thousands separator
        double asDecimals = 0;  // its separator the decimal point
    };
    // The amounts that read two ways a question shows.
    static constexpr int kTwoWaysShown = 3;

    Notation();
    // Notes the text of an amount and the line it stands on.
    void see(const QString& text, int line);
    // Decides the file's notation from the amounts seen; false, with the
    // problem naming the line of an amount written in another notation, or
    // of the first amount that reads two ways where no amount decides.
    bool settle(Problem& problem);
    // Whether the last settle refused the file for an amount that reads two
    // ways, and nothing else.
    bool readsTwoWays() const { return refusedTwoWays_; }
    // The first amounts that read two ways, in the order seen (at most
    // kTwoWaysShown).
    const QVector<TwoWays>& twoWays() const { return twoWays_; }
    // Settles a file that reads two ways as the user means it: with the
    // first amount of twoWays() read as a thousands group, or as decimals.
    // False, with the problem, where the amounts then have no one notation.
    bool settleAs(bool firstAsGroup, Problem& problem);
    // The amount in the file's notation; false (and 0) for text it does not
    // read as money, or an amount beyond kMaxAmount.
    bool readAmount(const QString& text, double& amount) const;
    // The same, or false with the problem naming the line.
    bool readAmount(const QString& text, int line, double& amount, Problem& problem) const;
    // The problem of an amount the file's notation refused; `shown`, when
    // given, is the cell the text was taken from.
    Problem amountProblem(int line, const QString& text, const QString& shown = {}) const;
    // The file's notation, for numbers of the file that are no amounts.
    const LocaleNumber::Reader& reader() const { return readerAt(chosen_); }

    // What the problem of an amount that reads two ways says.
    static QString twoWaysText(const TwoWays& amount);

private:
    enum Which { kUser, kC, kComma, kNotations };
    struct Seen {
        int line = 0;
        QString text;
    };
    const LocaleNumber::Reader& readerAt(int which) const;
    // The notations (a bit each) with a "." or a "," decimal point.
    unsigned pointNotations() const;
    unsigned commaNotations() const;
    bool decide(unsigned admitted, unsigned kind, Problem& problem);

    LocaleNumber::Reader user_, c_, comma_;
    unsigned present_ = 0;  // the notations there are: the comma one only where the user's is not it
    bool commaAdmitted_ = false;
    unsigned admitted_ = 0;  // the notations the file may be in, as last decided
    Seen decidedBy_;         // the amount that last narrowed them
    // The first amount that decides, by the notations that read it as money.
    Seen deciding_[1u << kNotations];
    // The sets of notations that read an amount that reads two ways, a bit
    // for each set.
    unsigned twoWaysReadBy_ = 0;
    QVector<TwoWays> twoWays_;
    bool refusedTwoWays_ = false;
    int chosen_ = kUser;
};

// The amounts of one file, noted while it is read and read once every one
// is seen, in the file's Notation.
class FileAmounts {
public:
    // Notes an amount's text and line; `index` is the caller's, given back
    // with its value.
    void note(const QString& text, int line, qsizetype index = 0);
    // Settles the notation and reads every noted amount in the order noted,
    // giving `store` each one's index and value; false, with the problem
    // naming the line, at a refused one.
    bool read(Problem& problem, const std::function<void(qsizetype index, double amount)>& store = {});
    // The same for a file whose amounts read two ways, as the user means
    // them (Notation::settleAs).
    bool readAs(bool firstAsGroup, Problem& problem,
                const std::function<void(qsizetype index, double amount)>& store = {});
    const Notation& notation() const { return notation_; }

private:
    bool readNoted(Problem& problem, const std::function<void(qsizetype index, double amount)>& store);
    struct Noted {
        QString text;
        int line = 0;
        qsizetype index = 0;
    };
    Notation notation_;
    QVector<Noted> noted_;
};

// Asks which reading of a file whose amounts read two ways is meant
// (Notation::readsTwoWays), showing its first such amounts both ways; the
// answer is for FileAmounts::readAs: true for the first amount read as a
// thousands group, false for it read as decimals, nothing for Cancel.
std::optional<bool> askTwoWays(const Notation& notation);

// The waiting window over the reading of a file and the building of its
// rows, told by the clock rather than by the file's size: it comes up with
// its Cancel once the import has gone on for a moment, and takes its events
// every few hundredths of a second while the file is read in parts, its
// lines are gone through and its rows are made ready; the questions asked
// meanwhile show over it. Kept until the rows are written, the writing's
// window (ImportRun::Progress) is a step of it: the user sees one window
// from the command to the last row. While one is there, the readers above
// stop with a cancelled problem when the user presses Cancel, and the
// recurring-items timer keeps quiet.
class ReadingProgress {
public:
    static constexpr qint64 kLookEveryMs = 40;
    ReadingProgress();
    // With the label of work that is no reading of a file (an import whose
    // file was read by an earlier step, a companion's reply).
    explicit ReadingProgress(const QString& label);
    ~ReadingProgress();
    ReadingProgress(const ReadingProgress&) = delete;
    ReadingProgress& operator=(const ReadingProgress&) = delete;

    // Whether the user pressed Cancel on the reading's window (no reading:
    // false). Cheap enough for every row: lets the window come up once the
    // moment has passed, and take its events, every few hundredths of a
    // second.
    static bool cancelAsked();

private:
    Ui::WaitingAfterAMoment window_;
    QElapsedTimer lastLook_;
    ReadingProgress* outer_;
    bool wasRunning_;
};

// Shows "There was an error importing the file." with the problem; a
// cancelled reading shows nothing.
void showProblem(const Problem& problem);

}  // namespace ImportText
