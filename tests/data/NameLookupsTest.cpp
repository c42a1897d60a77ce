/*
 * Checks how account and payee names turn into record IDs: the lookup by name, the check that a
 * name is free, the splitting of a full name, and the filter on account types. Most tests put rows
 * into a temporary company file, call the static functions of Globals, and compare the returned ID
 * with the one the insert gave. Zero means nothing was found, while -1 is what a cancelled picker
 * gives back. The picker is a global hook, so the fixture clears it after each test. Payee lookups
 * also write: an unknown name becomes a new person inside a transaction left open for the caller.
 */
#include "data/NameLookups.h"

#include "app/AppCore.h"
#include "support/LedgerBuilder.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

namespace {

class NameLookupsTest : public ::testing::Test {
protected:
    // The picker lives in static state that outlasts the fixture. Left set, it would answer in
    // later tests that expect no picker.
    void TearDown() override { Globals::setSelectAccountByNamePrompt({}); }
    qint64 addAccount(const QString& name) { return ledger.account({.name = name}); }
    qint64 addPerson(const QString& first, const QString& last) {
        return ledger.person({.first = first, .last = last});
    }
    // Counts through the same connection as the lookups, so people not yet committed are included.
    int peopleCount() { return file.db().scalar(QStringLiteral("SELECT COUNT(*) FROM People")).toInt(); }
    // Members are built in this order and destroyed in reverse, so the file exists for the whole
    // life of the ledger.
    TempCompanyFile file;
    LedgerBuilder ledger;
};

TEST_F(NameLookupsTest, AccountNamesMatchExactlyOrIgnoringCaseButNeverAsPatterns) {
    const qint64 rent = addAccount(QStringLiteral("Office Rent"));
    const qint64 quoted = addAccount(QStringLiteral("O'Brien's Fees"));
    const qint64 percent = addAccount(QStringLiteral("50% Off"));
    const qint64 underscore = addAccount(QStringLiteral("Under_score"));
    const qint64 trailing = addAccount(QStringLiteral("Trailing "));
    // These two differ in case alone, and the order of insertion matters: the lower-case one gets
    // the lower ID, which the "Mixed Case" row below relies on.
    const qint64 mixedLower = addAccount(QStringLiteral("mixed case"));
    const qint64 mixedUpper = addAccount(QStringLiteral("MIXED CASE"));

    struct Case {
        const char* name;
        qint64 found;     // FindAccountFromName, asking not allowed
        bool freeForNew;  // CheckSaveAccount for a new account
    };
    // The two columns differ on purpose. "office rent" finds the account, because lookup falls
    // back to ignoring case, yet it may still be given to a new account, because only an exact
    // match counts as taken. The rows with %, _ and quotes show that such characters are compared
    // as plain text, and the ones with a trailing blank that nothing is trimmed.
    const Case cases[] = {
        {"Office Rent", rent, false},
        {"office rent", rent, true},  // found ignoring case; still a different name
        {"Office Rent ", 0, true},
        {"Off_ce Rent", 0, true},
        {"Office%", 0, true},
        {"O'Brien's Fees", quoted, false},
        {"o'brien's fees", quoted, true},
        {"50% Off", percent, false},
        {"50_ Off", 0, true},
        {"Under_score", underscore, false},
        {"UnderXscore", 0, true},
        {"Trailing ", trailing, false},
        {"Trailing", 0, true},
        {"MIXED CASE", mixedUpper, false},  // exact match before the one ignoring case
        {"Mixed Case", mixedLower, true},   // lowest ID of the case-blind matches
        {"x' OR '1'='1", 0, true},
        {"", 0, true},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(Globals::FindAccountFromName(name, false), c.found) << c.name;
        EXPECT_EQ(Globals::CheckSaveAccount(name, -1, false), c.freeForNew) << c.name;
        // Only names held exactly are checked again, now with the holder's own ID: an account
        // saved unchanged must not clash with itself.
        if (c.found && !c.freeForNew) {
            EXPECT_TRUE(Globals::CheckSaveAccount(name, c.found, false)) << c.name << " keeps its own name";
        }
    }
}

TEST_F(NameLookupsTest, TakenNameIsReportedWithTheExactMessage) {
    ScriptedUi ui;
    addAccount(QStringLiteral("Bank \"A\""));
    // 99 stands for an account other than the holder of the name, so the name counts as taken. The
    // last argument asks for the message to be shown.
    EXPECT_FALSE(Globals::CheckSaveAccount(QStringLiteral("Bank \"A\""), 99, true));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0],
              QStringLiteral("That name is already in use!\r\rAnother Account in this file already has "
                             "the name \"Bank \"A\".\" Please choose a different name for this "
                             "Account."));
    // With reporting off the refusal is the same but silent, so the message count below stays at
    // 1.
    EXPECT_FALSE(Globals::CheckSaveAccount(QStringLiteral("Bank \"A\""), -1, false));
    EXPECT_EQ(ui.messages().size(), 1);
}

// When two accounts share a name, the check compares the caller's ID with the first holder. The
// lower ID may keep "Sales", while the higher one is refused although it already bears that name.
TEST_F(NameLookupsTest, DuplicateNamesBelongToTheLowerId) {
    const qint64 low = addAccount(QStringLiteral("Sales"));
    const qint64 high = addAccount(QStringLiteral("Sales"));
    EXPECT_EQ(Globals::FindAccountFromName(QStringLiteral("sales"), false), low);
    EXPECT_TRUE(Globals::CheckSaveAccount(QStringLiteral("Sales"), low, false));
    EXPECT_FALSE(Globals::CheckSaveAccount(QStringLiteral("Sales"), high, false));
}

TEST_F(NameLookupsTest, AskingOpensThePickerWithTheMissingName) {
    addAccount(QStringLiteral("Office Rent"));
    EXPECT_EQ(Globals::FindAccountFromName(QStringLiteral("Rent"), true), -1);  // no picker yet: as Cancel
    QStringList asked;
    // The lambda refers to the local list, so it must not be called once the test body has ended.
    // It is replaced further down, before that can happen.
    Globals::setSelectAccountByNamePrompt([&](const QString& name, int modein) {
        asked << QStringLiteral("%1|%2").arg(name).arg(modein);
        return qint64(7);
    });
    // The picker's answer is returned as it is. "Rent" reaches the picker because part of "Office
    // Rent" is no match.
    EXPECT_EQ(Globals::FindAccountFromName(QStringLiteral("Rent"), true), 7);
    EXPECT_EQ(Globals::FindAccountFromName(QStringLiteral("Rent"), false), 0);
    Globals::setSelectAccountByNamePrompt([](const QString&, int) { return qint64(-1); });
    EXPECT_EQ(Globals::FindAccountFromName(QStringLiteral("Rent"), true), -1);
    // One entry shows that the call with asking off did not open the picker. The second part is
    // the mode the picker was given, -1.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Rent|-1")});
}

TEST_F(NameLookupsTest, SplitNames) {
    struct Case {
        const char *name, *first, *last;
    };
    // A single comma followed by a blank splits first, so "A, B C" gives "A" and "B C". Without
    // one, a single blank splits: "A B" gives "A" and "B", and " A" gives an empty first name.
    // Text with more separators, or none, stays whole as the first name, as "A B C" and "A,B" do.
    const Case cases[] = {
        {"A, B", "A", "B"},   {"A B", "A", "B"}, {"A  B", "A  B", ""},   {" A", "", "A"},    {"A B C", "A B C", ""},
        {"Anna", "Anna", ""}, {"", "", ""},      {"A, B C", "A", "B C"}, {"A,B", "A,B", ""}, {"A, B, C", "A, B, C", ""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(Globals::SplitNameFromString(name, QStringLiteral("First")), QString::fromLatin1(c.first)) << c.name;
        EXPECT_EQ(Globals::SplitNameFromString(name, QStringLiteral("last")), QString::fromLatin1(c.last)) << c.name;
        // A selector that is neither of the two above gives the last name as well.
        EXPECT_EQ(Globals::SplitNameFromString(name, QStringLiteral("anything")), QString::fromLatin1(c.last));
    }
}

TEST_F(NameLookupsTest, PayeesAreFoundOrAddedOnce) {
    const qint64 ab = addPerson(QStringLiteral("A"), QStringLiteral("B"));
    const qint64 quoted = addPerson(QStringLiteral("O'Hara"), QStringLiteral("50%_x"));
    // Committing here makes these two people the state that the rollback at the end returns to.
    ASSERT_TRUE(file.db().commit());
    // A first name, a last name or both joined by a blank is enough to match, ignoring case.
    EXPECT_EQ(Globals::FindPayeeFromName(QStringLiteral("A")), ab);
    EXPECT_EQ(Globals::FindPayeeFromName(QStringLiteral("B")), ab);
    EXPECT_EQ(Globals::FindPayeeFromName(QStringLiteral("a b")), ab);
    EXPECT_EQ(Globals::FindPayeeFromName(QStringLiteral("A, B")), ab);  // its own split finds it again
    EXPECT_EQ(Globals::FindPayeeFromName(QStringLiteral("o'hara 50%_X")), quoted);
    EXPECT_EQ(peopleCount(), 2);

    struct Case {
        const char *name, *first, *last;
    };
    // None of these match the people above. "B, A" splits into first name B and last name A, which
    // is not the person A B, and the two blanks in "A  B" keep it whole as a first name.
    const Case added[] = {
        {"B, A", "B", "A"},
        {"A  B", "A  B", ""},
        {"Carl Dee Eve", "Carl Dee Eve", ""},
        {"Fay, Gus", "Fay", "Gus"},
    };
    for (const Case& c : added) {
        const QString name = QString::fromLatin1(c.name);
        const qint64 id = Globals::FindPayeeFromName(name);
        // An ID above the last one inserted by hand proves that a new row was made rather than an
        // old one returned.
        ASSERT_GT(id, quoted) << c.name;
        const auto rows =
            file.db().query(QStringLiteral("SELECT Type, FirstName, LastName, Company FROM People WHERE ID = ?"), {id});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].value(QStringLiteral("Type")).toInt(), 3);
        EXPECT_EQ(rows[0].value(QStringLiteral("FirstName")).toString(), QString::fromLatin1(c.first));
        EXPECT_EQ(rows[0].value(QStringLiteral("LastName")).toString(), QString::fromLatin1(c.last));
        EXPECT_TRUE(rows[0].value(QStringLiteral("Company")).isNull());
        // Importing the same text again finds the person just added.
        EXPECT_EQ(Globals::FindPayeeFromName(name), id) << c.name;
    }
    // Two people from the start plus four added; the repeated lookups made no more.
    EXPECT_EQ(peopleCount(), 6);
    // The new people wait for the caller's commit.
    EXPECT_TRUE(file.db().inTransaction());
    ASSERT_TRUE(file.db().rollback());
    EXPECT_EQ(peopleCount(), 2);
}

// An import's run reads the people once: its answers must be the lookup's,
// the first person in ID order that any test matches, and a person it adds
// is found again by the names that follow.
TEST_F(NameLookupsTest, ARunsFinderAnswersAsTheLookupDoes) {
    const qint64 kim = addPerson(QStringLiteral("Kim"), QStringLiteral("Lee"));
    const qint64 lee = addPerson(QStringLiteral("Lee"), QStringLiteral("Park"));
    const qint64 jo = addPerson(QStringLiteral("Jo"), QString());
    ASSERT_TRUE(file.db().commit());
    Globals::PayeeFinder finder(file.db());
    EXPECT_EQ(finder.find(QStringLiteral("lee")), kim);  // Kim's last name comes before Lee's first
    EXPECT_EQ(finder.find(QStringLiteral("LEE PARK")), lee);
    EXPECT_EQ(finder.find(QStringLiteral("Park")), lee);
    EXPECT_EQ(finder.find(QStringLiteral("jo")), jo);
    EXPECT_EQ(finder.find(QStringLiteral(" ")), 0);
    // The finder adds unknown people too. Its own list must take in the new person, or the
    // spellings below would each add another.
    const qint64 added = finder.find(QStringLiteral("Ray, Sun"));
    EXPECT_GT(added, jo);
    for (const char* again : {"Ray, Sun", "ray sun", "Ray", "SUN"})
        EXPECT_EQ(finder.find(QString::fromLatin1(again)), added) << again;
    // The plain lookup agrees because the finder wrote the person to the table, not just to its
    // list.
    EXPECT_EQ(Globals::FindPayeeFromName(QStringLiteral("ray sun")), added);
    EXPECT_EQ(peopleCount(), 4);
}

TEST_F(NameLookupsTest, NoNameIsNoPerson) {
    // "Boss1" and "Fee" have an empty last name: an empty payee must not
    // take them, nor add a nameless person.
    addPerson(QStringLiteral("Boss1"), QString());
    addPerson(QStringLiteral("Fee"), QString());
    ASSERT_TRUE(file.db().commit());
    for (const char* name : {"", " ", "\t"})
        EXPECT_EQ(Globals::FindPayeeFromName(QString::fromLatin1(name)), 0) << name;
    EXPECT_EQ(peopleCount(), 2);
}

TEST_F(NameLookupsTest, FailuresGiveTheFixedAnswers) {
    addAccount(QStringLiteral("Rent"));
    // Renaming a table makes later queries on it fail while the database itself stays open. That
    // is a different case from having no database, which comes last.
    file.db().execute(QStringLiteral("ALTER TABLE People RENAME TO Elsewhere"));
    EXPECT_EQ(Globals::FindPayeeFromName(QStringLiteral("Anna")), 0);
    file.db().execute(QStringLiteral("ALTER TABLE Dorivori RENAME TO Nowhere"));
    EXPECT_EQ(Globals::FindAccountFromName(QStringLiteral("Rent"), false), 0);
    {
        // Names that could not be read are no answer that a name is free:
        // the name is refused and the user told, or, unasked, the failure
        // passes on to the action that would have made the account.
        ScriptedUi ui;
        EXPECT_FALSE(Globals::CheckSaveAccount(QStringLiteral("Rent"), -1, true));
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(ui.messages().front().startsWith(
            QStringLiteral("The account \"Rent\" could not be read from the company file.")))
            << ui.messages().front().toStdString();
        EXPECT_THROW(Globals::CheckSaveAccount(QStringLiteral("Rent"), -1, false), db::DatabaseError);
    }

    AppCore::instance().OrdersDB.reset();
    Globals::setSelectAccountByNamePrompt([](const QString&, int) { return qint64(3); });
    // Without a database the lookup gives 0 before asking, so the picker's 3 is not seen.
    EXPECT_EQ(Globals::FindAccountFromName(QStringLiteral("Rent"), true), 0);
    EXPECT_EQ(Globals::FindPayeeFromName(QStringLiteral("Anna")), 0);
    // Having no database accepts the name, unlike the unreadable table above, which refuses it.
    EXPECT_TRUE(Globals::CheckSaveAccount(QStringLiteral("Rent"), -1, true));
}

// An empty filter passes the types tried here, even -1. The others pass a fixed set and ignore
// case: "bank" takes 0 and 2 but not 3, "expense" takes 3 and 4, and "bankinc" takes 1 and 3 but
// not 4. No database is needed, hence no fixture.
TEST(NameLookupsFilter, AccountTypeFilters) {
    struct Case {
        int type;
        const char* filter;
        bool passes;
    };
    const Case cases[] = {
        {5, "", true},         {9, "", true},        {0, "bank", true},    {2, "Bank", true},
        {3, "bank", false},    {5, "bank", false},   {3, "expense", true}, {4, "EXPENSE", true},
        {0, "expense", false}, {3, "BankInc", true}, {1, "bankinc", true}, {4, "bankinc", false},
        {7, "bankinc", false}, {0, "other", false},  {-1, "", true},       {12, "bank", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Globals::checkAccountMatchTypeFilter(c.type, QString::fromLatin1(c.filter)), c.passes)
            << c.type << " " << c.filter;
}

}  // namespace
