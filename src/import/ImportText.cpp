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
