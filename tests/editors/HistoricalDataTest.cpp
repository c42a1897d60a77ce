/*
 * Checks saved history amounts from the text typed in a cell to the row in the company file. An
 * entry is found by a key made of its period and account, so the key tests come first and the
 * store, settings, period and key-press tests build on the same format. The store tests load into
 * an Entries list, change it, save it and read the table back with plain SQL. Tests whose result
 * depends on the date or the locale pin it, because year limits and decimal signs follow them.
 */
#include "editors/HistoricalData.h"

#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include "controls/ControlKeys.h"
#include "data/CompanySettings.h"

#include <gtest/gtest.h>

using namespace HistoricalData;

namespace {
// Reads in ID order, so the result also shows the order in which the rows were inserted. Amounts
// print without trailing zeros: 7.0 gives "7" and -25.5 gives "-25.5".
QStringList storedRows(db::Database& db) {
    QStringList rows;
    auto st = db.prepare(QStringLiteral("SELECT AccountFor, DateInfo, Amount FROM HistoricalData ORDER BY ID"));
    while (st.step()) rows << QStringLiteral("%1|%2|%3").arg(st.intValue(0)).arg(st.textValue(1)).arg(st.doubleValue(2));
    return rows;
}
// Accounts with these IDs, in rising order: history names accounts in the file.
void accountsWithIds(db::Database& db, std::initializer_list<qint64> ids) {
    // Nothing is committed here; a caller that needs the accounts to outlast a rollback commits
    // afterwards.
    for (const qint64 id : ids)
        db.execute(QStringLiteral("INSERT INTO Dorivori (ID, Name, Type) VALUES (?, ?, 3)"),
                   {id, QStringLiteral("Account %1").arg(id)});
}
// Derives the key from the other two values, so that key and fields can't disagree; keyFor takes
// the date first.
Entry entry(qint64 account, const QString& dateInfo, double amount) {
    return Entry{keyFor(dateInfo, account), account, dateInfo, amount};
}
}  // namespace

// Months lose their leading zero in a key, so "2005-03" and "2005-3" find the same entry. A date
// that is neither a year nor a year and month goes in as it stands.
TEST(HistoricalDataKeys, BuiltFromTheNumbers) {
    EXPECT_EQ(monthKey(2005, 3, 57), "2005-3-57");
    EXPECT_EQ(yearKey(2005, 57), "2005-57");
    EXPECT_EQ(keyFor("2005-03", 57), "2005-3-57");
    EXPECT_EQ(keyFor("2005", 57), "2005-57");
    EXPECT_EQ(keyFor("spring", 57), "spring-57");
}

// Both pairs would fool a looser match. "2005-3-157" ends in the characters 57, and "1990-1-57"
// ends in 157 once its dashes are dropped.
TEST(HistoricalDataKeys, AccountMatchIsByTheExactLastField) {
    Entries e;
    e.append(entry(157, "2005-3", 1));
    EXPECT_TRUE(e.hasAccount(157));
    EXPECT_FALSE(e.hasAccount(57));
    e.clear();
    e.append(entry(57, "1990-1", 1));
    EXPECT_FALSE(e.hasAccount(157));
    EXPECT_TRUE(e.hasAccount(57));
}

TEST(HistoricalDataStore, RoundTripsWhatWasTypedAndKeepsOtherRows) {
    TempCompanyFile file;
    accountsWithIds(file.db(), {12, 57, 58, 999});
    // 444 is no account of the file: a leftover of an older deletion, not
    // read, and gone at the save.
    file.db().execute(QStringLiteral("INSERT INTO HistoricalData (AccountFor, Amount, DateInfo) VALUES "
                                     "(999, 7, '1990-1'), (444, 9, '1990-1'), (999, 7, '1990-1'), (12, 3, '2005-03')"));
    file.db().commit();
    Entries e;
    loadSaved(file.db(), e);
    // Four rows went in and the one for 444 is left out. The two equal rows for 999 stay separate
    // entries, although they share a key.
    ASSERT_EQ(e.size(), 3);
    // The row was stored as "2005-03", yet its key has the month without the zero.
    EXPECT_EQ(e.indexOf("2005-3-12"), 2);
    e.set(entry(57, "2005-3", -25.5));
    e.set(entry(57, "2005-12", 4));
    // A zero amount is not stored, so account 58 has no row in the result below.
    e.set(entry(58, "2005", 0));
    ASSERT_TRUE(save(e, 1, 3, 2005));
    // The row for 12 keeps "2005-03" as its date text: the short month is used for the key and not
    // written back.
    EXPECT_EQ(storedRows(file.db()), (QStringList{"999|1990-1|7", "999|1990-1|7", "12|2005-03|3", "57|2005-3|-25.5",
                                                   "57|2005-12|4"}));
    EXPECT_EQ(Globals::GetCompanySetting("HistoricalDataMode", "number", 4).toInt(), 1);
    EXPECT_EQ(Globals::GetCompanySetting("HistoricalDataStartMonth", "number", 6).toInt(), 3);
}

// With no entries, the three numbers passed to save still have to reach the company settings.
TEST(HistoricalDataStore, EmptySaveStoresOnlyTheSettings) {
    TempCompanyFile file;
    ASSERT_TRUE(save(Entries{}, 0, 1, 2005));
    EXPECT_TRUE(storedRows(file.db()).isEmpty());
    EXPECT_EQ(Globals::GetCompanySetting("HistoricalDataStartYear", "number", 5).toInt(), 2005);
}

TEST(HistoricalDataStore, AFailedInsertLeavesEverythingAsItWas) {
    TempCompanyFile file;
    ScriptedUi ui;
    accountsWithIds(file.db(), {1, 66});
    file.db().execute(QStringLiteral("INSERT INTO HistoricalData (AccountFor, Amount, DateInfo) VALUES (1, 2, '2001-1')"));
    // Lets the row for account 1 through and refuses the one for 66, so the save fails at an
    // insert and not before it starts.
    file.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON HistoricalData WHEN NEW.AccountFor = 66 "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Committed before the save, so that undoing the failed save can't take the setup with it.
    file.db().commit();
    Entries e;
    loadSaved(file.db(), e);
    e.set(entry(66, "2005-3", 5));
    EXPECT_FALSE(save(e, 1, 4, 2001));
    // The old row is back and the mode still reads 0, not the 1 passed in: rows and settings stand
    // or fall together.
    EXPECT_EQ(storedRows(file.db()), QStringList{"1|2001-1|2"});
    EXPECT_EQ(Globals::GetCompanySetting("HistoricalDataMode", "number", 4).toInt(), 0);
    EXPECT_FALSE(ui.shown.isEmpty());
}

// A stored value that is not among the choices gives way to the first one. With the clock in 2026
// the years run from 1980 to 2025, so 1975 and 2026 both become 1980, and month 13 or 0 becomes 1.
TEST(HistoricalDataSettings, FallBackLikeThePopUps) {
    struct Case { int year, month, mode; int wantYear, wantMonth, wantMode; };
    const Case cases[] = {{1975, 13, 1, 1980, 1, 1}, {2026, 0, 0, 1980, 1, 0}, {2008, 12, 0, 2008, 12, 0}};
    PinnedClock clock(2026, 1, 15);
    for (const Case& c : cases) {
        TempCompanyFile file;
        Globals::SaveCompanySetting("HistoricalDataStartYear", c.year);
        Globals::SaveCompanySetting("HistoricalDataStartMonth", c.month);
        Globals::SaveCompanySetting("HistoricalDataMode", c.mode);
        const Settings s = loadSettings();
        EXPECT_EQ(s.startYear, c.wantYear) << c.year;
        EXPECT_EQ(s.startMonth, c.wantMonth) << c.month;
        EXPECT_EQ(s.mode, c.wantMode);
    }
    const QVector<int> years = yearChoices();
    EXPECT_EQ(years.front(), 1980);
    EXPECT_EQ(years.back(), 2025);
    // Before 1981 no full year has passed since the first choice, so the list is empty and callers
    // can't count on a first element.
    PinnedClock early(1975, 6, 1);
    EXPECT_TRUE(yearChoices().isEmpty());
}

// The period that holds today is left out: in January 2026 the months end at December 2025 and the
// years at 2025. From 2005 that makes 21 years, and the start month plays no part in the yearly
// mode.
TEST(HistoricalDataPeriods, WalkUpToBeforeToday) {
    PinnedClock clock(2026, 1, 15);
    const auto monthly = periods(0, 2005, 3, 57);
    EXPECT_EQ(monthly.front().text, "March 2005");
    EXPECT_EQ(monthly.front().key, "2005-3-57");
    EXPECT_EQ(monthly.front().dateInfo, "2005-3");
    EXPECT_EQ(monthly.back().text, "December 2025");
    const auto yearly = periods(1, 2005, 3, 57);
    EXPECT_EQ(yearly.size(), 21);
    EXPECT_EQ(yearly.front().key, "2005-57");
    EXPECT_EQ(yearly.back().text, "2025");
    // The shortest list: it starts at December 2025, which is also the last month before today.
    EXPECT_EQ(periods(0, 2025, 12, 1).size(), 1);
}

// An amount is rounded to cents before it is judged, so 0.001 counts as zero and shows as an empty
// cell. Amounts below one show no leading zero.
TEST(HistoricalDataAmounts, ConfirmedAsTheCellShowsThem) {
    struct Case {
        const char* locale;
        QString typed;
        bool zero;
        QString shown;
        double amount;
    };
    const Case cases[] = {
        {"en_US", "1234.5", false, "1,234.50", 1234.5}, {"en_US", "-40", false, "-40.00", -40},
        {"en_US", "0.5", false, ".50", 0.5},            {"en_US", "0.001", true, "", 0},
        {"en_US", "", true, "", 0},                     {"en_US", "0", true, "", 0},
        {"de_DE", "1234,5", false, "1.234,50", 1234.5}, {"de_DE", "-40", false, "-40,00", -40},
        {"de_DE", "0,5", false, ",50", 0.5},            {"de_DE", "0,001", true, "", 0},
        {"de_DE", "", true, "", 0},
    };
    for (const Case& c : cases) {
        PinnedLocale locale(c.locale);
        const Confirmed got = confirmAmount(c.typed);
        EXPECT_EQ(got.zero, c.zero) << c.locale << " " << c.typed.toStdString();
        EXPECT_EQ(got.shown, c.shown) << c.locale << " " << c.typed.toStdString();
        EXPECT_DOUBLE_EQ(got.amount, c.amount) << c.locale << " " << c.typed.toStdString();
        EXPECT_FALSE(got.refused);
    }
    // Text that reads as no amount the program takes is refused, never held
    // as its leading number or as 0.
    ScriptedUi ui;
    for (const char* typed : {"abc", "12abc", "1,5", "1e5", "123456789012345678901234567890"}) {
        PinnedLocale locale("en_US");
        const Confirmed got = confirmAmount(QString::fromLatin1(typed));
        EXPECT_TRUE(got.refused) << typed;
        EXPECT_FALSE(got.zero) << typed;
    }
    // One message for each of the five refused texts.
    EXPECT_EQ(ui.shown.size(), 5);
    PinnedLocale locale("en_US");
    EXPECT_EQ(amountText(1234.5), "1,234.50");
    EXPECT_EQ(amountText(-25.5), "-25.50");
    EXPECT_EQ(amountText(0.5), ".50");
    EXPECT_EQ(amountText(0), "");
}

// The answer is the next row, or -1 when no cell is to open. No selection is -1, so Tab then gives
// row 0; from row 9 of 10 there is no next row, and an empty list has none at all.
TEST(HistoricalDataAmounts, KeysOpenTheNextAmountCell) {
    const QString tab(QChar(9)), ret(QChar(13)), enter(QChar(3)), down(QChar(31));
    struct Case {
        QString key;
        int selected, count, want;
    };
    const Case cases[] = {{tab, 2, 10, 3},   {ret, 2, 10, 3},  {enter, 2, 10, 3}, {down, 2, 10, 3},
                          {ret, 9, 10, -1},  {tab, -1, 10, 0}, {ret, -1, 0, -1},  {"a", 2, 10, -1},
                          {QString(QChar(30)), 2, 10, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(nextEditRow(c.key, c.selected, c.count), c.want) << ControlKeys::code(c.key) << " " << c.selected;
}
