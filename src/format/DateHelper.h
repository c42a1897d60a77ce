#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// The one place where dates are built, written as short-date text and read
// back. Everything that computes a date or shows one goes through here so
// that carry-over, week numbering and two-digit years behave the same way
// everywhere.
namespace DateHelper {

// Builds a date with carry-over: month 13 is January of the next year, month
// 0 December of the year before, day 0 the last day of the month before and
// day 32 of January the 1st of February.
QDate makeDate(int year, int month, int day);
QDateTime makeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// A step of whole months (a year is twelve): the month `months` after the
// date's (before it for a negative count), on `day` (the date's own day when
// 0) or, where that month lacks the day, on its last day; never in the month
// after. So 31 August steps to 30 September, and with day 31 from there to
// 31 October; 29 February 2024 plus a year is 28 February 2025. Invalid
// where the result would leave the years 1 to 999999.
QDate stepMonths(const QDate& date, qint64 months, int day = 0);

// The years the program reads a date back in: the date fields take four-digit
// years and move a year before the first 2000 years on.
inline constexpr int kFirstYearRead = 1500;
inline constexpr int kLastYearRead = 9999;
// Whether a date written as short-date text or into the file reads back as
// the same day.
bool readsBack(const QDate& date);

// Weekdays as the program counts them: Sunday 1 ... Saturday 7.
int dayOfWeek(const QDate& date);

// A period that ends on a day includes the whole of that day.
QDateTime endOfDay(const QDate& date);

// A year typed with one or two digits falls in the current century of the
// clock (99 typed in 2026 is 2099). Other years are returned unchanged.
int yearInCurrentCentury(int year);

// The short-date format the program writes: the user's short format with a
// four-digit year, so that what it writes always reads back as the same day.
QString shortDateFormat(const QLocale& locale);
// The short-date text of a day in the user's locale (empty for no date).
QString shortDateText(const QDate& date);
// The long time text in the user's locale.
QString longTimeText(const QTime& time);

// Reads short-date text with the user's short format: first with the
// four-digit year the program writes, then with the locale's own format,
// where a two-digit year falls in the current century (never 19xx).
// Returns an invalid date when the text is no date.
QDate parseShortDate(const QString& text);

// The date-entry mode the application sets at start-up (App.DATEFORMATUSED):
// 0 when 1 February 2010 written as short-date text reads back as the same
// day, else 2 (the program's own parser is used).
int probeDateFormatUsed();

// Dates in the company file: local time as "YYYY-MM-DD HH:MM:SS".
QString toSqlText(const QDateTime& moment);
QDateTime fromSqlText(const QString& text);
// The local day and time of a stored date, without the local-time conversion
// a QDateTime costs; false when the text holds no date.
bool sqlTextParts(const QString& text, QDate& date, QTime& time);

}  // namespace DateHelper
