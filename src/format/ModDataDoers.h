#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Conversions between values and the texts that windows show, typed fields
// hold and the company file stores. A missing date is an invalid QDateTime.
namespace ModDataDoers {

// ---- dates -----------------------------------------------------------------
// Reads a typed date: the program's own parser when App.DATEFORMATUSED is 2,
// else the system's; with insertYear a text without a year is retried with
// the current year. Years below 1500 get 2000 added; a year past 9999, which
// would be stored as a date nothing reads back, is no date. Never throws.
bool parsedateb(const QString& text, QDateTime& date, bool insertYear);
// Shown when a transaction's typed date does not read back as a date; the
// register row and the transaction editor refuse to save with it.
inline constexpr const char* UnreadableDateMessage =
    "The date you entered is not valid. Please enter a valid date.";
// The program's own parser: numeric dates in the user's day, month and year
// order with one kind of separator.
bool validDate(const QString& text, QDateTime& date);
// Forgets the learned day, month and year order (tests only).
void resetLearnedDateOrder();
QString TryToInsertCurrentYear(const QString& text);
// A new date at 00:00:00: the given date's day, else the text's, else today.
QDateTime FRMstrippeddate(const QDateTime& date, const QString& text);
QString FRMDate(const QDateTime& date);
QString FRMDateTime(const QDateTime& date);
bool DateIsOnOrAfter(const QDateTime& first, const QDateTime& second);
// Throws NilObjectException when the date it is called on is missing.
bool IsSameDayAs(const QDateTime& self, const QDateTime& other);

// ---- numbers ---------------------------------------------------------------
QString cstb(double number, bool moreDecimals = false);
QString FRMmoney(double number, bool rateForm, bool trimmed);
// The locale-free number text in which exchange rates are stored.
QString FRMtostdblfromdouble(double number);
double FRMtodoublefromstdbl(const QString& text);

// ---- booleans, pictures and arrays ----------------------------------------
QString BooleanToString(bool value);
bool StringToBoolean(const QString& text);
// JPEG bytes of a picture; empty for a missing picture. Encoded in memory.
QByteArray ImageToString(const QImage& picture);
// The picture in JPEG (or other image) bytes; a null image when there is none.
QImage StringToImage(const QByteArray& bytes);
void CopyArray(const QStringList& source, QStringList& destination);
void CopyArray(const QList<double>& source, QList<double>& destination);

}  // namespace ModDataDoers
