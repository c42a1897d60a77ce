/*
 * Exercises the sheet that renames an account group: opened with a heading, given a new name in
 * EditField1 and confirmed with PushButton1_Action. Each test then compares the Association column
 * of the accounts with the number of times the account list was asked to reload. That request goes
 * through a hook in the program-wide AppServices, which the fixture replaces and must put back.
 */
#include "editors/ui/WinEditAssociation.h"

#include "AccountEditorFixture.h"

#include "base/AppServices.h"
#include "base/WindowService.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"

#include <QApplication>

namespace {

class WinEditAssociationTest : public AccountEditorFixture {
protected:
    // The hook is swapped for a counter, so a test can tell one reload from none without a main
    // window.
    WinEditAssociationTest() {
        savedReload = AppServices::instance().IRFLoadDorivori;
        AppServices::instance().IRFLoadDorivori = [this] { ++reloads; };
    }
    ~WinEditAssociationTest() override {
        if (WinEditAssociation* w = WinEditAssociation::existing())
            w->close();
        // Carries out deletions that were put off with deleteLater, so a closed sheet is gone
        // before the hook is restored and before the next test asks for the existing one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppServices::instance().IRFLoadDorivori = savedReload;
    }
    // As a double click on a heading of the main list opens it.
    WinEditAssociation* open(const QString& heading) {
        Globals::EditAssociation(heading);
        return WinEditAssociation::existing();
    }

    std::function<void()> savedReload;
    int reloads = 0;
};

TEST_F(WinEditAssociationTest, RenamesTheGroupAndReloadsTheList) {
    const qint64 a = ledger.account({.type = AccountType::Bank, .association = "Home"});
    // "HOME" must be renamed along with "Home", as case does not count, while "Home Office" must
    // not be, because the whole name has to match.
    const qint64 b = ledger.account({.type = AccountType::Bank, .association = "HOME"});
    const qint64 c = ledger.account({.type = AccountType::Bank, .association = "Home Office"});
    commit();
    WinEditAssociation* w = open("Home");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w, open("Home"));  // one shared sheet
    EXPECT_EQ(w->StaticText211->text(), "Home");
    EXPECT_EQ(w->EditField1->text(), "Home");
    EXPECT_EQ(w->EditField1->selectedText(), "Home");
    w->EditField1->setText("Family");
    w->PushButton1_Action();
    EXPECT_EQ(row(a, "Association") + row(b, "Association") + row(c, "Association"), "FamilyFamilyHome Office");
    EXPECT_EQ(reloads, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WinEditAssociation::existing(), nullptr);
}

// The heading of the ungrouped accounts is no stored group name; those accounts hold "None".
// Confirming a new name there changes no account, yet closes the sheet and reloads the list as
// usual.
TEST_F(WinEditAssociationTest, TheUngroupedHeadingRenamesNothing) {
    const qint64 a = ledger.account({.type = AccountType::Bank});
    commit();
    WinEditAssociation* w = open("Dorivori");
    w->EditField1->setText("Named");
    w->PushButton1_Action();
    EXPECT_EQ(row(a, "Association"), "None");
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(WinEditAssociationTest, AFailedRenameKeepsTheSheetOpen) {
    const qint64 a = ledger.account({.type = AccountType::Bank, .association = "Home"});
    refuse("UPDATE");
    WinEditAssociation* w = open("Home");
    w->EditField1->setText("Family");
    w->PushButton1_Action();
    EXPECT_EQ(row(a, "Association"), "Home");
    // The list reloads after a rename that went through, not after one that was refused.
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(WinEditAssociation::existing(), w);
    EXPECT_TRUE(w->isVisible());
}

}  // namespace
