/*
 * Holds the settings window's fixed lists and small decisions, and the two settings changes that
 * reach into the ledger. The tag links the lists: a row from settingsRows() or assistantRows()
 * carries one, and pageForTag() and rowIconName() turn it into a page number and a picture name. A
 * new row therefore needs its tag in those look-ups too. The switch to receivables commits as one
 * action, while the fiscal year pass runs in two steps, of which the first can stand without the
 * second.
 */
#include "settings/CompanySettingsRules.h"

#include "base/localizations.h"
#include "companyfile/APARAccounts.h"
#include "data/AfterChange.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"
#include "data/ModYearSplit.h"

#include <QHash>

namespace CompanySettingsRules {

const QVector<PageRow>& settingsRows() {
    static const QVector<PageRow> rows{
        {QStringLiteral("Company Information"), QStringLiteral("company")},
        {QStringLiteral("Dates"), QStringLiteral("calendar")},
        {QStringLiteral("Currencies"), QStringLiteral("currencies")},
        {QStringLiteral("Checks"), QStringLiteral("checks")},
        {QStringLiteral("Brannoscope Syncing"), QStringLiteral("brannoscope")},
    };
    return rows;
}

const QVector<PageRow>& assistantRows() {
    static const QVector<PageRow> rows{
        {QStringLiteral("Welcome"), QStringLiteral("welcome")},
        {QStringLiteral("Company"), QStringLiteral("company")},
        {QStringLiteral("Dates"), QStringLiteral("calendar")},
        {QStringLiteral("Setup Intro"), QStringLiteral("intro")},
        {QStringLiteral("Dorivori"), QStringLiteral("dorivori")},
        {QStringLiteral("People"), QStringLiteral("people")},
        {QStringLiteral("Transactions"), QStringLiteral("transactions")},
        {QStringLiteral("Tutorial"), QStringLiteral("tutorial")},
    };
    return rows;
}

int pageForTag(const QString& tag) {
    // Page numbers are independent of row positions: "currencies" is row 2 of the settings list
    // but page 10. Keys must be lower case, because the tag is lowered before the look-up.
    static const QHash<QString, int> pages{
        {QStringLiteral("company"), 0},     {QStringLiteral("calendar"), 1},     {QStringLiteral("welcome"), 2},
        {QStringLiteral("checks"), 3},      {QStringLiteral("intro"), 4},        {QStringLiteral("dorivori"), 5},
        {QStringLiteral("people"), 6},      {QStringLiteral("transactions"), 7}, {QStringLiteral("tutorial"), 8},
        {QStringLiteral("brannoscope"), 9}, {QStringLiteral("currencies"), 10},
    };
    return pages.value(tag.toLower(), -1);
}

// The same tag can have a different picture in each mode: "company" gives A1COMPANYSETTINGS in the
// assistant and I8MyInfo in the settings. The scale matters only for "brannoscope" in settings
// mode, where 1 picks the 32 picture and 1.5 or 2 the 64 one.
QString rowIconName(const QString& tag, bool creation, double scale) {
    const QString key = tag.toLower();
    if (creation) {
        static const QHash<QString, QString> assistant{
            {QStringLiteral("welcome"), QStringLiteral("A1INFO")},
            {QStringLiteral("company"), QStringLiteral("A1COMPANYSETTINGS")},
            {QStringLiteral("calendar"), QStringLiteral("A1DATES")},
            {QStringLiteral("intro"), QStringLiteral("A1INFO")},
            {QStringLiteral("dorivori"), QStringLiteral("A1dorivori")},
            {QStringLiteral("people"), QStringLiteral("A1personother")},
            {QStringLiteral("transactions"), QStringLiteral("A1transaction")},
            {QStringLiteral("tutorial"), QStringLiteral("A1INFO")},
        };
        return assistant.value(key);
    }
    if (key == QLatin1String("brannoscope"))
        return scale > 1 ? QStringLiteral("Brannoscope64") : QStringLiteral("Brannoscope32");
    static const QHash<QString, QString> settings{
        {QStringLiteral("company"), QStringLiteral("I8MyInfo")},
        {QStringLiteral("calendar"), QStringLiteral("I8Calendars")},
        {QStringLiteral("checks"), QStringLiteral("Cheque")},
        {QStringLiteral("currencies"), QStringLiteral("I8Currencies")},
    };
    return settings.value(key);
}

QDateTime monthStartDate(const QDateTime& now, int row) {
    const QDate today = now.date();
    const QDate first(today.year(), today.month(), 1);
    // On 31 March 2024, row 1 gives 1 February 2024 at 00:00:00. The year is always that of now,
    // even when the month is still to come. Row must be 0 to 11; row 12 would ask for month 13 and
    // give an invalid date.
    return QDateTime(QDate(first.year(), row + 1, 1), QTime(0, 0, 0));
}

QString lastImportLabel(const QString& stored, const QLocale& locale) {
    const QString head = localizations::getlocalstring(QStringLiteral("Last Import")) + QStringLiteral(": ");
    const QString none = head + localizations::getlocalstring(QStringLiteral("None"));
    if (stored.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0) return none;
    // The text must match the whole pattern once blanks at its ends are trimmed. "2024-03-05
    // 14:07:00" reads, while an empty text or a date without a time is invalid and shows as None.
    const QDateTime moment = QDateTime::fromString(stored.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid()) return none;
    return head + locale.toString(moment.date(), QLocale::ShortFormat) + QStringLiteral("  -  ") +
           locale.toString(moment.time(), QLocale::LongFormat);
}

QString arapExplanation(bool useReceivables) {
    return localizations::getlocalstring(
        useReceivables
            ? QStringLiteral("When entering a new Transaction, such as a payment from a Customer, you will first enter "
                             "the item into Dorivori Receivable, and then later verify the payment as received to "
                             "process the item into the correct account.")
            : QStringLiteral("When entering a new Transaction, you simply enter the transaction directly to the "
                             "correct account."));
}

bool SetUseDorivoriPayable(bool useReceivables) {
    // Turning the switch off writes only the setting; no account is removed here.
    if (!useReceivables) return Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), false);
    // The accounts are committed with the setting: left pending, another
    // action's rollback would drop them while the setting says they exist.
    return LedgerAction::Run([](db::Database& db) {
        // Written through the action's own db, so that the setting shares its commit and rollback
        // with the accounts created next.
        Globals::WriteCompanySetting(db, QStringLiteral("UseDorivoriPayable"), true);
        APARAccounts::CheckForAndCreateAPAR(0);
        return true;
    });
}

// A false result does not always mean that nothing changed: if only the second step fails, the
// years written by the first stay committed.
bool RunFiscalYearPass(const QDateTime& newStart, const std::function<void()>& yearsWritten) {
    if (!ModYearSplit::PutYearsIntoTransactions(newStart))
        return false;
    // Calling an empty std::function throws, and the default argument is empty, hence the test.
    // The callback runs between the two steps, so it has already run even when the split then
    // fails.
    if (yearsWritten)
        yearsWritten();
    if (!ModYearSplit::ProcessAndSplitYears(true))
        return false;
    // The year pass chose today's fiscal year: every window follows it.
    Globals::FiscalYearsChanged();
    return true;
}

}  // namespace CompanySettingsRules
