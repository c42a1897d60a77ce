#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

namespace db {
class Database;
}

// Fiscal-year numbering, the list of known fiscal years, the year-start
// balance text and the fiscal-year split.
//
// A fiscal year's number is the calendar year in which it ends; 0 stands for
// no fiscal year (a transaction without a date).
namespace ModYearSplit {

// Fiscal-year values that name no single year; every real year is positive.
// None of them bounds a balance to a fiscal year, and each starts it from the
// account's own StartingBalance.
// AllYears: nothing chosen, so nothing bounds the rows; also the FiscalYear of
// a transaction without a date.
inline constexpr qint64 AllYears = 0;
// AllTime: "All Time" chosen in the main window's year menu; a balance counts
// it like AllYears.
inline constexpr qint64 AllTime = -1;
// EveryYear: a recalculation over the whole history that also stores each
// listed year's start balance.
inline constexpr qint64 EveryYear = -2;

// The fiscal year chosen in the main window: a year number, AllTime, or
// AllYears for nothing chosen. Written on the main thread only; a worker
// takes a copy when its job starts.
extern qint64 CurrentSelectedFiscalYear;

// The fiscal-year number of a moment; 0 for a null (absent) date.
qint64 GetFiscalYearForDate(const QDateTime& date);
// The same rule for a fiscal year that starts on the given month and day.
qint64 FiscalYearForDate(const QDateTime& date, int startMonth, int startDay);

// The first (00:00:00) and the last moment (23:59:59) of a fiscal year.
void GetFiscalYearDateRange(qint64 year, QDateTime& startDate, QDateTime& endDate);
void FiscalYearDateRange(qint64 year, int startMonth, int startDay, QDateTime& startDate,
                         QDateTime& endDate);

// The years of table FiscalYears, ascending and distinct; with fillGaps and
// at least two years, every year from the first to the last.
QVector<qint64> GetListOfFiscalYears(bool fillGaps);
QVector<qint64> GetListOfFiscalYears(db::Database& db, bool fillGaps);
// The same, except that a failed read throws db::DatabaseError instead of
// listing nothing (for figures that must not be stored from an empty list).
QVector<qint64> ReadListOfFiscalYears(db::Database& db, bool fillGaps);
// The highest listed fiscal year, 0 when none is listed.
qint64 MaxFiscalYear();
qint64 MaxFiscalYear(db::Database& db);

// " AND FiscalYear = '<year>' " for a chosen year, empty text otherwise. Built
// from the integer alone, so it is safe to splice into a query.
QString GetFiscalYearSQLFilter();

// The stored FiscalYear of a transaction; 0 when there is none.
qint64 GetFiscalYearFromTransactionID(qint64 transactionID);

// Year-start balance text: rows joined by "<rowsep>", each the year,
// "<colSep>" and the balance as locale-free number text. An absent (null)
// list gives empty text; missing balances count as 0.
QString GetCombinedYearStartBalanceString(const QVector<qint64>* years, const QVector<double>* balances);
QString GetCombinedYearStartBalanceString(const QVector<qint64>& years, const QVector<double>& balances);
// The balance stored for a year in that text; 0 when there is none.
double GetYearStartBalanceFromString(const QString& text, qint64 fiscalYear);

// The fiscal-year split, run on the main thread, always in this order:
// PutYearsIntoTransactions, then ProcessAndSplitYears(true). Each is one
// all-or-nothing action: on a failed statement it rolls back, shows the
// database error and returns false.
// PutYearsIntoTransactions gives every row the year of its date and lists the
// years in the same commit; with a valid newStart, the new fiscal start is
// stored in that commit too (and stays as it was when the pass fails).
bool PutYearsIntoTransactions(const QDateTime& newStart = QDateTime());
bool ProcessAndSplitYears(bool selectCurrentYear);
// Has every account recompute its stored balance and year-start balances,
// stored in one commit that takes them all off the balances-pending list.
bool GrabAllAccountYearStartingBalances();

}  // namespace ModYearSplit
