/*
 * Checks the account, file routing and listing functions behind the setup assistant without
 * opening its window. Each test works on a temporary company file that LedgerBuilder fills, calls
 * SetupAssistant, and reads the tables back through the fixture's helpers. Those helpers list
 * accounts in ID order, so rows the call added come after the ones that were there, and the tests
 * cut the earlier ones off by count or by highest ID. Transactions matter as much as rows: the
 * tests commit their own setup first, so that a rollback or an open transaction seen later comes
 * from the code under test.
 */
#include "base/localizations.h"
#include "data/AccountType.h"
#include "settings/SetupAssistant.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Gives each test its own company file, scripted user interface, fixed clock and fixed locale.
// TearDown() empties the table of translated strings, which is shared by the whole process; a
// translation set by one test would otherwise change account names in the next.
class SetupAssistantTest : public ::testing::Test {
protected:
    void TearDown() override { localizations::clearlocalstrings(); }

    db::Database& db() const { return file.db(); }

    // "Name|Type|AccountAttachedTo|Association" of every account, by ID.
    QStringList accounts() const {
        QStringList out;
        for (const auto& row : db().query(QStringLiteral(
                 "SELECT Name, Type, AccountAttachedTo, Association FROM Dorivori ORDER BY ID")))
            out << QStringList{row.values.at(0).toString(), row.values.at(1).toString(), row.values.at(2).toString(),
                               row.values.at(3).toString()}
                       .join(QLatin1Char('|'));
        return out;
    }
    qint64 idOf(const QString& name) const {
        // Gives 0 when no account has the name, because an empty result converts to 0;
        // markerWasCommitted() depends on that.
        return db().scalar(QStringLiteral("SELECT ID FROM Dorivori WHERE Name = ?"), {name}).toLongLong();
    }
    // Child name -> parent name of every sub-account.
    QMap<QString, QString> nesting() const {
        QMap<QString, QString> out;
        // The inner join leaves out top-level accounts, since their -1 matches no ID. The map is
        // keyed by child name, so looking up a top-level account gives an empty string.
        for (const auto& row : db().query(
                 QStringLiteral("SELECT c.Name, p.Name FROM Dorivori c JOIN Dorivori p ON c.AccountAttachedTo = p.ID")))
            out.insert(row.values.at(0).toString(), row.values.at(1).toString());
        return out;
    }
    // A row written and left pending: still there after a rollback only if
    // something committed it.
    void leavePendingMarker() { LedgerBuilder(db()).account({.type = AccountType::Asset, .name = "Marker"}); }
    // Rolls back first, which throws away whatever is still pending. Call it after the rows under
    // test have been read, and after leavePendingMarker().
    bool markerWasCommitted() {
        db().rollback();
        return idOf(QStringLiteral("Marker")) != 0;
    }

    TempCompanyFile file;
    ScriptedUi ui;
    // This moment shows up as the start date "2026-03-14 09:26:53" in the expected default bank
    // account.
    PinnedClock clock{2026, 3, 14, 9, 26, 53};
    PinnedLocale locale{"en_US"};
};

// The five sub-accounts of the full preset and their two parents. With 3 income and 15 expense
// accounts at the top level they make up the 23.
const QMap<QString, QString> kPresetNesting{
    {"Accounting Fees", "Professional Fees"},
    {"Legal Fees", "Professional Fees"},
    {"Other Professional Fees", "Professional Fees"},
    {"Gas and Electric Expenses", "Utility Expenses"},
    {"Water", "Utility Expenses"},
};

// ---- equity accounts ---------------------------------------------------------------

TEST_F(SetupAssistantTest, EquityAccountsAreAddedOnceWhateverTheLetterCase) {
    struct Case {
        QStringList existing;
        QStringList added;
    };
    const Case cases[] = {
        {{}, {"Capital Stock|9|-1|None", "Opening Balance Equity|9|-1|None"}},
        {{"capital stock"}, {"Opening Balance Equity|9|-1|None"}},
        {{"Capital Stock", "OPENING BALANCE EQUITY"}, {}},
    };
    for (const Case& c : cases) {
        db().execute(QStringLiteral("DELETE FROM Dorivori"));
        for (const QString& name : c.existing)
            LedgerBuilder(db()).account({.type = AccountType::Equity, .name = name});
        // Commits the setup, so that an open transaction found after the calls could not be the
        // test's own.
        ASSERT_TRUE(db().commit());
        const QStringList before = accounts();

        ASSERT_TRUE(SetupAssistant::AddEquityAccounts());
        // The second call has to find the names the first one wrote and add nothing.
        ASSERT_TRUE(SetupAssistant::AddEquityAccounts());  // prepared twice
        EXPECT_FALSE(db().inTransaction());
        // mid() skips the rows that were there before. With "capital stock" present that is one
        // row, and what follows must be Opening Balance Equity alone: the other name counts as
        // present despite its small letters.
        EXPECT_EQ(accounts().mid(before.size()), c.added) << c.existing.join(',').toStdString();
    }
    // Nothing but the four columns is written.
    db().execute(QStringLiteral("DELETE FROM Dorivori"));
    ASSERT_TRUE(SetupAssistant::AddEquityAccounts());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE TotalsFields IS NULL AND StartDate IS "
                                         "NULL AND Taxable IS NULL AND Inactive IS NULL AND StartingBalance IS NULL"))
                  .toInt(),
              2);
}

// ---- default accounts ------------------------------------------------------------------

TEST_F(SetupAssistantTest, DefaultAccountsFillOnlyTheMissingKinds) {
    struct Case {
        const char* what;
        std::function<void(LedgerBuilder&)> existing;
        QStringList added;  // Name|Type|TotalsFields|StartDate|Taxable|Inactive
    };
    // The expected rows are in the order of insertion: bank, expense, income. The start date is
    // filled for the bank account and empty for the other two.
    const Case cases[] = {
        {"none",
         [](LedgerBuilder&) {},
         {"Default Bank Account|0|0,2,3,5,7,4,|2026-03-14 09:26:53|0|0",
          "Default Expense Account|4|7,17,13,20,9,18,||1|0", "Default Income Account|3|7,17,13,20,9,18,||1|0"}},
        {"two banks",
         [](LedgerBuilder& l) {
             l.account(AccountType::Bank);
             l.account(AccountType::Bank);
         },
         {"Default Expense Account|4|7,17,13,20,9,18,||1|0", "Default Income Account|3|7,17,13,20,9,18,||1|0"}},
        {"an inactive bank sub-account",
         [](LedgerBuilder& l) {
             // A bank account that is both inactive and nested still counts as a bank, so with
             // income and expense present nothing is missing.
             const qint64 parent = l.account(AccountType::Asset);
             l.account({.type = AccountType::Bank, .parent = parent, .inactive = true});
             l.account(AccountType::Income);
             l.account(AccountType::Expense);
         },
         {}},
    };
    for (const Case& c : cases) {
        db().execute(QStringLiteral("DELETE FROM Dorivori"));
        LedgerBuilder ledger(db());
        c.existing(ledger);
        ASSERT_TRUE(db().commit());
        // The highest ID before the call separates old rows from added ones; COALESCE turns the
        // null of an empty table into 0.
        const qint64 last = db().scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM Dorivori")).toLongLong();
        // Written after the commit and left uncommitted, so its survival depends on what the call
        // does. Its ID is above `last` too, which is why the query below leaves it out by name.
        leavePendingMarker();

        EXPECT_TRUE(SetupAssistant::CheckSetupBasicDorivori()) << c.what;

        QStringList added;
        for (const auto& row : db().query(
                 QStringLiteral("SELECT Name, Type, TotalsFields, StartDate, Taxable, Inactive, Association, "
                                "AccountAttachedTo FROM Dorivori WHERE ID > ? AND Name != 'Marker' ORDER BY ID"),
                 {last})) {
            added << QStringList{row.values.at(0).toString(), row.values.at(1).toString(), row.values.at(2).toString(),
                                 row.values.at(3).toString(), row.values.at(4).toString(), row.values.at(5).toString()}
                         .join('|');
            EXPECT_EQ(row.values.at(6).toString(), "None");
            EXPECT_EQ(row.values.at(7).toInt(), -1);
        }
        EXPECT_EQ(added, c.added) << c.what;
        // A commit happens exactly when something was added.
        EXPECT_EQ(markerWasCommitted(), !c.added.isEmpty()) << c.what;
        // The marker survives in the cases where the call committed, so it is removed before the
        // next one.
        db().execute(QStringLiteral("DELETE FROM Dorivori WHERE Name = 'Marker'"));
        ASSERT_TRUE(db().commit());
    }
}

// ---- presets ------------------------------------------------------------------------------

TEST_F(SetupAssistantTest, TheFullSetAddsTwentyThreeAccountsNestedUnderTheirParents) {
    // Puts two equity rows in front of the presets. The counts below leave them out by type, and
    // the row comparison skips them with mid(2).
    ASSERT_TRUE(SetupAssistant::AddEquityAccounts());
    ASSERT_TRUE(SetupAssistant::DoAddPresetList(0));
    // Appends a condition to the query for income and expense accounts; "1" holds for all of them.
    const auto count = [this](const char* where) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Type IN (3, 4) AND ") +
                           QLatin1String(where))
            .toInt();
    };
    EXPECT_EQ(count("1"), 23);
    EXPECT_EQ(count("AccountAttachedTo = -1 AND Type = 3"), 3);
    EXPECT_EQ(count("AccountAttachedTo = -1 AND Type = 4"), 15);
    EXPECT_EQ(count("Association = 'None' AND TotalsFields IS NULL AND Taxable IS NULL"), 23);
    EXPECT_EQ(nesting(), kPresetNesting);
    // Table order is insertion order.
    const QVector<SetupAssistant::PresetEntry> table = SetupAssistant::presetTable();
    // Asserted, not just expected, because the loop below takes its range from this table and
    // indexes the rows read from the file with it.
    ASSERT_EQ(table.size(), 23);
    const QStringList rows = accounts().mid(2);
    // The closing bar in the compared prefix makes the type match in full: "|3|" does not accept a
    // type of 30.
    for (int i = 0; i < table.size(); ++i)
        EXPECT_TRUE(rows.at(i).startsWith(table.at(i).name + '|' + QString::number(table.at(i).type) + '|')) << i;
}

TEST_F(SetupAssistantTest, IncomeThenExpenseGivesTheFullSetAndNoSetAddsTwice) {
    // Tag 1 adds the 3 income accounts and tag 2 the 20 expense accounts, together the same 23 as
    // tag 0.
    ASSERT_TRUE(SetupAssistant::DoAddPresetList(1));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori")).toInt(), 3);
    ASSERT_TRUE(SetupAssistant::DoAddPresetList(2));
    const QStringList both = accounts();
    EXPECT_EQ(both.size(), 23);
    EXPECT_EQ(nesting(), kPresetNesting);
    // Tags 0 to 2 find all their names present. 7 belongs to no preset row; it has to succeed as
    // well and leave the accounts alone.
    for (int tag : {0, 1, 2, 7}) {
        ASSERT_TRUE(SetupAssistant::DoAddPresetList(tag));
        EXPECT_EQ(accounts(), both) << tag;
    }
}

TEST_F(SetupAssistantTest, ExistingAccountsAreKeptAndOnlyATopLevelExpenseParentTakesSubAccounts) {
    struct Case {
        const char* what;
        std::function<void(LedgerBuilder&)> existing;
        QString feesParent;  // parent of "Accounting Fees"; empty: top level
    };
    // An existing "Professional Fees" is kept in the first three cases, but it takes the fee
    // accounts as children just in the first, where it is an expense account at the top level. In
    // the other two they go to the top level themselves. In the last case the preset creates the
    // parent, so they nest as usual.
    const Case cases[] = {
        {"top-level expense",
         [](LedgerBuilder& l) { l.account({.type = AccountType::Expense, .name = "Professional Fees"}); },
         "Professional Fees"},
        {"income of that name",
         [](LedgerBuilder& l) { l.account({.type = AccountType::Income, .name = "Professional Fees"}); }, ""},
        {"expense sub-account of that name",
         [](LedgerBuilder& l) {
             const qint64 top = l.account({.type = AccountType::Expense, .name = "Overheads"});
             // Nested under "Overheads", so the name is taken but the account cannot serve as a
             // parent.
             l.account({.type = AccountType::Expense, .name = "Professional Fees", .parent = top});
         },
         ""},
        {"an existing fee and a lower-case income",
         [](LedgerBuilder& l) {
             // The type plays no part in the check for an existing name: a bank account called
             // "Legal Fees" keeps the preset from adding its own.
             l.account({.type = AccountType::Bank, .name = "Legal Fees"});
             l.account({.type = AccountType::Income, .name = "general income"});
         },
         "Professional Fees"},
    };
    for (const Case& c : cases) {
        db().execute(QStringLiteral("DELETE FROM Dorivori"));
        LedgerBuilder ledger(db());
        c.existing(ledger);
        ASSERT_TRUE(db().commit());
        const int before = accounts().size();
        ASSERT_TRUE(SetupAssistant::DoAddPresetList(0)) << c.what;
        const auto named = [this](const char* name) {
            return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name = ?"), {QString(name)}).toInt();
        };
        EXPECT_EQ(named("Professional Fees"), 1) << c.what;
        EXPECT_EQ(named("Legal Fees"), 1) << c.what;
        EXPECT_EQ(named("Other Professional Fees"), 1) << c.what;
        // For a fee account at the top level value() finds no entry and returns an empty string,
        // which equals the "" in the table.
        EXPECT_EQ(nesting().value(QStringLiteral("Accounting Fees")), c.feesParent) << c.what;
        EXPECT_EQ(nesting().value(QStringLiteral("Other Professional Fees")), c.feesParent) << c.what;
        // No case touches the utility accounts, so their nesting has to come out the same
        // throughout.
        EXPECT_EQ(nesting().value(QStringLiteral("Water")), "Utility Expenses") << c.what;
        // One preset name was there already in every case.
        EXPECT_EQ(accounts().size() - before, 22)
            << c.what;
    }
    // Looks at what the last case left behind. "general income" did not stop "General Income" from
    // being added, so preset names are compared with regard to case, unlike the equity accounts.
    // That is also why that case adds 22 and not 21.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name = 'General Income'")).toInt(), 1);
}

TEST_F(SetupAssistantTest, ATranslatedNameWithAnApostropheIsFoundTheSecondTime) {
    // An apostrophe ends a quoted SQL string, so these names would break a statement that had them
    // pasted in. The second pass of the loop has to find them again and not add them twice.
    localizations::setlocalstrings({{QStringLiteral("Rent"), QStringLiteral("Rent's")},
                                    {QStringLiteral("Capital Stock"), QStringLiteral("Owner's Capital")}});
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(SetupAssistant::DoAddPresetList(2));
        ASSERT_TRUE(SetupAssistant::AddEquityAccounts());
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name = ?"), {"Rent's"}).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name = ?"), {"Owner's Capital"}).toInt(),
              1);
    // 20 expense accounts and 2 equity accounts, unchanged by the second pass.
    EXPECT_EQ(accounts().size(), 22);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(SetupAssistantTest, AFailureHalfWayThroughAPresetLeavesNoneOfItAndIsShown) {
    // RAISE(ABORT) undoes just the refused insert and keeps earlier ones in the open transaction.
    // An empty table afterwards therefore shows that DoAddPresetList() rolled back the accounts it
    // had already added.
    db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Dorivori WHEN NEW.Name = 'Insurance' BEGIN "
                                "SELECT RAISE(ABORT, 'refused'); END"));
    // Creating a trigger is part of the transaction in SQLite; left uncommitted, it would vanish
    // with the rollback it is meant to provoke.
    ASSERT_TRUE(db().commit());
    EXPECT_FALSE(SetupAssistant::DoAddPresetList(0));
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(accounts(), QStringList());
    // Asserted because first() on an empty list is not allowed.
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().first().startsWith("Database Error: ")) << ui.messages().first().toStdString();

    // Leaving the assistant after such a failure: also shown, rolled back.
    db().execute(QStringLiteral("CREATE TRIGGER refuseIncome BEFORE INSERT ON Dorivori WHEN NEW.Type = 3 BEGIN "
                                "SELECT RAISE(ABORT, 'refused'); END"));
    ASSERT_TRUE(db().commit());
    // Income is the last default account to be added, so the bank and expense accounts are already
    // in when the refusal comes, and both have to disappear again.
    EXPECT_FALSE(SetupAssistant::CheckSetupBasicDorivori());
    EXPECT_EQ(accounts(), QStringList());
    EXPECT_EQ(ui.messages().size(), 2);
}

TEST_F(SetupAssistantTest, TheThreePresetRowsAreTaggedInOrder) {
    const QVector<SetupAssistant::PresetRow> rows = SetupAssistant::presetRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].text, "General Income and Expense Set");
    EXPECT_EQ(rows[1].text, "General Income Set");
    EXPECT_EQ(rows[2].text, "General Expense Set");
    // The tag is what DoAddPresetList() takes: 0 for both kinds, 1 for income, 2 for expense. A
    // changed order here would make a row add a different set from the one it names.
    EXPECT_EQ(QVector<int>({rows[0].tag, rows[1].tag, rows[2].tag}), QVector<int>({0, 1, 2}));
}

// ---- files ---------------------------------------------------------------------------------

TEST_F(SetupAssistantTest, AChosenFileGoesWhereItsPageAndNameSay) {
    using SetupAssistant::FileRoute;
    using SetupAssistant::ImportPage;
    // `mode` is filled for IIF files on the accounts and people pages and empty elsewhere.
    // `importAs` has a value for delimited files alone, set by the page: 0 for accounts, 3 for
    // people, 1 for transactions. Other routes carry -1.
    struct Case {
        ImportPage page;
        const char* file;
        FileRoute::Kind kind;
        const char* mode;
        int importAs;
    };
    // The ending decides, whatever its letter case: "A.IIF" is an IIF file, while "a.iif.txt" and
    // a file simply called "iif" are not. A QIF file is recognised on the transactions page and
    // treated as delimited text on the other two. An empty name, as when no file is chosen, leads
    // nowhere.
    const Case cases[] = {
        {ImportPage::Dorivori, "/data/A.IIF", FileRoute::IIF, "dorivori", -1},
        {ImportPage::Dorivori, "/data/a.iif.txt", FileRoute::Delimited, "", 0},
        {ImportPage::Dorivori, "/data/iif", FileRoute::Delimited, "", 0},
        {ImportPage::Dorivori, "/data/a.qif", FileRoute::Delimited, "", 0},
        {ImportPage::Dorivori, "", FileRoute::Nothing, "", -1},
        {ImportPage::People, "/data/PAYROLL.IIF", FileRoute::IIF, "people", -1},
        {ImportPage::People, "/data/people.qif", FileRoute::Delimited, "", 3},
        {ImportPage::People, "/data/people.txt", FileRoute::Delimited, "", 3},
        {ImportPage::People, "/data/iif", FileRoute::Delimited, "", 3},
        {ImportPage::Transactions, "/data/ledger.QIF", FileRoute::QIF, "", -1},
        {ImportPage::Transactions, "/data/ledger.iif", FileRoute::IIF, "", -1},
        {ImportPage::Transactions, "/data/ledger.csv", FileRoute::Delimited, "", 1},
        {ImportPage::Transactions, "", FileRoute::Nothing, "", -1},
    };
    for (const Case& c : cases) {
        const FileRoute route = SetupAssistant::routeFile(c.page, QString::fromUtf8(c.file));
        EXPECT_EQ(route.kind, c.kind) << c.file;
        EXPECT_EQ(route.mode, QString::fromUtf8(c.mode)) << c.file;
        EXPECT_EQ(route.importAs, c.importAs) << c.file;
    }
}

// ---- people and transactions ----------------------------------------------------------------

TEST_F(SetupAssistantTest, PeopleRowsNameEachPersonAndGroupByType) {
    LedgerBuilder ledger(db());
    // The types are added out of order (3, 0, 2, 1, 7, -1), so rows that come back sorted by type
    // cannot just be in ID order.
    const qint64 other = ledger.person({.type = 3, .first = "Zed"});
    // A person with a name is listed by it and the company is left out; with a company alone, as
    // for the next one, the company is shown with " (*)" after it.
    const qint64 ann = ledger.person({.type = 0, .first = "Ann", .company = "X"});
    const qint64 acme = ledger.person({.type = 2, .company = "Acme"});
    // No name and no company: the row is still listed, with an empty name.
    const qint64 blank = ledger.person({.type = 1});
    // Types outside 0 to 3, here 7 and -1, have no group heading but must not drop out of the
    // list.
    const qint64 seven = ledger.person({.type = 7, .first = "Sev", .last = "En"});
    const qint64 minus = ledger.person({.type = -1, .last = "Minus"});
    const QVector<SetupAssistant::PersonRow> rows = SetupAssistant::peopleRows(db());
    ASSERT_EQ(rows.size(), 6);
    QMap<qint64, QPair<QString, QString>> byId;
    for (const auto& row : rows)
        byId.insert(row.id, {row.name, row.group});
    EXPECT_EQ(byId.value(ann), qMakePair(QString("Ann"), QString("Vendors")));
    EXPECT_EQ(byId.value(acme), qMakePair(QString("Acme (*)"), QString("Customers")));
    EXPECT_EQ(byId.value(blank), qMakePair(QString(""), QString("Employees")));
    EXPECT_EQ(byId.value(other), qMakePair(QString("Zed"), QString("Other")));
    EXPECT_EQ(byId.value(seven), qMakePair(QString("Sev En"), QString("")));
    EXPECT_EQ(byId.value(minus), qMakePair(QString("Minus"), QString("")));
    // By type: -1 first, then Vendors ... Other, then 7; within a type, any order.
    EXPECT_EQ(rows.first().id, minus);
    EXPECT_EQ(rows.at(1).id, ann);
    // Sorted by type the list runs -1, 0, 1, 2, 3, 7, so index 4 holds the person of type 3.
    EXPECT_EQ(rows.at(4).id, other);
    EXPECT_EQ(rows.last().id, seven);
}

TEST_F(SetupAssistantTest, EverySplitPartCountsAsAnEnteredTransaction) {
    EXPECT_EQ(SetupAssistant::transactionCountText(db()), "0 Entered Transactions");
    LedgerBuilder ledger(db());
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 rent = ledger.account(AccountType::Expense);
    ledger.transaction({.from = bank, .to = rent, .amount = 10});
    ledger.transaction({.from = bank, .to = rent, .amount = 20});
    // A split is stored as a head and its parts, all rows of their own. Head and two parts make 3,
    // and with the two plain transactions before them the count is 5.
    const qint64 head = ledger.transaction({.from = bank, .to = rent, .amount = 5, .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = bank, .to = rent, .amount = 3, .attachedTo = head});
    ledger.transaction({.from = bank, .to = rent, .amount = 2, .attachedTo = head});
    EXPECT_EQ(SetupAssistant::transactionCountText(db()), "5 Entered Transactions");
}

}  // namespace
