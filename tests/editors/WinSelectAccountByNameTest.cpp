/*
 * These tests cover the window that lets the user pick a replacement account from a tree of
 * associations, accounts and subaccounts. The fixture builds the window over a ledger that must be
 * committed first, and turns its list into short strings for comparison. Heading rows share the
 * list with account rows, so the tests check that only an account row can be accepted. The last
 * test reaches the window through the global name lookup, which returns the picked ID or -1.
 */
#include "editors/ui/WinSelectAccountByName.h"

#include "AccountEditorFixture.h"

#include "data/NameLookups.h"
#include "controls/ui/LBmainwin.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

class WinSelectAccountByNameTest : public AccountEditorFixture {
protected:
    // The window goes first, then the events posted by deleteLater are delivered by hand, since no
    // event loop is running here to do it. Deleting a null pointer is harmless, so tests that
    // never open a window need no special case.
    ~WinSelectAccountByNameTest() override {
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The mode has to be set before prepare, which chooses the prompt from it: -1 quotes the
    // missing name, 2 asks for the import's target account. The fixture remembers only the latest
    // window, so a test that calls this twice deletes the first one itself.
    WinSelectAccountByName* prepared(int mode = -1, const QString& name = QString()) {
        window = new WinSelectAccountByName;
        window->modein = mode;
        window->prepare(name);
        return window;
    }
    // The rows as "depth:name", headings as "[name]".
    QStringList tree() {
        QStringList out;
        LBmainwin* list = window->ListDorivori;
        for (int i = 0; i < list->ListCount(); ++i) {
            // A heading carries the text "association" as its cell tag where an account row
            // carries its ID. Depth is kept apart from the cells, in additionalrowinfo, at the
            // same index as the row.
            if (list->CellTag(i, 0).toString() == QLatin1String("association"))
                out << QStringLiteral("[%1]").arg(list->Cell(i, 0));
            else
                out << QStringLiteral("%1:%2").arg(list->additionalrowinfo.at(i).toInt()).arg(list->Cell(i, 0));
        }
        return out;
    }
    // Headings are passed over without a check of their own: their tag isn't a number, so
    // toLongLong gives 0, which matches no account ID. It is static so that the lookup test can
    // use it on a window the fixture doesn't own.
    static int rowOfIn(WinSelectAccountByName* w, qint64 id) {
        for (int i = 0; i < w->ListDorivori->ListCount(); ++i)
            if (w->ListDorivori->CellTag(i, 0).toLongLong() == id)
                return i;
        return -1;
    }
    int rowOf(qint64 id) { return rowOfIn(window, id); }
    // Becomes null by itself when the window is deleted, so the destructor can't delete it a
    // second time.
    QPointer<WinSelectAccountByName> window;
};

TEST_F(WinSelectAccountByNameTest, ThePromptFollowsTheMode) {
    EXPECT_EQ(prepared(-1, "Gas")->StaticText1->text(),
              "The Account named \"Gas\" could not be found. Which Account would you like to use instead?");
    delete window.data();
    EXPECT_EQ(prepared(2)->StaticText1->text(), "Please select an Account To for this import.");
    EXPECT_EQ(window->windowTitle(), "Select Account");
}

// Associations that differ only in case share one heading, and headings sort without regard to
// case, so "sales" precedes "Work". Within a heading the bank accounts come before Rent, and
// subaccounts follow their parent one level deeper: Rent 1, Water 2, Deep 3. Checking and Wallet,
// which belong to no heading, come last at depth 0.
TEST_F(WinSelectAccountByNameTest, TheWholeTreeInOrder) {
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent", .association = "Work"});
    ledger.account({.type = AccountType::Bank, .name = "zeta", .association = "Work"});
    ledger.account({.type = AccountType::Bank, .name = "Zeta", .association = "work"});
    const qint64 sub = ledger.account({.type = AccountType::Expense, .name = "Water", .parent = rent, .association = "Work"});
    ledger.account({.type = AccountType::Expense, .name = "Deep", .parent = sub, .association = "Work"});
    ledger.account({.type = AccountType::Income, .name = "Sales", .association = "sales"});
    ledger.account({.type = AccountType::Income, .name = "Tips", .association = "Sales"});
    ledger.account({.type = AccountType::Cash, .name = "Wallet", .association = "none"});
    ledger.account({.type = AccountType::Bank, .name = "Checking"});
    commit();
    prepared();
    EXPECT_EQ(tree(), (QStringList{"[sales]", "1:Sales", "1:Tips", "[Work]", "1:Zeta", "1:zeta", "1:Rent",
                                   "2:Water", "3:Deep", "0:Checking", "0:Wallet"}));
    EXPECT_EQ(window->ListDorivori->Cell(1, 1), "Income");
    // The initial selection is row 0 even though that row is a heading, which the next test relies
    // on.
    EXPECT_EQ(window->ListDorivori->ListIndex(), 0);
}

TEST_F(WinSelectAccountByNameTest, OnlyAnAccountRowIsAnAnswer) {
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent", .association = "Work"});
    const qint64 sub = ledger.account({.type = AccountType::Expense, .name = "Water", .parent = rent, .association = "Work"});
    const qint64 deep = ledger.account({.type = AccountType::Expense, .name = "Deep", .parent = sub, .association = "Work"});
    commit();
    prepared();
    window->show();
    // The heading is selected at first: OK, Return and double click pass.
    window->PushButton1_Action();
    QTest::keyClick(window->ListDorivori, Qt::Key_Return);
    window->ListDorivori_DoubleClick();
    EXPECT_TRUE(window->isVisible());
    // The ID stays at -1 until an account is accepted, so closing the window in some other way
    // reads as no choice.
    EXPECT_EQ(window->myreturnid, -1);

    // The deepest account is used to show that nesting doesn't keep a row from being chosen.
    window->ListDorivori->setListIndex(rowOf(deep));
    window->ListDorivori_DoubleClick();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->myreturnid, deep);
}

TEST_F(WinSelectAccountByNameTest, AnEmptyCompanyOffersNothing) {
    prepared();
    window->show();
    // With no rows there is no selection at all, and OK must cope with index -1 by leaving the
    // window open.
    EXPECT_EQ(window->ListDorivori->ListIndex(), -1);
    window->PushButton1_Action();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WinSelectAccountByNameTest, TheLookupReturnsThePick) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    const qint64 fees = ledger.account({.type = AccountType::Expense, .name = "Fees"});
    commit();
    struct Case {
        std::function<void(WinSelectAccountByName*)> act;
        qint64 result;
    };
    const Case cases[] = {
        {[fees](WinSelectAccountByName* w) {
             w->ListDorivori->setListIndex(rowOfIn(w, fees));
             w->PushButton1_Action();
         },
         fees},
        {[bank](WinSelectAccountByName* w) {
             // An account is selected before cancelling, to prove that the selection alone doesn't
             // become the result.
             w->ListDorivori->setListIndex(rowOfIn(w, bank));
             w->PushButton2_Action();
         },
         -1},
    };
    for (const Case& c : cases) {
        QString prompt;
        QTimer::singleShot(0, [&] {
            // The lookup creates its own window, so the queued action finds it as the active modal
            // widget once the lookup's event loop is running.
            auto* w = qobject_cast<WinSelectAccountByName*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            prompt = w->StaticText1->text();
            c.act(w);
        });
        EXPECT_EQ(Globals::FindAccountFromName("Bank Charges", true), c.result);
        EXPECT_TRUE(prompt.startsWith("The Account named \"Bank Charges\" could not"));
    }
    // Delivers pending deleteLater events now, because outside an event loop they would stay
    // queued past the end of the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
