#include "import/ImportText.h"

#include "base/Clock.h"
#include "base/OpenCompany.h"
#include "base/RunState.h"
#include "base/UiService.h"
#include "base/UserLocale.h"
#include "base/localizations.h"
#include "format/NumberMask.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace ImportText {

namespace {

// Windows-1252 at 0x80-0x9F; the five codes it leaves undefined keep their
// C1 control value, as Latin-1 would give them.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString tr(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

// Lines read between two looks at the clock of the reading's window: a look
// is cheap unless the window takes its events, which it does every few
// hundredths of a second.
constexpr int kLinesBetweenCancelLooks = 256;

// The file is read a part at a time, the window looking in between.
constexpr qint64 kReadPartBytes = qint64(1) << 20;

// The innermost reading under way (the main thread's only).
ReadingProgress* s_reading = nullptr;

Problem lineProblem(int line, const char* what) {
    return {line, tr(what)};
}

}  // namespace

QChar fromWindows1252(uchar byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHighControls[byte - 0x80]);
    return QChar(byte);
}

QString decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Stateless);
        return utf16(QByteArrayView(bytes.constData() + 2, bytes.size() - 2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(bytes.size());
    for (const char c : bytes)
        text.append(fromWindows1252(uchar(c)));
    return text;
}

namespace {

enum class Encoding { Utf8Marked, Utf16LE, Utf16BE, Utf8OrWindows1252 };

bool continuationByte(char byte) { return (uchar(byte) & 0xC0) == 0x80; }

// Where the part of `bytes` that begins at `start` ends, about `want` bytes
// on: never inside a character, so each part decodes alone to what the
// whole file gives there. A UTF-8 part takes the rest of a sequence it cuts
// (at most three bytes: a longer run is invalid wherever it is cut); a
// UTF-16 part ends on a whole code unit and takes the low half of a
// surrogate pair it cuts.
qsizetype partEnd(const QByteArray& bytes, qsizetype start, qsizetype want, Encoding encoding) {
    const qsizetype size = bytes.size();
    qsizetype end = start + std::max<qsizetype>(1, want);
    if (end >= size)
        return size;
    if (encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE) {
        end = start + std::max<qsizetype>(2, (end - start) & ~qsizetype(1));
        if (end + 2 > size)
            return size;
        const uchar high = uchar(bytes[encoding == Encoding::Utf16LE ? end - 1 : end - 2]);
        if ((high & 0xFC) == 0xD8)
            end += 2;
        return std::min(end, size);
    }
    for (int taken = 0; taken < 3 && end < size && continuationByte(bytes[end]); ++taken)
        ++end;
    return end;
}

// The decoder of one part. The first part is decoded as the whole text is,
// a second mark right after the first dropped; a later one keeps a U+FEFF
// it begins with, which is a character of the text there and no mark.
QStringDecoder partDecoder(Encoding encoding, bool first) {
    const QStringConverter::Encoding kind = encoding == Encoding::Utf16LE   ? QStringConverter::Utf16LE
                                            : encoding == Encoding::Utf16BE ? QStringConverter::Utf16BE
                                                                            : QStringConverter::Utf8;
    QStringConverter::Flags flags = QStringConverter::Flag::Stateless;
    if (!first)
        flags |= QStringConverter::Flag::ConvertInitialBom;
    return QStringDecoder(kind, flags);
}

}  // namespace

bool decode(const QByteArray& bytes, QString& text, qsizetype partBytes) {
    Encoding encoding = Encoding::Utf8OrWindows1252;
    qsizetype start = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = Encoding::Utf8Marked;
        start = 3;
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        encoding = bytes.startsWith("\xFF\xFE") ? Encoding::Utf16LE : Encoding::Utf16BE;
        start = 2;
    }
    const qsizetype first = start;
    QString out;
    out.reserve(bytes.size() - start);
    bool invalid = false;
    while (start < bytes.size()) {
        if (ReadingProgress::cancelAsked())
            return false;
        const qsizetype end = partEnd(bytes, start, partBytes, encoding);
        QStringDecoder decoder = partDecoder(encoding, start == first);
        out += decoder(QByteArrayView(bytes.constData() + start, end - start));
        start = end;
        if (decoder.hasError()) {
            invalid = true;
            break;
        }
    }
    if (!invalid) {
        text = std::move(out);
        return true;
    }
    // A file marked as Unicode that is not valid throughout is rare: it is
    // decoded whole, each fault told as the whole text's decoder tells it.
    if (encoding != Encoding::Utf8OrWindows1252) {
        if (ReadingProgress::cancelAsked())
            return false;
        text = decode(bytes);
        return true;
    }
    // Not UTF-8 throughout: every byte is a Windows-1252 character.
    out.clear();
    out.reserve(bytes.size());
    for (start = 0; start < bytes.size();) {
        if (ReadingProgress::cancelAsked())
            return false;
        const qsizetype end = std::min(bytes.size(), start + std::max<qsizetype>(1, partBytes));
        for (; start < end; ++start)
            out.append(fromWindows1252(uchar(bytes[start])));
    }
    text = std::move(out);
    return true;
}

bool readFile(const QString& path, QString& text, Problem& problem) {
    // Read through a handle of its own, the open company's file would lose
    // the locks that keep other openers off it.
    if (OpenCompany::instance().isCompanyFile(path)) {
        problem = {0, tr("The company file that is open can't be imported.")};
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = {0, tr("The file could not be read.")};
        return false;
    }
    // Sized by the file, not the limit: a buffer of the limit would be
    // allocated and touched for every small file. Reading goes on past the
    // size taken, up to one byte past the limit, so a growing file (or a
    // device without a size) is caught too.
    QByteArray bytes;
    bytes.reserve(std::min<qint64>(file.size(), kMaxFileBytes) + 1);
    while (bytes.size() <= kMaxFileBytes && file.error() == QFileDevice::NoError) {
        if (ReadingProgress::cancelAsked()) {
            problem = {0, QString(), true};
            return false;
        }
        const QByteArray more = file.read(std::min<qint64>(kMaxFileBytes + 1 - bytes.size(), kReadPartBytes));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (bytes.size() > kMaxFileBytes) {
        problem = {0, tr("The file is larger than 128 MB.")};
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        problem = {0, tr("The file could not be read.")};
        return false;
    }
    if (!decode(bytes, text)) {
        problem = {0, QString(), true};
        return false;
    }
    return true;
}

bool forEachLine(const QString& text, const std::function<bool(QStringView line, int number)>& line,
                 Problem& problem) {
    const qsizetype size = text.size();
    const QChar* data = text.constData();
    qsizetype start = 0;
    int number = 0;
    while (start < size) {
        ++number;
        if (number % kLinesBetweenCancelLooks == 0 && ReadingProgress::cancelAsked()) {
            problem = {0, QString(), true};
            return false;
        }
        qsizetype end = start;
        while (end < size && data[end] != u'\r' && data[end] != u'\n') {
            if (data[end].unicode() == 0) {
                problem = lineProblem(number, "The line holds a NUL character.");
                return false;
            }
            ++end;
        }
        if (end - start > kMaxLineLength) {
            problem = lineProblem(number, "The line is longer than 65,536 characters.");
            return false;
        }
        if (!line(QStringView(data + start, end - start), number))
            return true;
        if (end < size && data[end] == u'\r' && end + 1 < size && data[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return true;
}

bool splitLines(const QString& text, QStringList& lines, Problem& problem) {
    lines.clear();
    return forEachLine(
        text,
        [&lines](QStringView line, int) {
            lines.append(line.toString());
            return true;
        },
        problem);
}

namespace {

bool isSpace(QChar c) { return c == u' ' || c == u'\t'; }

// One- or two-digit years of a numeric date.
int yearOf(int written, int digits, bool apostrophe, TwoDigitYears rule) {
    if (digits <= 2 && rule == TwoDigitYears::QifMarks)
        return (apostrophe ? 2000 : 1900) + written;
    return fullYear(written, digits);
}

}  // namespace

int fullYear(int written, int digits) {
    if (written < 0)
        return 0;
    int year = written;
    if (digits <= 2) {
        // The latest year up to the window's last that ends in those digits.
        const int last = Clock::today().year() + 10;
        year = last - (last - written % 100) % 100;
    }
    return year >= kFirstYear && year <= kLastYear ? year : 0;
}

bool dateParts(QStringView text, DateParts& parts) {
    parts = DateParts();
    const qsizetype n = text.size();
    qsizetype i = 0;
    QChar separator;
    for (int k = 0; k < 3; ++k) {
        while (i < n && isSpace(text[i]))
            ++i;
        int value = 0, digits = 0;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            if (++digits > 4)
                return false;
            value = value * 10 + (text[i].unicode() - u'0');
            ++i;
        }
        if (digits == 0)
            return false;
        parts.number[k] = value;
        parts.digits[k] = digits;
        if (k == 2)
            break;
        while (i < n && isSpace(text[i]))
            ++i;
        if (i == n)
            return false;
        const QChar c = text[i++];
        if (c == u'\'' && k == 1 && separator == u'/') {
            parts.apostrophe = true;
            continue;
        }
        if (c != u'/' && c != u'-' && c != u'.')
            return false;
        if (k == 1 && c != separator)
            return false;
        separator = c;
    }
    if (parts.apostrophe && parts.yearFirst())
        return false;
    // A time of day may follow ("2019-11-02T10:00:00", "10/01/2019 14:22").
    while (i < n && isSpace(text[i]))
        ++i;
    if (i < n && text[i] == u'T')
        ++i;
    return i == n || text.mid(i).contains(u':');
}

bool localeDayFirst() {
    const QString sample = UserLocale::get().toString(QDate(2005, 12, 31), QLocale::ShortFormat);
    const qsizetype day = sample.indexOf(QLatin1String("31"));
    const qsizetype month = sample.indexOf(QLatin1String("12"));
    return day >= 0 && month >= 0 && day < month;
}

QDate readDate(QStringView text, bool dayFirst, TwoDigitYears years) {
    DateParts parts;
    if (!dateParts(text, parts))
        return {};
    int year = 0, month = 0, day = 0, yearDigits = 0;
    if (parts.yearFirst()) {
        year = parts.number[0], month = parts.number[1], day = parts.number[2], yearDigits = parts.digits[0];
    } else {
        day = parts.number[dayFirst ? 0 : 1];
        month = parts.number[dayFirst ? 1 : 0];
        year = parts.number[2];
        yearDigits = parts.digits[2];
    }
    year = yearOf(year, yearDigits, parts.apostrophe, years);
    const QDate read = QDate::isValid(year, month, day) ? QDate(year, month, day) : QDate();
    return plausibleDate(read) ? read : QDate();
}

bool plausibleDate(const QDate& day) {
    return day.isValid() && day.year() >= kFirstYear && day.year() <= kLastYear;
}

QDate windowedTypedDate(const QDate& day, QStringView text) {
    if (!day.isValid())
        return {};
    // The year as written: a run of three or more digits that reads as it.
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isDigit()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end].isDigit())
            ++end;
        if (end - i >= 3 && text.mid(i, end - i).toInt() == day.year())
            return plausibleDate(day) ? day : QDate();
        i = end;
    }
    const int year = fullYear(day.year() % 100, 2);
    if (year == 0)
        return {};
    const QDate moved(year, day.month(), day.day());
    // 29 February of a year that has none in the window's century.
    return moved.isValid() ? moved : QDate();
}

void DayOrder::see(QStringView text) {
    DateParts parts;
    if (!dateParts(text, parts) || parts.yearFirst())
        return;
    firstAbove12_ = firstAbove12_ || parts.number[0] > 12;
    secondAbove12_ = secondAbove12_ || parts.number[1] > 12;
}

bool DayOrder::dayFirst() const {
    if (firstAbove12_ != secondAbove12_)
        return firstAbove12_;
    return localeDayFirst();
}

namespace {

// The text without the currency signs the imports drop.
QString withoutSigns(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char('$')).remove(QChar(0x20AC)).remove(QChar(0x00A3));
    return plain;
}

bool isSignChar(QChar c) { return c == u'-' || c == u'+' || c == QChar(0x2212); }

// "0,005" under a "," grouping: a group that is nothing but zeros before a
// separator is how another notation writes a fraction, never a thousand.
bool zeroLedGroup(QStringView text, const QLocale& locale) {
    qsizetype at = 0;
    while (at < text.size() && (isSignChar(text[at]) || locale.negativeSign().contains(text[at])))
        ++at;
    const qsizetype zeros = at;
    while (at < text.size() && text[at].digitValue() == 0)
        ++at;
    if (at == zeros || at == text.size() || text[at].isDigit())
        return false;
    const QStringView rest = text.mid(at);
    return !rest.startsWith(locale.decimalPoint()) && !rest.startsWith(u'e', Qt::CaseInsensitive) &&
           !rest.startsWith(locale.exponential(), Qt::CaseInsensitive);
}

// What the whole of an amount's text writes.
struct Written {
    double number = 0;    // the number of `digits`
    QString digits;       // the text read: no currency signs, no parentheses
    bool negated = false;  // written in parentheses, as statements and exported books write a debit
    bool cWritten = false;  // read under the C locale, the only one that reads it whole
};

const LocaleNumber::Reader& cReader() {
    static const LocaleNumber::Reader reader{QLocale::c()};
    return reader;
}

// Reads the whole text under the reader's locale or, where only that reads
// it whole and `orC` allows it, the C locale. False when no reading takes
// the whole text: the number it starts with is no reading of it.
bool numberOf(const QString& text, const LocaleNumber::Reader& reader, Written& written, bool orC = true) {
    written = Written();
    written.digits = withoutSigns(text).trimmed();
    QString& digits = written.digits;
    // A currency sign alone says nothing of an amount.
    if (digits.isEmpty() && !text.trimmed().isEmpty())
        return false;
    if (digits.size() >= 3 && digits.startsWith(u'(') && digits.endsWith(u')')) {
        digits = digits.mid(1, digits.size() - 2).trimmed();
        if (digits.isEmpty() || isSignChar(digits[0]) || reader.locale().negativeSign().contains(digits[0]))
            return false;
        written.negated = true;
    }
    bool whole = false;
    written.number = reader.read(digits, &whole);
    whole = whole && std::isfinite(written.number) && !zeroLedGroup(digits, reader.locale());
    if (!whole && orC) {
        written.number = cReader().read(digits, &whole);
        whole = whole && std::isfinite(written.number) && !zeroLedGroup(digits, QLocale::c());
        written.cWritten = whole;
    }
    if (!whole)
        written.number = 0;
    return whole;
}

double signedNumber(const Written& written) { return written.negated ? -written.number : written.number; }

// Whether a reading is no sum of money in its notation. Digits past the
// cent that are not all zeros are a fraction of a cent, never rounded away;
// zeros there are no decimals ("-45.6700", written by a four-decimal cell
// format, is -45.67).
bool beyondCents(const Written& written, const QLocale& locale) {
    const QString point = locale.decimalPoint();
    const QString& digits = written.digits;
    if (const qsizetype at = point.isEmpty() ? -1 : digits.lastIndexOf(point); at >= 0) {
        for (qsizetype i = at + point.size() + 2; i < digits.size() && digits[i].isDigit(); ++i)
            if (digits[i].digitValue() != 0)
                return true;
    }
    // An exponent writes its decimals elsewhere: the value tells.
    return std::isfinite(written.number) && std::fabs(written.number) < 1e13 &&
           std::round(written.number * 100.0) / 100.0 != written.number;
}

// A reading in one notation alone that is a sum of money there.
bool centsOf(const QString& text, const LocaleNumber::Reader& reader, Written& written) {
    return numberOf(text, reader, written, false) && !beyondCents(written, reader.locale());
}

// An amount written with one "." or ",", one to three digits before it and
// three after it, the last a zero ("2.500", "-3,000", "(0,100)"): a
// thousands group where the separator groups, decimals with zeros past the
// cent where it is the decimal point. False for any other text.
bool twoWaysOf(const QString& text, double& asGroup, double& asDecimals) {
    if (text.size() > 16 || (!text.contains(u'.') && !text.contains(u',')))
        return false;
    QString digits = withoutSigns(text).trimmed();
    if (digits.size() > 12)
        return false;
    bool negative = false;
    if (digits.size() >= 3 && digits.startsWith(u'(') && digits.endsWith(u')')) {
        digits = digits.mid(1, digits.size() - 2).trimmed();
        negative = true;
    }
    qsizetype at = 0;
    if (negative && !digits.isEmpty() && isSignChar(digits[0]))
        return false;  // no amount: a sign inside parentheses
    if (at < digits.size() && isSignChar(digits[at]))
        negative = (digits[at++] != u'+') != negative;
    const qsizetype first = at;
    int whole = 0;
    while (at < digits.size() && at - first < 4 && digits[at] >= u'0' && digits[at] <= u'9')
        whole = whole * 10 + (digits[at++].unicode() - u'0');
    if (at == first || at - first > 3 || at + 4 != digits.size() || (digits[at] != u'.' && digits[at] != u','))
        return false;
    int after = 0;
    for (qsizetype i = at + 1; i < digits.size(); ++i) {
        if (digits[i] < u'0' || digits[i] > u'9')
            return false;
        after = after * 10 + (digits[i].unicode() - u'0');
    }
    if (after % 10 != 0)
        return false;
    const double sign = negative ? -1.0 : 1.0;
    asGroup = sign * (whole * 1000.0 + after);
    // In whole cents, so the double is the one the cents' text reads as.
    asDecimals = sign * ((whole * 100.0 + after / 10) / 100.0);
    return true;
}

QString shownAmount(double amount) { return NumberMask(QStringLiteral("-#,##0.00")).format(amount); }

}  // namespace

bool readNumber(const QString& text, double& number, const LocaleNumber::Reader& reader) {
    Written written;
    const bool whole = numberOf(text, reader, written);
    number = signedNumber(written);
    return whole && std::fabs(number) <= kMaxAmount;
}

bool readAmount(const QString& text, double& amount) {
    return readAmount(text, amount, LocaleNumber::Reader(UserLocale::get()));
}

namespace {

QString pastCentsText(const QString& told) {
    return tr("The amount \"%1\" has more than two decimal places.").arg(told);
}

Problem problemOf(int line, const QString& text, const LocaleNumber::Reader& reader) {
    Written written;
    if (numberOf(text, reader, written))
        return {line, tr("The amount \"%1\" is out of range.").arg(text)};
    return {line, tr("The amount \"%1\" cannot be read as a number.").arg(text)};
}

QString otherFormatText(const QString& text, const QString& deciding, int line) {
    return tr("The amount \"%1\" is written in another number format than the amount \"%2\" on line %3.")
        .arg(text, deciding)
        .arg(line);
}

// The problem of an amount a file's notation (`reader`) refused. What reads
// whole in any notation the file may be in with digits past the cent is
// told as such, whichever notation the file has: "12,3456" in a file of
// "1,234.56" is no number in the file's notation, but the user's sees four
// decimals in it. What another of them reads as money is written in another
// notation than the amount that decided the file's (`deciding`, on
// `decidingLine`; none: 0).
Problem fileProblemOf(int line, const QString& text, const LocaleNumber::Reader& reader,
                      std::initializer_list<const LocaleNumber::Reader*> others, const QString& shown,
                      const QString& deciding, int decidingLine) {
    const QString& told = shown.isEmpty() ? text : shown;
    Written written;
    if (numberOf(text, reader, written, false)) {
        if (beyondCents(written, reader.locale()))
            return {line, pastCentsText(told)};
        return {line, tr("The amount \"%1\" is out of range.").arg(told)};
    }
    bool money = false;
    for (const LocaleNumber::Reader* other : others) {
        if (!other || !numberOf(text, *other, written, false))
            continue;
        if (beyondCents(written, other->locale()))
            return {line, pastCentsText(told)};
        money = true;
    }
    if (money && decidingLine > 0)
        return {line, otherFormatText(told, deciding, decidingLine)};
    return {line, tr("The amount \"%1\" cannot be read as a number.").arg(told)};
}

}  // namespace

bool readAmount(const QString& text, double& amount, const LocaleNumber::Reader& reader) {
    Written written;
    if (!numberOf(text, reader, written)) {
        amount = 0;
        return false;
    }
    // Kept as the cents it will show, by the rule typed amounts follow: on
    // the digits of the text, which 1.005 as a double lies just under.
    const double cents =
        LocaleNumber::toCents(written.digits, written.number, written.cWritten ? QLocale::c() : reader.locale());
    amount = written.negated ? 0.0 - cents : cents;
    return std::fabs(amount) <= kMaxAmount;
}

Problem amountProblem(int line, const QString& text) {
    return problemOf(line, text, LocaleNumber::Reader(UserLocale::get()));
}

namespace {

// A "," decimal point with "." groups.
QLocale commaLocale() { return QLocale(QLocale::German, QLocale::Germany); }

// Whether the comma notation may read the text: one without a "," has
// nothing but "." groups of three digits there. Most amounts of a file with
// a "." decimal ("12.50") are so told apart without the locale's reading.
bool commaMayRead(const QString& text) {
    if (text.contains(u','))
        return true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'.')
            continue;
        qsizetype digits = 0;
        while (i + 1 + digits < text.size() && text[i + 1 + digits] >= u'0' && text[i + 1 + digits] <= u'9')
            ++digits;
        if (digits != 3)
            return false;
    }
    return true;
}

bool sameNotation(const QLocale& a, const QLocale& b) {
    return a.decimalPoint() == b.decimalPoint() && a.groupSeparator() == b.groupSeparator();
}

}  // namespace

Notation::Notation() : user_(UserLocale::get()), c_(QLocale::c()), comma_(commaLocale()) {
    present_ = (1u << kUser) | (1u << kC);
    admitted_ = present_;
    if (!sameNotation(user_.locale(), comma_.locale()))
        present_ |= 1u << kComma;
}

const LocaleNumber::Reader& Notation::readerAt(int which) const {
    return which == kC ? c_ : which == kComma ? comma_ : user_;
}

unsigned Notation::pointNotations() const {
    unsigned out = 0;
    for (int n = 0; n < kNotations; ++n)
        if ((present_ >> n & 1) && readerAt(n).locale().decimalPoint() == QLatin1String("."))
            out |= 1u << n;
    return out;
}

unsigned Notation::commaNotations() const {
    unsigned out = 0;
    for (int n = 0; n < kNotations; ++n)
        if ((present_ >> n & 1) && readerAt(n).locale().decimalPoint() == QLatin1String(","))
            out |= 1u << n;
    return out;
}

void Notation::see(const QString& text, int line) {
    unsigned readBy = 0;
    bool readByPoint = false;  // read whole, money or not, with a "." decimal
    Written written;
    for (int n = 0; n < kNotations; ++n) {
        if (!(present_ >> n & 1) || (n == kComma && !commaMayRead(text)))
            continue;
        const LocaleNumber::Reader& reader = readerAt(n);
        if (!numberOf(text, reader, written, false))
            continue;
        if (reader.locale().decimalPoint() == QLatin1String("."))
            readByPoint = true;
        if (!beyondCents(written, reader.locale()))
            readBy |= 1u << n;
    }
    // "12,50" or "1.000.000": the file writes the comma notation.
    if ((readBy >> kComma & 1) && !readByPoint)
        commaAdmitted_ = true;
    TwoWays two{line, text};
    if (twoWaysOf(text, two.asGroup, two.asDecimals)) {
        twoWaysReadBy_ |= 1u << readBy;
        if (twoWays_.size() < kTwoWaysShown)
            twoWays_.append(two);
        return;
    }
    if (readBy != 0 && deciding_[readBy].line == 0)
        deciding_[readBy] = {line, text};
}

bool Notation::decide(unsigned admitted, unsigned kind, Problem& problem) {
    refusedTwoWays_ = false;
    admitted_ = admitted;
    // The first amount read by each set of notations, in the order of the
    // file: each narrows the notations that read all of them.
    QVector<std::pair<unsigned, const Seen*>> deciding;
    for (unsigned set = 1; set < std::size(deciding_); ++set)
        if (deciding_[set].line > 0)
            deciding.append({set, &deciding_[set]});
    std::sort(deciding.begin(), deciding.end(),
              [](const auto& a, const auto& b) { return a.second->line < b.second->line; });
    unsigned candidates = admitted;
    const Seen* narrowedBy = nullptr;
    unsigned told = 0;  // the kinds of decimal point the amounts decide for
    const unsigned point = pointNotations(), comma = commaNotations();
    for (const auto& [set, seen] : deciding) {
        const unsigned kinds = (set & point ? 1u : 0u) | (set & comma ? 2u : 0u);
        if (kinds != 3)
            told |= kinds;
        const unsigned readable = set & admitted;
        if (readable == 0)
            continue;
        if ((candidates & readable) == 0) {
            problem = {seen->line, otherFormatText(seen->text, narrowedBy ? narrowedBy->text : QString(),
                                                   narrowedBy ? narrowedBy->line : 0)};
            return false;
        }
        if ((candidates & readable) != candidates)
            narrowedBy = seen;
        candidates &= readable;
    }
    decidedBy_ = narrowedBy ? *narrowedBy : Seen();
    if (kind == 0) {
        if (told == 0 && !twoWays_.isEmpty()) {
            refusedTwoWays_ = true;
            problem = {twoWays_.first().line, twoWaysText(twoWays_.first())};
            return false;
        }
        kind = told == 1 || told == 2 ? told : 0;
    }
    unsigned chosen = candidates;
    if (const unsigned ofKind = candidates & (kind == 1 ? point : kind == 2 ? comma : 0); ofKind != 0)
        chosen = ofKind;
    // Amounts that read two ways take the notation of their kind that reads
    // them ("2.500" among "12,50" under a " " grouping).
    for (unsigned set = 1; set < std::size(deciding_); ++set)
        if ((twoWaysReadBy_ >> set & 1) && (chosen & set) != 0)
            chosen &= set;
    chosen_ = kUser;
    while (chosen_ < kNotations - 1 && !(chosen >> chosen_ & 1))
        ++chosen_;
    return true;
}

bool Notation::settle(Problem& problem) {
    unsigned admitted = present_;
    if (!commaAdmitted_)
        admitted &= ~(1u << kComma);
    return decide(admitted, 0, problem);
}

bool Notation::settleAs(bool firstAsGroup, Problem& problem) {
    if (twoWays_.isEmpty())
        return settle(problem);
    const QString& first = twoWays_.first().text;
    // The separator of the first amount, "." or ",": a group or the point.
    const bool firstPoint = first.contains(u'.');
    const unsigned kind = firstPoint == firstAsGroup ? 2u : 1u;
    return decide(present_, kind, problem);
}

QString Notation::twoWaysText(const TwoWays& amount) {
    return tr("The amount \"%1\" reads as %2 or %3, and no other amount of the file tells which is meant.")
        .arg(amount.text, shownAmount(amount.asGroup), shownAmount(amount.asDecimals));
}

bool Notation::readAmount(const QString& text, double& amount) const {
    // Never rounded: a reading past the cent is no amount in this notation.
    Written written;
    if (!centsOf(text, reader(), written)) {
        amount = 0;
        return false;
    }
    amount = signedNumber(written) + 0.0;
    return std::fabs(amount) <= kMaxAmount;
}

bool Notation::readAmount(const QString& text, int line, double& amount, Problem& problem) const {
    if (readAmount(text, amount))
        return true;
    problem = amountProblem(line, text);
    return false;
}

Problem Notation::amountProblem(int line, const QString& text, const QString& shown) const {
    const auto other = [this](int which) {
        return which != chosen_ && (admitted_ >> which & 1) ? &readerAt(which) : nullptr;
    };
    return fileProblemOf(line, text, reader(), {other(kUser), other(kC), other(kComma)}, shown, decidedBy_.text,
                         decidedBy_.line);
}

void FileAmounts::note(const QString& text, int line, qsizetype index) {
    notation_.see(text, line);
    noted_.append({text, line, index});
}

bool FileAmounts::read(Problem& problem, const std::function<void(qsizetype, double)>& store) {
    return notation_.settle(problem) && readNoted(problem, store);
}

bool FileAmounts::readAs(bool firstAsGroup, Problem& problem, const std::function<void(qsizetype, double)>& store) {
    return notation_.settleAs(firstAsGroup, problem) && readNoted(problem, store);
}

bool FileAmounts::readNoted(Problem& problem, const std::function<void(qsizetype, double)>& store) {
    for (const Noted& amount : noted_) {
        if (ReadingProgress::cancelAsked()) {
            problem = {0, QString(), true};
            return false;
        }
        double value = 0;
        if (!notation_.readAmount(amount.text, amount.line, value, problem))
            return false;
        if (store)
            store(amount.index, value);
    }
    return true;
}

std::optional<bool> askTwoWays(const Notation& notation) {
    const QVector<Notation::TwoWays>& amounts = notation.twoWays();
    if (amounts.isEmpty())
        return std::nullopt;
    // Each amount as it reads with the first read as a group, and as it
    // reads with the first read as decimals: one shared separator.
    const bool firstPoint = amounts.first().text.contains(u'.');
    QStringList asGroup, asDecimals;
    for (const Notation::TwoWays& amount : amounts) {
        const bool same = amount.text.contains(u'.') == firstPoint;
        asGroup << shownAmount(same ? amount.asGroup : amount.asDecimals);
        asDecimals << shownAmount(same ? amount.asDecimals : amount.asGroup);
    }
    const QString separator = QStringLiteral("; ");
    const QStringList buttons{asGroup.first(), asDecimals.first(), tr("Cancel")};
    const int answer = Ui::service().ask(
        tr("The amounts of the file can be read in two ways."),
        tr("Nothing in the file tells which number format it is written in. Its first amounts read as %1, or as %2.")
            .arg(asGroup.join(separator), asDecimals.join(separator)),
        buttons, 2, 2);
    if (answer != 0 && answer != 1)
        return std::nullopt;
    return answer == 0;
}

ReadingProgress::ReadingProgress() : ReadingProgress(tr("Reading the file...")) {}

ReadingProgress::ReadingProgress(const QString& label)
    : window_(label, Ui::Waiting::Cancel::Offered, tr("Import")),
      outer_(std::exchange(s_reading, this)),
      wasRunning_(std::exchange(RunState::instance().ImportRunning, true)) {}

ReadingProgress::~ReadingProgress() {
    s_reading = outer_;
    RunState::instance().ImportRunning = wasRunning_;
}

bool ReadingProgress::cancelAsked() {
    ReadingProgress* reading = s_reading;
    if (!reading)
        return false;
    // Until the window is up, each look only reads the clock; once it is,
    // it takes its events every few hundredths of a second. A press on
    // Cancel is seen at the next look, whenever the events took it.
    if (!reading->window_.shown() || !reading->lastLook_.isValid() ||
        reading->lastLook_.hasExpired(kLookEveryMs)) {
        // Under a reading begun earlier (a window that gathers the rows it
        // hands over), the moment counts from that one's start: it comes up
        // when due, and this one is a step of it at once.
        for (ReadingProgress* outer = reading->outer_; outer && !reading->window_.shown(); outer = outer->outer_)
            if (!outer->window_.shown())
                outer->window_.turn();
        reading->window_.turn();
        if (reading->window_.shown())
            reading->lastLook_.start();
    }
    return reading->window_.cancelled();
}

void showProblem(const Problem& problem) {
    if (problem.cancelled)
        return;
    QString explanation = problem.what;
    if (problem.line > 0)
        explanation = tr("Line %1: ").arg(problem.line) + problem.what;
    Ui::service().message(tr("There was an error importing the file."), explanation);
}

}  // namespace ImportText
