/*
 * Runs small IIF files of account and person lines through importQuickBooksFile and checks the
 * rows they leave in the Dorivori and People tables. Each test hands its text to import(), which
 * writes lists.iif and starts a run in one mode: "dorivori" takes ACCNT lines, "people" takes
 * VEND, EMP, CUST and OTHERNAME lines. Header lines starting with "!" name the columns of the
 * records below them, so several cases vary the header. Results are read back by SQL, and the
 * fixture's log and ui show recalculations and messages.
 */
#include "ImportFixture.h"

#include "import/IIFImport.h"

#include "data/ModYearSplit.h"

using ModDataDoers::importQuickBooksFile;

class IIFAccountsPeopleTest : public ImportFixture {
protected:
    void import(const QString& text, const QString& mode) {
        importQuickBooksFile(write(QStringLiteral("lists.iif"), text), mode);
    }
    struct AccountRow {
        int type;
        qint64 parent;
        double balance;
        QString description, association, totals;
        bool inactive, taxable;
    };
    std::optional<AccountRow> account(const QString& name) {
        const auto found = db().query(QStringLiteral("SELECT Type, AccountAttachedTo, StartingBalance, Description, "
                                                     "Association, TotalsFields, Inactive, Taxable FROM Dorivori "
                                                     "WHERE Name = ?"),
                                      {name});
        if (found.empty())
            return std::nullopt;
        // The indexes follow the column order of the SELECT above, so a column added or moved
        // there must move here too.
        const auto& v = found.front().values;
        return AccountRow{v[0].toInt(),    v[1].toLongLong(), v[2].toDouble(), v[3].toString(),
                          v[4].toString(), v[5].toString(),   v[6].toBool(),   v[7].toBool()};
    }
    qint64 accounts() { return count(QStringLiteral("SELECT COUNT(*) FROM Dorivori")); }
    qint64 people() { return count(QStringLiteral("SELECT COUNT(*) FROM People")); }
    // One person row's columns that the import may write, as "Column=value".
    QStringList person(qint64 id) {
        const auto found = db().query(QStringLiteral("SELECT Type, FirstName, LastName, Phone1, Phone2, Fax, Notes, "
                                                     "Address1, Address2, Company, Other1, Other2, Email FROM People "
                                                     "WHERE ID = ?"),
                                      {id});
        QStringList out;
        // NULL columns are left out while empty strings stay: "Company=" means the import wrote an
        // empty value, a missing entry means the column is still NULL. The row must exist, since
        // front() is taken unchecked.
        for (int i = 0; i < found.front().names.size(); ++i)
            if (!found.front().values[i].isNull())
                out << found.front().names[i] + QLatin1Char('=') + found.front().values[i].toString();
        return out;
    }
};

// Letter case does not matter, but the text is not trimmed: " BANK" with its leading blank gives
// -1, as do an empty and an unlisted type.
TEST(IIFTypes, MapToAccountTypeCodes) {
    const std::pair<const char*, const char*> cases[] = {
        {"BANK", "0"}, {"bank", "0"}, {"INC", "3"},  {"EXINC", "3"}, {"Exp", "4"},  {"EXEXP", "4"},
        {"AR", "5"},   {"ap", "6"},   {"CCARD", "-1"}, {"", "-1"},   {" BANK", "-1"}, {"OCASSET", "-1"},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(ModDataDoers::GetTallymoorTypeNumberFromQuickbooksType(QString::fromLatin1(text)),
                  QString::fromLatin1(code))
            << text;
}

TEST_F(IIFAccountsPeopleTest, AccountLinesBecomeTopLevelAccounts) {
    // Five ACCNT lines give three accounts: OCASSET and the empty type map to -1, and those lines
    // are passed over without a message.
    const qint64 before = accounts();
    import(QStringLiteral("!ACCNT\tNAME\tACCNTTYPE\tDESC\tOBAMOUNT\n"
                          "ACCNT\tSavings\tbank\tMy savings\t-50.25\n"
                          "ACCNT\tSales\tEXINC\t\t\n"
                          "ACCNT\tClients\tAR\t\t12\n"
                          "ACCNT\tOdd\tOCASSET\t\t\n"
                          "ACCNT\tNone\t\t\t\n"),
           QStringLiteral("dorivori"));
    EXPECT_EQ(accounts(), before + 3);
    const auto savings = account(QStringLiteral("Savings"));
    ASSERT_TRUE(savings);
    EXPECT_EQ(savings->type, 0);
    // An account without a parent holds -1 here, not 0.
    EXPECT_EQ(savings->parent, -1);
    EXPECT_DOUBLE_EQ(savings->balance, -50.25);
    EXPECT_EQ(savings->description, QStringLiteral("My savings"));
    EXPECT_EQ(savings->association, QStringLiteral("None"));
    EXPECT_EQ(savings->totals, QStringLiteral("0,2,3,5,7,4,"));
    EXPECT_FALSE(savings->inactive);
    EXPECT_TRUE(savings->taxable);
    const auto sales = account(QStringLiteral("Sales"));
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->type, 3);
    EXPECT_EQ(sales->totals, QStringLiteral("7,17,13,20,9,18,"));
    // An empty OBAMOUNT reads as 0, which is why Sales is missing from the recalculations expected
    // below.
    EXPECT_DOUBLE_EQ(sales->balance, 0);
    EXPECT_EQ(account(QStringLiteral("Clients"))->type, 5);
    EXPECT_EQ(account(QStringLiteral("Clients"))->totals, QStringLiteral("0,2,3,5,7,4,"));
    EXPECT_TRUE(ui.messages().isEmpty());
    // The accounts with an opening balance are recalculated over every year.
    const qint64 savingsId = Globals::FindAccountFromName(QStringLiteral("Savings"), false);
    const qint64 clientsId = Globals::FindAccountFromName(QStringLiteral("Clients"), false);
    EXPECT_EQ(logOf("recalc"), (QStringList{QStringLiteral("recalc %1 -2").arg(savingsId),
                                            QStringLiteral("recalc %1 -2").arg(clientsId)}));
    EXPECT_EQ(committed(QStringLiteral("Dorivori")), before + 3);
}

// A repeated name is passed over both within one file and in a later run. The empty name counts as
// a name too, so two nameless lines leave one row, and Checking, which the fixture already has,
// stays single.
TEST_F(IIFAccountsPeopleTest, ANameAlreadyInUseAddsNothing) {
    const QString header = QStringLiteral("!ACCNT\tNAME\tACCNTTYPE\n");
    import(header + "ACCNT\tSavings\tBANK\nACCNT\tSavings\tBANK\nACCNT\tsavings\tBANK\nACCNT\t\tBANK\nACCNT\t\tBANK\n"
                    "ACCNT\tChecking\tBANK\n",
           QStringLiteral("dorivori"));
    import(header + "ACCNT\tSavings\tBANK\n", QStringLiteral("dorivori"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name = 'Savings'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name = 'savings'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name = ''")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name = 'Checking'")), 1);
}

// Each kind of line is imported in its own mode only.
TEST_F(IIFAccountsPeopleTest, ModeGating) {
    // The lone !TRNS line starts a new header run and so replaces the first one. The ACCNT line
    // "Later" then has no columns to read, which is why "DORIVORI" expects 1 account and not 2.
    // That mode also shows that letter case is ignored.
    const QString text = QStringLiteral("!ACCNT\tNAME\tACCNTTYPE\n!VEND\tNAME\n!CUST\tNAME\n"
                                        "ACCNT\tSavings\tBANK\nVEND\tAcme\nCUST\tBob\n"
                                        "!TRNS\tNAME\nACCNT\tLater\tBANK\n");
    struct Case {
        const char* mode;
        qint64 accounts, people;
    } cases[] = {{"", 0, 0}, {"people", 0, 2}, {"DORIVORI", 1, 0}, {"other", 0, 0}};
    const qint64 accountsBefore = accounts();
    for (const Case& c : cases) {
        // Removes what the last case added and keeps the fixture's accounts, which works as long
        // as rent has the highest ID among them.
        db().execute(QStringLiteral("DELETE FROM Dorivori WHERE ID > ?"), {rent});
        db().execute(QStringLiteral("DELETE FROM People"));
        ASSERT_TRUE(db().commit());
        import(text, QString::fromLatin1(c.mode));
        EXPECT_EQ(accounts() - accountsBefore, c.accounts) << c.mode;
        EXPECT_EQ(people(), c.people) << c.mode;
    }
}

TEST_F(IIFAccountsPeopleTest, PersonColumnsByHeaderOrder) {
    // Two rules meet here. When different columns feed one field, the first in the header wins,
    // even if empty: BADDR2 beats a later SADDR2. When the same column is named twice, its later
    // value wins: ADDR2, ADDR2, BADDR2 give "second", neither "first" nor "b". A column the header
    // names but the line lacks is written as an empty string. NAME is split at a comma or a blank,
    // and the part before it goes to FirstName.
    struct Case {
        const char* name;
        QString text;
        QStringList columns;
    } cases[] = {
        {"types and the split name",
         "!OTHERNAME\tNAME\tPHONE1\tPHONE2\tFAXNUM\tNOTE\tCOMPANYNAME\tCUSTFIELD1\tCUSTFIELD2\n"
         "OTHERNAME\tSmith, John\t1\t2\t3\tn\tAcme\to1\to2\n",
         {"Type=3", "FirstName=Smith", "LastName=John", "Phone1=1", "Phone2=2", "Fax=3", "Notes=n", "Company=Acme",
          "Other1=o1", "Other2=o2"}},
        {"BADDR2 before SADDR2 wins even when empty", "!VEND\tBADDR2\tSADDR2\tSADDR3\nVEND\t\tship\tship3\n",
         {"Type=0", "Address1=", "Address2=ship3"}},
        {"NAME before FIRSTNAME and LASTNAME", "!EMP\tNAME\tFIRSTNAME\tLASTNAME\nEMP\tAnn Lee\tX\tY\n",
         {"Type=1", "FirstName=Ann", "LastName=Lee"}},
        {"FIRSTNAME and LASTNAME alone", "!CUST\tFIRSTNAME\tLASTNAME\nCUST\tAnn\tLee\n",
         {"Type=2", "FirstName=Ann", "LastName=Lee"}},
        {"a column named twice keeps the later value", "!CUST\tADDR2\tADDR2\tBADDR2\nCUST\tfirst\tsecond\tb\n",
         {"Type=2", "Address1=second"}},
        {"no header: only the type", "CUST\tAnn\n", {"Type=2"}},
        {"fewer fields than the header", "!CUST\tNAME\tPHONE1\tCOMPANYNAME\nCUST\tAnn\n",
         {"Type=2", "FirstName=Ann", "LastName=", "Phone1=", "Company="}},
        {"lower-case type and columns", "!vend\tcompanyname\nvend\tAcme\n", {"Type=0", "Company=Acme"}},
    };
    for (const Case& c : cases) {
        db().execute(QStringLiteral("DELETE FROM People"));
        ASSERT_TRUE(db().commit());
        import(c.text, QStringLiteral("people"));
        const qint64 id = count(QStringLiteral("SELECT MAX(ID) FROM People"));
        // Must stop the test on failure, because person() needs an existing row.
        ASSERT_EQ(people(), 1) << c.name;
        EXPECT_EQ(person(id), c.columns) << c.name;
    }
}

// People are not matched against existing rows as accounts are: two lines in two runs give four
// rows.
TEST_F(IIFAccountsPeopleTest, ImportingPeopleTwiceAddsThemTwice) {
    const QString text = QStringLiteral("!VEND\tNAME\nVEND\tAcme\nVEND\tAcme\n");
    import(text, QStringLiteral("people"));
    import(text, QStringLiteral("people"));
    EXPECT_EQ(people(), 4);
    EXPECT_EQ(committed(QStringLiteral("People")), 4);
}

// RAISE(ABORT) undoes only the refused insert and leaves the transaction open, so the lines before
// and after "Bad" are kept. The second trigger tests FirstName because that is where a one-word
// NAME ends up.
TEST_F(IIFAccountsPeopleTest, ARefusedLineIsUndoneAloneAndTheRunGoesOn) {
    inject(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Dorivori WHEN NEW.Name = 'Bad' "
                          "BEGIN SELECT RAISE(ABORT, 'no bad names'); END"));
    inject(QStringLiteral("CREATE TRIGGER refusePerson BEFORE INSERT ON People WHEN NEW.FirstName = 'Bad' "
                          "BEGIN SELECT RAISE(ABORT, 'no bad people'); END"));
    import(QStringLiteral("!ACCNT\tNAME\tACCNTTYPE\nACCNT\tFirst\tBANK\nACCNT\tBad\tBANK\nACCNT\tThird\tBANK\n"),
           QStringLiteral("dorivori"));
    EXPECT_TRUE(account(QStringLiteral("First")));
    EXPECT_FALSE(account(QStringLiteral("Bad")));
    EXPECT_TRUE(account(QStringLiteral("Third")));
    import(QStringLiteral("!VEND\tNAME\nVEND\tGood\nVEND\tBad\nVEND\tAlso\n"), QStringLiteral("people"));
    EXPECT_EQ(committed(QStringLiteral("People")), 2);
    ASSERT_EQ(ui.messages().size(), 2);
    EXPECT_TRUE(ui.messages()[0].contains(QStringLiteral("no bad names")));
    EXPECT_TRUE(ui.messages()[1].contains(QStringLiteral("no bad people")));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(IIFAccountsPeopleTest, AFailureThatUndoesTheTransactionEndsTheRunWithNothingKept) {
    // RAISE(ROLLBACK) ends the transaction itself, as a failing file does.
    inject(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Dorivori WHEN NEW.Name = 'Bad' "
                          "BEGIN SELECT RAISE(ROLLBACK, 'gone'); END"));
    // First had been inserted before the rollback took it away. Going on with Third would then
    // write it outside the lost transaction and leave one account more than before, so an
    // unchanged count proves both that First is gone and that the run stopped. The empty log shows
    // that no balance was recalculated.
    const qint64 before = accounts();
    import(QStringLiteral("!ACCNT\tNAME\tACCNTTYPE\nACCNT\tFirst\tBANK\nACCNT\tBad\tBANK\nACCNT\tThird\tBANK\n"),
           QStringLiteral("dorivori"));
    EXPECT_EQ(accounts(), before);
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(log.isEmpty());
}
