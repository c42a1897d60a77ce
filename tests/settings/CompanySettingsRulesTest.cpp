/*
 * Checks the rules behind the company settings window without opening it: which page a tag leads
 * to, which icon a row gets, which date a chosen start month stores, how the last import is
 * worded, and how payables and receivables are switched on. The first four tests feed tables of
 * cases to functions that return a value. The last two call SetUseDorivoriPayable, which takes no
 * database argument, so each first puts a TempCompanyFile in place and then reads the outcome back
 * from it with SQL.
 */
#include "settings/CompanySettingsRules.h"

#include "base/localizations.h"
#include "data/CompanySettings.h"
#include "support/LedgerBuilder.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

using namespace CompanySettingsRules;

TEST(CompanySettingsRulesTest, TagsChooseTheirPagesIgnoringCase) {
    // Case is ignored but blanks are not trimmed: "company " with a trailing space finds no page
    // and gives -1, as an empty tag does.
    const std::pair<const char*, int> cases[] = {
        {"company", 0},     {"CALENDAR", 1}, {"Welcome", 2},      {"checks", 3},   {"intro", 4},
        {"dorivori", 5},    {"people", 6},   {"transactions", 7}, {"tutorial", 8}, {"BrannoScope", 9},
        {"currencies", 10}, {"", -1},        {"company ", -1},
    };
    for (const auto& [tag, page] : cases) EXPECT_EQ(pageForTag(tag), page) << tag;
    // Every row of both lists reaches a page.
    for (const auto* rows : {&settingsRows(), &assistantRows()})
        for (const PageRow& row : *rows) EXPECT_GE(pageForTag(row.tag), 0) << row.tag.toStdString();
    // Rows count from 0, so the fifth row is pinned by place as well as by tag.
    EXPECT_EQ(settingsRows().at(4).tag, "brannoscope");
}

// The scale picks the size in the name (2.0 gives 64, 1.0 gives 32), the flag picks the icon set,
// and a tag without an icon in that set gives an empty name.
TEST(CompanySettingsRulesTest, RowIconsFollowTheModeAndTheScale) {
    EXPECT_EQ(rowIconName("brannoscope", false, 2.0), "Brannoscope64");
    EXPECT_EQ(rowIconName("brannoscope", false, 1.0), "Brannoscope32");
    EXPECT_EQ(rowIconName("company", true, 1.0), "A1COMPANYSETTINGS");
    EXPECT_EQ(rowIconName("company", false, 1.0), "I8MyInfo");
    EXPECT_EQ(rowIconName("checks", true, 1.0), QString());
}

TEST(CompanySettingsRulesTest, AStartMonthTakesDayOneBeforeItsMonth) {
    struct Case {
        QDateTime now;
        int row;
        QDateTime stored;
    };
    // The row counts months from 0, so row 1 is February. From 31 January, setting the month first
    // would ask for 31 February, which does not exist; going to day one first gives 1 February.
    // The time is dropped to midnight and the year stays.
    const Case cases[] = {
        {QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)), 1, QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {QDateTime(QDate(2023, 3, 15), QTime(8, 0)), 9, QDateTime(QDate(2023, 10, 1), QTime(0, 0))},
        {QDateTime(QDate(2024, 12, 31), QTime(12, 0)), 0, QDateTime(QDate(2024, 1, 1), QTime(0, 0))},
        {QDateTime(QDate(2024, 8, 30), QTime(12, 0)), 11, QDateTime(QDate(2024, 12, 1), QTime(0, 0))},
    };
    for (const Case& c : cases) EXPECT_EQ(monthStartDate(c.now, c.row), c.stored) << c.now.toString().toStdString();
}

TEST(CompanySettingsRulesTest, TheLastImportLabelReadsOnlyRealDateTimes) {
    // The expected text is built with the same locale object, because the exact short date and
    // long time patterns come from Qt's locale data and may differ between Qt versions.
    const QLocale us("en_US");
    const QString none = "Last Import: None";
    const std::pair<const char*, QString> cases[] = {
        {"NONE", none},
        {"none", none},
        {"nOnE", none},
        {"", none},
        {"2024-13-45 99:00:00", none},
        {"not a date", none},
        {"2024-03-05", none},
        {"2024-03-05 14:07:09", "Last Import: " + us.toString(QDate(2024, 3, 5), QLocale::ShortFormat) + "  -  " +
                                    us.toString(QTime(14, 7, 9), QLocale::LongFormat)},
    };
    for (const auto& [stored, label] : cases) EXPECT_EQ(lastImportLabel(stored, us), label) << stored;
}

namespace {
int accountsOfType(db::Database& db, int type) {
    return db.scalar("SELECT COUNT(*) FROM Dorivori WHERE Type = ?", {type}).toInt();
}
}  // namespace

TEST(CompanySettingsRulesTest, ReceivablesOnCreatesOnlyTheMissingAccounts) {
    struct Case {
        bool receivable;
        bool payable;
    };
    // Each combination gets a company file of its own. With {true, false} the account "Mine R"
    // already serves, so no 'Dorivori Receivable' is added and only the payable one is created.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        TempCompanyFile file;
        LedgerBuilder ledger;
        if (c.receivable) ledger.account({.type = AccountType::DorivoriReceivable, .name = "Mine R"});
        if (c.payable) ledger.account({.type = AccountType::DorivoriPayable, .name = "Mine P"});
        file.db().commit();
        ASSERT_TRUE(SetUseDorivoriPayable(true));
        SCOPED_TRACE(testing::Message() << c.receivable << c.payable);
        EXPECT_EQ(accountsOfType(file.db(), 5), 1);
        EXPECT_EQ(accountsOfType(file.db(), 6), 1);
        EXPECT_EQ(file.db()
                      .scalar("SELECT COUNT(*) FROM Dorivori WHERE Name = 'Dorivori Receivable' AND "
                              "AccountAttachedTo = -1 AND Association = 'None'")
                      .toInt(),
                  c.receivable ? 0 : 1);
        EXPECT_EQ(file.db().scalar("SELECT COUNT(*) FROM Dorivori WHERE Name = 'Dorivori Payable'").toInt(),
                  c.payable ? 0 : 1);
        EXPECT_TRUE(Globals::GetCompanySetting("UseDorivoriPayable", "boolean", 2).toBool());
        // Committed: another connection sees it.
        db::Database other;
        other.open(file.path(), db::Database::Mode::ReadOnly);
        EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM Dorivori WHERE Type IN (5, 6)").toInt(), 2);
    }
}

TEST(CompanySettingsRulesTest, AFailedAccountInsertLeavesNothing) {
    TempCompanyFile file;
    ScriptedUi ui;
    file.db().execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON Dorivori WHEN NEW.Type = 6 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // SQLite rolls back schema changes too, so the trigger is committed first; otherwise undoing
    // the failed call could remove it as well.
    file.db().commit();
    EXPECT_FALSE(SetUseDorivoriPayable(true));
    // The trigger refuses type 6 alone, so a type 5 account could have been inserted; none may
    // remain once its partner fails.
    EXPECT_EQ(accountsOfType(file.db(), 5), 0);
    EXPECT_EQ(file.db().scalar("SELECT COUNT(*) FROM CompanySettings WHERE SettingName = 'UseDorivoriPayable'").toInt(),
              0);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("Database Error: "));
    // Receivables off deletes nothing and needs no account.
    EXPECT_TRUE(SetUseDorivoriPayable(false));
    EXPECT_FALSE(Globals::GetCompanySetting("UseDorivoriPayable", "boolean", 2).toBool());
}
