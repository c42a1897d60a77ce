/*
 * Builds dates with carry-over, steps them by months, and converts them to and from the user's
 * short-date text and the stored SQL text. Display text is written with a four-digit year, and
 * parsing tries that same format before the locale's own. Stored text goes through a quick
 * fixed-position reader first and falls back to Qt's parser only when that refuses it.
 */
#include "format/DateHelper.h"

#include "base/Clock.h"
#include "base/UserLocale.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Floor division, so that negative month offsets carry into earlier years.
int floorDiv(int a, int b) { return (a >= 0) ? a / b : -((-a + b - 1) / b); }

// The format's year field ("yy" or "yyyy"), or an empty text when it has none.
QString yearField(const QString& format) {
    static const QRegularExpression re(QStringLiteral("y+"));
    const auto match = re.match(format);
    return match.hasMatch() ? match.captured() : QString();
}

}  // namespace

namespace DateHelper {

QDate makeDate(int year, int month, int day) {
    // Month 0 becomes -1, which floors to one year back and leaves month 12; month 13 becomes 12,
    // one year on and month 1.
    const int zeroBasedMonth = month - 1;
    const int carriedYear = year + floorDiv(zeroBasedMonth, 12);
    const int normalMonth = zeroBasedMonth - floorDiv(zeroBasedMonth, 12) * 12 + 1;
    // Starting from the 1st, which exists in every month, lets addDays do the day carry: day 0
    // goes one day back.
    return QDate(carriedYear, normalMonth, 1).addDays(day - 1);
}

QDateTime makeDateTime(int year, int month, int day, int hour, int minute, int second) {
    // Added to midnight as one sum, so an hour of 24 or more runs into the following day; the
    // 64-bit product cannot overflow.
    const qint64 seconds = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    return QDateTime(makeDate(year, month, day), QTime(0, 0)).addSecs(seconds);
}

QDate stepMonths(const QDate& date, qint64 months, int day) {
    if (!date.isValid() || date.year() < 1)
        return {};
    constexpr qint64 kLastYear = 999'999;
    // Bounding the step first keeps the sum below from overflowing.
    if (months > kLastYear * 12 || months < -kLastYear * 12)
        return {};
    // Months are counted from year 0: August 2024 plus one is 2024 * 12 + 7 + 1 = 24296, which
    // splits back into 2024 and remainder 8, September.
    const qint64 zeroBased = qint64(date.year()) * 12 + (date.month() - 1) + months;
    // 12 stands for January of year 1; with nothing below it, plain division and remainder
    // suffice.
    if (zeroBased < 12 || zeroBased >= (kLastYear + 1) * 12)
        return {};
    const int year = int(zeroBased / 12);
    const int month = int(zeroBased % 12) + 1;
    const int wanted = day > 0 ? day : date.day();
    const int last = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, std::min(wanted, last));
}

bool readsBack(const QDate& date) {
    return date.isValid() && date.year() >= kFirstYearRead && date.year() <= kLastYearRead;
}

// Qt counts Monday 1 to Sunday 7, so Sunday wraps to 1 and Saturday's 6 becomes 7. An invalid date
// has weekday 0 and also comes out as 1.
int dayOfWeek(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

QDateTime endOfDay(const QDate& date) { return QDateTime(date, QTime(23, 59, 59)); }

int yearInCurrentCentury(int year) {
    if (year < 0 || year >= 100)
        return year;
    return Clock::today().year() / 100 * 100 + year;
}

QString shortDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    const QString field = yearField(format);
    // Only the first run of "y" is widened, as in "dd.MM.yy" to "dd.MM.yyyy"; a format without a
    // year stays as it is.
    if (!field.isEmpty() && field.size() != 4)
        format.replace(format.indexOf(field), field.size(), QStringLiteral("yyyy"));
    return format;
}

QString shortDateText(const QDate& date) {
    if (!date.isValid())
        return {};
    const QLocale locale = UserLocale::get();
    return locale.toString(date, shortDateFormat(locale));
}

QString longTimeText(const QTime& time) {
    const QLocale locale = UserLocale::get();
    // The long format may carry a time-zone field; a time of day has none.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return locale.toString(time, format.trimmed());
}

QDate parseShortDate(const QString& text) {
    const QLocale locale = UserLocale::get();
    const QDate written = locale.toDate(text, shortDateFormat(locale));
    if (written.isValid())
        return written;
    const QString own = locale.dateFormat(QLocale::ShortFormat);
    const QDate read = locale.toDate(text, own);
    if (!read.isValid())
        return {};
    // Qt reads a two-digit year as 19xx; the program's rule is the current
    // century.
    if (yearField(own).size() == 2) {
        // Only the last two digits are kept, so 1926 becomes 2026 while the clock is in the 2000s.
        // If 29 February does not exist in the new year, makeDate carries it to 1 March, and the
        // day comparison below rejects it.
        const QDate moved = makeDate(yearInCurrentCentury(read.year() % 100), read.month(), read.day());
        return moved.day() == read.day() ? moved : QDate();
    }
    return read;
}

int probeDateFormatUsed() {
    // Day and month differ and are both valid as months, so a swapped reading gives 2 January and
    // is noticed.
    const QDate probe(2010, 2, 1);
    return parseShortDate(shortDateText(probe)) == probe ? 0 : 2;
}

QString toSqlText(const QDateTime& moment) {
    return moment.isValid() ? moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

namespace {

// `count` ASCII digits as a number, or -1.
int digitsAt(const QChar* at, int count) {
    // A valid result is never negative, so -1 is unambiguous; digits of other scripts are refused
    // too.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = at[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The stored form "yyyy-MM-dd HH:mm:ss" read by hand: the general parser is
// slow enough to show in a pass over a large ledger.
bool readStoredForm(const QString& text, QDate& date, QTime& time) {
    // The exact length makes every fixed index below valid.
    if (text.size() != 19)
        return false;
    const QChar* s = text.constData();
    if (s[4] != u'-' || s[7] != u'-' || s[10] != u' ' || s[13] != u':' || s[16] != u':')
        return false;
    const int year = digitsAt(s, 4), month = digitsAt(s + 5, 2), day = digitsAt(s + 8, 2);
    const int hour = digitsAt(s + 11, 2), minute = digitsAt(s + 14, 2), second = digitsAt(s + 17, 2);
    // Must come before the date is built, because QDate accepts negative years and would take -1
    // as one.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    date = QDate(year, month, day);
    time = QTime(hour, minute, second);
    return date.isValid() && time.isValid();
}

// Where the full pattern fails, the first ten characters still give the day at midnight, so
// "2024-03-05 25:00:00" reads as 5 March 00:00. Without a readable day the result is invalid.
QDateTime fromOtherSqlText(const QString& text) {
    QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return moment;
}

}  // namespace

QDateTime fromSqlText(const QString& text) {
    QDate date;
    QTime time;
    if (readStoredForm(text, date, time))
        return QDateTime(date, time);
    return fromOtherSqlText(text);
}

// Both outputs may be overwritten even when this returns false, so callers must go by the result.
bool sqlTextParts(const QString& text, QDate& date, QTime& time) {
    if (readStoredForm(text, date, time))
        return true;
    const QDateTime moment = fromOtherSqlText(text);
    date = moment.date();
    time = moment.time();
    return moment.isValid();
}

}  // namespace DateHelper
