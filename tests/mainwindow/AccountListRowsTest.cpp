/*
 * Checks a list of accounts without drawing it: which rows a company file produces, how selection
 * and special rows behave, where names and the scroll bar stand, and what clicks, keys and the
 * wheel do. Plain cases fill an AccountListRows by hand through fillPlain, while the tree cases
 * store accounts in a temporary company file and read them back. Events turns the list's callbacks
 * into a log that is compared with expected strings. Background balances need settleBalances
 * before they can be compared, and mouse cases need layoutRows followed by layoutScrollBar before
 * a point can be hit. Ticks and locale are pinned where the result depends on them.
 */
#include "data/AccountBalances.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/AccountListRows.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// "text|level|icon|balance", one per row.
QStringList describe(const AccountListRows& list) {
    QStringList out;
    // Reading the parallel arrays with value(i) gives a default for a missing entry, so an array
    // shorter than the rows shows up as a text mismatch instead of an out-of-range access.
    for (int i = 0; i < list.ListCount(); ++i)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(list.Cell(i, 0))
                   .arg(list.additionalrowinfo.value(i).toLongLong())
                   .arg(list.accounttypes.value(i))
                   .arg(list.CachedBalances.value(i));
    return out;
}

// Lets the balances summed in the background reach the list.
void settleBalances(AccountListRows& list) {
    list.waitForBalances();
    // Waiting alone is not enough: the results arrive as posted events, and with no event loop
    // running here they have to be delivered by hand on this thread.
    QCoreApplication::sendPostedEvents();
}

QStringList texts(const AccountListRows& list) {
    QStringList out;
    for (int i = 0; i < list.ListCount(); ++i)
        out << list.Cell(i, 0);
    return out;
}

// Every event the list raises, with the selection it leaves.
struct Events {
    // The lambdas hold references to this object and to the list, so an Events must stay where it
    // was built, and the list must not raise anything after it is gone. A second Events on the
    // same list would replace these handlers.
    explicit Events(AccountListRows& list) {
        list.Change = [&] { log << QStringLiteral("change %1").arg(list.ListIndex()); };
        list.WasDoubleClick = [&] { log << QStringLiteral("double %1").arg(list.ListIndex()); };
        list.MakeContextualMenu = [&] { log << QStringLiteral("menu %1").arg(list.ListIndex()); };
    }
    // Empties the log while returning it, so the next case of a loop starts from nothing.
    QStringList take() { return std::exchange(log, {}); }
    QStringList log;
};

// The three special rows, a header and `accounts` account rows at level 1,
// account i holding the ID 100 + i.
void fillPlain(AccountListRows& list, int accounts) {
    list.ColumnCount = 1;
    list.InsertSpecialRow("Company Overview", "OVERVIEW", false);
    list.InsertSpecialRow("Recurring Transactions", "RECURRING", false);
    list.InsertSpecialRow("People", "PEOPLE", false);
    list.AddRow("Office", true);
    // LastIndex is the row AddRow has just made. A header carries a text tag where an account
    // carries its numeric ID, which is how the two differ in column 0.
    list.setCellTag(list.LastIndex, 0, QStringLiteral("association"));
    // InsertSpecialRow adds its own entries to the parallel arrays, but AddRow does not, so level
    // and type are appended by hand for the header and the accounts. Skipping one would shift the
    // values of the rows after it.
    list.additionalrowinfo << qint64(0);
    list.accounttypes << -1;
    for (int i = 0; i < accounts; ++i) {
        list.AddRow(QStringLiteral("Account %1").arg(i), false);
        list.setCellTag(list.LastIndex, 0, qint64(100 + i));
        list.additionalrowinfo << qint64(1);
        list.accounttypes << 0;
    }
    // Gives the rows added by hand an empty balance slot, so that a case can assign
    // CachedBalances[i] directly.
    list.CachedBalances.resize(list.ListCount());
}

// ---- rows, selection and special rows ---------------------------------------------------

TEST(AccountListRowsTest, ListIndexWritesRaiseChangeOnlyBelowTheCount) {
    struct Case {
        int rows;
        qint64 before, written, after;
        QStringList events;
    };
    const Case cases[] = {
        {3, 1, 3, 1, {}},                  // at ListCount: ignored
        {3, 1, 7, 1, {}},
        {3, 1, -1, -1, {"change -1"}},     // clears the selection
        {3, 1, 1, 1, {"change 1"}},        // the same row again
        {0, -1, 0, -1, {}},                // empty list
        {3, 0, -5, -5, {"change -5"}},     // stored as written
    };
    for (const Case& c : cases) {
        AccountListRows list;
        list.ColumnCount = 1;
        for (int i = 0; i < c.rows; ++i)
            list.AddRow("r", false);
        // Writing the field sets the starting selection without raising Change; only setListIndex
        // below is under test.
        list.mListIndex = c.before;
        Events events(list);
        list.setListIndex(c.written);
        EXPECT_EQ(list.ListIndex(), c.after) << c.written;
        EXPECT_EQ(events.log, c.events) << c.written;
    }
}

TEST(AccountListRowsTest, SpecialRowsAndTheSearchRow) {
    AccountListRows list;
    fillPlain(list, 2);
    list.CachedBalances[4] = "1.00";
    // 10 on top, three special rows of 36, a header of 30 and two accounts of 24 make 196.
    EXPECT_EQ(list.MaxHeight(), 10 + 3 * 36 + 30 + 2 * 24);
    list.InsertSpecialRow("first", "SEARCHROW", false);
    const qint64 height = list.MaxHeight();
    // The key is matched without regard to case, so this replaces the text of the existing search
    // row: the count stays 7 and the height does not grow.
    list.InsertSpecialRow("second", "searchrow", false);
    EXPECT_EQ(list.ListCount(), 7);
    EXPECT_EQ(list.Cell(0, 0), "Search \"second\"");
    EXPECT_EQ(list.MyRows[0].Height, 36);
    EXPECT_EQ(list.MaxHeight(), height);
    EXPECT_EQ(list.CachedBalances.value(0), "");
    EXPECT_EQ(list.accounttypes.value(0), -1);
    EXPECT_EQ(list.additionalrowinfo.value(0).toLongLong(), -1);
    EXPECT_EQ(list.CachedBalances.value(5), "1.00") << "the arrays moved with the rows";
    list.InsertSpecialRow("Folk", "people", false);
    EXPECT_EQ(list.ListCount(), 7);
    EXPECT_EQ(list.Cell(3, 0), "Folk");
    // The last AddRow set it to 5. Account 1 has since moved to row 6 because of the search row,
    // so LastIndex no longer points at the row it was set for.
    EXPECT_EQ(list.LastIndex, 5) << "special rows leave LastIndex alone";

    // Out of range reads and writes.
    EXPECT_EQ(list.Cell(1, 1), "");
    list.setCell(1, 1, "x");
    EXPECT_EQ(list.Cell(1, 1), "");
    EXPECT_FALSE(list.CellTag(99, 0).isValid());
    list.setCellTag(-1, 0, 5);
    list.mListIndex = 5;
    // Clearing the rows resets neither the selection nor LastIndex. Both keep 5 with no row behind
    // them, so reading a tag through ListIndex has to cope with an index past the end and yields
    // an invalid QVariant.
    list.DeleteAllRows();
    EXPECT_EQ(list.ListIndex(), 5);
    EXPECT_EQ(list.LastIndex, 5);
    EXPECT_FALSE(list.CellTag(list.ListIndex(), 0).isValid());
}

TEST(AccountListRowsTest, RemovingTheSearchRowSelectsAgain) {
    {
        AccountListRows list;
        fillPlain(list, 6);  // rows 4..9 accounts
        list.InsertSpecialRow("x", "SEARCHROW", false);
        list.mListIndex = 8;  // Account 3 after the search row went in
        const QVariant account = list.CellTag(8, 0);
        Events events(list);
        // Everything below row 0 moves up by one, so the selection goes from 8 to 7 and stays on
        // the same account, and Change is raised although the account is unchanged. The parallel
        // arrays shrink from 11 entries to 10 along with the rows.
        list.RemoveSearchRow();
        EXPECT_EQ(list.ListIndex(), 7);
        EXPECT_EQ(list.CellTag(7, 0), account);
        EXPECT_EQ(events.log, QStringList{"change 7"});
        EXPECT_EQ(list.accounttypes.size(), 10);
        EXPECT_EQ(list.additionalrowinfo.value(0).toLongLong(), -1);
        EXPECT_EQ(list.CachedBalances.size(), 10);
    }
    {
        AccountListRows list;
        fillPlain(list, 1);
        list.mListIndex = 2;  // People, no search row
        Events events(list);
        // With no search row to remove, the selection still changes: it goes from 2 to row 0 and
        // Change is raised once.
        list.RemoveSearchRow();
        EXPECT_EQ(events.log, QStringList{"change 0"});
    }
    {
        AccountListRows list;
        Events events(list);
        list.RemoveSearchRow();
        EXPECT_EQ(list.MaxHeight(), 10);
        EXPECT_TRUE(events.log.isEmpty());
    }
}

// ---- the tree of a company file -----------------------------------------------------------

class AccountTreeFill : public ::testing::Test {
protected:
    void SetUp() override {
        LedgerBuilder ledger;
        // A parent of -1 stands for a top-level account; otherwise it is the ID returned by an
        // earlier call, so parents have to be created before their children.
        auto account = [&](AccountType type, const QString& name, const QVariant& association, qint64 parent = -1,
                           double start = 0) {
            return ledger.account({.type = type, .name = name, .parent = parent, .startingBalance = start,
                                   .association = association});
        };
        const qint64 officeBank = account(AccountType::Bank, "Office Bank", "Office", -1, 250);
        const qint64 rent = account(AccountType::Expense, "Rent", "Office", officeBank);
        account(AccountType::Cash, "Petty", "Office", rent, 3);
        // Differs from "Office" only in case and is expected under the same header, as is "OFFICE"
        // below.
        account(AccountType::Cash, "till", "office", -1, 5);
        account(AccountType::Expense, "Banana", "Office");
        account(AccountType::Expense, "apple", "OFFICE");
        account(AccountType::CreditCard, "Visa", "Bank");
        account(AccountType::Cash, "Wallet", "Bank", -1, 1234.5);
        account(AccountType::Income, "Fees", "O'Brien");
        // These three names would match one another if an association were used as an SQL LIKE
        // pattern: "a%" fits all of them and "a_c" fits "abc". Each must list just its own
        // account. The quote in "O'Brien" likewise has to survive the query.
        account(AccountType::Liability, "Z", "a%");
        account(AccountType::Cash, "X", "a_c", -1, 1);
        account(AccountType::Asset, "Y", "abc", -1, 2);
        account(AccountType::Asset, "Loose", QVariant(), -1, 40);
        const qint64 capital = account(AccountType::Equity, "Capital", "None", -1, 9);
        account(AccountType::Equity, "kiwi", "None", capital);
        account(AccountType::Equity, "Lime", "none", capital);
        taxBank = account(AccountType::Bank, "Tax Bank", "NONE", -1, -12.5);
        // The flag overrides the type for the icon: this Bank account is expected with -1 instead
        // of 0.
        file.db().execute("UPDATE Dorivori SET TaxAccount = 1 WHERE ID = ?", {taxBank});
        file.db().commit();
    }
    // Members are built in this order, so the locale is pinned before the company file opens and
    // stays pinned until after it is closed.
    PinnedLocale locale{"en_US"};
    TempCompanyFile file;
    qint64 taxBank = 0;
};

TEST_F(AccountTreeFill, RowsOfTheWholeCompany) {
    AccountListRows list;
    list.ColumnCount = 1;
    // Headers sort without regard to case, except that the "None" group comes last under the name
    // "Dorivori". Within a header, top-level accounts go by type and then by name ignoring case,
    // so till (1) precedes apple (4) and apple precedes Banana. Sub-accounts follow their parent
    // one level deeper, and there Lime comes before kiwi, as in a case-sensitive sort.
    AccountListCommands::rebuildRows(list, "", false);
    settleBalances(list);
    EXPECT_EQ(describe(list), (QStringList{
                                  "Company Overview|-1|-1|",
                                  "Recurring Transactions|-1|-1|",
                                  "People|-1|-1|",
                                  "|0|-1|",  // the accounts stored without association
                                  "Loose|1|7|.00",  // an asset shows no opening balance: it counts none
                                  "a%|0|-1|",
                                  "Z|1|8|.00",
                                  "a_c|0|-1|",
                                  "X|1|1|1.00",
                                  "abc|0|-1|",
                                  "Y|1|7|.00",
                                  "Bank|0|-1|",
                                  "Wallet|1|1|1,234.50",
                                  "Visa|1|2|.00",
                                  "O'Brien|0|-1|",
                                  "Fees|1|3|",
                                  "Office|0|-1|",
                                  "Office Bank|1|0|250.00",
                                  "Rent|2|4|",
                                  "Petty|3|1|3.00",
                                  "till|1|1|5.00",
                                  "apple|1|4|",
                                  "Banana|1|4|",
                                  "Dorivori|0|-1|",
                                  "Tax Bank|1|-1|-12.50",
                                  "Capital|1|9|9.00",
                                  "Lime|2|9|.00",
                                  "kiwi|2|9|.00",
                              }))
        << describe(list).join('\n').toStdString();
    EXPECT_EQ(list.CachedBalances.size(), list.ListCount());
    EXPECT_EQ(list.CellTag(24, 0).toLongLong(), taxBank);
    EXPECT_EQ(list.CellTag(23, 0).toString(), "association");
}

TEST_F(AccountTreeFill, AStoredBalanceShowsAtOnceAndOneSummedFromTheRowsFollowsFromTheBackground) {
    LedgerBuilder ledger;
    const qint64 kept = ledger.account({.type = AccountType::Cash, .name = "Kept", .currentBalance = 7});
    // Another currency than the one asked for: summed from the rows, whatever is stored.
    const qint64 euro = ledger.account(
        {.type = AccountType::Bank, .name = "Euro", .startingBalance = 10, .currency = "CU-2", .currentBalance = 999});
    file.db().commit();
    AccountListRows list;
    list.ColumnCount = 1;
    AccountListCommands::rebuildRows(list, "", false);
    const int keptRow = int(AccountListCommands::rowOfAccount(list, kept));
    const int euroRow = int(AccountListCommands::rowOfAccount(list, euro));
    EXPECT_EQ(list.CachedBalances.value(keptRow), "7.00");
    // Empty means not yet known, as opposed to ".00". The stored 999 must not appear even briefly.
    EXPECT_EQ(list.CachedBalances.value(euroRow), "");
    settleBalances(list);
    EXPECT_EQ(list.CachedBalances.value(euroRow), "10.00");
    EXPECT_EQ(list.CachedBalances.value(euroRow), AccountBalances::GetMyBalance(euro, {}, {}));
    // The main thread stored what the background summed.
    EXPECT_EQ(file.db().scalar("SELECT CurrentBalance FROM Dorivori WHERE ID = ?", {euro}).toDouble(), 10.0);
    // While it is summed again the row keeps the figure it shows.
    list.UpdateBalances();
    EXPECT_EQ(list.CachedBalances.value(euroRow), "10.00");
    settleBalances(list);
    EXPECT_EQ(list.CachedBalances.value(euroRow), "10.00");
}

TEST_F(AccountTreeFill, EachFilterListsItsTopLevelTypesWithEverySubAccount) {
    const QStringList specials{"Company Overview", "Recurring Transactions", "People"};
    // The filter looks at top-level accounts only. "bank" takes types 0 to 2, so Rent, an expense,
    // is listed because it hangs under Office Bank; "expense" takes 3 and 4 and leaves Rent out
    // for the same reason. "bankinc" adds Fees but not apple or Banana. A header with no matching
    // account is dropped.
    const std::pair<const char*, QStringList> cases[] = {
        {"bank", {"a_c", "X", "Bank", "Wallet", "Visa", "Office", "Office Bank", "Rent", "Petty", "till", "Dorivori",
                  "Tax Bank"}},
        {"expense", {"O'Brien", "Fees", "Office", "apple", "Banana"}},
        {"bankinc", {"a_c", "X", "Bank", "Wallet", "Visa", "O'Brien", "Fees", "Office", "Office Bank", "Rent", "Petty",
                     "till", "Dorivori", "Tax Bank"}},
    };
    for (const auto& [filter, rows] : cases) {
        AccountListRows list;
        list.ColumnCount = 1;
        AccountListCommands::rebuildRows(list, filter, false);
        EXPECT_EQ(texts(list), specials + rows) << filter;
        EXPECT_EQ(list.accounttypes.size(), list.ListCount()) << filter;
    }
}

TEST_F(AccountTreeFill, ALinkBackToItselfEndsAndIconsFollowTheScale) {
    LedgerBuilder ledger;
    const qint64 loop = ledger.account({.type = AccountType::Bank, .name = "Loop"});
    // Makes the account its own parent. Following the links without a check would list Loop under
    // itself endlessly; it is expected once, with Odd as its only child.
    file.db().execute("UPDATE Dorivori SET AccountAttachedTo = ID WHERE ID = ?", {loop});
    const qint64 odd = ledger.account({.type = AccountType::Bank, .name = "Odd", .parent = loop});
    file.db().execute("UPDATE Dorivori SET Type = -3 WHERE ID = ?", {odd});
    AccountListRows list;
    list.ColumnCount = 1;
    list.AddAccount(loop, "Loop", 1, true);
    EXPECT_EQ(describe(list), (QStringList{"Loop|1|0|", "Odd|2|-3|"}));
    // Unlike the search row, which goes to the top, this one is appended and becomes row 2, so
    // Loop and Odd keep rows 0 and 1 in the cases below.
    list.InsertSpecialRow("People", "PEOPLE", false);
    const std::tuple<qint64, double, const char*> cases[] = {
        {0, 1.0, "IMGBankAccount"}, {0, 2.0, "IMGBankAccount2x"}, {0, 1.5, "IMGBankAccount2x"},
        {1, 1.0, ""},  // a type outside 0-9
        {2, 2.0, "bicontaxes32"},  // special rows carry -1
        {3, 1.0, ""},  // past the array
    };
    for (const auto& [row, scale, name] : cases)
        EXPECT_EQ(list.GetAccountIconName(row, scale), name) << row << " " << scale;
}

TEST(AccountListIconsTest, EveryTypeHasItsPicture) {
    AccountListRows list;
    // Only the types array is filled and the list has no rows: the icon lookup depends on this
    // array alone.
    list.accounttypes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 10};
    const QStringList expected{"IMGBankAccount", "IMGCash",      "IMGCreditCard", "IMGReceivable",
                               "IMGPayable",     "IMGDorivoriReceivable", "IMGDorivoriPayable",
                               "IMGAsset",       "IMGLiability", "IMGEquity", "bicontaxes32", ""};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(list.GetAccountIconName(i, 1.0), expected.at(i)) << i;
}

// ---- geometry -------------------------------------------------------------------------

TEST(AccountListGeometryTest, NamesIconsAndBalancesStandWhereTheRowKindPutsThem) {
    AccountListRows list;
    fillPlain(list, 2);
    list.additionalrowinfo[5] = qint64(2);
    list.setCanvasSize(300, 2000);  // no scroll bar
    struct Case {
        qint64 row;
        bool icons;
        int nameX, iconX, baseline;
    };
    // Indentation is 18 per level: the icon of a level 1 account stands at 18 and of level 2 at
    // 36, with the name 25 further right, at 43 and 61. Without icons the name starts at 18 times
    // the level plus 8, giving 26 and 44. An iconX of -1 means no icon. Baselines are measured
    // from the row top of 100: 16 for accounts, 20 for special rows, 21 for headers.
    const Case cases[] = {
        {4, true, 43, 18, 116}, {5, true, 61, 36, 116}, {4, false, 26, -1, 116}, {5, false, 44, -1, 116},
        {3, true, 8, -1, 121}, {0, true, 44, 18, 120},
    };
    for (const Case& c : cases) {
        const auto p = list.place(c.row, 100, 0, c.icons);
        EXPECT_EQ(p.nameX, c.nameX) << c.row << c.icons;
        EXPECT_EQ(p.iconX, c.iconX) << c.row << c.icons;
        EXPECT_EQ(p.nameBaseline, c.baseline) << c.row << c.icons;
    }
    const auto account = list.place(4, 100, 40, true);
    EXPECT_EQ(account.balanceX, 300 - 7 - 40);
    // The name may run up to one pixel before the balance: 300 - 7 - 40 = 253, so a name starting
    // at 43 gets a width of 209.
    EXPECT_EQ(account.nameX + account.nameWidth, account.balanceX - 1);
    EXPECT_EQ(list.place(1, 0, 0, true).badgeRight, 300 - 7);
    // The content is 196 high, so a canvas of 100 brings up the bar, and the right edge for badges
    // and balances moves from 293 to 283.
    list.setCanvasSize(300, 100);  // the scroll bar takes 10
    EXPECT_EQ(list.place(1, 0, 0, true).badgeRight, 300 - 17);
    EXPECT_EQ(list.place(4, 0, 0, true).balanceX, 300 - 17);
}

TEST(AccountListGeometryTest, PaintRecordsRowsDownToTheFirstPastTheBottom) {
    AccountListRows list;
    fillPlain(list, 10);
    list.setCanvasSize(200, 150);
    EXPECT_EQ(list.MaxHeight(), 10 + 3 * 36 + 30 + 240);
    const int drawn = list.layoutRows();
    // 10 + 30 + 30 + 30 + 30 = 130, + 24 = 154 > 150
    EXPECT_EQ(drawn, 5);
    EXPECT_EQ(list.MyRows[0].Height, 30) << "a special row is drawn 30 high";
    // Row 4 starts at 130, inside the canvas, so it is laid out and counted although it ends at
    // 154.
    EXPECT_EQ(list.MyRows[4].Y, 130);
    EXPECT_EQ(list.MyRows[5].Y, 0) << "rows past the bottom keep what they had";
    EXPECT_EQ(list.MaxHeight(), 10 + 3 * 36 + 30 + 240) << "the cache waits for its next recompute";
}

TEST(AccountListGeometryTest, ScrollBarThumb) {
    struct Case {
        int accounts, height;
        qint64 scrollAt;
        bool drawn;
        qint64 thumbY, thumbHeight, maxScrollAt;
    };
    // Content: 10 + 3*36 + 30 + 24n.
    const Case cases[] = {
        {0, 400, 0, false, 0, 0, 77},         // fits: MaxScrollAt unchanged
        {1, 172, 0, true, 0, 172, 0},         // exactly as tall: full thumb
        {100, 200, 0, true, 0, 20, 2348},     // a short thumb becomes 20
        {10, 200, 100, true, 51, 103, 188},
    };
    for (const Case& c : cases) {
        AccountListRows list;
        fillPlain(list, c.accounts);
        list.MaxScrollAt = 77;
        list.ScrollAt = c.scrollAt;
        list.setCanvasSize(300, c.height);
        // For 10 accounts the content is 388. The thumb is 200 * 200 / 388 = 103 high and stands
        // at 100 * 200 / 388 = 51, both cut to whole pixels, and the furthest scroll is 388 - 200
        // = 188. With 100 accounts the content is 2548 and the thumb would be 15, so the minimum
        // of 20 applies.
        EXPECT_EQ(list.layoutScrollBar(), c.drawn) << c.accounts;
        EXPECT_EQ(list.scrollBarY, c.thumbY) << c.accounts;
        EXPECT_EQ(list.scrollBarHeight, c.thumbHeight) << c.accounts;
        EXPECT_EQ(list.MaxScrollAt, c.maxScrollAt) << c.accounts;
    }
    AccountListRows exact;
    fillPlain(exact, 1);
    exact.setCanvasSize(300, 172);
    // At this exact height layoutScrollBar still reports a bar with a full thumb, while
    // ScrollBarVisible says no. The two comparisons differ at equality.
    EXPECT_FALSE(exact.ScrollBarVisible()) << "content as tall as the canvas keeps the full width";
}

TEST(AccountListGeometryTest, NegativeBalancesReadInTheUsersLocale) {
    {
        PinnedLocale locale("en_US");
        for (auto [text, negative] : {std::pair{"-12.50", true}, {"-1,234.56", true}, {".00", false},
                                      {"1,234.56", false}, {"", false}, {"-.50", true}})
            EXPECT_EQ(AccountListRows::isNegativeBalance(text), negative) << text;
    }
    // Separators swap roles here: the point groups thousands and the comma marks decimals. The
    // en_US pin above ends with its block, so the two never overlap.
    PinnedLocale locale("de_DE");
    EXPECT_TRUE(AccountListRows::isNegativeBalance("-1.234,56"));
}

// ---- mouse and keys ---------------------------------------------------------------------

class AccountListInput : public ::testing::Test {
protected:
    void SetUp() override {
        fillPlain(list, 10);  // rows: specials 10..100, header 100..130, accounts 24 each from 130
        list.setCanvasSize(200, 200);
        // The order matters. layoutRows lowers the special rows from 36 to 30, and layoutScrollBar
        // then measures 370; called first, it would measure 388 and give another thumb and scroll
        // limit.
        list.layoutRows();
        list.layoutScrollBar();
        Clock::pinTicks(1000);
    }
    // The pinned ticks live in Clock, outside this fixture, and would carry over into later tests.
    void TearDown() override { Clock::unpinTicks(); }
    void click(int x, int y, bool contextual = false, qint64 ticksLater = 0) {
        // Time advances before the press, so ticksLater is the gap between the previous release
        // and this one.
        Clock::stepTicks(ticksLater);
        list.Event_MouseDown(x, y, contextual);
        list.Event_MouseUp(x, y);
    }
    AccountListRows list;
    // Declared after list because it is built from it.
    Events events{list};
};

TEST_F(AccountListInput, DoubleClicksAreTwoReleasesOnOneRowWithinThirtyTicks) {
    struct Case {
        int secondY;
        qint64 ticks;
        QStringList events;
    };
    const Case cases[] = {
        {145, 30, {"change 4", "double 4"}},
        {145, 31, {"change 4", "change 4"}},
        {165, 10, {"change 4", "change 5"}},
        {195, 10, {"change 4", "change 6"}},
    };
    for (const Case& c : cases) {
        // Forgetting the last row and moving 100 ticks on keeps the first click of this case from
        // pairing with the last one of the previous case.
        list.lastclickrow = -1;
        Clock::stepTicks(100);
        click(10, 145);
        click(10, c.secondY, false, c.ticks);
        EXPECT_EQ(events.take(), c.events) << c.secondY << " " << c.ticks;
    }
    // A third release within 30 ticks of the counted one is another double click.
    Clock::stepTicks(100);
    click(10, 145);
    click(10, 145, false, 10);
    click(10, 145, false, 10);
    EXPECT_EQ(events.take(), (QStringList{"change 4", "double 4", "double 4"}));
    // Outside every row, twice.
    Clock::stepTicks(100);
    // A miss counts as row -1, and two misses in time compare equal, so they make a double click
    // with nothing selected.
    click(10, 5);
    click(10, 5, false, 5);
    EXPECT_EQ(events.take(), (QStringList{"change -1", "double -1"}));
}

TEST_F(AccountListInput, HitTestingAndContextualClicks) {
    const std::tuple<int, int, bool, QStringList> cases[] = {
        {10, 130, false, {"change 3"}},                // the shared pixel line: the upper row
        {10, 131, false, {"change 4"}},
        {10, 3, false, {"change -1"}},                 // top margin
        {-1, 150, false, {"change -1"}},               // outside the canvas
        {10, 150, true, {"change 4", "menu 4"}},
        {10, 5, true, {"change -1"}},
    };
    // A contextual click selects first and then asks for the menu, but only on a row: in the top
    // margin the selection is cleared and no menu follows.
    for (const auto& [x, y, contextual, expected] : cases) {
        Clock::stepTicks(100);
        click(x, y, contextual);
        EXPECT_EQ(events.take(), expected) << x << "," << y;
    }
    // A contextual click within 30 ticks of a counted click on the row.
    Clock::stepTicks(100);
    click(10, 150);
    // The double click wins: the second release raises WasDoubleClick in place of both Change and
    // the menu request.
    click(10, 150, true, 5);
    EXPECT_EQ(events.take(), (QStringList{"change 4", "double 4"}));
}

TEST_F(AccountListInput, ThumbDragScrollsWithoutSelecting) {
    // Measured after the paint: 10 + 90 + 30 + 240 = 370 high in 200, so
    // the thumb is 0..108 and the rows scroll 170 at most.
    ASSERT_TRUE(list.ScrollBarVisible());
    EXPECT_EQ(list.scrollBarHeight, 108);
    click(10, 150);
    events.take();
    const qint64 ticks = list.lastClickTicks;
    list.Event_MouseDown(195, 50, false);
    EXPECT_TRUE(list.DraggingScrollbar);
    list.Event_MouseDrag(195, 100);
    // The 50 pixels dragged are scaled by content over canvas: 50 / 200 * 370 = 92.5, cut to 92.
    EXPECT_EQ(list.ScrollAt, qint64(50.0 / 200 * 370));
    list.Event_MouseDrag(195, -500);
    EXPECT_EQ(list.ScrollAt, 0);
    list.Event_MouseDrag(195, 5000);
    EXPECT_EQ(list.ScrollAt, 170);
    list.Event_MouseUp(195, 5000);
    EXPECT_TRUE(events.log.isEmpty());
    // The release that ends a drag leaves the click memory alone, so it can neither complete a
    // double click nor begin one.
    EXPECT_EQ(list.lastClickTicks, ticks);
    EXPECT_EQ(list.lastclickrow, 4);
    // In the strip below the thumb: no drag, an ordinary click.
    list.ScrollAt = 0;
    // Row positions depend on ScrollAt, so both layouts are repeated before the next click. At
    // scroll 0, row 6 spans 178 to 202 and takes the click at 180.
    list.layoutRows();
    list.layoutScrollBar();
    Clock::stepTicks(100);
    click(195, 180);
    EXPECT_FALSE(list.DraggingScrollbar);
    EXPECT_EQ(events.take(), QStringList{"change 6"});
    // No scroll bar, no drag.
    AccountListRows small;
    fillPlain(small, 1);
    small.setCanvasSize(200, 400);
    small.layoutScrollBar();
    small.Event_MouseDown(195, 5, false);
    EXPECT_FALSE(small.DraggingScrollbar);
}

TEST_F(AccountListInput, ArrowsMoveTheSelectionAndTheWheelStopsAtBothEnds) {
    using Key = AccountListRows::Key;
    const std::tuple<qint64, Key, QStringList> cases[] = {
        {-1, Key::Down, {"change 0"}}, {-1, Key::Up, {}},       {0, Key::Up, {}},
        {13, Key::Down, {}},           {5, Key::Down, {"change 6"}}, {5, Key::Up, {"change 4"}},
        {5, Key::Other, {}},
    };
    for (const auto& [from, key, expected] : cases) {
        list.mListIndex = from;
        // The result is false whether or not the selection moves. Of the 14 rows, 13 is the last,
        // so Down stays silent there, and Up does nothing at row 0 or without a selection.
        EXPECT_FALSE(list.Event_KeyDown(key));
        EXPECT_EQ(events.take(), expected) << from;
    }
    list.mListIndex = 13;
    list.Event_KeyDown(Key::Down);
    EXPECT_EQ(list.ScrollAt, 0) << "keys never scroll";
    AccountListRows empty;
    Events none(empty);
    // Down from -1 would select row 0, which an empty list does not have, so nothing is raised.
    empty.Event_KeyDown(Key::Down);
    EXPECT_TRUE(none.log.isEmpty());

    list.MaxScrollAt = 188;
    // Steps add up from one case to the next at 6 pixels per unit: 0 + 6 = 6, then + 12 = 18, then
    // - 6 = 12. The large deltas are held at 0 and at MaxScrollAt.
    for (auto [delta, at] : {std::pair{1, 6}, {2, 18}, {-1, 12}, {-100, 0}, {1000, 188}}) {
        EXPECT_FALSE(list.Event_MouseWheel(delta));
        EXPECT_EQ(list.ScrollAt, at) << delta;
    }
}

}  // namespace
