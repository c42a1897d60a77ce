/*
 * Runs the QIF importer on short bank files written to disk and checks what reaches the ledger:
 * transaction rows, people, messages and the log of recalculations. A test queues its replies
 * first, in answers for the account questions and in ui.answers for the message boxes, then
 * imports, then reads back rows(), picked, log and ui.shown. These lists and the database live
 * through a whole test, so a test that imports several times either clears them between runs or
 * counts the sum.
 */
#include "ImportFixture.h"

#include "import/QIFImport.h"

#include "data/ModYearSplit.h"

using ModDataDoers::importQIFFile;

class QIFImportTest : public ImportFixture {
protected:
    // The target account is chosen first; then any other questions.
    void import(const QString& text, qint64 target) {
        // Prepending lets a test queue its category answers before it calls import: with office
        // already queued, the list becomes checking, office, and the target question still gets
        // checking.
        answers.prepend(target);
        importQIFFile(write(QStringLiteral("bank.qif"), text), QString());
    }
};

TEST(QIFValues, GetValueFromQIFString) {
    // The first character is the line's code and is dropped, then at most one tab, so "P\t\tname"
    // keeps its second tab. A currency sign goes only from T and $ lines and only when it comes
    // next: "M$5 off" keeps its sign, and "T-$5.00" keeps it behind the minus. Spaces stay. The
    // euro literal is cut in two because a hex escape would otherwise take the digits 12 as part
    // of itself.
    const std::pair<const char*, const char*> cases[] = {
        {"T$1,234.56", "1,234.56"},
        {"$\xE2\x82\xAC" "12.00", "12.00"},
        {"T\xC2\xA3" "3", "3"},
        {"M$5 off", "$5 off"},
        {"T-$5.00", "-$5.00"},
        {"T\t$7", "7"},
        {"P\t\tname", "\tname"},
        {"t$1", "1"},
        {"D 1/2/25 ", " 1/2/25 "},
        {"^", ""},
        {"", ""},
    };
    for (const auto& [line, value] : cases)
        EXPECT_EQ(ModDataDoers::GetValueFromQIFString(QString::fromUtf8(line)), QString::fromUtf8(value)) << line;
}

TEST_F(QIFImportTest, CancellingTheTargetWritesNothing) {
    // The importer is called directly, since the import helper would queue a target. With no
    // answer waiting the account question counts as cancelled, and the unknown category must then
    // not be asked about either.
    importQIFFile(write(QStringLiteral("bank.qif"), QStringLiteral("D1/1/2025\nT5\nLUnknown\n^\n")), QString());
    EXPECT_EQ(picked, QStringList{QStringLiteral("|3")});
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(QIFImportTest, ARecordBecomesOneRowIntoTheTarget) {
    import(QStringLiteral("!Type:Bank\nD1/15/2025\nT$12.50\nPLandlord\nLRent\nMJanuary\nN101\nCX\n^\n"
                          "D1/16/2025\nT-$12.50\nLRent\n^\nD1/17/2025\nLRent\n^\n"),
           checking);
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    // Money runs from the category account to the target. A withdrawal keeps this direction and
    // carries a negative amount instead, as the second record shows with -12.5.
    EXPECT_EQ(r[0].to, checking);
    EXPECT_EQ(r[0].from, rent);
    EXPECT_DOUBLE_EQ(r[0].amount, 12.5);
    EXPECT_EQ(r[0].memo, QStringLiteral("January"));
    EXPECT_EQ(r[0].attachedTo, 0);
    EXPECT_EQ(r[0].date, QStringLiteral("2025-01-15 00:00:00"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM People WHERE FirstName = 'Landlord'")), 1);
    // count() returns the first value of any query, so here it fetches the new person's ID to
    // compare with the row's payee.
    EXPECT_EQ(r[0].payee, count(QStringLiteral("SELECT ID FROM People WHERE FirstName = 'Landlord'")));
    EXPECT_DOUBLE_EQ(r[1].amount, -12.5);
    EXPECT_DOUBLE_EQ(r[2].amount, 0);  // its own amount, not the last record's
    EXPECT_EQ(committed(QStringLiteral("Transactions")), 3);
}

TEST_F(QIFImportTest, SplitRecords) {
    // Two or more S lines give one row each: the first is the head, marked -2, and the later ones
    // hold the head's row ID. The record's own T and M are not used then, so the third part of the
    // first case, which has no $, gets 0 and not a share of the 99. A single S gives an ordinary
    // row marked 0, but its account, amount and memo still win over L, T and M.
    struct Case {
        const char* name;
        QString text;
        QStringList expected;  // "from amount memo attached" per row, attached as -2, 0 or "head"
    } cases[] = {
        {"three S, two $",
         "D1/1/2025\nT99\nLRent\nMrecord\nSRent\n$10\nEone\nSOffice Supplies\n$20\nEtwo\nSRent\n^\n",
         {"rent 10 one -2", "office 20 two head", "rent 0  head"}},
        {"one S is a plain row", "D1/1/2025\nT99\nLOffice Supplies\nMrecord\nSRent\n$7\nEsplit\n^\n",
         {"rent 7 split 0"}},
        {"$ and E before the first S are dropped", "D1/1/2025\n$5\nEearly\nSRent\n$6\nSRent\n^\n",
         {"rent 6  -2", "rent 0  head"}},
        {"lower-case codes", "d1/1/2025\nt3\nlRent\nmlow\n^\n", {"rent 3 low 0"}},
        // Each E and $ belongs to the S before it, however many a part lacks.
        {"a part without a memo",
         "D1/1/2025\nT30\nSRent\n$10\nSOffice Supplies\n$20\nEtwo\n^\n",
         {"rent 10  -2", "office 20 two head"}},
        {"a part without an amount",
         "D1/1/2025\nT20\nSRent\nEone\nSOffice Supplies\n$20\nEtwo\n^\n",
         {"rent 0 one -2", "office 20 two head"}},
    };
    for (const Case& c : cases) {
        // rows() would also return the rows of the case before, so they have to go first.
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ASSERT_TRUE(db().commit());
        import(c.text, checking);
        const auto r = rows();
        QStringList got;
        // Row IDs differ from case to case, so a link to the first row is written as "head"; a
        // link to anything else shows as its number and fails the comparison. An empty memo leaves
        // two blanks in a row, as in "rent 0  head".
        for (const auto& row : r)
            got << QStringLiteral("%1 %2 %3 %4")
                       .arg(row.from == rent ? QStringLiteral("rent") : row.from == office ? QStringLiteral("office")
                                                                                             : QString::number(row.from))
                       .arg(row.amount)
                       .arg(row.memo)
                       .arg(row.attachedTo > 0 && row.attachedTo == r[0].id ? QStringLiteral("head")
                                                                            : QString::number(row.attachedTo));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// An export of 1995-97 stays in the 1990s; the apostrophe marks the years
// from 2000 on, and space-padded days and years read too.
TEST_F(QIFImportTest, TwoDigitYearsKeepTheirMarkersMeaning) {
    import(QStringLiteral("!Type:Bank\nD12/03/95\nT1\nLRent\n^\nD8/ 1/97\nT2\nLRent\n^\nD1/15'04\nT3\nLRent\n^\n"
                          "D6/ 1' 0\nT4\nLRent\n^\nD2012/3/22\nT5\nLRent\n^\n"),
           checking);
    // The 04 and the 0 carry an apostrophe, so this file marks its 2000s and the plain 95 and 97
    // belong to the 1900s. The month comes first, making 8/ 1/97 the first of August, unless the
    // date opens with a four-digit year as 2012/3/22 does.
    QStringList dates;
    for (const auto& r : rows())
        dates << r.date.left(10);
    EXPECT_EQ(dates, (QStringList{"1995-12-03", "1997-08-01", "2004-01-15", "2000-06-01", "2012-03-22"}));
    EXPECT_TRUE(ui.shown.isEmpty());
}

// A file marks its 2000s with an apostrophe only if it uses one at all;
// a file of slash years alone puts them in the hundred years that end ten
// years after today (here 1936 to 2035). Four-digit years are read as
// written from 1900 to 2099; a year outside them is asked about before
// anything is written (here cancelled, so nothing is).
TEST_F(QIFImportTest, TwoDigitYearsAsTheFileMeansThem) {
    // The fixture's today is 2025-03-15, so the window for slash years ends in 2035: 35 becomes
    // 2035 while 36 falls back to 1936. One apostrophe anywhere turns the window off for the file:
    // 99 is then 1999, and '98 is 2098 although that lies far ahead.
    struct Case {
        const char* name;
        QStringList dates;     // the D lines of the file
        QStringList expected;  // the days written; empty: asked about and cancelled
        const char* asked;     // the explanation names these lines
    } cases[] = {
        {"slash years only", {"01/15/05", "12/31/99", "3/ 7/20"}, {"2005-01-15", "1999-12-31", "2020-03-07"}, ""},
        {"slash years at the window's ends",
         {"6/15/74", "12/31/35", "1/ 1/36"},
         {"1974-06-15", "2035-12-31", "1936-01-01"},
         ""},
        {"apostrophe years", {"1/ 2'05", "12/31/99", "2/14'11"}, {"2005-01-02", "1999-12-31", "2011-02-14"}, ""},
        {"an apostrophe year late in the century", {"1/ 2'05", "7/ 4'98"}, {"2005-01-02", "2098-07-04"}, ""},
        {"four-digit years ahead", {"1/ 1/2036", "12/31/2099"}, {"2036-01-01", "2099-12-31"}, ""},
        {"a placeholder year", {"1/ 2'05", "12/31/9999"}, {}, "line(s) 6"},
        {"a year after 2099", {"1/ 2'05", "1/ 1/2100"}, {}, "line(s) 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case checks how many boxes it showed itself, so those of the case before must not
        // be counted.
        ui.shown.clear();
        QString text = QStringLiteral("!Type:Bank\n");
        for (const QString& date : c.dates)
            text += QStringLiteral("D%1\nT1\nLRent\n^\n").arg(date);
        import(text, checking);
        QStringList written;
        for (const auto& r : rows())
            written << r.date.left(10);
        EXPECT_EQ(written, c.expected);
        const bool asked = !QString::fromLatin1(c.asked).isEmpty();
        // This has to stop the test on a mismatch, because the checks below read ui.shown[0].
        ASSERT_EQ(ui.shown.size(), asked ? 1 : 0);
        if (asked) {
            EXPECT_EQ(ui.shown[0].kind, QStringLiteral("ask"));
            EXPECT_TRUE(ui.shown[0].explanation.contains(QLatin1String(c.asked)))
                << ui.shown[0].explanation.toStdString();
        }
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ASSERT_TRUE(db().commit());
    }
}

// Records without a payee have no person, and none is made for them.
TEST_F(QIFImportTest, NoPayeeIsNoPerson) {
    // One person must exist beforehand: a lookup with an empty name could otherwise not show that
    // it wrongly matches somebody. The second record has a P line with nothing after it, which
    // counts as no payee.
    ledger.person({.first = QStringLiteral("Boss1")});
    ASSERT_TRUE(db().commit());
    const qint64 people = count(QStringLiteral("SELECT COUNT(*) FROM People"));
    import(QStringLiteral("D1/1/2025\nT1\nLRent\n^\nD1/2/2025\nT2\nLRent\nP\n^\n"), checking);
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].payee, 0);
    EXPECT_EQ(r[1].payee, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM People")), people);
}

TEST_F(QIFImportTest, TheAccountNameFallsBackFromCategoryToMemoToPayee) {
    // The brackets and the colon are part of the stored names. The importer has to find both
    // accounts by the text exactly as the file gives it, without stripping or splitting it.
    const qint64 bracket = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("[Savings]")});
    const qint64 colon = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Car:Fuel")});
    // This account takes the rows that have no name at all. As it exists here, such rows cause no
    // account question.
    const qint64 unknown = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Unknown Account")});
    ASSERT_TRUE(db().commit());
    ui.answers << "Continue";  // the records have no date
    import(QStringLiteral("LRent\nMOffice Supplies\nPCar:Fuel\n^\n"
                          "MOffice Supplies\nPCar:Fuel\n^\n"
                          "PCar:Fuel\n^\n"
                          "^\n"
                          "L[Savings]\n^\n"
                          "SRent\nSOffice Supplies\n^\nS\nEOffice Supplies\nS\n^\n"),
           checking);
    QVector<qint64> from;
    for (const auto& row : rows())
        from << row.from;
    // The first four records lose L, then M, then P, and end at the unknown account; even a bare ^
    // makes a row. For split parts the part's own memo stands in for an empty S: the last record
    // gives office from its E line, then unknown for the S that has neither. That makes 4 + 1 + 2
    // + 2 = 9 rows.
    EXPECT_EQ(from, (QVector<qint64>{rent, office, colon, unknown, bracket, rent, office, office, unknown}));
    EXPECT_EQ(picked.size(), 1);  // the target only
}

TEST_F(QIFImportTest, AnUnknownCategoryIsAskedForOnce) {
    // This answers the category question, not the target. "supplies" in the second record differs
    // only in case and must reuse the choice without a new question.
    answers << office;
    import(QStringLiteral("D1/1/2025\nLSupplies\nT1\n^\nD1/2/2025\nLsupplies\nT2\n^\n"), checking);
    EXPECT_EQ(picked, (QStringList{QStringLiteral("|3"), QStringLiteral("Supplies|-1")}));
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[1].from, office);
    db().execute(QStringLiteral("DELETE FROM Transactions"));
    ASSERT_TRUE(db().commit());
    import(QStringLiteral("D1/1/2025\nLNowhere\nT1\n^\nD1/1/2025\nLRent\nT2\n^\nD1/1/2025\nLNowhere\nT3\n^\n"),
           checking);  // cancelled
    // Two questions came from the first import; the second adds its target and one for Nowhere.
    // The cancelled choice is remembered too, so both Nowhere records are left out without asking
    // again and only the Rent record of 2 is written.
    EXPECT_EQ(picked.size(), 4);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_DOUBLE_EQ(rows()[0].amount, 2);
}

// Account, category, class and memorized sections also use N, T and ^ lines, so only the section
// header tells them from transactions. Headers match in any case, as "!type:memorized" shows, and
// !Type:Bank switches back to reading records.
TEST_F(QIFImportTest, ListSectionsAreNotTransactions) {
    import(QStringLiteral("!Account\nNChecking\nTBank\n^\n!Type:Cat\nNRent\nE\n^\nNFood\n^\n"
                          "!Type:Bank\nD1/1/2025\nT4\nLRent\n^\n!Type:Class\nNx\n^\n!type:memorized\nT5\n^\n"),
           checking);
    EXPECT_EQ(picked.size(), 1);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_DOUBLE_EQ(rows()[0].amount, 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM People")), 0);  // no payee, no person
}

TEST_F(QIFImportTest, DatesWithAnApostropheBeforeTheYear) {
    ui.answers << "Continue";  // the unreadable date is told first
    import(QStringLiteral("D1/15'24\nLRent\n^\nDnot a date\nLRent\n^\n"), checking);
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    // A date that was read is stored at midnight, while the unreadable one below takes the
    // fixture's current time, including the hour.
    EXPECT_EQ(r[0].date, QStringLiteral("2024-01-15 00:00:00"));
    EXPECT_EQ(r[0].fiscalYear, 2024);
    EXPECT_EQ(r[1].date, QStringLiteral("2025-03-15 12:00:00"));  // now
}

TEST_F(QIFImportTest, TheEndOfARun) {
    // Each account touched is recalculated once, the target first and the others in the order the
    // file uses them. If all records fall in one fiscal year that year is passed; otherwise each
    // account gets -2, even rent in the second case, whose own record is in 2024 alone.
    struct Case {
        QString text;
        QStringList recalcs;
    } cases[] = {
        {"D1/1/2025\nLRent\n^\nD6/1/2025\nLRent\n^\n",
         {QStringLiteral("recalc %1 2025").arg(checking), QStringLiteral("recalc %1 2025").arg(rent)}},
        {"D1/1/2024\nLRent\n^\nD6/1/2025\nLOffice Supplies\n^\n",
         {QStringLiteral("recalc %1 -2").arg(checking), QStringLiteral("recalc %1 -2").arg(rent),
          QStringLiteral("recalc %1 -2").arg(office)}},
        // A last record left open with its date and amount is still whole.
        {"D1/1/2025\nLRent\nT5\n",
         {QStringLiteral("recalc %1 2025").arg(checking), QStringLiteral("recalc %1 2025").arg(rent)}},
    };
    for (const Case& c : cases) {
        log.clear();
        import(c.text, checking);
        EXPECT_EQ(logOf("recalc"), c.recalcs);
        EXPECT_EQ(logOf("settings").size(), 3);
        EXPECT_FALSE(db().inTransaction());
    }
    // The cases do not delete their rows, so the sum is 2 + 2 + 1.
    EXPECT_EQ(committed(QStringLiteral("Transactions")), 5);
    EXPECT_TRUE(ui.shown.isEmpty());
}

// What a file cannot give is told before the account is asked for: a file
// with no record at all, or a last record left open without a date or an
// amount (the records before it are imported). An open last record with both
// is written (TheEndOfARun).
TEST_F(QIFImportTest, WhatCannotBeImportedIsToldBeforeTheAccountIsAsked) {
    struct Case {
        const char* name;
        QString text;
        const char* told;
        const char* line;  // the explanation starts so; empty: not checked
        QStringList memos;  // written
    };
    const Case cases[] = {
        {"empty", QString(), "The file holds nothing to import.", "", {}},
        {"a type line only", QStringLiteral("!Type:Bank\n"), "The file holds nothing to import.", "", {}},
        {"list sections only", QStringLiteral("!Type:Cat\nNRent\n^\n!Type:Bank\n\n"),
         "The file holds nothing to import.", "", {}},
        {"an open record without an amount",
         QStringLiteral("!Type:Bank\nD1/1/2025\nT5\nLRent\nMa\n^\nD1/2/2025\nLRent\nMb\n"),
         "The file ends inside a transaction.", "Line 7: ", {"a"}},
        {"only an open record without a date", QStringLiteral("T5\nLRent\n"), "The file ends inside a transaction.",
         "Line 1: ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ASSERT_TRUE(db().commit());
        ui.shown.clear();
        picked.clear();
        // A case refused before the account question leaves its target unused in the queue, where
        // it would answer a later question.
        answers.clear();
        import(c.text, checking);
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(ui.shown[0].kind, QStringLiteral("message"));
        EXPECT_EQ(ui.shown[0].text, QString::fromUtf8(c.told));
        EXPECT_TRUE(ui.shown[0].explanation.startsWith(QString::fromUtf8(c.line)))
            << ui.shown[0].explanation.toStdString();
        // The account is asked for only when a whole record remains to be written. That holds for
        // the one case whose first record is complete.
        EXPECT_EQ(picked.size(), c.memos.isEmpty() ? 0 : 1);
        EXPECT_EQ(memos(), c.memos);
    }
}

TEST_F(QIFImportTest, AFailureHalfWayLeavesNothingWritten) {
    // ABORT in an SQLite trigger undoes just the failing statement and leaves the transaction
    // open. The first record's row and its new person are already inserted by then, so the
    // importer itself has to roll them back.
    inject(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Transactions WHEN NEW.Memo = 'boom' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    import(QStringLiteral("D1/1/2025\nLRent\nMa\nPNew Payee\n^\nD1/1/2025\nLRent\nMboom\n^\nD1/1/2025\nLRent\nMc\n^\n"),
           checking);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM People")), 0);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Database Error: ")));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(QIFImportTest, TheNameMustEndInQifAndBadFilesAskNothing) {
    importQIFFile(write(QStringLiteral("bank.txt"), QStringLiteral("LRent\n^\n")), QString());
    importQIFFile(QString(), QString());
    const QString wrong = QStringLiteral("This file cannot be imported as a QIF file.");
    EXPECT_EQ(ui.messages(), (QStringList{wrong, wrong}));
    // The record before the long line is complete, yet nothing may be asked or written, because
    // the whole file is refused once a line of 70,001 characters turns up. The capital QIF ending
    // is accepted.
    importQIFFile(write(QStringLiteral("long.QIF"), QStringLiteral("LRent\n^\nM") + QString(70000, QLatin1Char('m'))),
                  QString());
    ASSERT_EQ(ui.shown.size(), 3);
    EXPECT_EQ(ui.shown[2].text, QStringLiteral("There was an error importing the file."));
    EXPECT_TRUE(ui.shown[2].explanation.startsWith(QStringLiteral("Line 3")));
    EXPECT_TRUE(picked.isEmpty());
    // A lone carriage return must end a line. If it did not, no ^ line would be found and the
    // account question would never come.
    importQIFFile(write(QStringLiteral("ok.QIF"), QStringLiteral("LRent\r^\r")), QString());
    EXPECT_EQ(picked.size(), 1);
}
