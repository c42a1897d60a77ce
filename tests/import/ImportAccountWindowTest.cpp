#include "ImportFixture.h"

#include "app/ui/App.h"
#include "controls/ui/AppMenuBar.h"
#include "controls/ui/LBmainwin.h"
#include "editors/ui/WinSelectAccountByName.h"
#include "import/DelimitedImport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The imports' account questions as the application asks them: the account
// window the application installs at start-up (not a fixture's stand-in),
// answered with the keys and clicks of a user.
class ImportAccountWindow : public ImportFixture {
protected:
    ImportAccountWindow() { Globals::setSelectAccountByNamePrompt(appPicker); }
    ~ImportAccountWindow() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Answers the next account window: notes its prompt, then moves down to
    // the account's row with the arrow key and presses Return, or clicks
    // Cancel when `account` is -1.
    void answerWith(qint64 account) {
        QTimer::singleShot(0, &answering, [this, account] {
            auto* w = qobject_cast<WinSelectAccountByName*>(QApplication::activeModalWidget());
            if (!w) {
                prompts << QStringLiteral("(no account window)");
                return;
            }
            prompts << w->windowTitle() + QStringLiteral(": ") + w->StaticText1->text();
            if (account < 0) {
                QTest::mouseClick(w->PushButton2, Qt::LeftButton);
                return;
            }
            LBmainwin* list = w->ListDorivori;
            for (int i = 0; i < list->ListCount() && list->CellTag(list->ListIndex(), 0).toLongLong() != account; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        });
    }

    QStringList prompts;
    QObject answering;  // an answer not taken by the test goes with it
};

TEST_F(ImportAccountWindow, EveryQuestionShowsTheAccountWindowWithItsPrompt) {
    struct Case {
        int modein;
        const char* name;
        qint64 answer;
        const char* prompt;
    } cases[] = {
        {-1, "Gas", rent, "The Account named \"Gas\" could not be found. Which Account would you like to use instead?"},
        {1, "", office, "Please select an Account From for this import."},
        {2, "", checking, "Please select an Account To for this import."},
        {3, "", rent, "Please select the default Account for this import."},
        {3, "", -1, "Please select the default Account for this import."},
    };
    for (const Case& c : cases) {
        prompts.clear();
        answerWith(c.answer);
        EXPECT_EQ(Globals::SelectAccountByName(QString::fromUtf8(c.name), c.modein), c.answer) << c.modein;
        EXPECT_EQ(prompts, QStringList{QStringLiteral("Select Account: ") + QString::fromUtf8(c.prompt)}) << c.modein;
    }
}

// File > Import > QIF File > Transactions From QIF File...: the file chosen,
// the account window asks for the account the rows go into, and the rows
// are written into it.
TEST_F(ImportAccountWindow, TheQifMenuCommandAsksForItsAccount) {
    ui.files.enqueue(write(QStringLiteral("bank.qif"),
                           QStringLiteral("!Type:Bank\nD1/15'25\nT-450.00\nLRent\n^\nD1/20'25\nT-12.30\nLOffice Supplies\n^\n")));
    answerWith(checking);
    AppMenuBar& menus = App::instance()->menus();
    menus.refresh(true);
    QAction* command = menus.action(QStringLiteral("QIFFileTransactionsfromQIFFile"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    EXPECT_EQ(prompts, QStringList{"Select Account: Please select the default Account for this import."});
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].to, checking);
    EXPECT_EQ(r[0].from, rent);
    EXPECT_DOUBLE_EQ(r[0].amount, -450);
    EXPECT_EQ(r[0].date, QStringLiteral("2025-01-15 00:00:00"));
    EXPECT_EQ(r[1].to, checking);
    EXPECT_EQ(r[1].from, office);
    EXPECT_DOUBLE_EQ(r[1].amount, -12.3);
    EXPECT_EQ(committed(QStringLiteral("Transactions")), 2);
}

// A delimited transactions import with one account column: after the
// message, the account window asks for the other side, and every row goes
// between it and the account its cell names.
TEST_F(ImportAccountWindow, ADelimitedImportWithOneAccountColumnAsksForTheOther) {
    struct Case {
        const char* column;
        const char* message;
        const char* prompt;
        bool pickedIsFrom;
    } cases[] = {
        {"Account To", "You have not selected an Account From column!",
         "Select Account: Please select an Account From for this import.", true},
        {"Account From", "You have not selected an Account To column!",
         "Select Account: Please select an Account To for this import.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ASSERT_TRUE(db().commit());
        ui.shown.clear();
        prompts.clear();
        ui.answers << QStringLiteral("OK");  // the direction
        answerWith(checking);
        const DelimitedImport::MappedTable table{{QString::fromUtf8(c.column), "Date", "Amount"},
                                                 {{"Rent", "1/15/2025", "450"}, {"Office Supplies", "1/20/2025", "12.30"}}};
        EXPECT_EQ(DelimitedImport::doimporttransaction(table, {}), DelimitedImport::Outcome::Imported);
        ASSERT_FALSE(ui.shown.isEmpty());
        EXPECT_TRUE(ui.shown[0].text.startsWith(QString::fromUtf8(c.message))) << ui.shown[0].text.toStdString();
        EXPECT_EQ(prompts, QStringList{QString::fromUtf8(c.prompt)});
        const auto r = rows();
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(c.pickedIsFrom ? r[0].from : r[0].to, checking);
        EXPECT_EQ(c.pickedIsFrom ? r[0].to : r[0].from, rent);
        EXPECT_EQ(c.pickedIsFrom ? r[1].to : r[1].from, office);
        EXPECT_DOUBLE_EQ(r[0].amount + r[1].amount, 462.3);
    }
}

}  // namespace
