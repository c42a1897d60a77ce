/*
 * Feeds IIF transaction files to importQuickBooksFile and checks the rows, people, questions,
 * messages and log entries that result. A TRNS line sets the head account and date, an SPL line
 * under it becomes a row, and ENDTRNS closes the group; kHeaders and group() build such text. A
 * run reads the file first and asks about unreadable dates before it asks for an account or writes
 * a row, and a failed insert rolls back the whole run. Answers are scripted in advance, and a
 * question without one counts as cancelled.
 */
#include "ImportFixture.h"

#include "import/IIFImport.h"
#include "import/DelimitedImport.h"
#include "import/ImportText.h"
#include "import/QIFImport.h"

#include "base/RunState.h"
#include "data/ModYearSplit.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/WinMainRules.h"

#include <functional>
#include <utility>
#include <vector>

using ModDataDoers::importQuickBooksFile;

namespace {

const QString kHeaders = QStringLiteral("!TRNS\tDATE\tACCNT\n!SPL\tACCNT\tAMOUNT\tMEMO\tNAME\n!ENDTRNS\n");

// Each split is the tab-separated rest of an SPL line in the header's order: account, amount,
// memo, name. A group takes two lines more than it has splits.
QString group(const QString& date, const QString& head, const QStringList& splits) {
    QString out = QStringLiteral("TRNS\t%1\t%2\n").arg(date, head);
    for (const QString& s : splits)
        out += QStringLiteral("SPL\t") + s + QStringLiteral("\n");
    return out + QStringLiteral("ENDTRNS\n");
}

}  // namespace

class IIFImportTest : public ImportFixture {
protected:
    void import(const QString& text, const QString& mode = QString()) {
        importQuickBooksFile(write(QStringLiteral("books.iif"), text), mode);
    }
};

// Mode 0 takes off double quotes, mode 1 single ones, and mode 2 leaves double quotes alone. The
// mark must stand at both ends and only one pair goes, so ""x"" becomes "x" with its inner quotes
// kept. A lone mark is both start and end and leaves nothing.
TEST(TrimQuotes, RemovesOneEnclosingPair) {
    struct Case {
        const char* text;
        int mode;
        const char* expected;
    } cases[] = {
        {"\"x\"", 0, "x"},      {"\"x", 0, "\"x"},   {"\"", 0, ""},          {"\"\"", 0, ""},
        {"\"\"x\"\"", 0, "\"x\""}, {"a\"b\"c", 0, "a\"b\"c"}, {"'x'", 0, "'x'"}, {"'x'", 1, "x"},
        {"'", 1, ""},           {"\"x\"", 1, "\"x\""}, {"\"x\"", 2, "\"x\""}, {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModDataDoers::TrimQuotes(QString::fromUtf8(c.text), c.mode), QString::fromUtf8(c.expected))
            << c.text << " mode " << c.mode;
}

TEST_F(IIFImportTest, OneSplitLineGivesOnePlainRowMovingTheAmountToTheSplitAccount) {
    import(kHeaders + group(QStringLiteral("1/15/2025"), QStringLiteral("Checking"),
                            {QStringLiteral("Office Supplies\t100.00\tPaper\t")}));
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    // The head account is the "to" side and the split account the "from" side, with the sign of
    // the file's amount turned: 100.00 on the split line is stored as -100.
    EXPECT_EQ(r[0].to, checking);
    EXPECT_EQ(r[0].from, office);
    EXPECT_DOUBLE_EQ(r[0].amount, -100);
    EXPECT_EQ(r[0].memo, QStringLiteral("Paper"));
    EXPECT_EQ(r[0].attachedTo, 0);
    EXPECT_EQ(r[0].date, QStringLiteral("2025-01-15 00:00:00"));
    EXPECT_EQ(r[0].fiscalYear, 2025);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(committed(QStringLiteral("Transactions")), 1);
}

TEST_F(IIFImportTest, SeveralSplitLinesAttachToTheFirstRow) {
    import(kHeaders + group(QStringLiteral("1/15/2025"), QStringLiteral("Checking"),
                            {QStringLiteral("Office Supplies\t-25\ta\t"), QStringLiteral("Rent\t10\tb\t"),
                             QStringLiteral("Office Supplies\t\tc\t")}));
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    // The first row of a group with several rows is marked with -2, and the others hold its ID. A
    // row that stands alone has 0 instead, as in the test above.
    EXPECT_EQ(r[0].attachedTo, -2);
    EXPECT_EQ(r[1].attachedTo, r[0].id);
    EXPECT_EQ(r[2].attachedTo, r[0].id);
    EXPECT_DOUBLE_EQ(r[0].amount, 25);
    EXPECT_DOUBLE_EQ(r[1].amount, -10);
    // An empty amount counts as 0, unlike text that is no number, which stops the import.
    EXPECT_DOUBLE_EQ(r[2].amount, 0);
    for (const auto& row : r) {
        EXPECT_EQ(row.to, checking);
        EXPECT_EQ(row.date, QStringLiteral("2025-01-15 00:00:00"));
    }
}

// Which lines make rows, by the header list in force: memo of each row.
TEST_F(IIFImportTest, HeaderListRules) {
    const QString g1 = group(QStringLiteral("1/1/2025"), QStringLiteral("Checking"), {QStringLiteral("Rent\t1\tg1\t")});
    const QString g2 = group(QStringLiteral("1/2/2025"), QStringLiteral("Checking"), {QStringLiteral("Rent\t1\tg2\t")});
    // Header lines that follow each other form one list, and a header line after anything else
    // starts a new, empty one. In the empty-line case the list therefore holds only !SPL when the
    // TRNS line comes, so the group has no head and gives no row. Rows are written when ENDTRNS is
    // met: a second ENDTRNS finds nothing left, splits after the last one are never written, and a
    // group lacking its own is written together with the next.
    struct Case {
        const char* name;
        QString text;
        QStringList memos;
    } cases[] = {
        {"an !ACCNT block replaces the transaction headers", kHeaders + g1 + "!ACCNT\tNAME\n" + g2, {"g1"}},
        {"a later block brings them back", kHeaders + g1 + "!ACCNT\tNAME\n" + g2 + kHeaders + g2, {"g1", "g2"}},
        {"an empty line ends the header run",
         "!TRNS\tDATE\tACCNT\n\n!SPL\tACCNT\tAMOUNT\tMEMO\nTRNS\t1/1/2025\tChecking\nSPL\tRent\t1\tx\nENDTRNS\n",
         {}},
        {"lower-case tags, columns and types",
         "!trns\tdate\taccnt\n!spl\taccnt\tamount\tmemo\ntrns\t1/1/2025\tChecking\nspl\tRent\t1\tlow\nendtrns\n",
         {"low"}},
        {"a quoted record type is another type",
         kHeaders + "\"TRNS\"\t1/1/2025\tChecking\nSPL\tRent\t1\tq\t\nENDTRNS\n", {}},
        {"quoted values lose their quotes", kHeaders + group("1/1/2025", "\"Checking\"", {"\"Rent\"\t1\t\"m\"\t"}),
         {"m"}},
        {"split lines after the last ENDTRNS are dropped", kHeaders + g1 + "SPL\tRent\t1\tlate\t\n", {"g1"}},
        {"two ENDTRNS in a row write the group once", kHeaders + g1 + "ENDTRNS\n", {"g1"}},
        {"a group without ENDTRNS goes with the next",
         kHeaders + "TRNS\t1/1/2025\tChecking\nSPL\tRent\t1\ta\t\n" + g2, {"a", "g2"}},
    };
    for (const Case& c : cases) {
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ASSERT_TRUE(db().commit());
        import(c.text);
        EXPECT_EQ(memos(), c.memos) << c.name;
    }
    // The same text in the two list modes adds no transactions, which needs an empty table to
    // show.
    db().execute(QStringLiteral("DELETE FROM Transactions"));
    ASSERT_TRUE(db().commit());
    import(kHeaders + g1, QStringLiteral("dorivori"));
    import(kHeaders + g1, QStringLiteral("people"));
    EXPECT_TRUE(memos().isEmpty());
}

TEST_F(IIFImportTest, HeadValuesCarryOverWhileAHeaderLacksTheirColumns) {
    import(kHeaders + group(QStringLiteral("1/15/2024"), QStringLiteral("Checking"), {QStringLiteral("Rent\t1\ta\t")}) +
           "!TRNS\tACCNT\n!SPL\tACCNT\tAMOUNT\tMEMO\nTRNS\tRent\nSPL\tOffice Supplies\t2\tb\nENDTRNS\n" +
           "!TRNS\tNAME\n!SPL\tACCNT\tMEMO\nTRNS\tx\nSPL\tRent\tc\nENDTRNS\n");
    // The second header has no DATE, so its row keeps 2024-01-15 from the first group. The third
    // has neither DATE nor ACCNT, so the head account is still Rent from the second group.
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].date, QStringLiteral("2024-01-15 00:00:00"));
    EXPECT_EQ(r[1].to, rent);
    EXPECT_EQ(r[2].to, rent);  // no ACCNT column: the head account stays
    EXPECT_DOUBLE_EQ(r[2].amount, 0);  // no AMOUNT column
}

TEST_F(IIFImportTest, AnUnknownAccountIsAskedForOnceAndTheAnswerServesEveryLine) {
    QStringList splits;
    for (int i = 0; i < 10; ++i)
        splits << QStringLiteral("Mystery\t1\tm%1\t").arg(i);
    // One answer for eleven uses of the name. A second question would go unanswered and be
    // cancelled, and rows would be missing.
    answers << rent;
    import(kHeaders + group(QStringLiteral("1/1/2025"), QStringLiteral("Checking"), splits) +
           group(QStringLiteral("1/1/2025"), QStringLiteral("mystery"), {QStringLiteral("Rent\t1\tlast\t")}));
    EXPECT_EQ(picked, QStringList{QStringLiteral("Mystery|-1")});
    const auto r = rows();
    ASSERT_EQ(r.size(), 11u);
    EXPECT_EQ(r[0].from, rent);
    EXPECT_EQ(r[10].to, rent);  // the cache ignores letter case
}

TEST_F(IIFImportTest, ACancelledAccountSkipsItsLinesAndTheFirstWrittenLineBecomesTheHead) {
    import(kHeaders +
           group(QStringLiteral("1/1/2025"), QStringLiteral("Checking"),
                 {QStringLiteral("Mystery\t1\tm1\t"), QStringLiteral("Rent\t2\tr\t"),
                  QStringLiteral("Office Supplies\t3\to\t")}) +
           group(QStringLiteral("1/1/2025"), QStringLiteral("Checking"),
                 {QStringLiteral("Mystery\t1\tm2\t"), QStringLiteral("Rent\t4\tlone\t")}));
    // No answer is scripted, so the picker is cancelled. The refusal is remembered like an answer:
    // Mystery also stands in the second group but is not asked for again.
    EXPECT_EQ(picked.size(), 1);
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].memo, QStringLiteral("r"));
    // Attachment goes by the rows written, not by the split lines read. In the first group m1 is
    // skipped, so "r" becomes the head and "o" attaches to it. In the second only "lone" is left
    // of two lines, so it is a plain row with 0.
    EXPECT_EQ(r[0].attachedTo, -2);
    EXPECT_EQ(r[1].attachedTo, r[0].id);
    EXPECT_EQ(r[2].memo, QStringLiteral("lone"));
    EXPECT_EQ(r[2].attachedTo, 0);
}

TEST_F(IIFImportTest, PayeesAreLookedUpOncePerNameAndAddedWhenNew) {
    import(kHeaders + group(QStringLiteral("1/1/2025"), QStringLiteral("Checking"),
                            {QStringLiteral("Rent\t1\ta\t"), QStringLiteral("Rent\t1\tb\t"),
                             QStringLiteral("Rent\t1\tc\tSmith, John"), QStringLiteral("Rent\t1\td\tsmith, john")}));
    const auto r = rows();
    ASSERT_EQ(r.size(), 4u);
    // No name is no person: no payee, and nobody added.
    EXPECT_EQ(r[0].payee, 0);
    EXPECT_EQ(r[1].payee, 0);
    // The lookup ignores letter case, so "Smith, John" and "smith, john" are one person. The new
    // person gets Type 3 and the name split at the comma, the first part going to FirstName.
    EXPECT_EQ(r[2].payee, r[3].payee);
    EXPECT_NE(r[2].payee, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM People WHERE Type = 3")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM People WHERE FirstName = 'Smith' AND LastName = 'John'")), 1);
}

TEST_F(IIFImportTest, TheEndOfARunRecalculatesCommitsAndReloadsTheSettingsWindow) {
    // When the rows share one year, only that year is recalculated; dates in 2024 and 2025 widen
    // it to every year. The log is compared as a whole, so the order counts too: both accounts,
    // then the totals, then the three reloads of the settings window.
    struct Case {
        QStringList dates;
        qint64 year;
    } cases[] = {{{"1/1/2025", "6/1/2025"}, 2025}, {{"1/1/2024", "1/1/2025"}, ModYearSplit::EveryYear}};
    for (const Case& c : cases) {
        log.clear();
        QString text = kHeaders;
        for (const QString& d : c.dates)
            text += group(d, QStringLiteral("Checking"), {QStringLiteral("Rent\t1\tx\t")});
        import(text);
        EXPECT_EQ(log, (QStringList{QStringLiteral("recalc %1 %2").arg(checking).arg(c.year),
                                    QStringLiteral("recalc %1 %2").arg(rent).arg(c.year), QStringLiteral("totals"),
                                    QStringLiteral("settings.IRFloadtransactionAmount"),
                                    QStringLiteral("settings.IRFloadaccounts"), QStringLiteral("settings.IRFloadPeople")}));
        EXPECT_FALSE(db().inTransaction());
    }
    // The table is not cleared between the cases, so two rows from each add up to four.
    EXPECT_EQ(committed(QStringLiteral("Transactions")), 4);
}

TEST_F(IIFImportTest, AnEmptyFileSaysSoAndStillReloadsAndCommits) {
    // Three ways to hold nothing: no text, only blank lines, and a record that the transactions
    // mode does not take.
    for (const QString& text : {QString(), QStringLiteral("\n\n"), kHeaders + QStringLiteral("ACCNT\tx\n")}) {
        ui.shown.clear();
        log.clear();
        import(text);
        // No account was touched, so neither a recalculation nor the totals appear, only the
        // reloads.
        EXPECT_EQ(log, (QStringList{QStringLiteral("settings.IRFloadtransactionAmount"),
                                    QStringLiteral("settings.IRFloadaccounts"),
                                    QStringLiteral("settings.IRFloadPeople")}));
        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("The file holds nothing to import.")}) << text.size();
    }
    EXPECT_TRUE(rows().empty());
}

// A file cut off inside a transaction says so, naming the first line that
// is left out; the whole groups before it are imported.
TEST_F(IIFImportTest, ATruncatedFileSaysWhereItsUnfinishedTransactionStarts) {
    import(kHeaders + group(QStringLiteral("1/1/2025"), QStringLiteral("Checking"), {QStringLiteral("Rent\t5\ta\t")}) +
           QStringLiteral("TRNS\t1/2/2025\tChecking\nSPL\tRent\t6\tb\t\nSPL\tRent\t7\tc\t"));
    EXPECT_EQ(memos(), QStringList{QStringLiteral("a")});
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("The file ends inside a transaction."));
    EXPECT_TRUE(ui.shown[0].explanation.startsWith(QStringLiteral("Line 8: "))) << ui.shown[0].explanation.toStdString();
}

// IIF files of other programs write two-digit years; each lands in the
// century nearest to today (2025 here), never 2098.
TEST_F(IIFImportTest, DatesReadAsTheFileMeansThem) {
    import(kHeaders + group(QStringLiteral("12/15/98"), QStringLiteral("Checking"), {QStringLiteral("Rent\t1\ta\t")}) +
           group(QStringLiteral("\"7/ 4/03\""), QStringLiteral("Checking"), {QStringLiteral("Rent\t2\tb\t")}) +
           group(QStringLiteral("2019-11-02"), QStringLiteral("Checking"), {QStringLiteral("Rent\t3\tc\t")}));
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    // Seen from 2025, 1998 is 27 years away and 2098 is 73, so 98 means 1998. In the same way 03
    // means 2003, here read despite its quotes and the blank before the day.
    EXPECT_EQ(r[0].date, QStringLiteral("1998-12-15 00:00:00"));
    EXPECT_EQ(r[1].date, QStringLiteral("2003-07-04 00:00:00"));
    EXPECT_EQ(r[2].date, QStringLiteral("2019-11-02 00:00:00"));
    EXPECT_TRUE(ui.shown.isEmpty());
}

// Unreadable dates are told, with their count and first lines, before any
// question about accounts and before anything is written. Cancel imports
// nothing; Continue dates those rows today, as ever. No date at all (a header
// without DATE) is told in the same question, naming the group's TRNS line.
TEST_F(IIFImportTest, UnreadableDatesAreToldBeforeAnythingIsWritten) {
    const QString text = kHeaders +
                         group(QStringLiteral("13/45/2020"), QStringLiteral("Checking"),
                               {QStringLiteral("Rent\t1\ta\t"), QStringLiteral("Rent\t2\tb\t")}) +
                         group(QStringLiteral("1/2/2021"), QStringLiteral("Checking"), {QStringLiteral("Nowhere\t3\tc\t")}) +
                         group(QStringLiteral("soon"), QStringLiteral("Checking"), {QStringLiteral("Rent\t4\td\t")});
    import(text);  // unscripted: Cancel
    EXPECT_TRUE(rows().empty());
    // "Nowhere" is an unknown account, so an empty list shows that the date question came first
    // and cancelling it ended the run.
    EXPECT_TRUE(picked.isEmpty());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].kind, QStringLiteral("ask"));
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("Some dates cannot be read."));
    EXPECT_TRUE(ui.shown[0].explanation.startsWith(QStringLiteral("3 row(s) have a date that cannot be read, first "
                                                                  "on line(s) 4, 11.")))
        << ui.shown[0].explanation.toStdString();
    EXPECT_EQ(committed(QStringLiteral("Transactions")), 0);

    ui.shown.clear();
    ui.answers << QStringLiteral("Continue");
    // For the unknown account "Nowhere", which is asked for once the date question is answered.
    answers << rent;
    import(text);
    const auto r = rows();
    ASSERT_EQ(r.size(), 4u);
    // A row dated today carries the fixture's current time of noon, while a date read from the
    // file is stored at midnight.
    EXPECT_EQ(r[0].date, QStringLiteral("2025-03-15 12:00:00"));
    EXPECT_EQ(r[2].date, QStringLiteral("2021-01-02 00:00:00"));
    EXPECT_EQ(r[3].date, QStringLiteral("2025-03-15 12:00:00"));

    // A year before 1900 is asked about as a date that cannot be read.
    ui.shown.clear();
    const qsizetype before = rows().size();
    import(kHeaders + group(QStringLiteral("1/2/1850"), QStringLiteral("Checking"), {QStringLiteral("Rent\t5\te\t")}));
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("Some dates cannot be read."));
    EXPECT_EQ(qsizetype(rows().size()), before);

    ui.shown.clear();
    // Earlier runs in this test had dates, but nothing carries over from one run to the next.
    // Within a single file a missing DATE column would take the date of an earlier group.
    const QString undated =
        QStringLiteral("!TRNS\tACCNT\n!SPL\tACCNT\tAMOUNT\n!ENDTRNS\nTRNS\tChecking\nSPL\tRent\t1\nENDTRNS\n");
    import(undated);  // unscripted: Cancel
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("Some dates cannot be read."));
    EXPECT_TRUE(ui.shown[0].explanation.startsWith(QStringLiteral("1 row(s) have no date, first on line(s) 4.")))
        << ui.shown[0].explanation.toStdString();
    EXPECT_EQ(rows().size(), 4u);
    ui.answers << QStringLiteral("Continue");
    import(undated);
    ASSERT_EQ(rows().size(), 5u);
    EXPECT_EQ(rows()[4].date, QStringLiteral("2025-03-15 12:00:00"));
}

// Header lookups cost the same however many header blocks came before: a
// run of 40,000 repeated blocks ahead of 40,000 record lines took minutes
// when every record line walked the whole run; here it is a blink.
TEST_F(IIFImportTest, RepeatedHeaderBlocksKeepTheirFirstHeaderAndCostOneLookupEach) {
    // The loop's header lines and the two after it form one unbroken run. Were the last "!SPL",
    // which has only MEMO, to count, "Rent" would be read as the memo and the account would be
    // empty. The parser is called directly, so no database work is involved.
    constexpr int kBlocks = 40000;
    QString text;
    text.reserve(kBlocks * 60);
    for (int i = 0; i < kBlocks; ++i)
        text += QStringLiteral("!ACCNT\tNAME\n!Spl\tACCNT\tAMOUNT\tMEMO\tNAME\n");
    text += QStringLiteral("!TRNS\tDATE\tACCNT\n!SPL\tMEMO\n");
    for (int i = 0; i < kBlocks; ++i)
        text += QStringLiteral("TRNS\t1/1/2025\tChecking\n");
    text += QStringLiteral("SPL\tRent\t5\tfirst\t\nENDTRNS\n");
    IIF::Parsed parsed;
    ImportText::Problem problem;
    ASSERT_TRUE(IIF::parse(text, IIF::Mode::Transactions, parsed, problem)) << problem.what.toStdString();
    ASSERT_EQ(parsed.groups.size(), 1);
    ASSERT_EQ(parsed.groups[0].splits.size(), 1);
    // The first "!SPL" of the run (any case) is the one that counts.
    EXPECT_EQ(parsed.groups[0].splits[0].account, QStringLiteral("Rent"));
    EXPECT_EQ(parsed.groups[0].splits[0].memo, QStringLiteral("first"));
    EXPECT_EQ(parsed.groups[0].headDateLine, 2 * kBlocks + 2 + kBlocks);
}

TEST_F(IIFImportTest, AFailedInsertHalfWayRollsBackTheWholeRun) {
    // ABORT by itself undoes only the one insert, so the rollback of the rest is the import's
    // doing. The list imports skip a refused line and go on; here the first group's rows and the
    // person added for it must vanish as well, or a part of the file would stay behind.
    inject(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Transactions WHEN NEW.Memo = 'boom' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QString text = kHeaders;
    text += group(QStringLiteral("1/1/2025"), QStringLiteral("Checking"),
                  {QStringLiteral("Rent\t1\ta\tNew Person"), QStringLiteral("Rent\t1\tb\t")});
    text += group(QStringLiteral("1/1/2025"), QStringLiteral("Checking"), {QStringLiteral("Rent\t1\tboom\t")});
    text += group(QStringLiteral("1/1/2025"), QStringLiteral("Checking"), {QStringLiteral("Rent\t1\tafter\t")});
    import(text);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Database Error: ")));
    EXPECT_TRUE(ui.messages()[0].contains(QStringLiteral("refused")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM People")), 0);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_TRUE(log.isEmpty());  // no balances, no reloads
}

TEST_F(IIFImportTest, TheFileNameMustEndInIif) {
    const QString text = kHeaders + group(QStringLiteral("1/1/2025"), QStringLiteral("Checking"),
                                          {QStringLiteral("Rent\t1\tx\t")});
    // The ending is compared without regard to letter case.
    importQuickBooksFile(write(QStringLiteral("BOOKS.IIF"), text), QString());
    EXPECT_EQ(rows().size(), 1u);
    const QString wrongName = QStringLiteral("This file cannot be imported as an IIF file.");
    importQuickBooksFile(write(QStringLiteral("books.txt"), text), QString());
    importQuickBooksFile(QString(), QString());
    EXPECT_EQ(ui.messages(), (QStringList{wrongName, wrongName}));
    // This name passes the check on the ending and fails only when the file is read, hence the
    // other message. An empty name already fails at the ending.
    importQuickBooksFile(file.folder() + QStringLiteral("/absent.iif"), QString());
    EXPECT_EQ(ui.messages().value(2), QStringLiteral("There was an error importing the file."));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(IIFImportTest, NamesWithQuotesAndPatternCharactersLandOnTheirOwnAccounts) {
    const qint64 quote = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("O'Brien")});
    // A decoy, like "aXb" below: used as an SQL LIKE pattern, "100%" would match "100X" and "a_b"
    // would match "aXb". Both decoys are added before the accounts meant, so a lookup by pattern
    // could find them first. The apostrophe in "O'Brien" would break SQL put together from text.
    ledger.account({.type = AccountType::Expense, .name = QStringLiteral("100X")});
    const qint64 percent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("100%")});
    ledger.account({.type = AccountType::Expense, .name = QStringLiteral("aXb")});
    const qint64 underscore = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("a_b")});
    ASSERT_TRUE(db().commit());
    import(kHeaders + group(QStringLiteral("1/1/2025"), QStringLiteral("Checking"),
                            {QStringLiteral("O'Brien\t1\tq\t"), QStringLiteral("100%\t1\tp\t"),
                             QStringLiteral("a_b\t1\tu\t"), QStringLiteral("A_B\t1\tU\t")}));
    const auto r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].from, quote);
    EXPECT_EQ(r[1].from, percent);
    EXPECT_EQ(r[2].from, underscore);
    // The file says "A_B": letter case is ignored, but the underscore stands only for itself.
    EXPECT_EQ(r[3].from, underscore);
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(IIFImportTest, EncodingsAndLineEnds) {
    // Mixes all three line ends, CR, CRLF and LF, and leaves the last line without one, so ENDTRNS
    // must also count at the end of the file.
    const QByteArray body = "!TRNS\tDATE\tACCNT\r!SPL\tACCNT\tAMOUNT\tMEMO\r\nTRNS\t1/1/2025\tChecking\n"
                            "SPL\tRent\t1\tCaf\xC3\xA9 \xE2\x82\xAC\r\nENDTRNS";
    QString cp1252Memo;
    // In the Windows-1252 bytes 0xE9 is followed by a blank, which is not valid UTF-8, so the
    // reader can tell the two apart without a mark. The UTF-16 case copies the string's own code
    // units, two bytes each, and so matches its little-endian mark only on a little-endian
    // machine.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", body},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + body},
        {"Windows-1252", QByteArray(body).replace("\xC3\xA9", "\xE9").replace("\xE2\x82\xAC", "\x80")},
        {"UTF-16 little-endian with a mark",
         QByteArray("\xFF\xFE", 2) +
             QByteArray(reinterpret_cast<const char*>(QString::fromUtf8(body).utf16()), QString::fromUtf8(body).size() * 2)},
    };
    for (const Case& c : cases) {
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ASSERT_TRUE(db().commit());
        importQuickBooksFile(write(QStringLiteral("enc.iif"), c.bytes), QString());
        EXPECT_EQ(memos(), QStringList{QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC")}) << c.name;
    }
}

TEST_F(IIFImportTest, AMalformedLineStopsTheRunBeforeAnythingIsAskedOrWritten) {
    const QString start = kHeaders + QStringLiteral("TRNS\t1/1/2025\tMystery\nSPL\tRent\t1\tok\t\n");
    struct Case {
        const char* name;
        QString text;
        const char* line;
    } cases[] = {
        {"a long line", start + QString(65537, QLatin1Char('x')) + "\nENDTRNS\n", "Line 6"},
        {"a NUL", start + QStringLiteral("SPL\tRent\t1\ta") + QChar(0) + "b\nENDTRNS\n", "Line 6"},
        {"an amount out of range", start + "SPL\tRent\t1000000000000\tbig\t\nENDTRNS\n", "Line 6"},
    };
    for (const Case& c : cases) {
        ui.shown.clear();
        import(c.text);
        ASSERT_EQ(ui.shown.size(), 1) << c.name;
        EXPECT_EQ(ui.shown[0].text, QStringLiteral("There was an error importing the file.")) << c.name;
        EXPECT_TRUE(ui.shown[0].explanation.startsWith(QLatin1String(c.line))) << c.name;
    }
    import(start + QString(65536, QLatin1Char('x')) + "\nENDTRNS\n");  // at the limit: read
    // A line of 65,536 characters is accepted and, being of no known type, ignored. The run then
    // asks for Mystery and is cancelled. As this is the only question in the whole test, the three
    // malformed files asked nothing.
    EXPECT_EQ(picked.size(), 1);
    EXPECT_TRUE(rows().empty());
}

TEST_F(IIFImportTest, AmountsReadCurrencySignsAndPlainDecimalsInAnyLocale) {
    // Stored amounts have the opposite sign of the text. With German settings "100.00" must give
    // 100 and not 10,000, although the point groups digits there. The last case lies just under
    // the limit: 1000000000000 is refused in the test above. The euro sign and the 5 are separate
    // literals because the hex escape would otherwise take the 5 as one of its digits.
    struct Case {
        const char* locale;
        const char* text;
        double amount;
    } cases[] = {
        {"en_US", "$1,234.56", -1234.56}, {"en_US", "-$12.50", 12.5}, {"en_US", "\xE2\x82\xAC" "5", -5},
        {"de_DE", "100.00", -100},        {"de_DE", "1.234,5", -1234.5},
        {"en_US", "999999999999.99", -999999999999.99},
    };
    for (const Case& c : cases) {
        // Lasts for one turn of the loop. The date in the file is in ISO form so that it reads the
        // same under each locale.
        PinnedLocale pinned(c.locale);
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ASSERT_TRUE(db().commit());
        import(kHeaders + group(QStringLiteral("2025-01-01"), QStringLiteral("Checking"),
                                {QStringLiteral("Rent\t%1\tx\t").arg(QString::fromUtf8(c.text))}));
        ASSERT_EQ(rows().size(), 1u) << c.text;
        EXPECT_DOUBLE_EQ(rows()[0].amount, c.amount) << c.locale << " " << c.text;
    }
    // Text that is no amount is told, not written as 0.
    db().execute(QStringLiteral("DELETE FROM Transactions"));
    ASSERT_TRUE(db().commit());
    ui.shown.clear();
    import(kHeaders + group(QStringLiteral("2025-01-01"), QStringLiteral("Checking"), {QStringLiteral("Rent\tabc\tx\t")}));
    EXPECT_TRUE(rows().empty());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].explanation, QStringLiteral("Line 5: The amount \"abc\" cannot be read as a number."));
}

namespace {

// Notes, each time the progress window shows, whether the run has the
// recurring-items check waiting, and whether that check then stays quiet.
class ProgressUi : public ScriptedUi {
public:
    void showProgress(const QString& caption, const QString& label) override {
        ScriptedUi::showProgress(caption, label);
        labels << label;
        // One showing outside a marked run turns this false for good. It starts as true, so it
        // proves something only together with labels, which shows that the window came up at all.
        quietDuringRun = quietDuringRun && RunState::instance().ImportRunning;
        // Sets off the check by hand at the moment it has to hold back; the test counts whether it
        // got through.
        WinMainRules::recurringTick();
    }
    QStringList labels;
    bool quietDuringRun = true;
};

}  // namespace

// The window of a run is told by the clock: once the moment has passed it
// comes up with Cancel over the reading and stays for the writing, which
// goes on in it as a step of its own; its share ends at the whole, and the
// recurring-items check stays quiet until the run is over.
TEST_F(IIFImportTest, ALongRunShowsItsShareAndHoldsTheRecurringCheck) {
    int recurringChecks = 0;
    // The counter is a local variable held by reference, so the seams are reset below before it
    // goes out of scope.
    MainWindowSeams::seams().CheckForRecurred = [&](bool, bool) { ++recurringChecks; };
    ProgressUi progressUi;
    const PinnedMoment passed(PinnedMoment::Always);
    QString text = kHeaders;
    for (int i = 0; i < 2500; ++i)
        text += group(QStringLiteral("1/1/2025"), QStringLiteral("Checking"), {QStringLiteral("Rent\t1\t\t")});
    import(text);
    MainWindowSeams::reset();
    EXPECT_EQ(rows().size(), 2500u);
    EXPECT_EQ(progressUi.labels, QStringList{QStringLiteral("Reading the file...")}) << "one window";
    QStringList steps;
    for (const ScriptedUi::Shown& shown : progressUi.shown)
        if (shown.kind == QLatin1String("progress step"))
            steps << shown.explanation;
    EXPECT_EQ(steps, QStringList{QStringLiteral("Importing transactions:")});
    // The last move reports 2500 of 2500, the number of groups in the file.
    EXPECT_TRUE(progressUi.progressMoves.contains(std::make_pair(qint64(2500), qint64(2500))));
    EXPECT_TRUE(progressUi.quietDuringRun);
    EXPECT_EQ(recurringChecks, 0);
    EXPECT_FALSE(progressUi.progressVisible);
    EXPECT_FALSE(RunState::instance().ImportRunning);
}

// A file is read behind the waiting window with Cancel once the reading
// has gone on for a moment: pressing it stops the reading at once, says
// nothing and writes nothing, and the window goes. Each reader of imported
// files stops the same way.
TEST_F(IIFImportTest, CancelOnTheReadingWindowStopsALargeFileQuietly) {
    const PinnedMoment passed(PinnedMoment::Always);
    // Blank lines after one whole transaction: a reading left to run would
    // import the transaction.
    const QByteArray blank(64 * 1024, '\n');
    const QString iif = write(
        QStringLiteral("large.iif"),
        (kHeaders + group(QStringLiteral("1/1/2025"), QStringLiteral("Checking"), {QStringLiteral("Rent\t5\ta\t")}))
                .toUtf8() +
            blank);
    const QString qif = write(QStringLiteral("large.qif"), QByteArray("!Type:Bank\nD1/1/2025\nT5\n^\n") + blank);
    // The functions hold the paths by reference and are run only inside this test. The delimited
    // reader is given the QIF file, since it is stopped before the contents matter.
    const std::vector<std::pair<const char*, std::function<void()>>> readers = {
        {"iif", [&] { importQuickBooksFile(iif, QString()); }},
        {"qif", [&] { ModDataDoers::importQIFFile(qif, QString()); }},
        {"delimited",
         [&] {
             QString text, lineBreak;
             ImportText::Problem problem;
             // This reader leaves telling the user to its caller, so the problem is passed to
             // showProblem, which must stay silent for a cancelled one.
             EXPECT_FALSE(DelimitedImport::readFile(qif, text, lineBreak, problem));
             EXPECT_TRUE(problem.cancelled);
             ImportText::showProblem(problem);
         }},
    };
    for (const auto& [name, read] : readers) {
        // One ui serves all three readers, so its records are emptied and the press is set anew
        // before each of them.
        ui.shown.clear();
        ui.cancelLooks = 0;
        ui.pressCancel = true;
        read();
        EXPECT_EQ(ui.cancelLooks, 1) << name;  // stopped at its first look
        EXPECT_TRUE(ui.progressCancellable) << name;
        EXPECT_FALSE(ui.progressVisible) << name;
        EXPECT_TRUE(ui.messages().isEmpty()) << name;
        EXPECT_TRUE(rows().empty()) << name;
    }
}
