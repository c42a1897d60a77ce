// The Braintree statement import's core: records of a fixed number of
// lines, the readers, and the writer on a company file.

#include "PaymentFixture.h"

#include "import/BraintreeStatement.h"

namespace {

// One record for length "9", which means offsets 0 to 9 and so ten lines. Gross is offsets 1 and
// 5, 100 + 5 = 105; the fee is 2.50 + 0.30 + 0.10 = 2.9, from offsets 2, 3 and 6; the last line is
// the net.
const QStringList kRecord{"01/15", "$100.00", "(2.50)", "(0.30)", "0.00", "$5.00", "(0.10)", "0.00", "0.00", "102.10"};

// Expects success even for a length that cannot be used: such a length gives no rows, and is not
// reported as a problem. Tests of a refused paste call the loader themselves.
QVector<QStringList> records(const QString& text, const QString& length = QStringLiteral("9")) {
    QVector<QStringList> rows;
    ImportText::Problem problem;
    EXPECT_TRUE(BraintreeStatement::LoadListFromText(text, length, rows, problem));
    return rows;
}

class BraintreeRecords : public ::testing::Test {
protected:
    // The samples write the month first and use a decimal point, so the locale is pinned for the
    // life of each test.
    PinnedLocale locale{"en_US"};
};

TEST_F(BraintreeRecords, RecordTable) {
    const QString one = kRecord.join('\n');
    const QStringList oneRow{"01/15", "105", "2.9", "102.10"};
    struct Case {
        const char* name;
        QString text;
        QString length;
        QVector<QStringList> rows;
    };
    QStringList withGap = kRecord;
    withGap[3] = "";  // an empty line inside a record keeps its offset
    QStringList second = kRecord;
    second[0] = "01/16";
    second[6] = "(1.00)";
    // A record counts only when all of its lines are there. Nine lines give nothing, but a line
    // feed after the ninth adds an empty tenth line, which completes the record with an empty net.
    // With a shorter length the last line moves up: at length 5, offset 5 is added to the gross
    // and is also the net, and at length 6, offset 6 is the net and no longer a fee, so the fee is
    // 2.8.
    const Case cases[] = {
        {"worked example", one, "9", {oneRow}},
        {"CR LF ends lines too", kRecord.join("\r\n"), "9", {oneRow}},
        {"blank lines before and between", "\n\n" + one + "\n\n" + second.join('\n'), "9",
         {oneRow, {"01/16", "105", "3.8", "102.10"}}},
        {"missing its last line", kRecord.mid(0, 9).join('\n'), "9", {}},
        {"truncated second record", one + "\n" + kRecord.mid(0, 5).join('\n'), "9", {oneRow}},
        {"trailing line feed after nine lines", kRecord.mid(0, 9).join('\n') + "\n", "9",
         {{"01/15", "105", "2.9", ""}}},
        {"empty line inside", withGap.join('\n'), "9", {{"01/15", "105", "2.6", "102.10"}}},
        {"length 5: offset 5 is gross and net", kRecord.mid(0, 6).join('\n'), "5", {{"01/15", "105", "2.8", "5.00"}}},
        {"length 6: no further fees", kRecord.mid(0, 7).join('\n'), "6", {{"01/15", "105", "2.8", "0.10"}}},
        {"9.7 reads as 9", one, "9.7", {oneRow}},
        {"length 4", one, "4", {}},
        {"negative", one, "-1", {}},
        {"zero", one, "0", {}},
        {"empty", one, "", {}},
        {"letters", one, "abc", {}},
        {"a number with letters after it", one, "9abc", {}},
        {"huge", one, "1e300", {}},
        {"longer than the text", one, "50", {}},
        {"empty text", "", "9", {}},
        {"spaces, signs and parentheses only", " $ ( ) \n\n", "9", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(records(c.text, c.length), c.rows) << c.name;
}

// An amount beyond the import's bounds refuses the paste, naming its line,
// instead of summing as 0.
TEST_F(BraintreeRecords, AnAmountOutOfRangeIsRefusedNamingItsLine) {
    QStringList huge = kRecord;
    huge[5] = "$99999999999999999999";
    QVector<QStringList> rows;
    ImportText::Problem problem;
    EXPECT_FALSE(BraintreeStatement::LoadListFromText(kRecord.join('\n') + "\n" + huge.join('\n'), "9", rows, problem));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(problem.line, 16);
    EXPECT_EQ(problem.what, QStringLiteral("The amount \"$99999999999999999999\" is out of range."));
}

// An amount line only partly a number refuses the paste the same way,
// rather than summing the number it starts with.
TEST_F(BraintreeRecords, AnAmountLineThatIsNoWholeNumberIsRefusedNamingItsLine) {
    // The last two would pass as 10049999 and -5 if commas were simply dropped, so the grouping
    // has to be checked too.
    for (const char* text : {"12abc", "1,0049999", "-0,005"}) {
        QStringList partly = kRecord;
        partly[3] = QString::fromLatin1(text);
        QVector<QStringList> rows;
        ImportText::Problem problem;
        EXPECT_FALSE(BraintreeStatement::LoadListFromText(partly.join('\n'), "9", rows, problem)) << text;
        EXPECT_TRUE(rows.isEmpty()) << text;
        EXPECT_EQ(problem.line, 4) << text;
        EXPECT_EQ(problem.what.toStdString(), "The amount \"" + std::string(text) + "\" cannot be read as a number.");
    }
}

TEST_F(BraintreeRecords, LengthTenMakesRecordsOfElevenLines) {
    EXPECT_EQ(BraintreeStatement::stepRecordLength("9", 1), "10");
    EXPECT_EQ(BraintreeStatement::stepRecordLength("9", -1), "8");
    // An empty length steps as if it were 0, and nothing stops the value at zero. Text that is no
    // number comes back unchanged.
    EXPECT_EQ(BraintreeStatement::stepRecordLength("", 1), "1");
    EXPECT_EQ(BraintreeStatement::stepRecordLength("-1", -1), "-2");
    EXPECT_EQ(BraintreeStatement::stepRecordLength("9abc", 1), "9abc");
    QStringList eleven = kRecord;
    // The added line takes offset 9 and pushes the net to offset 10. It now lies before the last
    // line, so it joins the fee: 2.9 + 0.4 = 3.3.
    eleven.insert(9, "(0.40)");
    EXPECT_EQ(records(eleven.join('\n'), "10"), (QVector<QStringList>{{"01/15", "105", "3.3", "102.10"}}));
}

TEST(BraintreeClean, RemovesSpacesDollarsAndParenthesesOnly) {
    EXPECT_EQ(BraintreeStatement::CleanThis(" $(1,234.50) "), "1,234.50");
    // The minus sign and the carriage return both stay, since only spaces, dollar signs and
    // parentheses are removed. Spaces go from inside the text too, as the next case shows.
    EXPECT_EQ(BraintreeStatement::CleanThis("-$5\r"), "-5\r");
    EXPECT_EQ(BraintreeStatement::CleanThis("01/15 Deposit"), "01/15Deposit");
}

TEST(BraintreeReaders, DatesInTheUsersOrderAndAmountsAsWholeText) {
    // The pinned year differs from the 2012 passed in, so a date that took its year from the clock
    // would fail.
    PinnedClock clock(2025, 3, 15);
    struct Case {
        const char* locale;
        const char* cell;
        const char* year;
        QDate expected;  // invalid: no date
    };
    // "01/02" is 1 February under en_GB because the day comes first there. A day that does not
    // exist, a heading or an empty year gives an invalid date, not a guessed one.
    const Case cases[] = {
        {"en_US", "01/15", "2012", {2012, 1, 15}},
        {"en_US", "12/31", "2012", {2012, 12, 31}},
        {"en_US", "02/30", "2012", {}},
        {"en_US", "Date", "2012", {}},
        {"en_US", "01/15", "", {}},
        {"en_GB", "15/01", "2012", {2012, 1, 15}},
        {"en_GB", "01/02", "2012", {2012, 2, 1}},
    };
    for (const Case& c : cases) {
        PinnedLocale locale(c.locale);
        const QDateTime got = BraintreeStatement::getdatefrompp(QString::fromUtf8(c.cell), QString::fromUtf8(c.year));
        EXPECT_EQ(got.isValid() ? got.date() : QDate(), c.expected) << c.locale << " " << c.cell;
    }
    PinnedLocale locale("en_US");
    EXPECT_DOUBLE_EQ(BraintreeStatement::getamountfrompp("2.9"), 2.9);
    EXPECT_DOUBLE_EQ(BraintreeStatement::getamountfrompp("1,234.5"), 1234.5);
    // Text that is no number reads as 0 here, unlike in the loader, which refuses the paste.
    EXPECT_DOUBLE_EQ(BraintreeStatement::getamountfrompp("x"), 0);
}

// ---- the writer ------------------------------------------------------------------

class BraintreeWriter : public PaymentFixture {};

TEST_F(BraintreeWriter, WorkedExampleWritesAHeadAndANegatedFeePart) {
    // A row holds date, gross, fee and net, and becomes two transactions: a head for the gross and
    // a part for the fee.
    ASSERT_TRUE(BraintreeStatement::doimport({{"01/15", "105", "2.9", "102.10"}}, "2012", accounts));
    const auto rows = written();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date, "2012-01-15 00:00:00");
    EXPECT_DOUBLE_EQ(rows[0].amount, 105);
    EXPECT_EQ(rows[0].to, checking);
    EXPECT_EQ(rows[0].from, income);
    EXPECT_EQ(rows[0].payee, person("Braintree"));
    // The head carries -2 here, while its fee part carries the head's id.
    EXPECT_EQ(rows[0].attachedTo, -2);
    EXPECT_TRUE(rows[0].restNull);
    // Both transactions go to the checking account, so the fee has to be negative: 105 - 2.9 =
    // 102.10, the net on the statement.
    EXPECT_DOUBLE_EQ(rows[1].amount, -2.9);
    EXPECT_EQ(rows[1].to, checking);
    EXPECT_EQ(rows[1].from, office);
    EXPECT_EQ(rows[1].payee, person("Fee"));
    EXPECT_EQ(rows[1].attachedTo, rows[0].id);
    EXPECT_EQ(logOf("recalc"), (QStringList{QStringLiteral("recalc %1 2012").arg(checking),
                                            QStringLiteral("recalc %1 2012").arg(income),
                                            QStringLiteral("recalc %1 2012").arg(office)}));
    EXPECT_EQ(ModPrefs::PayPalImportSettings, QStringLiteral("%1/%2/%3/---").arg(checking).arg(income).arg(office));
    EXPECT_EQ(ui.messages(), QStringList{"Imported 1 Item(s)."});
}

TEST_F(BraintreeWriter, ZeroFeeUnreadableDateAndOnePersonEach) {
    ui.answers << "Continue";  // the unreadable date is told first
    // The first row has a heading where its date should be. After Continue it is still written,
    // under 2025-03-15, while the second row keeps its own date in 2012.
    ASSERT_TRUE(BraintreeStatement::doimport({{"Deposits", "10", "0", ""}, {"01/15", "20", "1", ""}}, "2012",
                                             accounts));
    const auto rows = written();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].date, "2025-03-15 00:00:00");
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("Some dates cannot be read."));
    EXPECT_EQ(rows[1].amount, 0.0);
    // Negating a zero fee would give -0.0, which compares equal to 0.0, so only the sign bit shows
    // the difference.
    EXPECT_FALSE(std::signbit(rows[1].amount));
    EXPECT_EQ(rows[0].attachedTo, -2);
    EXPECT_EQ(people(), 2);  // Braintree and Fee
    // The second row reuses the people made for the first, instead of adding another pair.
    EXPECT_EQ(rows[0].payee, rows[2].payee);
    EXPECT_EQ(rows[1].payee, rows[3].payee);
    // Two fiscal years: every year is recalculated.
    EXPECT_EQ(logOf("recalc").first(), QStringLiteral("recalc %1 -2").arg(checking));

    // A statement year too far ahead is asked about too; Cancel writes nothing.
    ui.shown.clear();
    EXPECT_FALSE(BraintreeStatement::doimport({{"01/15", "20", "1", ""}}, "9999", accounts));
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("Some dates cannot be read."));
    // These four are from the first import; the cancelled one added none.
    EXPECT_EQ(written().size(), 4u);
}

TEST_F(BraintreeWriter, AnEmptyListStillCommitsSavesAndSays) {
    // Starts from other accounts and a column list, to show that an import of no rows still
    // replaces the whole setting.
    ModPrefs::PayPalImportSettings = "1/2/3/---Date/Gross/";
    ASSERT_TRUE(BraintreeStatement::doimport({}, "2012", accounts));
    EXPECT_TRUE(written().empty());
    // No row supplies a year, so the recalculation covers every year.
    EXPECT_EQ(logOf("recalc").first(), QStringLiteral("recalc %1 -2").arg(checking));
    EXPECT_EQ(ModPrefs::PayPalImportSettings, QStringLiteral("%1/%2/%3/---").arg(checking).arg(income).arg(office));
    EXPECT_EQ(ui.messages(), QStringList{"Imported 0 Item(s)."});
}

TEST_F(BraintreeWriter, AFailureHalfWayLeavesNothing) {
    // The trigger refuses only the second row's fee part, the fourth insert. By then the first
    // row's pair and the second head have been inserted, so the test shows that they are taken
    // back along with the new people.
    inject(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Transactions WHEN NEW.Amount = -3 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(BraintreeStatement::doimport({{"01/15", "10", "1", ""}, {"01/16", "20", "3", ""}}, "2012", accounts));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions")), 0);
    EXPECT_EQ(people(), 0);
    // The settings must keep their default, as the accounts are remembered only when the import
    // succeeds.
    EXPECT_EQ(ModPrefs::PayPalImportSettings, QString::fromLatin1(PaymentImport::kDefaultSettings));
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_FALSE(ui.messages().join("").contains("Imported"));
}

}  // namespace
