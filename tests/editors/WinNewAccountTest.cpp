/*
 * Drives the account editor window: what each account type shows, how stored accounts load, what a
 * save writes or refuses, and what the help panel says and paints. Most tests get their window
 * from blank() or opened(), which make the loading calls in the order the window needs, then set
 * its fields and fire PushButton1. Results are read from the widgets, from myreturnid, which stays
 * -1 until a save succeeds, and from the stored rows. The reload callback, the window service and
 * the currency list are global, so whatever replaces them is undone afterwards.
 */
#include "editors/ui/WinNewAccount.h"

#include "AccountEditorFixture.h"

#include "base/AppServices.h"
#include "base/CompanySetupLists.h"
#include "base/WindowService.h"
#include "controls/LayoutFont.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/CanvCalendarOpener.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/moneyfield.h"
#include "data/ui/ComboPickerTarget.h"
#include "format/ModCurrency.h"
#include "support/ui/EventHelpers.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

namespace {

// The company settings window as the save sees it: a list that reloads.
class FakeSetupLists : public QObject, public CompanySetupLists {
public:
    // Only account reloads are counted; the other two overrides exist to satisfy the interface.
    void IRFloadaccounts() override { ++accountReloads; }
    void IRFloadPeople() override {}
    void IRFloadtransactionAmount() override {}
    int accountReloads = 0;
};

// Stands in for the window service. It records the windows it is asked to show instead of showing
// them, and hands out whatever settings object a test plugs in, null by default.
class SettingsOnlyWindows : public NoWindows {
public:
    void showAsSheet(QObject* w, QObject*) override { sheets << w; }
    QObject* companySettingsWindow() override { return settings; }
    QObject* settings = nullptr;
    QList<QObject*> sheets;
};

class WinNewAccountTest : public AccountEditorFixture {
protected:
    // The replacement callback captures this fixture, so it must not outlive it; the destructor
    // puts the saved one back.
    WinNewAccountTest() {
        savedReload = AppServices::instance().IRFLoadDorivori;
        AppServices::instance().IRFLoadDorivori = [this] { ++mainReloads; };
    }
    // A window that has already deleted itself leaves a null QPointer, so deleting the entry is
    // harmless. The windows go while the counting callback is still in place.
    ~WinNewAccountTest() override {
        for (QPointer<WinNewAccount>& w : windows)
            delete w.data();
        AppServices::instance().IRFLoadDorivori = savedReload;
        settle();
    }

    // The type list is filled first because the blank account then selects a type in it. The
    // window is not shown, so a test that checks visibility or focus has to call show() itself.
    WinNewAccount* blank() {
        auto* w = new WinNewAccount;
        windows << w;
        w->LoadAccountTypes();
        w->loadblankaccount();
        return w;
    }
    // loadinaccount() takes no argument, so the ID has to be in myaccountid before the call.
    WinNewAccount* opened(qint64 id) {
        auto* w = new WinNewAccount;
        windows << w;
        w->LoadAccountTypes();
        w->myaccountid = int(id);
        w->loadinaccount();
        return w;
    }
    // A separator row has empty text and is written as "-", so a list of None, a separator and
    // Parent reads "None", "-", "Parent".
    static QStringList rows(const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << (box->itemText(i).isEmpty() ? QStringLiteral("-") : box->itemText(i));
        return out;
    }
    static qint64 chosenTag(const QComboBox* box) { return ComboPickerTarget::rowTag(box, box->currentIndex()); }
    // Rows without item data, such as the separator, are skipped before their tag is read. The
    // result is -1 when no row has the tag, and selecting that index would clear the box.
    static int rowOf(const QComboBox* box, qint64 tag) {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemData(i).isValid() && ComboPickerTarget::rowTag(box, i) == tag)
                return i;
        return -1;
    }

    std::function<void()> savedReload;
    int mainReloads = 0;
    // Every window a test creates or takes over is listed here for the destructor to delete.
    QList<QPointer<WinNewAccount>> windows;
};

// Checks which fields go with which type, then what survives a change of type.
TEST_F(WinNewAccountTest, WhatEachTypeShows) {
    WinNewAccount* w = blank();
    // Children of a window that is not shown never count as visible, so the checks below would
    // fail without this.
    w->show();
    struct Case {
        // The row in the type list: 0 is Bank, 3 Income, 4 Expense, 8 Liability and 9 Equity.
        int type;
        bool opening;
        bool taxable;
    };
    const Case cases[] = {{0, true, false}, {1, true, false},  {2, true, false}, {3, false, true},
                          {4, false, true}, {5, false, false}, {6, false, false}, {7, false, false},
                          {8, true, false}, {9, true, false}};
    for (const Case& c : cases) {
        // The window already stands on row 0, so the first case checks the state
        // loadblankaccount() leaves, not the effect of a change.
        w->POPAccountType->setCurrentIndex(c.type);
        for (QWidget* control : {static_cast<QWidget*>(w->StaDate), static_cast<QWidget*>(w->StaBal),
                                 static_cast<QWidget*>(w->EDOpeningDate), static_cast<QWidget*>(w->EDOpeningBalance),
                                 static_cast<QWidget*>(w->CanvCalendarOpener1)})
            EXPECT_EQ(control->isVisible(), c.opening) << c.type;
        EXPECT_EQ(w->CHtaxable->isVisible(), c.taxable) << c.type;
    }

    // Going from Expense to Bank and back clears the taxable tick, but the balance keeps its text
    // although its field is hidden for Expense.
    w->POPAccountType->setCurrentIndex(4);
    w->CHtaxable->setChecked(true);
    w->EDOpeningBalance->setText("12.00");
    w->POPAccountType->setCurrentIndex(0);
    w->POPAccountType->setCurrentIndex(4);
    EXPECT_FALSE(w->CHtaxable->isChecked());
    EXPECT_EQ(w->EDOpeningBalance->text(), "12.00");
}

TEST_F(WinNewAccountTest, ParentAndAssociationMoveTogether) {
    const qint64 home = ledger.account({.type = AccountType::Bank, .name = "Home Bank", .association = "Home"});
    ledger.account({.type = AccountType::Bank, .name = "Plain"});
    commit();
    WinNewAccount* w = blank();
    EXPECT_EQ(rows(w->POPSubAccountOf), (QStringList{"None", "-", "Home Bank", "Plain"}));
    w->CombAssociation->setText("Typed");
    // Choosing a parent overwrites the typed association with the parent's and locks the field, so
    // a sub-account cannot drift from its parent.
    w->POPSubAccountOf->setCurrentIndex(rowOf(w->POPSubAccountOf, home));
    EXPECT_FALSE(w->CombAssociation->isEnabled());
    EXPECT_EQ(w->CombAssociation->text(), "Home");

    // Going back to None unlocks the field but leaves the parent's value in it; "Typed" does not
    // come back.
    w->POPSubAccountOf->setCurrentIndex(0);
    EXPECT_TRUE(w->CombAssociation->isEnabled());
    EXPECT_EQ(w->CombAssociation->text(), "Home");

    w->POPSubAccountOf->setCurrentIndex(rowOf(w->POPSubAccountOf, home));
    // Both accounts are of type Bank, so after the change to Cash there is no parent to offer. The
    // choice falls back to None, which must also unlock the association.
    w->POPAccountType->setCurrentIndex(1);
    EXPECT_EQ(w->POPSubAccountOf->currentIndex(), 0);
    EXPECT_EQ(rows(w->POPSubAccountOf), (QStringList{"None", "-"}));
    EXPECT_TRUE(w->CombAssociation->isEnabled());
}

TEST_F(WinNewAccountTest, ANewAccountStartsOnTheDefaults) {
    WinNewAccount* w = blank();
    w->show();
    // A widget has focus only inside the active window, and the hasFocus() check below depends on
    // that.
    QApplication::setActiveWindow(w);
    EXPECT_EQ(w->windowTitle(), "Edit Account");
    EXPECT_EQ(w->POPAccountType->currentText(), "Bank");
    EXPECT_EQ(w->EDOpeningDate->text(), "5/14/2026");
    EXPECT_EQ(w->EDOpeningBalance->text(), "");
    EXPECT_EQ(w->POPSubAccountOf->currentText(), "None");
    EXPECT_EQ(w->PopCurrency->currentText(), "None Specified");
    // The stored value differs from the text shown: "none" is what the data holds for "None
    // Specified".
    EXPECT_EQ(w->PopCurrency->currentData().toString(), "none");
    EXPECT_EQ(w->CombAssociation->text(), "");
    EXPECT_TRUE(w->EDAccountName->hasFocus());
    EXPECT_EQ(rows(w->POPAccountType),
              (QStringList{"Bank", "Cash", "Credit Card", "Income", "Expense", "Dorivori Receivable",
                           "Dorivori Payable", "Asset", "Liability", "Equity"}));
}

TEST_F(WinNewAccountTest, AStoredSubAccountOpensUnderItsParent) {
    const qint64 parent = ledger.account({.type = AccountType::Bank, .name = "Parent", .association = "Home"});
    const qint64 child = ledger.account({.type = AccountType::Bank,
                                         .name = "Child",
                                         .parent = parent,
                                         .startingBalance = 1234.5,
                                         .association = "Home"});
    ledger.account({.type = AccountType::Bank, .name = "Grandchild", .parent = child});
    commit();
    WinNewAccount* w = opened(child);
    EXPECT_EQ(w->EDAccountName->text(), "Child");
    EXPECT_EQ(chosenTag(w->POPSubAccountOf), parent);
    // Three Bank accounts exist, yet only Parent is offered. The child itself and the account
    // below it are left out, since choosing either would close the chain of parents into a loop.
    EXPECT_EQ(rows(w->POPSubAccountOf), (QStringList{"None", "-", "Parent"}));
    EXPECT_FALSE(w->CombAssociation->isEnabled());
    EXPECT_EQ(w->CombAssociation->text(), "Home");
    // The stored 1234.5 is shown with a thousands separator and two decimals.
    EXPECT_EQ(w->EDOpeningBalance->text(), "1,234.50");
    EXPECT_TRUE(w->EDOpeningDate->text().isEmpty());  // no StartDate stored
}

TEST_F(WinNewAccountTest, AStoredParentTheListWouldNotOfferStays) {
    // The parent became an Asset after the child was made.
    const qint64 parent = ledger.account({.type = AccountType::Asset, .name = "House"});
    const qint64 child = ledger.account({.type = AccountType::Bank, .name = "Escrow", .parent = parent});
    commit();
    WinNewAccount* w = opened(child);
    // A Bank account is normally offered Bank parents, but the stored one is listed too. Without
    // it the box would have no row for House.
    EXPECT_EQ(rows(w->POPSubAccountOf), (QStringList{"None", "-", "House"}));
    EXPECT_EQ(chosenTag(w->POPSubAccountOf), parent);
    // Saving an unrelated edit must write the same parent back, not reset it to None.
    w->EDNotes->setPlainText("only the notes");
    w->PushButton1_Action();
    EXPECT_EQ(row(child, "AccountAttachedTo, Notes"), QStringLiteral("%1|only the notes").arg(parent));

    // A type change rebuilds the list without it.
    WinNewAccount* again = opened(child);
    again->POPAccountType->setCurrentIndex(1);
    EXPECT_EQ(rows(again->POPSubAccountOf), (QStringList{"None", "-"}));
}

// Checks that a stored currency is matched to the list and that each stored type shows or hides
// its opening fields.
TEST_F(WinNewAccountTest, StoredAccountsShowTheirTypeFieldsAndCurrency) {
    ModCurrency::setcurrencies({{"CU-1", "$", "USD", "1"}, {"CU-2", "€", "EUR", "1"}});
    ModCurrency::setdefaultcurrency("CU-2");
    struct Case {
        AccountType type;
        const char* currency;
        const char* shown;
        bool opening;
    };
    // "cu-2" finds CU-2 in spite of its case and is marked as the default. An empty value and the
    // unlisted CU-9 both fall back to "None Specified".
    const Case cases[] = {
        {AccountType::Asset, "none", "None Specified", false},
        {AccountType::Bank, "", "None Specified", true},
        {AccountType::Liability, "cu-2", "€ (EUR) DEFAULT", true},
        {AccountType::Income, "CU-9", "None Specified", false},
    };
    for (const Case& c : cases) {
        const qint64 id = ledger.account({.type = c.type, .startDate = "2026-01-31 00:00:00", .currency = c.currency});
        commit();
        WinNewAccount* w = opened(id);
        w->show();
        EXPECT_EQ(w->PopCurrency->currentText(), QString::fromUtf8(c.shown)) << c.currency;
        EXPECT_EQ(w->EDOpeningDate->isVisible(), c.opening) << c.currency;
        EXPECT_EQ(w->CanvCalendarOpener1->isVisible(), c.opening) << c.currency;
        // The date is filled in for every type, including Asset and Income, where the field is
        // hidden.
        EXPECT_EQ(w->EDOpeningDate->text(), "1/31/2026");
    }
    // The currency list is global and would otherwise leak into later tests.
    ModCurrency::reset();
}

// "Ho" is the beginning of "Home", which another account uses, so a field that completes its text
// could turn one into the other. Both the parent, whose field is open, and the child, whose field
// is locked, must save "Ho" unchanged.
TEST_F(WinNewAccountTest, AStoredAssociationIsShownAndKeptAsStored) {
    ledger.account({.type = AccountType::Bank, .name = "Longer", .association = "Home"});
    const qint64 parent = ledger.account({.type = AccountType::Bank, .name = "Short", .association = "Ho"});
    const qint64 child = ledger.account({.type = AccountType::Bank, .name = "Child", .parent = parent, .association = "Ho"});
    commit();
    for (qint64 id : {parent, child}) {
        WinNewAccount* w = opened(id);
        EXPECT_EQ(w->CombAssociation->text(), "Ho") << id;
        w->PushButton1_Action();
        EXPECT_EQ(row(id, "Association"), "Ho") << id;
    }
}

// Choosing a type clears the taxable tick, as WhatEachTypeShows checks, so loading has to set the
// type first and the ticks after it.
TEST_F(WinNewAccountTest, TaxableIsRestoredAfterTheTypeClearedIt) {
    const qint64 id = ledger.account({.type = AccountType::Expense});
    db().execute("UPDATE Dorivori SET Taxable = 1, TaxAccount = 1 WHERE ID = ?", {id});
    commit();
    WinNewAccount* w = opened(id);
    EXPECT_TRUE(w->CHtaxable->isChecked());
    EXPECT_TRUE(w->CHtaxaccount->isChecked());
}

TEST_F(WinNewAccountTest, AnAccountThatCannotBeLoadedCannotBeSaved) {
    const qint64 gone = ledger.account(AccountType::Bank);
    db().execute("DELETE FROM Dorivori WHERE ID = ?", {gone});
    commit();
    WinNewAccount* w = opened(gone);
    EXPECT_FALSE(w->PushButton1->isEnabled());
    EXPECT_EQ(w->POPAccountType->currentIndex(), -1);
    // The disabled button does not guard this path, so the save itself has to refuse. The count of
    // 0 shows that it did not insert a new row instead.
    w->DoSave();  // as a Return key would
    EXPECT_EQ(accounts(), 0);
}

// An empty association and a lone "-" are both stored as "None"; any other text is stored as
// typed, so " x " keeps its spaces.
TEST_F(WinNewAccountTest, OkTurnsAnEmptyAssociationIntoNone) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    int n = 0;
    for (const Case& c : {Case{"", "None"}, Case{"-", "None"}, Case{" x ", " x "}}) {
        WinNewAccount* w = blank();
        // The names A1, A2 and A3 differ, so no save is refused because the name is taken.
        w->EDAccountName->setText(QStringLiteral("A%1").arg(++n));
        w->CombAssociation->setText(QString::fromUtf8(c.typed));
        w->PushButton1_Action();
        ASSERT_NE(w->myreturnid, -1) << c.typed;
        EXPECT_EQ(row(w->myreturnid, "Association"), QString::fromUtf8(c.stored)) << c.typed;
    }
}

// Saves once from the main window and once from company setup. Each counter must end at 1: a save
// that reloaded both lists would leave them at 2.
TEST_F(WinNewAccountTest, TheSavedListIsTheOneOnScreen) {
    FakeSetupLists settings;
    SettingsOnlyWindows fakeWindows;
    fakeWindows.settings = &settings;
    WindowService* saved = &Windows::service();
    Windows::install(&fakeWindows);
    for (bool setup : {false, true}) {
        WinNewAccount* w = blank();
        w->IsInCompanySetup = setup;
        w->EDAccountName->setText(setup ? "In setup" : "In main");
        w->show();
        w->PushButton1_Action();
        EXPECT_FALSE(w->isVisible());
    }
    // The fake service lives on this test's stack, so the saved one must be back before the test
    // returns.
    Windows::install(saved);
    EXPECT_EQ(mainReloads, 1);
    EXPECT_EQ(settings.accountReloads, 1);
}

TEST_F(WinNewAccountTest, ARefusedOrFailedSaveKeepsTheWindowOpen) {
    ledger.account({.type = AccountType::Bank, .name = "Taken"});
    commit();
    // The trigger is set after the account is seeded, because it would refuse that insert as well.
    refuse("INSERT");
    // "Taken" collides with the seeded name, while "Fresh" is a free name and fails when the
    // database refuses the insert. Each leaves one message and an open window, and neither
    // triggers a reload.
    for (const char* name : {"Taken", "Fresh"}) {
        WinNewAccount* w = blank();
        w->EDAccountName->setText(name);
        w->show();
        w->PushButton1_Action();
        EXPECT_TRUE(w->isVisible()) << name;
        EXPECT_EQ(w->myreturnid, -1);
    }
    EXPECT_EQ(ui.messages().size(), 2);
    EXPECT_EQ(mainReloads, 0);
}

TEST_F(WinNewAccountTest, ShowModalGivesTheNewIdOrMinusOne) {
    // The call that opens the window blocks until it closes, so the action is queued first and
    // runs inside the modal event loop once the window is up.
    auto drive = [](std::function<void(WinNewAccount*)> act) {
        QTimer::singleShot(0, [act] {
            auto* w = qobject_cast<WinNewAccount*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            act(w);
        });
    };
    QString shownName;
    drive([&](WinNewAccount* w) {
        shownName = w->EDAccountName->text();
        w->PushButton1_Action();
    });
    const qint64 id = Globals::CreateAccountNamed("Petty Cash");
    EXPECT_EQ(shownName, "Petty Cash");
    // The given name is filled in before the window shows, and the type stays on row 0, Bank.
    EXPECT_EQ(row(id, "Name, Type"), "Petty Cash|0");

    // Cancel and Esc both give -1, and the count of 1 shows that only Petty Cash was made.
    drive([](WinNewAccount* w) { w->PushButton2_Action(); });
    EXPECT_EQ(Globals::CreateAccountNamed("Other"), -1);
    drive([](WinNewAccount* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(Globals::CreateAccountNamed("Other"), -1);
    EXPECT_EQ(accounts(), 1);
    settle();
}

TEST_F(WinNewAccountTest, EachOpeningIsItsOwnWindow) {
    const qint64 id = ledger.account({.type = AccountType::Cash, .name = "Till"});
    commit();
    SettingsOnlyWindows fakeWindows;
    WindowService* saved = &Windows::service();
    Windows::install(&fakeWindows);
    // Four calls give three windows. The same ID twice opens two separate ones, -1 opens a blank
    // one with the setup flag passed on, and text that is no ID opens none.
    Globals::EditAccount(QVariant(id), false);
    Globals::EditAccount(QVariant(id), false);
    Globals::EditAccount(QVariant(-1), true);
    Globals::EditAccount(QStringLiteral("Association"), false);
    Windows::install(saved);
    ASSERT_EQ(fakeWindows.sheets.size(), 3);
    // The fake service only recorded the windows, so the fixture takes them over for deletion.
    for (QObject* o : fakeWindows.sheets)
        windows << qobject_cast<WinNewAccount*>(o);
    EXPECT_NE(windows[0], windows[1]);
    EXPECT_EQ(windows[0]->EDAccountName->text(), "Till");
    EXPECT_EQ(windows[1]->EDAccountName->text(), "Till");
    EXPECT_TRUE(windows[2]->IsInCompanySetup);
    EXPECT_EQ(windows[2]->POPAccountType->currentText(), "Bank");
}

// An opening date or balance the fields cannot read is refused with a word
// naming the field and what it takes; nothing is stored: a new account is
// not made, a stored one keeps its date and balance.
TEST_F(WinNewAccountTest, AnOpeningDateOrBalanceThatCannotBeReadIsRefusedAndTheEarlierOneKept) {
    const qint64 stored = ledger.account(
        {.type = AccountType::Bank, .name = "Stored", .startingBalance = 40, .startDate = "2026-03-01 00:00:00"});
    commit();
    // Thirty digits, far beyond the twelve before the decimal point that the limit allows.
    const QString thirtyNines(30, QLatin1Char('9'));
    // The dates fail in different ways: 31 as a month, a word, month 13 in year-first order, and a
    // readable date with a stray letter at the end. For the balance case, message holds only the
    // end of the sentence.
    const struct {
        QString date;
        QString balance;
        QString message;
        QString explanation;
    } cases[] = {
        {"31/31/2026", "", "The opening date \"31/31/2026\" cannot be read as a date.",
         "The opening date takes a date such as 5/14/2026."},
        {"tomorrow", "", "The opening date \"tomorrow\" cannot be read as a date.",
         "The opening date takes a date such as 5/14/2026."},
        {"2026-13-01", "", "The opening date \"2026-13-01\" cannot be read as a date.",
         "The opening date takes a date such as 5/14/2026."},
        {"16 Dec 2026x", "", "The opening date \"16 Dec 2026x\" cannot be read as a date.",
         "The opening date takes a date such as 5/14/2026."},
        // The message names the number as the field shows it once left.
        {"5/1/2026", thirtyNines, " is too large. A number here can be at most 999,999,999,999.99.",
         "The opening balance takes an amount of at most 999,999,999,999.99."},
    };
    // One snapshot serves all ten runs, since no run may change anything.
    const QStringList before = everything();
    for (const auto& c : cases) {
        for (const qint64 id : {qint64(-1), stored}) {
            SCOPED_TRACE(c.date.toStdString() + (id == -1 ? " new" : " stored"));
            // Messages are cleared for each run so that the count of exactly one refers to this
            // save alone.
            ui.shown.clear();
            WinNewAccount* w = id == -1 ? blank() : opened(id);
            w->show();
            QApplication::setActiveWindow(w);
            // A new account gets a name, so the refusal can only be about the date or the balance.
            if (id == -1)
                QTest::keyClicks(w->EDAccountName, QStringLiteral("Fresh"));
            w->EDOpeningDate->setFocus();
            w->EDOpeningDate->selectAll();
            // The text is typed key by key, not set, so the field's own key handling takes part as
            // it would for a user.
            QTest::keyClicks(w->EDOpeningDate, c.date);
            if (!c.balance.isEmpty()) {
                w->EDOpeningBalance->setFocus();
                w->EDOpeningBalance->selectAll();
                QTest::keyClicks(w->EDOpeningBalance, c.balance);
            }
            QTest::mouseClick(w->PushButton1, Qt::LeftButton);
            ASSERT_EQ(ui.shown.size(), 1);
            // The start of the balance message is built from the field, because the field may
            // reformat the digits when it loses focus.
            EXPECT_EQ(ui.shown[0].text,
                      c.balance.isEmpty() ? c.message : "The number " + w->EDOpeningBalance->text() + c.message);
            EXPECT_EQ(ui.shown[0].explanation, c.explanation);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(everything(), before);
            w->close();
        }
    }
}

// The "=" key makes the field work out and format its content: -12.5 becomes -12.50, with the
// minus sign kept.
TEST_F(WinNewAccountTest, ANegativeOpeningBalanceKeepsItsSign) {
    WinNewAccount* w = blank();
    w->show();
    QApplication::setActiveWindow(w);
    w->EDOpeningBalance->setFocus();
    w->EDOpeningBalance->setText("-12.5");
    QTest::keyClick(w->EDOpeningBalance, '=');
    EXPECT_EQ(w->EDOpeningBalance->text(), "-12.50");
}

// ---- the help panel ---------------------------------------------------------

TEST_F(WinNewAccountTest, EachControlShowsItsHelp) {
    // Before the mouse has entered any control, the panel holds a general hint.
    WinNewAccount* w = blank();
    EXPECT_EQ(w->currenthelptitle, "Control Help");
    EXPECT_EQ(w->currenthelpstring, "Mouse over a control for more information.");
    struct Case {
        QWidget* control;
        const char* title;
        const char* start;  // the text's first words
    };
    const Case cases[] = {
        {w->EDAccountName, "Account Name", "The name of the Account."},
        {w->POPAccountType, "Account Type", "The type of the Account determines"},
        {w->CombAssociation, "Association", "Associations are used to sort your Dorivori. You can use different "
                                            "names such as \"Personal\" or \"Business.\" This feature also allows "
                                            "you to manage multiple companies or individualals"},
        {w->POPSubAccountOf, "Sub-Account Of...", "The Account underneath which"},
        {w->EDDescription, "Description", "The description of this Account. This field is for personal use."},
        {w->EDNotes, "Notes", "The notes of this Account. This field is for personal use."},
        {w->EDBankNumber, "Bank / Account Number", "The Account number of this Account."},
        {w->CHtaxaccount, "Tax Account", "This Account can be used to track taxes"},
        {w->CHtaxable, "Show in \"Taxable\" Reports", "This Account will be included when generating reports"},
        {w->EDOpeningDate, "Opening Date", "The opening date of this Account."},
        {w->EDOpeningBalance, "Opening Balance", "The opening balance of this Account."},
        {w->PopCurrency, "Currency", "The currency of this Account."},
    };
    for (const Case& c : cases) {
        // The Enter event is sent straight to the control, so the test needs neither a real mouse
        // nor a visible window.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(c.control, &enter);
        EXPECT_EQ(w->currenthelptitle, QString::fromUtf8(c.title)) << c.title;
        EXPECT_TRUE(w->currenthelpstring.startsWith(QString::fromUtf8(c.start))) << c.title;
    }
    QEvent enterType(QEvent::Enter);
    QApplication::sendEvent(w->POPAccountType, &enterType);
    // The table compares only the first words of this long text; its length covers the rest.
    EXPECT_EQ(w->currenthelpstring.size(), 462);

    // Leaving for a control without help keeps the last one.
    QEvent enterNotes(QEvent::Enter);
    // Notes is entered first, so the title to be kept is a known one.
    QApplication::sendEvent(w->EDNotes, &enterNotes);
    for (QWidget* other : {static_cast<QWidget*>(w->PushButton1), static_cast<QWidget*>(w->StaDate),
                           static_cast<QWidget*>(w->Canvas1), static_cast<QWidget*>(w->CanvCalendarOpener1)}) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(other, &enter);
    }
    EXPECT_EQ(w->currenthelptitle, "Notes");
}

TEST_F(WinNewAccountTest, TheLowerRuleFollowsTheWrappedText) {
    WinNewAccount* w = blank();
    // Paints the panel into an image and returns the rows where all five sample columns have the
    // rule's grey. The samples are spread across the width, so a letter that happens to cross one
    // of them is not taken for a rule.
    auto ruleRows = [w] {
        QImage picture(w->Canvas1->size(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter g(&picture);
        w->Canvas1_Paint(g);
        g.end();
        // A rule is grey all along; text never is at every one of these points.
        QList<int> rows;
        for (int y = 0; y < picture.height(); ++y) {
            bool rule = true;
            for (int x : {46, 120, 290, 460, 539})
                rule = rule && picture.pixel(x, y) == qRgb(150, 150, 150);
            if (rule)
                rows << y;
        }
        return rows;
    };
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w->EDDescription, &enter);
    const QFont font = LayoutFont::font(11);
    const int oneLine = QFontMetrics(font).boundingRect(QRect(0, 0, 500, 1000), Qt::TextWordWrap, "Wy").height();
    EXPECT_EQ(ruleRows(), (QList<int>{2, oneLine + 23}));

    QApplication::sendEvent(w->POPAccountType, &enter);
    const QList<int> longRules = ruleRows();
    // Checked first because first() and last() need a list that is not empty.
    ASSERT_FALSE(longRules.isEmpty());
    EXPECT_EQ(longRules.first(), 2);
    // Several wrapped lines push the rule down, out of the panel here.
    EXPECT_GE(w->lowerRuleY(), 4 * QFontMetrics(font).lineSpacing() + 23);
    // A rule below the canvas leaves no pixels in the image, so the painted position is compared
    // only when it falls inside.
    if (w->lowerRuleY() < w->Canvas1->height()) {
        EXPECT_EQ(longRules.last(), w->lowerRuleY());
    }
}

}  // namespace
