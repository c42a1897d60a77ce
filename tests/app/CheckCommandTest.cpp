/*
 * Follows a ledger transaction on its way to a printed check: the bank number is split, the rows
 * are folded into one check, a plan decides whether to print, and the print command produces a
 * PDF. The plain tests run tables through pure functions, while the fixture tests work on a
 * temporary company. The fixture installs two hooks in CheckPrinting, one for the page setup and
 * one for picking split parts, and both read its own members. A test therefore sets those members
 * first, then runs the command and looks at the recorded dialogs, the PDF text and the database.
 */
#include "checks/CheckForTransaction.h"
#include "checks/ui/CheckPrinting.h"
#include "checks/PageSetupText.h"
#include "checks/ui/WinEditCheckPrintSetup.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"
#include "support/ui/ScriptedPrintDialogs.h"

#include <QFile>
#include <QMarginsF>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

using CheckForTransaction::Plan;
using CheckForTransaction::Row;

// The numbers just outside 0 to 4, namely 5 and -1, must give an empty string.
TEST(CheckFormatNameTest, FiveFormatsHaveNamesAndOthersNone) {
    const struct {
        int format;
        const char* name;
    } cases[] = {{0, "Full Check"},
                 {1, "Onto Preprinted Check Type 1"},
                 {2, "Onto Preprinted Check Type 2"},
                 {3, "Onto Preprinted Check Type 3"},
                 {4, "Onto Preprinted Check Type 4"},
                 {5, ""},
                 {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Globals::GetCheckPrintFormatName(c.format), QString::fromLatin1(c.name)) << c.format;
}

// The bank number is cut at each single space, not at a run of them. In "111  222" the second
// field is the empty text between the two spaces, so the account is empty and not "222". Without a
// space the whole text counts as routing number.
TEST(CheckBankNoTest, RoutingThenAccountAtSingleSpaces) {
    const struct {
        const char* bankNo;
        const char* routing;
        const char* account;
    } cases[] = {{"111 222", "111", "222"}, {"111222", "111222", ""}, {"", "", ""}, {"111  222", "111", ""}};
    for (const auto& c : cases) {
        const auto [routing, account] = CheckForTransaction::splitBankNo(QString::fromLatin1(c.bankNo));
        EXPECT_EQ(routing, QString::fromLatin1(c.routing)) << c.bankNo;
        EXPECT_EQ(account, QString::fromLatin1(c.account)) << c.bankNo;
    }
}

// In the last case the amounts -30, 20 and 0 add up to 30 + 20 + 0 = 50. The first row is
// negative, so its AccountTo, 1, is the payer and the later rows have no say in it. "rent" repeats
// "Rent" apart from its case and is left out of the memo. The first row has no date or payee, so
// June and payee 9 come from the second; check number 55 comes from the third, the only one with a
// number.
TEST(CheckFoldTest, RowsMakeOneCheck) {
    const QDateTime may(QDate(2025, 5, 1), QTime(0, 0));
    const QDateTime june(QDate(2025, 6, 1), QTime(0, 0));
    const struct {
        const char* name;
        QList<Row> rows;
        qint64 bank;
        double amount;
        const char* memo;
        QDateTime date;
        qint64 checkNumber, payee;
    } cases[] = {
        {"no rows", {}, -1, 0, "", {}, 0, 0},
        {"a payment from its AccountFrom", {{.accountFrom = 1, .accountTo = 2, .amount = 40, .memo = "Rent", .date = may,
                                            .checkNumber = 101, .payee = 7}},
         1, 40, "Rent", may, 101, 7},
        {"amount 0 counts as paid from AccountFrom", {{.accountFrom = 1, .accountTo = 2, .amount = 0}}, 1, 0, "", {}, 0, 0},
        {"a negative first row pays from AccountTo", {{.accountFrom = 2, .accountTo = 1, .amount = -25}}, 1, 25, "", {}, 0, 0},
        {"parts add by absolute value; the first row decides the payer",
         {{.accountFrom = 3, .accountTo = 1, .amount = -30, .memo = "Rent"},
          {.accountFrom = 4, .accountTo = 5, .amount = 20, .memo = "rent", .date = june, .payee = 9},
          {.accountFrom = 6, .accountTo = 5, .amount = 0, .memo = "Fee", .date = may, .checkNumber = 55, .payee = 8}},
         1, 50, "Rent, Fee", june, 55, 9},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, since the expectations below are the same lines for
        // every case.
        SCOPED_TRACE(c.name);
        const CheckForTransaction::Fold f = CheckForTransaction::fold(c.rows);
        EXPECT_EQ(f.bankAccount, c.bank);
        EXPECT_DOUBLE_EQ(f.check.Amount, c.amount);
        EXPECT_EQ(f.check.Memo, QString::fromLatin1(c.memo));
        EXPECT_EQ(f.check.Date, c.date);
        EXPECT_EQ(f.check.CheckNumber, c.checkNumber);
        EXPECT_EQ(f.check.PayeeNumber, c.payee);
    }
}

// A company with a bank account (routing 021000021, account 12345), an
// expense, an income account and one payee.
class CheckCommandTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the bank's ID can be used here. Tests
    // start with format 0 and change it through useFormat.
    CheckCommandTest() {
        file.db().execute(QStringLiteral("UPDATE Dorivori SET BankNo = ?, CheckPrintFormat = ? WHERE ID = ?"),
                          {QStringLiteral("021000021 12345"), 0, bank});
        file.db().commit();
        // The hook hands out a pointer to a member, so the printer stays owned by the fixture and
        // a test can change its page layout at any time before printing.
        CheckPrinting::pageSetup() = [this] { return &globalSetup; };
        // Stands in for the user's choice: it notes which head was asked about and returns
        // whatever the test put in chosen.
        CheckPrinting::splitPartPicker() = [this](qint64 head) {
            asked << head;
            return chosen;
        };
    }
    // Both hooks hold this fixture's address and are kept outside it. Left in place, they would
    // point to a destroyed object when the next test runs.
    ~CheckCommandTest() override {
        CheckPrinting::splitPartPicker() = nullptr;
        CheckPrinting::pageSetup() = nullptr;
    }
    // Committed at once, because the printing test ends by checking that no database transaction
    // is open.
    void useFormat(int format) {
        file.db().execute(QStringLiteral("UPDATE Dorivori SET CheckPrintFormat = ? WHERE ID = ?"), {format, bank});
        file.db().commit();
    }
    // The text pdftotext finds in the printout.
    QString printedText() const {
        QProcess run;
        // The "-" makes pdftotext write to standard output instead of a file.
        run.start(QStringLiteral("pdftotext"), {dialogs.pdfPath, QStringLiteral("-")});
        // A tool that doesn't start, runs too long or fails gives an empty text, so a caller must
        // look for something that has to be there.
        if (!run.waitForFinished(kWorkDeadlineMs) || run.exitCode() != 0)
            return {};
        return QString::fromUtf8(run.readAllStandardOutput());
    }
    qint64 rowsInFile() { return file.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong(); }

    PinnedLocale locale{"en_US"};
    PinnedClock clock{2026, 3, 14};
    TempCompanyFile file;
    ScriptedUi ui;
    ScriptedPrintDialogs dialogs;
    QPrinter globalSetup;
    // Must stay declared before the four IDs below: members are initialized in order of
    // declaration, and their initializers call it.
    LedgerBuilder ledger;
    qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
    qint64 sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
    qint64 landlord = ledger.person({.first = "Olga", .last = "Landlord"});
    // What the picker hook returns; an empty list means the user cancelled.
    QList<qint64> chosen;
    // The split heads the picker hook was called with, in order.
    QList<qint64> asked;
};

TEST_F(CheckCommandTest, PlanReadsTheTransactionOrTheChosenParts) {
    // The head has an amount, memo and check number of its own, so a plan that mixed it up with
    // its parts would show.
    const qint64 head = ledger.transaction(
        {.from = bank, .to = rent, .amount = 10, .attachedTo = LedgerBuilder::SplitHead, .payee = landlord, .check = 300, .memo = "Head"});
    const qint64 partA = ledger.transaction({.from = rent, .to = bank, .amount = -30, .attachedTo = head, .memo = "Rent"});
    const qint64 partB = ledger.transaction(
        {.from = bank, .to = rent, .amount = 20, .attachedTo = head, .payee = landlord, .check = 301, .memo = "rent"});
    // A positive amount is paid from AccountFrom, here Sales, which is no bank account; hence the
    // message.
    const qint64 deposit = ledger.transaction({.from = sales, .to = bank, .amount = 75});
    // The negative amount turns the direction round: the bank as AccountTo pays 12.
    const qint64 payment = ledger.transaction({.from = rent, .to = bank, .amount = -12, .check = 7, .memo = "Fee"});
    file.db().commit();
    const QString notBank = QStringLiteral(
        "Check can only be printed from Bank Dorivori.\r\rThis transaction is not from a Bank Account, and cannot be "
        "printed as a check.");

    // For the two parts the amounts give 30 + 20 = 50. The memo is "Rent" from partA although
    // partB is listed first, so the order of choosing doesn't decide. The check number 301 is
    // partB's, as partA has none, and the head's 300 is not used.
    const struct {
        const char* name;
        qint64 id;
        QList<qint64> chosen;
        Plan::Outcome outcome;
        QString message;
        double amount;
        const char* memo;
        qint64 checkNumber;
    } cases[] = {
        {"the head alone", head, {head}, Plan::Outcome::Print, {}, 10, "Head", 300},
        {"two parts", head, {partB, partA}, Plan::Outcome::Print, {}, 50, "Rent", 301},
        {"picker cancelled", head, {}, Plan::Outcome::Nothing, {}, 0, "", 0},
        {"a deposit", deposit, {}, Plan::Outcome::Message, notBank, 0, "", 0},
        {"a payment with the bank as AccountTo", payment, {}, Plan::Outcome::Print, {}, 12, "Fee", 7},
        {"an unknown ID", 999999, {}, Plan::Outcome::Nothing, {}, 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chosen = c.chosen;
        // Cleared for each case, so the count below covers a single call of plan.
        asked.clear();
        const Plan plan = CheckForTransaction::plan(c.id, CheckPrinting::splitPartPicker());
        EXPECT_EQ(plan.outcome, c.outcome);
        EXPECT_EQ(plan.message, c.message);
        // Only a split head asks for its parts, once.
        EXPECT_EQ(asked.size(), c.id == head ? 1 : 0);
        // The test for an empty list comes first because first() needs an element.
        EXPECT_TRUE(asked.isEmpty() || asked.first() == head);
        if (c.outcome != Plan::Outcome::Print)
            continue;
        EXPECT_DOUBLE_EQ(plan.check.Amount, c.amount);
        EXPECT_EQ(plan.check.Memo, QString::fromLatin1(c.memo));
        EXPECT_EQ(plan.check.CheckNumber, c.checkNumber);
        // Both numbers come from the "021000021 12345" stored by the fixture's constructor.
        EXPECT_EQ(plan.check.RoutingNumber, QStringLiteral("021000021"));
        EXPECT_EQ(plan.check.AccountNumber, QStringLiteral("12345"));
        EXPECT_EQ(plan.format, 0);
    }
    // Only partB has a payee, so the plan must look beyond the first part to find it.
    chosen = {partA, partB};
    const Plan parts = CheckForTransaction::plan(head, CheckPrinting::splitPartPicker());
    EXPECT_EQ(parts.check.PayeeName, QStringLiteral("Olga Landlord"));
    EXPECT_EQ(parts.check.PayeeNumber, landlord);
}

TEST_F(CheckCommandTest, PrintingRoutesByTheAccountsFormatAndWritesNothing) {
    const qint64 payment = ledger.transaction(
        {.from = bank, .to = rent, .amount = 123.45, .payee = landlord, .check = 1001, .memo = "March rent"});
    file.db().commit();
    // A4 here and Legal in the stored setup below differ on purpose: the page size seen by the
    // dialog tells which of the two setups was used.
    globalSetup.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5)));
    const QPageLayout stored(QPageSize(QPageSize::Legal), QPageLayout::Landscape, QMarginsF(30, 30, 30, 30),
                             QPageLayout::Point);
    // Only the row for type 2 gets this setup, which is why the preprinted cases use format 2.
    file.db().execute(QStringLiteral("UPDATE CheckPrintFormats SET PageSetupString = ? WHERE ActualType = 2"),
                      {PageSetupText::write(stored).toUtf8()});
    file.db().commit();

    const struct {
        const char* name;
        int format;
        bool confirm;
        QPageSize::PageSizeId page;  // of the printer when the dialog opened
        bool printed;
    } cases[] = {
        {"full check on the application's page setup", 0, true, QPageSize::A4, true},
        {"preprinted type 2 on its own page setup", 2, true, QPageSize::Legal, true},
        {"cancelled full check", 0, false, QPageSize::A4, false},
        {"cancelled preprinted check", 2, false, QPageSize::Legal, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useFormat(c.format);
        // A PDF left by the case before would make a cancelled print look like a finished one.
        QFile::remove(dialogs.pdfPath);
        dialogs.printDialogs = 0;
        dialogs.confirm = c.confirm;
        Globals::PrintCheckForTransaction(payment);
        // The dialog opens once even when it is then cancelled; only the file tells the two apart.
        EXPECT_EQ(dialogs.printDialogs, 1);
        EXPECT_EQ(dialogs.shownLayout.pageSize().id(), c.page);
        EXPECT_EQ(QFile::exists(dialogs.pdfPath), c.printed);
        if (c.printed) {
            const QString text = printedText();
            EXPECT_TRUE(text.contains(QStringLiteral("Olga Landlord"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("123.45"))) << text.toStdString();
        }
        EXPECT_TRUE(ui.shown.isEmpty());
    }
    // Checked after all four runs: no transaction is left open and the payment is still the only
    // row.
    EXPECT_FALSE(file.db().inTransaction());
    EXPECT_EQ(rowsInFile(), 1);
}

// The lists mark a person entered as a company only with " (*)"; a check made
// out so would name someone else.
TEST_F(CheckCommandTest, ACheckToAPersonEnteredAsACompanyOnlyIsMadeOutToTheCompany) {
    // Neither first nor last name is given, so the company is the only name to print.
    const qint64 supplier = ledger.person({.company = QStringLiteral("Paper & Ink Co")});
    const qint64 payment = ledger.transaction({.from = bank, .to = rent, .amount = 64.5, .payee = supplier, .check = 1002});
    file.db().commit();
    EXPECT_EQ(CheckForTransaction::plan(payment, CheckPrinting::splitPartPicker()).check.PayeeName,
              QStringLiteral("Paper & Ink Co"));
    dialogs.confirm = true;
    // One full check and one preprinted type, as the two are printed on different page setups.
    for (int format : {0, 2}) {
        SCOPED_TRACE(format);
        useFormat(format);
        QFile::remove(dialogs.pdfPath);
        Globals::PrintCheckForTransaction(payment);
        const QString text = printedText();
        EXPECT_TRUE(text.contains(QStringLiteral("Paper & Ink Co"))) << text.toStdString();
        // The expectation before it proves that text was read; on an empty text this one would
        // pass by itself.
        EXPECT_FALSE(text.contains(QStringLiteral("(*)"))) << text.toStdString();
    }
}

TEST_F(CheckCommandTest, EditCheckFormatLoadsTheFormatThenShowsTheOneWindowAsASheet) {
    QWidget parent;
    parent.show();
    const struct {
        int format;
        int page;  // the full check's page, or the layout editor's
    } cases[] = {{0, 1}, {3, 0}};
    for (const auto& c : cases) {
        Globals::EditCheckFormat(&parent, c.format);
        WinEditCheckPrintSetup* window = WinEditCheckPrintSetup::existing();
        // Fatal, because the lines below use the pointer.
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->MyTypeFor, c.format);
        EXPECT_EQ(window->PagePanel1->currentIndex(), c.page);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->parentWidget(), &parent);
        EXPECT_EQ(window->windowModality(), Qt::WindowModal);
        // Leaves no window for the second pass to find. Qt takes a deleted child off its parent's
        // list, so the parent won't delete it again.
        delete window;  // as closing it does
    }
}

TEST_F(CheckCommandTest, AnUnknownTransactionPrintsAndShowsNothing) {
    // If a dialog did open it would be confirmed, so a wrongly planned check would really print.
    dialogs.confirm = true;
    Globals::PrintCheckForTransaction(4242);
    EXPECT_EQ(dialogs.printDialogs, 0);
    EXPECT_TRUE(ui.shown.isEmpty());
}

}  // namespace
