/*
 * Runs the print-as-check menu command on a real main window and counts the print dialogs it
 * raises. The payment is committed to a temporary company file before the window is made, and the
 * dialogs are scripted so that no real one waits for an answer.
 */
#include "MainWindowFixture.h"
#include "support/LedgerBuilder.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/ui/ScriptedPrintDialogs.h"


namespace {

using PrintAsCheckTest = MainWindowFixture;

TEST_F(PrintAsCheckTest, TheMainWindowPrintsTheSelectedRegisterRowOnly) {
    TempCompanyFile file;
    ScriptedUi ui;
    ScriptedPrintDialogs dialogs;
    LedgerBuilder ledger;
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 rent = ledger.account(AccountType::Expense);
    const qint64 payment = ledger.transaction({.from = bank, .to = rent, .amount = 80});
    file.db().commit();

    WinMain window;
    LBTransactionViewer* list = window.ListTransactions;
    list->AddRow(QStringList{QStringLiteral("row"), QString(), QStringLiteral("101")});
    // The row is built by hand, so only this tag links it to the committed payment.
    list->setCellTag(0, 0, payment);
    const QString command = QStringLiteral("FilePrintSelectedTransactionasCheck");
    ASSERT_TRUE(window.handlesMenuCommand(command));

    list->setListIndex(-1);
    // The command reports true in both runs, so only the dialog count tells them apart.
    EXPECT_TRUE(window.runMenuCommand(command));
    EXPECT_EQ(dialogs.printDialogs, 0);  // no row selected: nothing happens

    list->setListIndex(0);
    EXPECT_TRUE(window.runMenuCommand(command));
    EXPECT_EQ(dialogs.printDialogs, 1);
    EXPECT_TRUE(ui.shown.isEmpty());
}

}  // namespace
