// The PayPal history import's core: pasted rows, column roles and their
// checks, the date and amount readers, and the writer on a company file.

#include "PaymentFixture.h"

#include "import/PayPalHistory.h"

namespace {

using PayPalHistory::Table;

Table parsed(const QString& text) {
    Table table;
    ImportText::Problem problem;
    EXPECT_TRUE(PayPalHistory::parse(text, table, problem)) << problem.what.toStdString();
    return table;
}

// A line without a tab is no row and is dropped, be it a title or empty. The widest row sets the
// column count and shorter ones are filled with empty cells: in "widths", rows of 3 and 5 cells
// give 5 columns, and the first row gains two. Text with no tab at all leaves no rows but a column
// count of 1.
TEST(PayPalRows, ParseTable) {
    struct Case {
        const char* name;
        QString text;
        int columns;
        QVector<QStringList> rows;
    };
    const Case cases[] = {
        {"CR LF", "Sep 30\tShop\t$1\r\nOct 1\tCafe\t$2\r\n", 3, {{"Sep 30", "Shop", "$1"}, {"Oct 1", "Cafe", "$2"}}},
        {"LF", "Sep 30\tShop\t$1\nOct 1\tCafe\t$2\n", 3, {{"Sep 30", "Shop", "$1"}, {"Oct 1", "Cafe", "$2"}}},
        {"CR", "Sep 30\tShop\t$1\rOct 1\tCafe\t$2", 3, {{"Sep 30", "Shop", "$1"}, {"Oct 1", "Cafe", "$2"}}},
        {"title and empty lines", "Recent activity\n\nA\tB\n", 2, {{"A", "B"}}},
        {"only tabs", "\t\t", 3, {{"", "", ""}}},
        {"widths", "a\tb\tc\n1\t2\t3\t4\t5", 5, {{"a", "b", "c", "", ""}, {"1", "2", "3", "4", "5"}}},
        {"trimmed", "  Sep 30 \t\u00a0Shop  \t $1 ", 3, {{"Sep 30", "Shop", "$1"}}},
        {"no tab anywhere", "just text\nmore", 1, {}},
        {"empty", "", 1, {}},
    };
    for (const Case& c : cases) {
        const Table table = parsed(c.text);
        EXPECT_EQ(table.columns, c.columns) << c.name;
        EXPECT_EQ(table.rows, c.rows) << c.name;
    }
}

TEST(PayPalRows, LineEndsNormaliseToCarriageReturns) {
    // CR LF must become one CR; turning each character on its own would put an empty line between
    // a and b.
    EXPECT_EQ(PayPalHistory::normaliseLineEnds(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("a\rb\rc\rd"));
}

TEST(PayPalRows, RefusesATableWiderThanAThousandColumnsNamingTheLine) {
    Table table;
    ImportText::Problem problem;
    // A line of n tabs has n + 1 cells, so kMaxColumns tabs make one column too many, and one tab
    // fewer, below, makes the widest line still taken.
    const QString wide = QStringLiteral("a\tb\n") + QString(PaymentImport::kMaxColumns, QLatin1Char('\t'));
    EXPECT_FALSE(PayPalHistory::parse(wide, table, problem));
    EXPECT_EQ(problem.line, 2);
    EXPECT_TRUE(table.rows.isEmpty());
    EXPECT_TRUE(PayPalHistory::parse(QString(PaymentImport::kMaxColumns - 1, QLatin1Char('\t')), table, problem));
    EXPECT_EQ(table.columns, PaymentImport::kMaxColumns);
}

// The result is an index from 0, with -1 when there is no row to show.
TEST(PayPalRows, SampleRowIsTheSecondOfTwoOrMore) {
    EXPECT_EQ(PayPalHistory::sampleRow(0), -1);
    EXPECT_EQ(PayPalHistory::sampleRow(1), 0);
    EXPECT_EQ(PayPalHistory::sampleRow(2), 1);
    EXPECT_EQ(PayPalHistory::sampleRow(7), 1);
}

// Roles are the names after "---", split at "/" and matched whatever their case. An empty or
// unknown name reads as None, missing ones are filled with None, and those past the column count
// are cut. "Memo//Date" for three columns thus gives None, None, Date: the bad names keep their
// places, so Date stays on the third column.
TEST(PayPalRoles, RestoreTable) {
    struct Case {
        const char* settings;
        int columns;
        QStringList roles;
    };
    const Case cases[] = {
        {"1/2/3/---Date/Payee/None/Gross/Fee/", 5, {"Date", "Payee", "None", "Gross", "Fee"}},
        {"1/2/3/---gROSS/fee/", 2, {"Gross", "Fee"}},                         // canonical names
        {"1/2/3/---Date/Payee/Gross/", 5, {"Date", "Payee", "Gross", "None", "None"}},  // more columns
        {"1/2/3/---Date/Payee/None/Gross/Fee/", 2, {"Date", "Payee"}},        // fewer columns
        {"1/2/3/---", 2, {"None", "None"}},
        {"1/2/3/", 2, {"None", "None"}},
        {"letters", 2, {"None", "None"}},
        {"1/2/3/---Memo//Date", 3, {"None", "None", "Date"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PayPalHistory::restoreRoles(QString::fromUtf8(c.settings), c.columns), c.roles) << c.settings;
}

TEST(PayPalRoles, EachRoleHoldsOneColumnAtMost) {
    QStringList roles{"Date", "None", "Gross", "None"};
    QVector<int> cleared;
    // Giving Date to column 3 takes it from column 0, and cleared names the columns that lost it,
    // so a caller can redraw them.
    PayPalHistory::chooseRole(roles, 3, QStringLiteral("Date"), &cleared);
    EXPECT_EQ(roles, (QStringList{"None", "None", "Gross", "Date"}));
    EXPECT_EQ(cleared, QVector<int>{0});

    cleared.clear();
    // None is no role to hold, so many columns may have it and giving it to one clears no other.
    PayPalHistory::chooseRole(roles, 2, QStringLiteral("None"), &cleared);
    EXPECT_EQ(roles, (QStringList{"None", "None", "None", "Date"}));
    EXPECT_TRUE(cleared.isEmpty());

    EXPECT_EQ(PayPalHistory::getdatacolumn(roles, QStringLiteral("date")), 3);
    // A missing role gives 0, the same answer as a role on the first column. Ask hasRole where the
    // difference matters, as the writer's run below does.
    EXPECT_EQ(PayPalHistory::getdatacolumn(roles, QStringLiteral("Fee")), 0);
}

// The checks run in a fixed order: accounts, gross, fee, payee, date. The first two refuse
// outright; the others ask, and Cancel ends the chain. The flags stand in the order
// splittingwithfees, alldatestoday, and each is set when its check is reached, whatever the
// answer: cancelling at fee has already turned splittingwithfees off but leaves alldatestoday as
// it was, and cancelling at date still leaves alldatestoday on. A failure before the fee check
// changes neither.
TEST(PayPalChecks, ChainWithScriptedAnswers) {
    struct Case {
        const char* name;
        QStringList roles;
        bool accountsPass;
        QList<ScriptedUi::Answer> answers;
        bool result;
        QStringList asked;  // questions, or messages prefixed "!"
        PayPalHistory::Flags before, after;
    };
    const QString fee = "You have no column selected for Fees amount!";
    const QString payee = "You have no column selected for Payee!";
    const QString date = "You have no column selected for Date!";
    const QString gross = "!You have no column selected for Gross amount. Please assign this to a column before "
                          "attempting to import.";
    const Case cases[] = {
        {"accounts first", {"Gross"}, false, {}, false, {}, {true, false}, {true, false}},
        {"no gross", {"Date", "Fee"}, true, {}, false, {gross}, {true, false}, {true, false}},
        {"only gross, continue", {"None", "Gross"}, true, {"Continue", "Continue", "Continue"}, true,
         {fee, payee, date}, {true, false}, {false, true}},
        {"cancel at fee", {"Gross"}, true, {"Cancel"}, false, {fee}, {true, false}, {false, false}},
        {"cancel at fee keeps date flag", {"Gross"}, true, {"Cancel"}, false, {fee}, {true, true}, {false, true}},
        {"cancel at date", {"Gross", "Fee", "Payee"}, true, {"Cancel"}, false, {date}, {false, false}, {true, true}},
        {"all four", {"Date", "Payee", "Gross", "Fee"}, true, {}, true, {}, {false, true}, {true, false}},
    };
    for (const Case& c : cases) {
        ScriptedUi ui;
        for (const ScriptedUi::Answer& a : c.answers)
            ui.answers << a;
        PayPalHistory::Flags flags = c.before;
        // The account check comes in as a callback, so its result can be scripted here without a
        // company file or account boxes.
        EXPECT_EQ(PayPalHistory::dowarnings(c.roles, [&] { return c.accountsPass; }, flags), c.result) << c.name;
        QStringList asked;
        for (const ScriptedUi::Shown& s : ui.shown) {
            asked << (s.kind == "ask" ? s.text : "!" + s.text);
            if (s.kind == "ask") {
                EXPECT_EQ(s.buttons, (QStringList{"Continue", "Cancel"}));
            }
        }
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(flags.splittingwithfees, c.after.splittingwithfees) << c.name;
        EXPECT_EQ(flags.alldatestoday, c.after.alldatestoday) << c.name;
        // An answer left over means a question the case expected was not asked.
        EXPECT_TRUE(ui.answers.isEmpty()) << c.name;
    }
}

// A month-name date starts from today; its year is read as the numeric
// dates' are: two digits in the hundred years that end ten years from today
// (here 1936 to 2035), four as written from 1900 to 2099, and any other year
// gives no date.
TEST(PayPalReaders, DatesStartFromTodayAndTakeTheImportsYears) {
    struct Case {
        const char* text;
        QDate today;
        QDate expected;  // invalid: no date
    };
    // The window for two-digit years moves with the clock: without a pinned day, "Jan 1, 36" would
    // turn from 1936 into 2036 once the year is 2026.
    PinnedClock clock(2025, 3, 15);
    const QDate mid(2025, 3, 15);
    // What the text does not give stays as today has it. "30 Sep 2010" does not start with a month
    // name, so only its year is taken, and month and day stay March 15; "Jun 0, 0" takes the month
    // alone, since a day or year of 0 counts as not given. A day past the month's end becomes its
    // last day, also when it came from today: "Feb" read on January 31 gives February 28.
    const Case cases[] = {
        {"Jan 5, 2011", mid, {2011, 1, 5}},
        {"Sep 30, 2010 10:15:42 PDT", mid, {2010, 9, 30}},
        {"30 Sep 2010", mid, {2010, 3, 15}},
        {"2010-09-30", mid, {2010, 9, 30}},
        {"10/01/2019", mid, {2019, 10, 1}},  // the activity download's own form
        {"", mid, mid},
        {"sep 3, 2010", mid, {2010, 9, 3}},
        {"Feb 30, 2011", mid, {2011, 2, 28}},      // clamped to the month
        {"Feb 29, 2012", mid, {2012, 2, 29}},
        {"Feb", QDate(2025, 1, 31), {2025, 2, 28}},  // today's 31st in a short month
        {"Apr 31, 2011", mid, {2011, 4, 30}},
        {"Dec 31, 2010", mid, {2010, 12, 31}},
        {"Jun 0, 0", mid, {2025, 6, 15}},
        {"Jul 4, 10", mid, {2010, 7, 4}},
        {"Jan 5, 11", mid, {2011, 1, 5}},
        {"Mar 1, 74", mid, {1974, 3, 1}},
        {"Dec 31, 35", mid, {2035, 12, 31}},
        {"Jan 1, 36", mid, {1936, 1, 1}},
        {"Jun 30, 2040", mid, {2040, 6, 30}},
        {"Dec 31, 2099", mid, {2099, 12, 31}},
        {"Dec 31, 9999", mid, {}},
        {"Jan 1, 2100", mid, {}},
        {"Dec 31, 1899", mid, {}},
        {"Jan 5, 211", mid, {}},
        {"Jun -4, 99999", mid, {}},
        {"Jun 4, -5", mid, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PayPalHistory::getdatefrompp(QString::fromUtf8(c.text), c.today), c.expected) << c.text;
}

// The pinned locale decides which marks group digits and which divide off the cents: "1.234,56" is
// an amount under de_DE. A currency code may stand before or after the number. A result of 0 means
// a true zero, no number or a refused cell alike, so it cannot serve as an error sign.
TEST(PayPalReaders, AmountsTakeTheFirstNonZeroField) {
    struct Case {
        const char* locale;
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"en_US", "EUR 7.25", 7.25},        {"en_US", "0.00 USD", 0},          {"en_US", "£3.10", 3.1},
        {"en_US", "", 0},                   {"en_US", "-$1,234.56 USD", -1234.56}, {"en_US", "1 234,56", 0},
        {"en_US", "¥500 JPY", 500},         {"en_US", "€12.00 EUR", 12},      {"en_US", "USD", 0},
        // A cell the import refuses reads 0 ("1 234,56" is no US amount, nor
        // its first field); parentheses write a negative amount.
        {"en_US", "7.25abc", 0},            {"en_US", "(3.00)", -3},           {"en_US", "1e999", 0},
        {"de_DE", "1.234,56 EUR", 1234.56}, {"en_US", "9999999999999999 USD", 0},
    };
    for (const Case& c : cases) {
        PinnedLocale locale(c.locale);
        EXPECT_DOUBLE_EQ(PayPalHistory::getamountfrompp(QString::fromUtf8(c.text)), c.expected)
            << c.locale << " " << c.text;
    }
}

// ---- the writer ------------------------------------------------------------------

class PayPalWriter : public PaymentFixture {
protected:
    // Sets the flags as dowarnings leaves them when the user answers Continue throughout, so the
    // writer is tested without those questions: a missing Fee column means no fee parts, a missing
    // Date column means today for each row.
    bool run(const QVector<QStringList>& rows, const QStringList& roles) {
        PayPalHistory::Flags flags;
        flags.splittingwithfees = PayPalHistory::hasRole(roles, QStringLiteral("Fee"));
        flags.alldatestoday = !PayPalHistory::hasRole(roles, QStringLiteral("Date"));
        return PayPalHistory::doimport(rows, roles, flags, accounts);
    }
    const QStringList allRoles{"Date", "Payee", "None", "Gross", "Fee"};
};

TEST_F(PayPalWriter, WorkedExampleWritesAHeadAndItsFeePart) {
    // One pasted row becomes two transactions: the gross from income to checking, and the fee from
    // the expense account with its minus sign kept. Both name checking as AccountTo, so the two
    // together move 20.00 - 0.88 = 19.12 into it.
    ASSERT_TRUE(run({{"Sep 30, 2010", "Corner Book Shop", "x", "$20.00 USD", "-$0.88 USD"}}, allRoles));
    const auto rows = written();
    ASSERT_EQ(rows.size(), 2u);
    const qint64 shop = person(QStringLiteral("Corner Book Shop"));
    const qint64 fee = person(QStringLiteral("Fee"));
    // person gives 0 for nobody, and a 0 on both sides would make the payee comparisons below pass
    // for nothing.
    ASSERT_GT(shop, 0);
    ASSERT_GT(fee, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT Type FROM People WHERE ID = ?"), {shop}), 3);
    EXPECT_EQ(rows[0].date, "2010-09-30 00:00:00");
    EXPECT_EQ(rows[0].fiscalYear, 2010);
    EXPECT_DOUBLE_EQ(rows[0].amount, 20);
    EXPECT_EQ(rows[0].to, checking);
    EXPECT_EQ(rows[0].from, income);
    EXPECT_EQ(rows[0].payee, shop);
    // TransactionAttachedTo links the pair: -2 marks a head that has a part, and the part holds
    // the head's ID, so the head must be inserted first for its ID to be known.
    EXPECT_EQ(rows[0].attachedTo, -2);
    EXPECT_TRUE(rows[0].restNull);
    EXPECT_DOUBLE_EQ(rows[1].amount, -0.88);
    EXPECT_EQ(rows[1].date, "2010-09-30 00:00:00");
    EXPECT_EQ(rows[1].to, checking);
    EXPECT_EQ(rows[1].from, office);
    EXPECT_EQ(rows[1].payee, fee);
    EXPECT_EQ(rows[1].attachedTo, rows[0].id);
    EXPECT_TRUE(rows[1].restNull);
    EXPECT_EQ(committed(QStringLiteral("Transactions")), 2);
}

TEST_F(PayPalWriter, AfterTheCommitRecalculatesSavesThenSays) {
    // Five lines make ten rows, yet each account is recalculated once, after all of them; the
    // count told to the user is of pasted lines, not of rows.
    const QVector<QStringList> five(5, QStringList{"Jan 5, 2011", "Ann", "", "$1.00", "-0.10"});
    ASSERT_TRUE(run(five, allRoles));
    EXPECT_EQ(logOf("recalc"), (QStringList{QStringLiteral("recalc %1 -2").arg(checking),
                                            QStringLiteral("recalc %1 -2").arg(income),
                                            QStringLiteral("recalc %1 -2").arg(office)}));
    EXPECT_EQ(logOf("totals"), QStringList{"totals"});  // only the last call refreshes
    EXPECT_EQ(ModPrefs::PayPalImportSettings,
              QStringLiteral("%1/%2/%3/---Date/Payee/None/Gross/Fee/").arg(checking).arg(income).arg(office));
    EXPECT_EQ(ui.messages(), QStringList{"Imported 5 Item(s)."});
    EXPECT_EQ(written().size(), 10u);
}

TEST_F(PayPalWriter, Variants) {
    struct Case {
        const char* name;
        QStringList roles;
        QStringList cells;
        int rowsPerLine;
        qint64 attachedTo;
        bool headPayee;
        const char* date;
    };
    // rowsPerLine follows the roles, not the amounts: with a Fee column a fee of 0.00 still gets
    // its part, and without one the head has attachedTo 0 instead of -2. Without a Date column the
    // row takes today, 2025-03-15.
    const Case cases[] = {
        {"no fee", {"Date", "Payee", "Gross"}, {"Jan 5, 2011", "Bo", "$3"}, 1, 0, true, "2011-01-05 00:00:00"},
        {"no date", {"Payee", "Gross", "Fee"}, {"Bo", "$3", "-0.1"}, 2, -2, true, "2025-03-15 00:00:00"},
        {"no payee", {"Date", "Gross", "Fee"}, {"Jan 5, 2011", "$3", "-0.1"}, 2, -2, false, "2011-01-05 00:00:00"},
        {"zero fee", {"Date", "Payee", "Gross", "Fee"}, {"Jan 5, 2011", "Bo", "$3", "0.00 USD"}, 2, -2, true,
         "2011-01-05 00:00:00"},
    };
    for (const Case& c : cases) {
        // Each case counts rows and looks up Bo from scratch, so what the case before wrote has to
        // go first.
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        db().execute(QStringLiteral("DELETE FROM People"));
        ASSERT_TRUE(db().commit());
        ASSERT_TRUE(run({c.cells, c.cells}, c.roles)) << c.name;
        const auto rows = written();
        ASSERT_EQ(rows.size(), size_t(2 * c.rowsPerLine)) << c.name;
        EXPECT_EQ(rows[0].attachedTo, c.attachedTo) << c.name;
        EXPECT_EQ(rows[0].payee != 0, c.headPayee) << c.name;
        EXPECT_EQ(rows[0].date, c.date) << c.name;
        EXPECT_EQ(rows[0].fiscalYear, QString::fromUtf8(c.date).left(4).toLongLong()) << c.name;
        EXPECT_EQ(person(QStringLiteral("Bo")) != 0, c.headPayee) << c.name;
        if (c.rowsPerLine == 2) {
            EXPECT_EQ(rows[1].attachedTo, rows[0].id) << c.name;
            EXPECT_EQ(rows[1].payee, person(QStringLiteral("Fee"))) << c.name;
        }
    }
}

// The activity download's numeric dates read, a deposit without a payee
// has none (not the fee person, whose last name is empty too), and an
// amount beyond the import's bounds refuses the whole paste, naming its row.
TEST_F(PayPalWriter, DownloadRowsAsTheyAreMeant) {
    ASSERT_TRUE(run({{"10/01/2019", "Ann", "", "$5", "-0.5"}, {"10/02/2019", "", "", "$7", "-0.7"}}, allRoles));
    auto rows = written();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].date, "2019-10-01 00:00:00");
    EXPECT_EQ(rows[2].date, "2019-10-02 00:00:00");
    EXPECT_EQ(rows[2].payee, 0);
    EXPECT_EQ(people(), 2);  // Ann and Fee

    ui.shown.clear();
    EXPECT_FALSE(run({{"10/03/2019", "Ann", "", "$5", "-0.5"}, {"10/04/2019", "Ann", "", "$1", "-99999999999999999999"}},
                     allRoles));
    EXPECT_EQ(written().size(), 4u);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].explanation, QStringLiteral("Line 2: The amount \"-99999999999999999999\" is out of range."));

    // A date that cannot be read is told first; Cancel writes nothing.
    ui.shown.clear();
    EXPECT_FALSE(run({{"10/33/2019", "Ann", "", "$5", "-0.5"}}, allRoles));
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("Some dates cannot be read."));
    EXPECT_EQ(written().size(), 4u);
    ui.shown.clear();
    EXPECT_FALSE(run({{"12/31/9999", "Ann", "", "$5", "-0.5"}}, allRoles));
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("Some dates cannot be read."));
    EXPECT_EQ(written().size(), 4u);
}

// Month-name dates go through the same reader: a two-digit year takes the
// imports' century, and a year outside 1900 to 2099 is asked about, with its
// line, before anything is written; Continue dates that row today.
TEST_F(PayPalWriter, MonthNameYearsAsTheImportsReadThem) {
    const QVector<QStringList> paste{{"Jan 5, 11", "Ann", "", "$5", "0"},
                                     {"Dec 31, 9999", "Ann", "", "$6", "0"},
                                     {"Jun 30, 2040", "Ann", "", "$7", "0"}};
    EXPECT_FALSE(run(paste, allRoles));  // unanswered: Cancel
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("Some dates cannot be read."));
    EXPECT_TRUE(ui.shown[0].explanation.startsWith(QStringLiteral("1 row(s) have a date that cannot be read, first "
                                                                  "on line(s) 2.")))
        << ui.shown[0].explanation.toStdString();
    EXPECT_TRUE(written().empty());

    ui.answers << QStringLiteral("Continue");
    ASSERT_TRUE(run(paste, allRoles));
    // A fee of 0 still writes a part, so the heads are at 0, 2 and 4 and the parts between them.
    const auto rows = written();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].date, "2011-01-05 00:00:00");
    EXPECT_EQ(rows[2].date, "2025-03-15 00:00:00");
    EXPECT_EQ(rows[4].date, "2040-06-30 00:00:00");
    EXPECT_EQ(rows[4].fiscalYear, 2040);
}

TEST_F(PayPalWriter, OnePersonPerPayeeNameWhateverItsCase) {
    ASSERT_TRUE(run({{"Jan 5, 2011", "Corner Shop", "", "$1", "0"},
                     {"Jan 6, 2011", "corner shop", "", "$2", "0"},
                     {"Jan 7, 2011", "Corner Shop", "", "$3", "0"}},
                    allRoles));
    // "corner shop" finds the person made for "Corner Shop" one row earlier in the same import.
    EXPECT_EQ(people(), 2);  // Corner Shop and Fee
    const auto rows = written();
    EXPECT_EQ(rows[0].payee, rows[2].payee);
    EXPECT_EQ(rows[0].payee, rows[4].payee);
}

TEST_F(PayPalWriter, AFailureHalfWayLeavesNothing) {
    inject(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Transactions WHEN NEW.Amount = 2 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(run({{"Jan 5, 2011", "Ann", "", "$1", "0"},
                      {"Jan 6, 2011", "Ben", "", "$2", "0"},
                      {"Jan 7, 2011", "Cy", "", "$3", "0"}},
                     allRoles));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions")), 0);
    EXPECT_EQ(people(), 0);
    // Settings are saved and accounts recalculated after the commit alone, so a failed import
    // leaves the default here and an empty log below.
    EXPECT_EQ(ModPrefs::PayPalImportSettings, QString::fromLatin1(PaymentImport::kDefaultSettings));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("Database Error: ")) << ui.messages()[0].toStdString();
    EXPECT_TRUE(logOf("recalc").isEmpty());
}

}  // namespace
