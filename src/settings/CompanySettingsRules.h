#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVector>

#include <functional>

// What the company settings window decides without a control: its page
// lists, the page of a tag, the stored form of a start month, the last-import
// label and the receivable/payable switch.
namespace CompanySettingsRules {

// A row of the page list: its caption (before the text lookup) and the tag
// that chooses its page.
struct PageRow {
    QString text;
    QString tag;
};

// The five rows of company settings mode; other windows select row 4
// (companion syncing) by index, so the order is fixed.
const QVector<PageRow>& settingsRows();
// The eight rows of the setup assistant.
const QVector<PageRow>& assistantRows();

// The page of PagePanel1 a tag shows, case ignored; -1 for a tag that names
// no page.
int pageForTag(const QString& tag);

// The name of the picture drawn beside a row, empty for none. scale is the
// window's backing scale factor.
QString rowIconName(const QString& tag, bool creation, double scale);

// A start month as it is stored: now at 00:00:00 on day 1, then the month of
// the pop-up row (row 0 is January). The day goes to 1 before the month
// moves, so the 31st never runs into the month after.
QDateTime monthStartDate(const QDateTime& now, int row);

// "Last Import: None" for "NONE" (any case) and for text that is no SQL
// date-time (the companion import writes it, so it is outside input);
// otherwise the short date, "  -  " and the long time in the locale.
QString lastImportLabel(const QString& stored, const QLocale& locale);

// The explanation beside the receivable/payable choice.
QString arapExplanation(bool useReceivables);

// Stores UseDorivoriPayable. Turning it on also creates the missing
// "Dorivori Receivable" and "Dorivori Payable" accounts, in the same
// all-or-nothing action: a failure is rolled back whole and shown. True once
// committed.
bool SetUseDorivoriPayable(bool useReceivables);

// Every transaction's fiscal year rewritten under the stored start (or under
// newStart, stored in the same commit) with the year list, then today's year
// selected and the year starts recomputed; the second step runs only when
// the first committed. True when both did. A failure has been shown; a new
// start that failed is not stored. Under a progress window with Cancel the
// first step may be cancelled: nothing of it stays, and the result is
// false; `yearsWritten` runs once it is committed, from where the change
// stands (the window's Cancel is taken away there).
bool RunFiscalYearPass(const QDateTime& newStart = QDateTime(), const std::function<void()>& yearsWritten = {});

}  // namespace CompanySettingsRules
