#include "AppFakes.h"

#include "base/Clock.h"
#include "editors/ui/WinSelectSplitPart.h"
#include "mainwindow/ui/WinMain.h"
#include "register/ui/LBTransactionViewer.h"
#include "support/LedgerBuilder.h"
#include "support/PdfText.h"
#include "support/Waits.h"
#include "support/ui/ScriptedPrintDialogs.h"
#include "support/ui/WindowSystemInput.h"

#include <QApplication>
#include <QFile>
#include <QMarginsF>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPageSize>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// A payment picked in the main window's register of a company opened the
// program's way, printed as a check with File > Print Selected Transaction
// as Check (Ctrl+Shift+P).
class PrintCheckFromRegisterTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        core().LoadAccountTypes();
    }
    void TearDown() override {
        // The register has finished loading (openCompany waits for it).
        WinMain::destroyInstance();
        AppHomeTest::TearDown();
    }
    // A company with a payment by check from its bank account (or, with
    // parts, a split paid from it in those parts), opened in the main window
    // with the bank's register showing.
    void openCompany(qint64 checkNumber, const QList<double>& parts = {}) {
        const QString file = path(QStringLiteral("Checks.rudo"));
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        LedgerBuilder ledger(core().db());
        bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        const qint64 landlord = ledger.person({.first = "Olga", .last = "Landlord"});
        const QString today = Clock::now().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        if (parts.isEmpty()) {
            payment = ledger.transaction({.from = bank, .to = rent, .amount = 1234.56, .date = today,
                                          .payee = landlord, .check = checkNumber, .memo = "rent"});
        } else {
            payment = ledger.transaction({.from = rent, .to = bank, .amount = parts.first(), .date = today,
                                          .attachedTo = LedgerBuilder::SplitHead, .payee = landlord,
                                          .check = checkNumber, .memo = "rent"});
            for (const double part : parts.mid(1))
                ledger.transaction({.from = rent, .to = bank, .amount = part, .date = today, .attachedTo = payment});
        }
        core().db().commit();
        core().OrdersDB.reset();
        ASSERT_TRUE(core().LoadDataBase(file, true, false));
        WinMain* main = WinMain::existing();
        ASSERT_TRUE(main);
        QApplication::setActiveWindow(main);
        main->SelectAccount(bank);
        main->IRFLoadTransactions();
        LBTransactionViewer& list = *main->ListTransactions;
        for (int i = 0; i < 200 && !(list.mythr->HasEnded() && list.MBalThr->HasEnded()); ++i) {
            list.mythr->waitForAll();
            list.MBalThr->waitForAll();
            QCoreApplication::processEvents();
        }
    }
    // The words printed for the payment, picked with a click in the
    // register, in the check kind given to its account.
    QList<PdfWord> printFromRegister(int kind) {
        core().db().execute(QStringLiteral("UPDATE Dorivori SET CheckPrintFormat = ? WHERE ID = ?"), {kind, bank});
        core().db().commit();
        QFile::remove(dialogs.pdfPath);
        LBTransactionViewer& list = *WinMain::existing()->ListTransactions;
        int row = 0;
        while (row < list.ListCount() && list.CellTag(row, 0).toLongLong() != payment)
            ++row;
        EXPECT_LT(row, list.ListCount());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(row, 4)).center());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &list, Qt::Key_P,
                        Qt::ControlModifier | Qt::ShiftModifier);
        return pdfWords(dialogs.pdfPath);
    }

    // Chooses every row of the split-part window, as a user does (a click,
    // then Ctrl+click on each further row), and OK, once the window shows.
    void chooseEveryPartWhenAsked() {
        auto* timer = new QTimer(WinMain::existing());
        QObject::connect(timer, &QTimer::timeout, timer, [timer] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* chooser = qobject_cast<WinSelectSplitPart*>(w);
                if (!chooser || !chooser->isVisible())
                    continue;
                timer->deleteLater();
                timer->stop();
                auto& list = *chooser->Listbox1;
                for (int row = 0; row < list.ListCount(); ++row)
                    QTest::mouseClick(list.viewport(), Qt::LeftButton, row ? Qt::ControlModifier : Qt::NoModifier,
                                      list.visualRect(list.rows().index(row, 0)).center());
                QTest::mouseClick(chooser->PushButton1, Qt::LeftButton);
                return;
            }
        });
        timer->start(20);
    }

    qint64 bank = 0;
    qint64 payment = 0;
    ScriptedPrintDialogs dialogs;
};

// The full check and a preprinted one, each on A6 chosen in the print dialog
// and with the smallest check number the file can hold: the check prints
// whole inside what the printer prints, its number with one sign.
TEST_F(PrintCheckFromRegisterTest, TheCheckFitsThePaperChosenInTheDialog) {
    const QPageLayout a6(QPageSize(QPageSize::A6), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                         QPageLayout::Point);
    dialogs.confirm = true;
    dialogs.paperInDialog = a6;
    openCompany(std::numeric_limits<qint64>::min());
    for (const int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        const QList<PdfWord> words = printFromRegister(kind);
        EXPECT_EQ(dialogs.printDialogs, kind + 1);
        for (const char* expected : {"Olga", "Landlord", "1,234.56"})
            EXPECT_NE(findWord(words, QString::fromLatin1(expected)), nullptr) << expected;
        if (kind == 0) {
            EXPECT_NE(findWord(words, QStringLiteral("-9223372036854775808")), nullptr);
        }
        const QRectF printable = QRectF(0, 0, 298, 420).adjusted(17.5, 17.5, -17.5, -17.5);
        for (const PdfWord& w : words) {
            EXPECT_TRUE(printable.contains(w.box)) << w.text.toStdString();
            EXPECT_FALSE(w.text.startsWith(QStringLiteral("--"))) << w.text.toStdString();
        }
        EXPECT_TRUE(ui.messages().isEmpty());
    }
}

// A split whose parts, chosen together in the split-part window, add up
// past the largest amount a check writes out in words: the check is refused
// with a word naming the sum, and nothing is printed, as a full check and as
// a preprinted one. A sum within it prints with its words.
TEST_F(PrintCheckFromRegisterTest, PartsAddingUpPastTheWordsAreRefusedBeforePrinting) {
    dialogs.confirm = true;
    openCompany(101, {-999999999999.99, -5});
    for (const int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        dialogs.printDialogs = 0;
        ui.shown.clear();
        // The main window is the active one again once the chooser has gone.
        QApplication::setActiveWindow(WinMain::existing());
        chooseEveryPartWhenAsked();
        EXPECT_TRUE(printFromRegister(kind).isEmpty());
        EXPECT_EQ(dialogs.printDialogs, 0);
        EXPECT_FALSE(QFile::exists(dialogs.pdfPath));
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(ui.messages().first().startsWith(QStringLiteral("The check was not printed.")));
        EXPECT_TRUE(ui.messages().first().contains(QStringLiteral("1,000,000,000,004.99")))
            << ui.messages().first().toStdString();
    }

    // The largest amount alone prints, its words with it.
    core().db().execute(QStringLiteral("UPDATE Transactions SET Amount = 0 WHERE TransactionAttachedTo = ?"), {payment});
    core().db().commit();
    ui.shown.clear();
    QApplication::setActiveWindow(WinMain::existing());
    chooseEveryPartWhenAsked();
    const QList<PdfWord> words = printFromRegister(0);
    EXPECT_NE(findWord(words, QStringLiteral("999,999,999,999.99")), nullptr);
    EXPECT_TRUE(std::any_of(words.cbegin(), words.cend(), [](const PdfWord& w) {
        return QString(w.text).remove(QLatin1Char('*')) == QStringLiteral("99/100");  // padded with stars
    }));
    EXPECT_TRUE(ui.messages().isEmpty());
}

// A full check printed to a file from the register through the system's
// print dialog, answered from inside its own loop as a person answers it:
// once it has closed, the register's window has the keys again, and an
// Escape typed through the window system ends the edit of the cell clicked.
TEST_F(PrintCheckFromRegisterTest, KeysTypedAfterThePrintDialogReachTheRegister) {
    openCompany(101);
    PrintDialogs::install(nullptr);
    QFile::remove(dialogs.pdfPath);
    int answered = 0;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
        if (!printers || !name || !buttons) {
            ADD_FAILURE() << "the print dialog's controls were not found";
            dialog->reject();
            return;
        }
        ++answered;
        printers->setCurrentIndex(printers->count() - 1);
        name->setText(dialogs.pdfPath);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    answer.start();
    const QList<PdfWord> words = printFromRegister(0);
    answer.stop();
    PrintDialogs::install(&dialogs);
    EXPECT_EQ(answered, 1);
    EXPECT_NE(findWord(words, QStringLiteral("Landlord")), nullptr) << "printed to the file";

    WinMain* main = WinMain::existing();
    ASSERT_TRUE(main);
    // The window system's activations after the dialog closed are handled.
    EXPECT_TRUE(waitForWork([main] { return QGuiApplication::focusWindow() == main->windowHandle(); }))
        << "the keys are with " << (QGuiApplication::focusWindow() ? qPrintable(QGuiApplication::focusWindow()->objectName()) : "no window");
    // The payment's account cell is open for typing, as the click left it:
    // an Escape that reaches it ends the edit.
    LBTransactionViewer& list = *main->ListTransactions;
    ASSERT_TRUE(list.IsEditing);
    ASSERT_EQ(list.CellTag(list.CurrentEditRow, 0).toLongLong(), payment);
    ASSERT_TRUE(QGuiApplication::focusWindow()) << "no window has the keys";
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(list.IsEditing) << "the Escape reached no cell of the register";
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(ui.messages().isEmpty());
}

}  // namespace
