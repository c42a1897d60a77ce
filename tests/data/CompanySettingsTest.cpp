/*
 * Checks how named settings are stored in and read from the CompanySettings table. A read gives a
 * key, a kind and an index into AppCore's table of defaults: the index counts only while the key
 * has no row, and once a row exists the kind alone picks the column that answers. A save picks the
 * column from the type of the value, keeps one row for a key, and commits before it returns or
 * rolls back on an error. TempCompanyFile supplies the open company these calls work on; one test
 * resets AppCore to have none.
 */
#include "app/AppCore.h"
#include "data/CompanySettings.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

using Globals::GetCompanySetting;
using Globals::SaveCompanySetting;

namespace {

// Tells a stored value from a default, which reads alike through GetCompanySetting, and an updated
// row from a second one for the same name.
qint64 rowsFor(db::Database& db, const QString& name) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM CompanySettings WHERE SettingName = ?"), {name}).toLongLong();
}

// Nothing is saved here, so each answer comes from the defaults table through the index.
TEST(CompanySettings, ANewFileReadsTheDefaultOfEveryKey) {
    // The date defaults are 1 January of the current year, so 20 June 2026 gives 2026-01-01 00:00.
    // The clock is set before the file, so it already holds while the file is set up.
    PinnedClock clock(2026, 6, 20);
    TempCompanyFile file;
    const QDateTime yearStart(QDate(2026, 1, 1), QTime(0, 0, 0));
    // Taken from the table itself, so the row using it checks only that index 13 is handed back as
    // it stands.
    const QString currencies = AppCore::instance().CompanySettingDefaults[13].toString();
    const struct {
        const char* key;
        const char* kind;
        // Keys may share an index: the five name and address texts all use 1.
        int index;
        QVariant expected;
    } keys[] = {
        {"CompanyName", "string", 1, QString()},
        {"LegalCompanyName", "string", 1, QString()},
        {"TaxID", "string", 1, QString()},
        {"CompanyEmail", "string", 1, QString()},
        {"CompanyAddress", "string", 1, QString()},
        {"FiscalYearStartDate", "date", 0, yearStart},
        {"TaxYearStartDate", "date", 0, yearStart},
        {"UseDorivoriPayable", "boolean", 2, false},
        {"RecurRemindTime", "number", 3, 1},
        {"HistoricalDataMode", "number", 4, 0},
        {"HistoricalDataStartYear", "number", 5, 2005},
        {"HistoricalDataStartMonth", "number", 6, 1},
        {"CurrencyString", "string", 7, QStringLiteral("DOLLARS")},
        {"CurrencySymbol", "string", 8, QStringLiteral("$")},
        {"BRNSYNCdoconvertdebts", "boolean", 9, true},
        {"BRNSYNCdoconvertinvoices", "boolean", 9, true},
        {"BRNSYNCmainmode", "number", 10, 0},
        {"BRNSYNCdefaultbank", "number", 10, 0},
        {"BRNSYNCdefaultincome", "number", 10, 0},
        {"BRNSYNCdcmode", "number", 11, 0},
        {"BRNSYNClasttime", "string", 12, QStringLiteral("NONE")},
        {"CURRENCIESSTRING", "string", 13, currencies},
        {"CURRENCYSETTINGS", "string", 14, QStringLiteral("CU-1111////2////true////true")},
    };
    // QVariant compares numbers by value, so a whole number written in the table also matches a
    // default held as a double.
    for (const auto& k : keys)
        EXPECT_EQ(GetCompanySetting(QString::fromLatin1(k.key), QString::fromLatin1(k.kind), k.index), k.expected)
            << k.key;
}

TEST(CompanySettings, EveryKindRoundTripsIntoOneRowAndIsCommitted) {
    TempCompanyFile file;
    ScriptedUi ui;
    // A time other than midnight shows that the time of day is kept as well as the date.
    const QDateTime start(QDate(2025, 7, 1), QTime(13, 14, 15));
    const struct {
        const char* key;
        QVariant first, second;
        const char* kind;
        QVariant readBack;  // of the second value
    } cases[] = {
        {"CompanyName", QStringLiteral("Old & Co"), QStringLiteral("Mill's Bakery"), "string",
         QStringLiteral("Mill's Bakery")},
        {"UseDorivoriPayable", true, false, "boolean", false},
        {"HistoricalDataMode", 0, 1, "number", 1.0},
        {"BRNSYNCdefaultbank", qint64(3), 7.5, "number", 7.5},
        {"FiscalYearStartDate", QDateTime(QDate(2020, 1, 1), QTime(0, 0)), start, "date", start},
    };
    // The first save inserts the row and the second must update it, hence the count of 1. Index 1
    // is passed whatever the kind, as the default plays no part once the row exists.
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        SaveCompanySetting(key, c.first);
        SaveCompanySetting(key, c.second);
        EXPECT_EQ(rowsFor(file.db(), key), 1) << c.key;
        EXPECT_EQ(GetCompanySetting(key, QString::fromLatin1(c.kind), 1), c.readBack) << c.key;
        // The kind is read without regard to case.
        EXPECT_EQ(GetCompanySetting(key, QString::fromLatin1(c.kind).toUpper(), 1), c.readBack) << c.key;
    }
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_FALSE(file.db().inTransaction());

    // Saved settings are durable on return: a second connection sees them,
    // stored as the file keeps them.
    db::Database other;
    ASSERT_TRUE(other.open(file.path(), db::Database::Mode::ReadOnly));
    // The column goes into the SQL text because it may be an expression such as typeof(...), which
    // cannot be bound; the key is bound as a value.
    const auto row = [&](const char* key, const char* column) {
        return other.scalar(
            QStringLiteral("SELECT %1 FROM CompanySettings WHERE SettingName = ?").arg(QString::fromLatin1(column)),
            {QString::fromLatin1(key)});
    };
    // The value was saved as the integer 1 but is stored as a real, which is why the table above
    // expects 1.0 back.
    EXPECT_EQ(row("HistoricalDataMode", "typeof(SettingNumberValue)").toString(), QStringLiteral("real"));
    EXPECT_EQ(row("HistoricalDataMode", "SettingNumberValue").toDouble(), 1.0);
    EXPECT_EQ(row("UseDorivoriPayable", "SettingBooleanValue").toInt(), 0);
    EXPECT_EQ(row("FiscalYearStartDate", "SettingDateValue").toString(), QStringLiteral("2025-07-01 13:14:15"));
    EXPECT_EQ(row("CompanyName", "SettingStringValue").toString(), QStringLiteral("Mill's Bakery"));
    // An update touches only the column of the new value's kind.
    EXPECT_TRUE(row("CompanyName", "SettingNumberValue").isNull());
}

TEST(CompanySettings, AnExistingRowAnswersByKindNotByDefault) {
    TempCompanyFile file;
    SaveCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("Acme"));
    // A null text still creates a row, one whose number column stays empty.
    SaveCompanySetting(QStringLiteral("RecurRemindTime"), QString());
    // A text read as a number, an empty column, and a kind the store lacks.
    EXPECT_EQ(GetCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("number"), 3), QVariant(0.0));
    // Default 9 is true, so false shows that the row answered. Likewise the number read below
    // gives 0.0 although default 3 is 1.
    EXPECT_EQ(GetCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("boolean"), 9), QVariant(false));
    EXPECT_FALSE(GetCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("date"), 0).toDateTime().isValid());
    EXPECT_EQ(GetCompanySetting(QStringLiteral("RecurRemindTime"), QStringLiteral("number"), 3), QVariant(0.0));
    // An unknown kind gives an invalid QVariant, not the default at index 1.
    EXPECT_FALSE(GetCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("picture"), 1).isValid());
}

TEST(CompanySettings, AValueWithoutAColumnIsNotStored) {
    TempCompanyFile file;
    // An invalid value and a byte array are neither text, number, boolean nor date. No row is made
    // for them, so the read below still finds the default.
    SaveCompanySetting(QStringLiteral("BRNSYNClasttime"), QVariant());
    SaveCompanySetting(QStringLiteral("BRNSYNClasttime"), QByteArray("x"));
    EXPECT_EQ(rowsFor(file.db(), QStringLiteral("BRNSYNClasttime")), 0);
    EXPECT_EQ(GetCompanySetting(QStringLiteral("BRNSYNClasttime"), QStringLiteral("string"), 12),
              QVariant(QStringLiteral("NONE")));
}

TEST(CompanySettings, ADatabaseErrorIsShownRolledBackAndNotCommitted) {
    TempCompanyFile file;
    ScriptedUi ui;
    db::Database& db = file.db();
    db.execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON CompanySettings BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    // The trigger is committed first; otherwise the rollback under test would remove it too.
    ASSERT_TRUE(db.commit());
    // Someone's pending write, which the failed save must not make durable.
    LedgerBuilder(db).person({.first = "Ada"});

    // The save joins the transaction already open for Ada's row, so its failure rolls back that
    // row as well.
    SaveCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("Acme"));

    ASSERT_EQ(ui.messages().size(), 1);
    // The message starts with this prefix and ends, after a blank line, with the text raised by
    // the trigger.
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Database Error: ")));
    EXPECT_TRUE(ui.messages()[0].endsWith(QStringLiteral("\n\ndisk says no")));
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM People")).toInt(), 0);
    EXPECT_EQ(rowsFor(db, QStringLiteral("CompanyName")), 0);
}

TEST(CompanySettings, WithNoCompanyOpenAReadGivesZero) {
    AppCore::instance().resetForTests();
    // With the defaults loaded, the 0 is due to no company being open and not to an empty table;
    // default 1 would be an empty text.
    AppCore::instance().LoadCompanySettingDefaults();
    EXPECT_EQ(GetCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("string"), 1), QVariant(0));
}

TEST(CompanySettings, ADefaultIndexOutsideTheTableGivesZero) {
    TempCompanyFile file;
    // The highest index used above is 14, so 15 is one past it and -1 is before the first. No row
    // is named Unknown, so both reads do reach the default lookup.
    EXPECT_EQ(GetCompanySetting(QStringLiteral("Unknown"), QStringLiteral("string"), 15), QVariant(0));
    EXPECT_EQ(GetCompanySetting(QStringLiteral("Unknown"), QStringLiteral("string"), -1), QVariant(0));
}

}  // namespace
