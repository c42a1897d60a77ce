// One account's transactions as tab-separated text: the bytes, the range,
// splits, amounts and payees, and a write that cannot destroy a file.

#include "ImportFixture.h"

#include "import/AccountExport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Adds an income account and two payees to the accounts of the import fixture. The ids are kept so
// that transactions can name them.
class AccountExportTest : public ImportFixture {
protected:
    AccountExportTest() {
        sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
        acme = ledger.person({.first = QStringLiteral("Acme"), .last = QStringLiteral("Ltd")});
        paper = ledger.person({.first = QStringLiteral("Paper"), .last = QStringLiteral("Co")});
        EXPECT_TRUE(db().commit());
    }
    // The worked example's two rows.
    void example() {
        // Money into the checking account counts as plus and money out of it as minus: 1,250.00 -
        // 80.25 gives the total of 1,169.75.
        ledger.transaction({.from = sales,
                            .to = checking,
                            .amount = 1250,
                            .date = "2024-01-05 00:00:00",
                            .payee = acme,
                            .memo = QStringLiteral("Invoice 17")});
        ledger.transaction(
            {.from = checking, .to = office, .amount = 80.25, .date = "2024-01-09 00:00:00", .payee = paper});
        ASSERT_TRUE(db().commit());
    }
    // A carriage return stands between lines and none follows the total. An export of n
    // transactions therefore splits into n + 3 parts: header, rows, an empty line and the total. A
    // memo with a carriage return of its own would add parts.
    QStringList lines(const QString& text) { return text.split(QLatin1Char('\r')); }
    qint64 sales = 0, acme = 0, paper = 0;
};

const QString kHeader = QStringLiteral("Date\tPayee\tAccount\tAmount\tMemo");

}  // namespace

TEST_F(AccountExportTest, TheWorkedExampleByteForByte) {
    example();
    // The old content is longer on purpose: if the file were written over without being cut, its
    // tail would follow the total.
    const QString path = write(QStringLiteral("Checking Report"), QByteArray("an older file, longer than the new one"));
    ASSERT_TRUE(AccountExport::exporttotext(checking, path, QString(), QString()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An empty memo still leaves its tab, so the rows keep five columns. The total's two leading
    // tabs and the one after the word put its sum in the amount column.
    EXPECT_EQ(file.readAll().toStdString(), std::string("Date\tPayee\tAccount\tAmount\tMemo\r"
                                                        "1/5/24\tAcme Ltd\tSales\t1,250.00\tInvoice 17\r"
                                                        "1/9/24\tPaper Co\tOffice Supplies\t-80.25\t\r"
                                                        "\r"
                                                        "\t\tTotal\t1,169.75"));
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(AccountExportTest, Ranges) {
    example();
    // Late on the last day of a range that ends on that day.
    ledger.transaction(
        {.from = sales, .to = checking, .amount = 1, .date = "2024-01-09 23:59:30", .memo = QStringLiteral("late")});
    ASSERT_TRUE(db().commit());
    struct Case {
        const char* from;
        const char* to;
        QStringList memos;  // of the lines between the header and the total
    };
    // An empty or unreadable limit leaves that side open. The end covers its whole day, so
    // 23:59:30 on 9 January is inside "1/9/24". A start after the end selects nothing; the two are
    // not swapped.
    const Case cases[] = {
        {"", "", {"Invoice 17", "", "late"}},
        {"1/5/24", "1/9/24", {"Invoice 17", "", "late"}},
        {"1/9/24", "", {"", "late"}},
        {"", "1/5/24", {"Invoice 17"}},
        {"not a date", "1/9/24", {"Invoice 17", "", "late"}},
        {"1/6/24", "1/8/24", {}},
        {"1/10/24", "1/4/24", {}},  // start after end
    };
    for (const Case& c : cases) {
        const QStringList out =
            lines(AccountExport::exportText(checking, QString::fromLatin1(c.from), QString::fromLatin1(c.to)));
        ASSERT_GE(out.size(), 3) << c.from << " " << c.to;
        EXPECT_EQ(out.first(), kHeader);
        QStringList memos;
        // Skips the header in front and the empty line and total at the end. Section 4 is the
        // fifth column, the memo, and whatever follows it.
        for (qsizetype i = 1; i < out.size() - 2; ++i) memos << out[i].section(QLatin1Char('\t'), 4);
        EXPECT_EQ(memos, c.memos) << c.from << " " << c.to;
        EXPECT_EQ(out[out.size() - 2], QString());
        if (c.memos.isEmpty()) {
            // With no rows the total is still written, and zero has no digit before the point.
            EXPECT_EQ(out.last(), QStringLiteral("\t\tTotal\t.00"));
        }
    }
}

TEST_F(AccountExportTest, Splits) {
    // The second transaction is tied to this one by its id. Seen from checking the two form one
    // line: 100 + 50 gives 150.00, and the account column shows the split mark instead of a name.
    const qint64 head =
        ledger.transaction({.from = sales, .to = checking, .amount = 100, .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = rent, .to = checking, .amount = 50, .attachedTo = head});
    ASSERT_TRUE(db().commit());
    const QStringList forChecking = lines(AccountExport::exportText(checking, QString(), QString()));
    ASSERT_EQ(forChecking.size(), 4);  // the head alone
    EXPECT_EQ(forChecking[1].section(QLatin1Char('\t'), 2, 3), QStringLiteral("- split -\t150.00"));
    // A part whose head does not name the account is listed on its own.
    const QStringList forRent = lines(AccountExport::exportText(rent, QString(), QString()));
    ASSERT_EQ(forRent.size(), 4);
    EXPECT_EQ(forRent[1].section(QLatin1Char('\t'), 2, 2), QStringLiteral("- split -"));
}

TEST_F(AccountExportTest, AmountsPayeesAndMemos) {
    // Someone with just a company name is marked with "(*)" behind it, unlike the payees with a
    // first and last name.
    const qint64 company = ledger.person({.company = QStringLiteral("Globex")});
    ledger.transaction({.from = sales, .to = checking, .amount = 0.4, .payee = company});
    // A payee id that leads nowhere leaves the column empty; the row is still exported and
    // counted.
    ledger.transaction({.from = checking, .to = office, .amount = 0.4, .payee = 999});  // no such person
    ASSERT_TRUE(db().commit());
    QStringList out = lines(AccountExport::exportText(checking, QString(), QString()));
    ASSERT_EQ(out.size(), 5);
    EXPECT_EQ(out[1].section(QLatin1Char('\t'), 1, 3), QStringLiteral("Globex (*)\tSales\t.40"));
    EXPECT_EQ(out[2].section(QLatin1Char('\t'), 1, 3), QStringLiteral("\tOffice Supplies\t-.40"));

    db().execute(QStringLiteral("DELETE FROM Transactions"));
    // Three times 0.333 is 0.999. The lines show .33 each, which would add up to .99, but the
    // total is rounded once at the end and shows 1.00.
    for (int i = 0; i < 3; ++i) ledger.transaction({.from = sales, .to = checking, .amount = 0.333});
    // Touches neither side of checking, so it must not appear there. The six parts below are three
    // rows and the three fixed lines.
    ledger.transaction({.from = sales, .to = rent, .amount = 1, .memo = QStringLiteral("a\tb\rc")});
    ASSERT_TRUE(db().commit());
    out = lines(AccountExport::exportText(checking, QString(), QString()));
    ASSERT_EQ(out.size(), 6);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(out[i].section(QLatin1Char('\t'), 3, 3), QStringLiteral(".33"));
    EXPECT_EQ(out.last(), QStringLiteral("\t\tTotal\t1.00"));  // the unrounded sum

    // A field holding a tab, a double quote or a line break is enclosed in
    // double quotes with its own doubled; any other is written as it is.
    const std::pair<const char*, const char*> memos[] = {
        {"a\tb\rc", "\"a\tb\rc\""},
        {"He said \"hi", "\"He said \"\"hi\""},
        {"\"Net 30\"", "\"\"\"Net 30\"\"\""},
        {"x\r\ny", "\"x\r\ny\""},
        {"l\nf", "\"l\nf\""},
        {"it's 5, 6; 'a' b", "it's 5, 6; 'a' b"},
    };
    for (const auto& [memo, written] : memos) {
        // Cleared for each memo, so the whole export can be compared as one text with a single
        // row.
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ledger.transaction({.from = sales, .to = rent, .amount = 1, .memo = QString::fromUtf8(memo)});
        ASSERT_TRUE(db().commit());
        // Rent is the receiving side here and still shows -1.00, where checking as the receiving
        // side shows plus. The sign can't be told from the side alone.
        EXPECT_EQ(AccountExport::exportText(rent, QString(), QString()).toStdString(),
                  (kHeader + QStringLiteral("\r1/10/25\t\tSales\t-1.00\t") + QString::fromUtf8(written) +
                   QStringLiteral("\r\r\t\tTotal\t-1.00"))
                      .toStdString());
    }
}

TEST_F(AccountExportTest, AFailedWriteKeepsTheFolderAsItWas) {
    example();
    // The parent folder doesn't exist, so the file can't be created. The caller gets false and the
    // user one message.
    const QString missing = file.folder() + QStringLiteral("/no such folder/Checking Report");
    EXPECT_FALSE(AccountExport::exporttotext(checking, missing, QString(), QString()));
    EXPECT_EQ(ui.messages().size(), 1);
    // A folder already has the target's name. It must still be a folder afterwards and not be
    // replaced by the export.
    const QString folderTarget = file.folder() + QStringLiteral("/a folder");
    ASSERT_TRUE(QDir().mkpath(folderTarget));
    EXPECT_FALSE(AccountExport::exporttotext(checking, folderTarget, QString(), QString()));
    EXPECT_TRUE(QFileInfo(folderTarget).isDir());
}
