/*
 * Runs the company settings window in both modes, open(false) for settings and open(true) for the
 * assistant, and checks the fields, the logged setting writes and the ledger after loading, typing
 * and choosing. Loading must store nothing, so tests compare the writes as well as the stored
 * values. Parts of the window are reached through WinCompanySettings::hooks(), which tests fill
 * with recorders before opening it. The longest tests change the fiscal year's first month, which
 * asks, rewrites the transactions' years with progress and Cancel, and takes effect completely or
 * not at all. Layout and picture checks close the run.
 */
#include "CompanySettingsFixture.h"

#include "app/ui/App.h"
#include "controls/ui/AppMenuBar.h"
#include "base/AppServices.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "data/AccountBalances.h"
#include "data/BalancesPending.h"
#include "data/ModYearSplit.h"
#include "register/RunningBalances.h"
#include "settings/CompanySettingsRules.h"
#include "support/LedgerBuilder.h"
#include "support/Pictures.h"
#include "support/StatementThreads.h"
#include "support/Waits.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace {

// Written out in full instead of being taken from arapExplanation(false), so a change to the
// rule's text fails here and doesn't pass unnoticed on both sides.
const QString kDirect = QStringLiteral(
    "When entering a new Transaction, you simply enter the transaction directly to the correct account.");

// Inserts one character at a time, so the field reports a change for each as it does under a
// user's typing. setText would report one change for the whole text and hide what happens per
// keystroke.
void typeInto(QLineEdit* field, const QString& text) {
    for (const QChar c : text) field->insert(QString(c));
}

}  // namespace

using WinCompanySettingsTest = CompanySettingsFixture;

// ---- loading ------------------------------------------------------------------

TEST_F(WinCompanySettingsTest, LoadingAFileWithoutSettingsShowsTheDefaultsAndWritesNothing) {
    WinCompanySettings* w = open(false);
    // The flag has to be down again after loading, because edits made while it is up are not
    // stored.
    EXPECT_FALSE(w->IsLoading);
    for (QLineEdit* f : {static_cast<QLineEdit*>(w->EDcompanyname), static_cast<QLineEdit*>(w->EDlglname),
                         static_cast<QLineEdit*>(w->EDtaxid), static_cast<QLineEdit*>(w->EDemail)})
        EXPECT_EQ(f->text(), QString()) << f->objectName().toStdString();
    EXPECT_EQ(w->EDaddress->toPlainText(), QString());
    EXPECT_EQ(w->EDcurstring->text(), "DOLLARS");
    EXPECT_EQ(w->EDcursymb->text(), "$");
    EXPECT_TRUE(w->ARAPradio[1]->isChecked());
    EXPECT_EQ(w->ARAPEXP->text(), kDirect);
    EXPECT_TRUE(w->CHBRNconvertDCwhenpaid->isChecked());
    EXPECT_TRUE(w->CHBRNconvertDCwhenpaid1->isChecked());
    EXPECT_EQ(w->BranSyncingGroup->checkedId(), 0);
    EXPECT_EQ(w->BRANDCmodeGroup->checkedId(), 0);
    EXPECT_EQ(w->PopFYStart->currentText(), "January");
    EXPECT_EQ(w->PopTYstart->currentText(), "January");
    EXPECT_EQ(w->PopFYStart->count(), 12);
    EXPECT_EQ(w->StaticText55->text(), "Last Import: None");
    EXPECT_EQ(w->PopupMenu3->count(), 0);
    // The defaults above are for display. A write here would turn them into stored settings merely
    // because someone opened the window.
    EXPECT_EQ(writes(), QStringList());
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(WinCompanySettingsTest, LoadingShowsStoredValuesWithoutStoringOrCreating) {
    Globals::SaveCompanySetting("CompanyName", QStringLiteral("Acme"));
    Globals::SaveCompanySetting("CompanyAddress", QStringLiteral("1 Road\nTown"));
    Globals::SaveCompanySetting("UseDorivoriPayable", true);
    // The two start dates get different months, so a mix-up of the fiscal and tax fields would
    // show.
    Globals::SaveCompanySetting("FiscalYearStartDate", QDateTime(QDate(2020, 7, 1), QTime(0, 0)));
    Globals::SaveCompanySetting("TaxYearStartDate", QDateTime(QDate(2020, 10, 1), QTime(0, 0)));
    Globals::SaveCompanySetting("BRNSYNCmainmode", 7);  // no such button
    Globals::SaveCompanySetting("BRNSYNClasttime", QStringLiteral("2024-03-05 14:07:09"));
    // The settings saved above are logged too, so the test remembers their number and later checks
    // that it hasn't grown.
    const int before = writes().size();

    WinCompanySettings* w = open(false);
    EXPECT_EQ(w->EDcompanyname->text(), "Acme");
    EXPECT_EQ(w->EDaddress->toPlainText(), "1 Road\nTown");
    EXPECT_TRUE(w->ARAPradio[0]->isChecked());
    EXPECT_EQ(w->ARAPEXP->text(), CompanySettingsRules::arapExplanation(true));
    EXPECT_EQ(w->PopFYStart->currentText(), "July");
    EXPECT_EQ(w->PopTYstart->currentText(), "October");
    // A stored mode without a button leaves the group with nothing checked, which checkedId()
    // reports as -1. It does not fall back to the first button.
    EXPECT_EQ(w->BranSyncingGroup->checkedId(), -1);
    EXPECT_EQ(w->StaticText55->text(),
              "Last Import: " + QLocale("en_US").toString(QDate(2024, 3, 5), QLocale::ShortFormat) + "  -  " +
                  QLocale("en_US").toString(QTime(14, 7, 9), QLocale::LongFormat));
    EXPECT_EQ(writes().size(), before);
    // Showing the stored choice checks the same radio button that creates two accounts when a user
    // clicks it. Loading must stop short of that.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Dorivori WHERE Type IN (5, 6)").toInt(), 0);
    EXPECT_EQ(titleUpdates, 0);
}

TEST_F(WinCompanySettingsTest, AMalformedLastImportShowsNoneAndTheFieldsStillStore) {
    // It can't be read as a date, and its quote would end an SQL text early if the value were
    // pasted into a statement.
    Globals::SaveCompanySetting("BRNSYNClasttime", QStringLiteral("yesterday'); DROP"));
    WinCompanySettings* w = open(false);
    EXPECT_EQ(w->StaticText55->text(), "Last Import: None");
    // A value that can't be read must not leave the loading flag up, or later edits would be
    // dropped without a word. The tax ID below shows that they still arrive.
    EXPECT_FALSE(w->IsLoading);
    w->EDtaxid->setText("12-345");
    EXPECT_EQ(stored("TaxID", "string").toString(), "12-345");
}

TEST_F(WinCompanySettingsTest, AStoredDefaultAccountIsSelectedAndNoneIsStoredTwice) {
    LedgerBuilder ledger;
    ledger.account({.type = AccountType::Bank, .name = "bravo"});
    // Made second but expected first in the pop-up, which shows that the list doesn't follow the
    // order of creation.
    const qint64 alpha = ledger.account({.type = AccountType::Bank, .name = "Alpha"});
    db().commit();
    int changes = 0;
    WinCompanySettings::hooks().PopupMenu3_Change = [&](WinCompanySettings& w) {
        ++changes;
        // Stores outside loading alone. Since the ID is in the database after open(), the first
        // selection must have been made with IsLoading already down.
        if (!w.IsLoading) Globals::SaveCompanySetting("BRNSYNCdefaultbank", w.PopupMenu3->currentData().toLongLong());
    };
    WinCompanySettings* w = open(false);
    EXPECT_EQ(w->PopupMenu3->itemText(0), "Alpha");
    EXPECT_EQ(w->PopupMenu3->currentIndex(), 0);
    EXPECT_EQ(stored("BRNSYNCdefaultbank", "number").toLongLong(), alpha);
    EXPECT_EQ(changes, 1);

    const int before = writes().size();
    // Setting up again finds the stored account, so the same row is selected and nothing is
    // written a second time.
    w->DoCreationSetup();
    EXPECT_EQ(writes().size(), before);
    EXPECT_EQ(w->PopupMenu3->currentIndex(), 0);
}

TEST_F(WinCompanySettingsTest, LoadingCallsTheLaterPagesHooksInOrder) {
    QStringList calls;
    auto& h = WinCompanySettings::hooks();
    h.LoadCheckTypes = [&](WinCompanySettings& w) { calls << QString("checks loading=%1").arg(w.IsLoading); };
    h.loadnewcurrencies = [&](WinCompanySettings& w) { calls << QString("currencies loading=%1").arg(w.IsLoading); };
    h.BRNDoEnableBasedonRadios = [&](WinCompanySettings& w) { calls << QString("enable loading=%1").arg(w.IsLoading); };
    open(false);
    // The check types come first, with IsLoading down; the other two hooks run with it up. A hook
    // that fills fields depends on this, since changes made while the flag is up are not stored.
    EXPECT_EQ(calls, QStringList({"checks loading=0", "currencies loading=1", "enable loading=1"}));
}

// ---- the page list ------------------------------------------------------------------

TEST_F(WinCompanySettingsTest, EachRowShowsItsPageTitleAndCaption) {
    struct Case {
        bool creation;
        int row;
        int page;
        const char* title;
        const char* caption;
    };
    // The page is the panel's index and not the row: Dates is page 1 in both modes but row 1 in
    // settings and row 2 in the assistant. Finish belongs to the last row, which is 4 in one mode
    // and 7 in the other.
    const Case cases[] = {
        {false, 0, 0, "Company Settings - Company Information", "Next"},
        {false, 1, 1, "Company Settings - Dates", "Next"},
        {false, 2, 10, "Company Settings - Currencies", "Next"},
        {false, 3, 3, "Company Settings - Checks", "Next"},
        {false, 4, 9, "Company Settings - Brannoscope Syncing", "Finish"},
        {true, 0, 2, "Company Settings - Welcome", "Next"},
        {true, 1, 0, "Company Settings - Company", "Next"},
        {true, 2, 1, "Company Settings - Dates", "Next"},
        {true, 3, 4, "Company Settings - Setup Intro", "Next"},
        {true, 4, 5, "Company Settings - Dorivori", "Next"},
        {true, 5, 6, "Company Settings - People", "Next"},
        {true, 6, 7, "Company Settings - Transactions", "Next"},
        {true, 7, 8, "Company Settings - Tutorial", "Finish"},
    };
    for (const Case& c : cases) {
        WinCompanySettings* w = open(c.creation);
        w->ListBox8->setListIndex(c.row);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(w->PagePanel1->currentIndex(), c.page);
        EXPECT_EQ(w->windowTitle(), c.title);
        EXPECT_EQ(w->PushButton1->text(), c.caption);
    }
}

TEST_F(WinCompanySettingsTest, TagsIgnoreCaseAndAnUnknownTagKeepsThePageButSetsTheTitle) {
    WinCompanySettings* w = open(false);
    w->ListBox8->setListIndex(1);
    // Row 3 normally leads to Checks, page 3. With this tag it leads to page 10, so the tag picks
    // the page and the row's place does not.
    w->ListBox8->setCellTag(3, 0, QStringLiteral("CURRENCIES"));
    w->ListBox8->setListIndex(3);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 10);
    // The title comes from the row's text, which still says Currencies, while the unknown tag
    // finds no page and leaves the panel on the one row 3 showed.
    w->ListBox8->setCellTag(2, 0, QStringLiteral("nowhere"));
    w->ListBox8->setListIndex(2);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 10);
    EXPECT_EQ(w->windowTitle(), "Company Settings - Currencies");
}

TEST_F(WinCompanySettingsTest, OpeningOnARowRebuildsAndSelectsIt) {
    AppServices::instance().ShowCompanySettingsRow(4);
    WinCompanySettings* w = WinCompanySettings::existing();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->IsCreation);
    EXPECT_EQ(w->ListBox8->ListCount(), 5);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 9);
    EXPECT_EQ(w->windowTitle(), "Company Settings - Brannoscope Syncing");
    AppServices::instance().ShowCompanySettings();
    // The second call reuses the open window and takes it back to its first page; a second
    // settings window would let two sets of fields edit the same values.
    EXPECT_EQ(WinCompanySettings::existing(), w);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 0);
}

// ---- closing ------------------------------------------------------------------------

TEST_F(WinCompanySettingsTest, SettingsModeClosesWithoutAQuestionOrAWrite) {
    bool asked = false;
    // The hook notes the question and agrees to it, so a question put by mistake would show in
    // asked and not as a refused close.
    WinCompanySettings::hooks().CheckForClose = [&](WinCompanySettings&) { return asked = true; };
    QPointer<WinCompanySettings> w = open(false);
    w->show();
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(asked);
    EXPECT_EQ(writes(), QStringList());
    // Closing only schedules the deletion, and no event loop is running to carry it out, so the
    // event is delivered here before the pointer is tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST_F(WinCompanySettingsTest, TheAssistantsCloseAsksThroughItsHooks) {
    struct Case {
        bool finished;
        bool answer;
        bool closes;
        QStringList calls;
    };
    // An unfinished assistant asks, and a refusal makes close() return false with no accounts
    // added. Agreement adds the basic accounts after the question. A finished one calls neither
    // hook, so it closes although the prepared answer is false.
    const Case cases[] = {
        {false, false, false, {"ask"}},
        {false, true, true, {"ask", "basic accounts"}},
        {true, false, true, {}},
    };
    for (const Case& c : cases) {
        QStringList calls;
        auto& h = WinCompanySettings::hooks();
        h.CheckForClose = [&](WinCompanySettings&) {
            calls << "ask";
            return c.answer;
        };
        h.CheckSetupBasicDorivori = [&](WinCompanySettings&) { calls << "basic accounts"; };
        WinCompanySettings* w = open(true);
        w->IsFinished = c.finished;
        w->show();
        EXPECT_EQ(w->close(), c.closes);
        EXPECT_EQ(calls, c.calls);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- company information page ----------------------------------------------------------

TEST_F(WinCompanySettingsTest, TheCompanyNameIsStoredPerKeystrokeAndTheTitleFollowsOnceTheMainWindowIsUp) {
    for (const bool mainWindowUp : {false, true}) {
        // The log is emptied between the runs, so the four expected writes belong to this run
        // alone.
        db().execute("DELETE FROM SettingsLog");
        titleUpdates = 0;
        AppCore::instance().HASOPENEDMAINWIN = mainWindowUp;
        WinCompanySettings* w = open(false);
        typeInto(w->EDcompanyname, "Acme");
        EXPECT_EQ(writesOf("CompanyName"),
                  QStringList({"CompanyName=A", "CompanyName=Ac", "CompanyName=Acm", "CompanyName=Acme"}));
        w->EDcompanyname->clear();
        // Emptying the field is stored as well. If an empty text were skipped, the stored name
        // would remain Acme while the field showed nothing.
        EXPECT_EQ(stored("CompanyName", "string").toString(), QString());
        // Four keystrokes and one clear give 5 title updates. Before the main window is up there
        // is no title to follow, though the name is stored all the same.
        EXPECT_EQ(titleUpdates, mainWindowUp ? 5 : 0);
    }
}

TEST_F(WinCompanySettingsTest, NothingIsStoredOrRetitledWhileLoading) {
    AppCore::instance().HASOPENEDMAINWIN = true;
    WinCompanySettings* w = open(false);
    // Raised by hand to put the handlers in the state they meet during loading, where a change of
    // field comes from the program and not from the user.
    w->IsLoading = true;
    w->EDcompanyname->setText("Acme");
    w->EDaddress->setPlainText("x");
    w->ARAPradio[0]->setChecked(true);
    EXPECT_EQ(writes(), QStringList());
    EXPECT_EQ(titleUpdates, 0);
    // The explanation is part of the display and not a setting, so it follows the radio button
    // even while loading.
    EXPECT_EQ(w->ARAPEXP->text(), CompanySettingsRules::arapExplanation(true));
}

TEST_F(WinCompanySettingsTest, TheLegalNameIsFilledFromTheCompanyNameOnFocus) {
    struct Case {
        const char* company;
        const char* legal;
        const char* shown;
        QStringList writes;
    };
    const Case cases[] = {
        {"Acme", "", "Acme", {"LegalCompanyName=Acme"}},
        {"Acme", "Acme, LLC", "Acme, LLC", {}},
        {"", "", "", {}},
    };
    for (const Case& c : cases) {
        WinCompanySettings* w = open(false);
        // The flag keeps this preparation from being stored by the field handlers, and the log is
        // emptied afterwards, so the writes checked below come from the focus handler.
        w->IsLoading = true;
        w->EDcompanyname->setText(c.company);
        w->EDlglname->setText(c.legal);
        w->IsLoading = false;
        db().execute("DELETE FROM SettingsLog");
        // Called directly, which keeps the test independent of whether the window system gives the
        // window focus.
        w->EDlglname_GotFocus();
        SCOPED_TRACE(c.legal);
        EXPECT_EQ(w->EDlglname->text(), c.shown);
        EXPECT_EQ(writes(), c.writes);
        // A name filled in on focus is left selected, so the user's first key replaces it. The
        // condition limits this check to the case where something was filled.
        if (!QString(c.company).isEmpty() && QString(c.legal).isEmpty()) {
            EXPECT_EQ(w->EDlglname->selectedText(), c.company);
        }
    }
}

// Company > Company Settings... as the application binds it, with the
// clicks and keys going through the window system as a user's do.
TEST_F(WinCompanySettingsTest, TypingAfterAClickOrTabReplacesTheFilledLegalName) {
    const AppServices savedServices = AppServices::instance();
    // The guard runs on every way out of the test, a failed ASSERT included, so the bindings made
    // by installHooks don't reach later tests.
    const auto restore = qScopeGuard([&] { AppServices::instance() = savedServices; });
    WinCompanySettings::installHooks();
    struct Case {
        const char* name;
        const char* storedLegal;
        bool byTab;  // else a click into the field
        const char* typed;
        const char* legal;
    };
    const Case cases[] = {
        {"click into the empty field", "", false, "Harbor Bakery, LLC", "Harbor Bakery, LLC"},
        {"Tab into the empty field", "", true, "Harbor Bakery, LLC", "Harbor Bakery, LLC"},
        // A name already there is not selected: the click puts the caret.
        {"click after a stored name", "Harbor", false, " Bakery, LLC", "Harbor Bakery, LLC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the names stored by the previous case; otherwise the field would not be empty
        // and nothing would be filled in.
        db().execute(QStringLiteral("DELETE FROM CompanySettings"));
        Globals::SaveCompanySetting("LegalCompanyName", QString::fromUtf8(c.storedLegal));
        db().commit();
        App::instance()->menus().refresh(true);
        App::instance()->menus().action(QStringLiteral("CompanyCompanySettings"))->trigger();
        WinCompanySettings* w = WinCompanySettings::existing();
        ASSERT_NE(w, nullptr);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, kWorkDeadlineMs));
        QWindow* window = w->windowHandle();
        const auto clickAt = [&](QWidget* field, const QPoint& at) {
            // The click goes to the native window, with the point translated into its coordinates,
            // so Qt finds the field and moves the focus as it does for a user. Sent to the field
            // directly, it would skip part of what is tested here.
            QTest::mouseClick(window, Qt::LeftButton, {}, field->mapTo(w, at));
        };
        const auto typeKeys = [&](const QString& text) {
            for (const QChar ch : text)
                QTest::keyClick(window, ch.toLatin1());
        };
        clickAt(w->EDcompanyname, w->EDcompanyname->rect().center());
        typeKeys("Harbor Bakery");
        // The click lands 10 pixels from the right edge, beyond the short text, so the caret goes
        // to its end. That is how typing " Bakery, LLC" after "Harbor" gives the full name.
        if (c.byTab)
            QTest::keyClick(window, Qt::Key_Tab);
        else
            clickAt(w->EDlglname, QPoint(w->EDlglname->width() - 10, w->EDlglname->height() / 2));
        ASSERT_TRUE(w->EDlglname->hasFocus());
        typeKeys(QString::fromUtf8(c.typed));
        EXPECT_EQ(w->EDlglname->text().toStdString(), c.legal);
        EXPECT_EQ(stored("LegalCompanyName", "string").toString().toStdString(), c.legal);
        EXPECT_EQ(stored("CompanyName", "string").toString(), "Harbor Bakery");
        w->IsFinished = true;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WinCompanySettingsTest, AnAddressOverSeveralLinesIsStoredWithItsLineEnds) {
    WinCompanySettings* w = open(false);
    w->EDaddress->setFocus();
    QTest::keyClicks(w->EDaddress, "1 Road");
    // Inside the address Return starts a new line, and the break is stored as a single line feed
    // between the two parts.
    QTest::keyClick(w->EDaddress, Qt::Key_Return);
    QTest::keyClicks(w->EDaddress, "Town");
    EXPECT_EQ(stored("CompanyAddress", "string").toString(), "1 Road\nTown");
}

TEST_F(WinCompanySettingsTest, ReceivablesOnStoresAndCreatesTheAccountsOffRemovesNone) {
    WinCompanySettings* w = open(false);
    w->ARAPradio[0]->click();
    EXPECT_TRUE(stored("UseDorivoriPayable", "boolean").toBool());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Dorivori WHERE Type IN (5, 6)").toInt(), 2);
    EXPECT_EQ(w->ARAPEXP->text(), CompanySettingsRules::arapExplanation(true));
    w->ARAPradio[1]->click();
    EXPECT_FALSE(stored("UseDorivoriPayable", "boolean").toBool());
    // Turning the choice off leaves both accounts in place, since transactions may already refer
    // to them.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Dorivori WHERE Type IN (5, 6)").toInt(), 2);
    EXPECT_EQ(w->ARAPEXP->text(), kDirect);
    // One write for each click. Switching changes two radio buttons, one going on and one going
    // off, so storing on both changes would show here as extra entries.
    EXPECT_EQ(writesOf("UseDorivoriPayable"), QStringList({"UseDorivoriPayable=1", "UseDorivoriPayable=0"}));
}

TEST_F(WinCompanySettingsTest, InTheAssistantReceivablesOnReloadsItsAccountListAndTheTextMatchesTheChoice) {
    int reloads = 0;
    // Counts the reloads of the assistant's account list. Switching receivables on adds accounts
    // from another page, and without a reload that list would still lack them.
    WinCompanySettings::hooks().IRFloadaccounts = [&](WinCompanySettings&) { ++reloads; };
    WinCompanySettings* w = open(true);
    EXPECT_EQ(w->ARAPEXP->text(), kDirect);
    EXPECT_EQ(w->EDcompanyname->text(), QString());
    w->ARAPradio[0]->click();
    EXPECT_EQ(reloads, 1);
    w->EDcompanyname->setText("New Co");
    EXPECT_EQ(stored("CompanyName", "string").toString(), "New Co");
}

TEST_F(WinCompanySettingsTest, TheLinkOpensBothArticlesReceivableFirst) {
    WinCompanySettings* w = open(false);
    w->show();
    QTest::mouseClick(w->StaticText38, Qt::LeftButton);
    // ASSERT and not EXPECT, because the next lines index both entries and would read past the end
    // of a shorter list.
    ASSERT_EQ(platform.urls.size(), 2);
    EXPECT_TRUE(platform.urls[0].contains("receivable", Qt::CaseInsensitive));
    EXPECT_TRUE(platform.urls[1].contains("payable", Qt::CaseInsensitive));
}

// ---- dates page ---------------------------------------------------------------------

TEST_F(WinCompanySettingsTest, AStartMonthIsStoredOnDayOneOfTheCurrentYear) {
    struct Case {
        QDate today;
        bool tax;
        int row;
        QDateTime expected;
    };
    // On 31 January, moving just the month to February would give a day that doesn't exist; day
    // one avoids that. The clock also stands at 17:45:12, so the expected midnight shows that the
    // time of day isn't carried along.
    const Case cases[] = {
        {QDate(2024, 1, 31), true, 1, QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {QDate(2024, 3, 15), true, 9, QDateTime(QDate(2024, 10, 1), QTime(0, 0))},
        // The assistant stores the fiscal month without asking.
        {QDate(2023, 8, 31), false, 1, QDateTime(QDate(2023, 2, 1), QTime(0, 0))},
    };
    for (const Case& c : cases) {
        PinnedClock clock(QDateTime(c.today, QTime(17, 45, 12)));
        // The fiscal month is tried in the assistant because settings mode would ask about it. The
        // tax month is tried in settings mode, where it is stored without a question.
        WinCompanySettings* w = open(!c.tax);
        (c.tax ? w->PopTYstart : w->PopFYStart)->setCurrentIndex(c.row);
        EXPECT_EQ(stored(c.tax ? "TaxYearStartDate" : "FiscalYearStartDate", "date").toDateTime(), c.expected);
        EXPECT_TRUE(ui.shown.isEmpty());
    }
}

TEST_F(WinCompanySettingsTest, CancelAsksOnceAndPutsTheStoredMonthBack) {
    PinnedClock clock(2024, 5, 10);
    Globals::SaveCompanySetting("FiscalYearStartDate", QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    WinCompanySettings* w = open(false);
    const int before = writes().size();
    ui.answers << "Cancel";
    w->PopFYStart->setCurrentIndex(6);
    // Putting April back changes the pop-up a second time. A count of one shows that this change
    // doesn't ask again.
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, "Are you sure you want to change your Fiscal Year?");
    EXPECT_EQ(ui.shown[0].buttons, QStringList({"Save", "Cancel"}));
    EXPECT_EQ(w->PopFYStart->currentText(), "April");
    EXPECT_EQ(writes().size(), before);
    // If the flag stayed up after the pop-up was put back, later edits in the window would no
    // longer be stored.
    EXPECT_FALSE(w->IsLoading);
}

TEST_F(WinCompanySettingsTest, SaveResplitsEveryTransactionUnderTheNewStart) {
    PinnedClock clock(2024, 5, 10);
    LedgerBuilder ledger;
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 rent = ledger.account(AccountType::Expense);
    // The two dates lie on either side of a July start. A fiscal year is named after the year it
    // ends in, so 30 June 2023 stays in 2023 while 1 July 2023 moves to 2024.
    const qint64 early = ledger.transaction({.from = bank, .to = rent, .amount = 5, .date = "2023-06-30 00:00:00"});
    const qint64 late = ledger.transaction({.from = bank, .to = rent, .amount = 5, .date = "2023-07-01 00:00:00"});
    db().commit();
    WinCompanySettings* w = open(false);
    ui.answers << "Save";
    w->PopFYStart->setCurrentIndex(6);
    EXPECT_EQ(stored("FiscalYearStartDate", "date").toDateTime(), QDateTime(QDate(2024, 7, 1), QTime(0, 0)));
    const auto yearOf = [&](qint64 id) {
        return db().scalar("SELECT FiscalYear FROM Transactions WHERE ID = ?", {id}).toLongLong();
    };
    EXPECT_EQ(yearOf(early), 2023);
    EXPECT_EQ(yearOf(late), 2024);
    // 10 May 2024 lies in the July-to-June year that ends in 2024.
    EXPECT_EQ(ModYearSplit::GetListOfFiscalYears(false), QVector<qint64>({2023, 2024}));
    EXPECT_EQ(ModYearSplit::CurrentSelectedFiscalYear, 2024);
    EXPECT_EQ(ui.progressShown, 1);
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_EQ(w->PopFYStart->currentText(), "July");
}

// A new first month over a ledger of some thousands of rows writes the rows'
// years a range at a time: after each range the progress window is told how
// far the work has come, and the event loop runs there, so a timer due
// meanwhile fires while the rows are still being written. Cancel, pressed
// on the window while the rows are written, leaves every row's year, the
// month and the year list as they were; from the rows' commit on, the
// window offers no Cancel.
TEST_F(WinCompanySettingsTest, ANewFirstMonthMovesTheProgressTakesEventsAndMayBeCancelled) {
    PinnedClock clock(2024, 5, 10);
    LedgerBuilder ledger;
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 rent = ledger.account(AccountType::Expense);
    // Every other row dated in July, which a July start puts in 2024.
    constexpr int kRows = 8000;
    // One recursive statement makes the 8000 rows, all in 2023, which is right for a January
    // start. Even numbers get 30 June and odd ones 1 July, so a July start has to move exactly
    // 4000.
    db().execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO "
                 "Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, DateCreated, Amount) "
                 "SELECT 0, 2023, ?, ?, CASE WHEN i % 2 = 0 THEN '2023-06-30 00:00:00' ELSE '2023-07-01 00:00:00' "
                 "END, 5 FROM n",
                 {kRows, bank, rent});
    db().execute("INSERT INTO FiscalYears (YearNumber) VALUES (2023), (2024)");
    db().commit();
    const auto inYear = [&](int year) {
        return db().scalar("SELECT count(*) FROM Transactions WHERE FiscalYear = ?", {year}).toLongLong();
    };
    // The moves told while the rows were written (the balances' count the
    // accounts).
    const auto rowMoves = [&] {
        QList<std::pair<qint64, qint64>> out;
        // The second number of a move is its total. The few accounts here stay far below 8000, so
        // the comparison keeps the moves over rows and drops those over accounts.
        for (const auto& move : std::as_const(ui.progressMoves))
            if (move.second >= kRows) out << move;
        return out;
    };
    WinCompanySettings* w = open(false);

    ui.answers << "Save";
    ui.pressCancel = true;
    w->PopFYStart->setCurrentIndex(6);
    EXPECT_EQ(w->PopFYStart->currentText(), "January");
    EXPECT_EQ(inYear(2023), kRows);
    // Cancel comes after the user has agreed to save, so it must also show that the month had not
    // been stored ahead of the rows.
    EXPECT_TRUE(writesOf("FiscalYearStartDate").isEmpty());
    EXPECT_EQ(ModYearSplit::GetListOfFiscalYears(false), QVector<qint64>({2023, 2024}));
    EXPECT_FALSE(ui.progressVisible);
    // Taken while the dates were read (a busy machine reads them slowly)
    // or between the ranges of rows, before the last one.
    EXPECT_TRUE(rowMoves().isEmpty() || rowMoves().back().first < rowMoves().back().second)
        << "cancelled before the last range";

    ui.pressCancel = false;
    ui.progressMoves.clear();
    // The read of the rows' dates, the ranges of rows and the commit of
    // their new years run on a thread of their own, the window taking its
    // events meanwhile.
    const StatementThreads threads(db());
    qsizetype movesWhenTheTimerFired = -1;
    bool cancellableThen = false;
    // Held until the rows are being written: a timer due at every turn of
    // the loop looks once the first range has been told (the read of the
    // dates before takes events as well, for as long as a busy machine
    // makes it last), and fires again only if the loop turns again.
    QTimer whileWritten;
    whileWritten.setInterval(0);
    QObject::connect(&whileWritten, &QTimer::timeout, [&] {
        if (rowMoves().isEmpty()) return;
        whileWritten.stop();
        movesWhenTheTimerFired = rowMoves().size();
        cancellableThen = ui.progressCancellable;
    });
    whileWritten.start();
    ui.answers << "Save";
    w->PopFYStart->setCurrentIndex(6);
    EXPECT_EQ(w->PopFYStart->currentText(), "July");
    EXPECT_EQ(inYear(2024), kRows / 2);
    // At least a range of a thousand rows, then ranges twice as large at most.
    const auto moves = rowMoves();
    // Four is the least possible: with ranges of 1000, 2000 and 4000 rows, the most that doubling
    // allows, 7000 are done and a fourth range has to take the rest.
    ASSERT_GE(moves.size(), 4);
    // Each move must report more rows than the one before, so the progress never stands still or
    // runs backwards.
    for (qsizetype i = 1; i < moves.size(); ++i) EXPECT_GT(moves[i].first, moves[i - 1].first);
    EXPECT_EQ(moves.back().first, moves.back().second);
    // At least one range had been told when the timer fired and at least one was still to come.
    // Both limits are needed: a timer that fired after the last range would show a window frozen
    // during the work.
    EXPECT_GE(movesWhenTheTimerFired, 1);
    EXPECT_LT(movesWhenTheTimerFired, moves.size());
    EXPECT_TRUE(cancellableThen);
    EXPECT_FALSE(ui.progressCancellable);
    EXPECT_EQ(ui.progressShown, 2);
    // The first list holds statements run on the window's own thread and the second those run
    // elsewhere. The first must be empty, or the window would stand still while the dates are
    // read.
    EXPECT_EQ(threads.byThread(QStringLiteral("SELECT DISTINCT DateCreated")).first, QStringList());
    EXPECT_EQ(threads.byThread(QStringLiteral("SELECT DISTINCT DateCreated")).second.size(), 1);
    // So do the ranges of rows: a range that takes seconds on a busy
    // machine leaves the window taking its events all the same.
    EXPECT_EQ(threads.byThread(QStringLiteral("UPDATE Transactions SET FiscalYear")).first, QStringList());
    EXPECT_GE(threads.byThread(QStringLiteral("UPDATE Transactions SET FiscalYear")).second.size(), 4);
    EXPECT_GE(threads.byThread(QStringLiteral("COMMIT")).second.size(), 1) << "the rows' commit";
    EXPECT_FALSE(ui.progressVisible);
}

// After a new first month every account's stored figures follow the new
// years in the same session, Income and Expense included: their registers
// start a chosen year from the stored year start as well. Nothing stays owed.
TEST_F(WinCompanySettingsTest, ANewFirstMonthBringsEveryAccountsFiguresUnderTheNewYears) {
    PinnedClock clock(2025, 3, 15);
    LedgerBuilder ledger;
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 fees = ledger.account({.type = AccountType::Income, .name = "Fees"});
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
    ledger.transaction({.from = fees, .to = bank, .amount = 100, .date = "2024-03-10 00:00:00"});
    ledger.transaction({.from = fees, .to = bank, .amount = 50, .date = "2024-09-10 00:00:00"});
    ledger.transaction({.from = fees, .to = bank, .amount = 30, .date = "2025-02-10 00:00:00"});
    ledger.transaction({.from = bank, .to = rent, .amount = 20, .date = "2024-08-01 00:00:00"});
    db().execute("INSERT INTO FiscalYears (YearNumber) VALUES (2024), (2025)");
    db().commit();
    // Every figure current under January first.
    ASSERT_TRUE(BalancesPending::RecomputeAll());
    // Under January the year 2024 holds both fees, 100 + 50 = 150. Money taken from an account
    // counts as negative, so 2025 starts at -150. This must differ from the July figure for the
    // later check to prove anything.
    ASSERT_DOUBLE_EQ(AccountBalances::GetStartingBalance(fees, {}, 2025), -150);

    WinCompanySettings* w = open(false);
    ui.answers << "Save";
    w->PopFYStart->setCurrentIndex(6);
    ASSERT_EQ(w->PopFYStart->currentText(), "July");
    ASSERT_EQ(ModYearSplit::CurrentSelectedFiscalYear, 2025);
    EXPECT_EQ(ui.progressShown, 1);
    EXPECT_FALSE(ui.progressVisible);
    // The registers of the chosen year start from the new year starts.
    const struct {
        qint64 account;
        AccountType type;
        double start;
    } registers[] = {{fees, AccountType::Income, -100}, {rent, AccountType::Expense, 0}, {bank, AccountType::Bank, 100}};
    // Under July, 2025 starts on 1 July 2024. Only the fee of 100 from March lies before it, so
    // Fees starts at -100 and the bank at 100. The rent of 1 August falls inside the year, so Rent
    // starts at 0.
    for (const auto& r : registers)
        EXPECT_DOUBLE_EQ(RunningBalances::Read(r.account, AccountTypes::code(r.type)).startingBalance, r.start)
            << r.account;
    // Every stored figure is what a full recomputation gives, and none is owed.
    EXPECT_TRUE(BalancesPending::MarkedAccounts(db()).isEmpty());
    const QString figures = "SELECT ID, YearStartBalances, CurrentBalance FROM Dorivori ORDER BY ID";
    const auto afterThePass = db().query(figures);
    ASSERT_TRUE(BalancesPending::RecomputeAll());
    const auto recomputed = db().query(figures);
    // The loop below uses one index for both results, so they must have equal length before it
    // starts.
    ASSERT_EQ(afterThePass.size(), recomputed.size());
    for (size_t i = 0; i < recomputed.size(); ++i)
        EXPECT_EQ(afterThePass[i].values, recomputed[i].values) << i;
    EXPECT_FALSE(db().inTransaction());
    // This selection is static and outlives the test, so it is set back before another test reads
    // a ledger under the year 2025.
    ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllYears;
}

// The month is stored in the pass's own commit: whichever statement of it
// fails, month, rows and the pop-up stay as they were, and the error is shown.
TEST_F(WinCompanySettingsTest, AFailedStoreOrPassKeepsTheMonthAndPutsThePopUpBack) {
    struct Case {
        const char* what;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"the month's store",
         [this] {
             // The trigger refuses this one setting and lets others through, so the failure
             // strikes the store of the month itself.
             db().execute("CREATE TRIGGER refuse BEFORE INSERT ON CompanySettings WHEN NEW.SettingName = "
                          "'FiscalYearStartDate' BEGIN SELECT RAISE(ABORT, 'refused'); END");
             db().commit();
         }},
        // The rows' years are written where a full disk shows.
        {"the rows' years written on a full disk",
         [this] { db().plantFailure(db::Database::PlantedFailure{"UPDATE Transactions SET FiscalYear", 13, true}); }},
    };
    PinnedClock clock(2024, 5, 10);
    LedgerBuilder ledger;
    const qint64 bank = ledger.account(AccountType::Bank);
    // This row is in 2023 under either start, while the next one would move to 2024 under July.
    // Finding both in 2023 afterwards shows that no new year was kept.
    const qint64 early = ledger.transaction({.from = bank, .to = bank, .amount = 5, .date = "2023-06-30 00:00:00"});
    const qint64 id = ledger.transaction({.from = bank, .to = bank, .amount = 5, .date = "2023-07-01 00:00:00"});
    db().commit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A trigger stays in the database until it is dropped, so the one from the first case
        // would otherwise decide the outcome of the second too.
        db().execute("DROP TRIGGER IF EXISTS refuse");
        db().commit();
        c.fail();
        ui.shown.clear();
        ui.progressShown = 0;
        WinCompanySettings* w = open(false);
        ui.answers << "Save";
        w->PopFYStart->setCurrentIndex(6);
        // Lifted as soon as the change has run, so that the statements of the checks, and of the
        // next case, don't meet the planted error.
        db().plantFailure(std::nullopt);
        EXPECT_FALSE(ui.progressVisible);
        EXPECT_EQ(w->PopFYStart->currentText(), "January");
        EXPECT_TRUE(writesOf("FiscalYearStartDate").isEmpty());
        EXPECT_EQ(db().scalar("SELECT FiscalYear FROM Transactions WHERE ID = ?", {early}).toLongLong(), 2023);
        EXPECT_EQ(db().scalar("SELECT FiscalYear FROM Transactions WHERE ID = ?", {id}).toLongLong(), 2023);
        EXPECT_EQ(ui.messages().size(), 1);  // the database error
        EXPECT_FALSE(w->IsLoading);
        // A transaction left open by the failed pass would swallow later writes, which could then
        // be lost with it.
        EXPECT_FALSE(db().inTransaction());
    }
}

// ---- layout ---------------------------------------------------------------------

TEST_F(WinCompanySettingsTest, ControlsStartInTheirLayoutStates) {
    // Taken with instance() and not open(), so the states are those the window is built with,
    // before stored settings or defaults are shown.
    WinCompanySettings* w = WinCompanySettings::instance();
    for (QWidget* c : std::initializer_list<QWidget*>{w->GroupBox15, w->EDcursign, w->EDcurexchange, w->POPcuronlinetag,
                                                      w->BevelButton1, w->CHBRNconvertDCwhenpaid1, w->BRANDCmode[0],
                                                      w->BRANDCmode[1], w->CHBRNconvertDCwhenpaid})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // isHidden() tells whether the control itself was hidden. isVisible() would be no use here,
    // since it is false for each control of a window that hasn't been shown.
    EXPECT_TRUE(w->BRANDCmode[1]->isHidden());
    EXPECT_TRUE(w->CHBRNconvertDCwhenpaid->isHidden());
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{w->ARAPradio[1], w->BranSyncing[0],
                                                                      w->RDupdatefrom[0], w->BRANDCmode[0]})
        EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
    // Loading turns on two of these boxes by default, so finding them all off confirms that
    // nothing has been loaded yet.
    for (QCheckBox* c : w->findChildren<QCheckBox*>()) EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_EQ(w->PagePanel1->currentIndex(), 0);
    EXPECT_EQ(w->PagePanel1->count(), 11);
    EXPECT_EQ(w->size(), QSize(858, 574));
    // At this point the text is the one for receivables on although the direct button is checked.
    // Loading brings the two together, and with default settings the text becomes kDirect.
    EXPECT_EQ(w->ARAPEXP->text(), CompanySettingsRules::arapExplanation(true));
}

TEST_F(WinCompanySettingsTest, TheFourRadioGroupsAreIndependent) {
    WinCompanySettings* w = WinCompanySettings::instance();
    // The second line of the companion page is member 2.
    QAbstractButton* secondLine = nullptr;
    // Finds the nearest button below the first one by its position, so the test is tied to what
    // the user sees: the second line on the page answers to id 2, not 1.
    for (QAbstractButton* b : w->BranSyncingGroup->buttons())
        if (b->y() > w->BranSyncing[0]->y() && (!secondLine || b->y() < secondLine->y())) secondLine = b;
    secondLine->click();
    EXPECT_EQ(w->BranSyncingGroup->checkedId(), 2);
    w->RDupdatefrom[2]->click();
    // Qt makes radio buttons with the same parent exclude each other unless they are grouped.
    // Without separate groups, the clicks above would have cleared these choices.
    EXPECT_TRUE(w->ARAPradio[1]->isChecked());
    EXPECT_TRUE(w->BRANDCmode[0]->isChecked());
    EXPECT_TRUE(w->BranSyncing[2]->isChecked());
}

TEST_F(WinCompanySettingsTest, SettingsModeIsShortWithoutTheStripAndTheAssistantPressesNextOnReturn) {
    WinCompanySettings* w = open(false);
    w->show();
    // The assistant is 574 high, 68 more than this; the difference is the strip with its buttons,
    // which settings mode leaves out. The list shrinks along with the window.
    EXPECT_EQ(w->height(), 506);
    EXPECT_EQ(w->ListBox8->height(), 506);
    EXPECT_FALSE(w->PushButton1->isVisible());
    EXPECT_FALSE(w->PushButton3->isVisible());

    open(true);
    // Read through the pointer from the first open(): the window is switched to the other mode and
    // not replaced, so its full height has to come back.
    EXPECT_EQ(w->height(), 574);
    EXPECT_EQ(w->ListBox8->height(), 574);
    int presses = 0;
    QObject::connect(w->PushButton1, &QPushButton::clicked, [&] { ++presses; });
    w->activateWindow();
    w->EDcompanyname->setFocus();
    QTest::keyClick(w->EDcompanyname, Qt::Key_Return);
    EXPECT_EQ(presses, 1);
}

TEST_F(WinCompanySettingsTest, TheListsHaveTheirColumns) {
    WinCompanySettings* w = WinCompanySettings::instance();
    w->show();
    ASSERT_EQ(w->LBcurrencies->ColumnCount(), 4);
    // Column 0 exists but has no width and no heading, so what the user sees begins with Symbol in
    // column 1. Code that fills the list has to count from there.
    EXPECT_EQ(w->LBcurrencies->columnWidth(0), 0);
    EXPECT_EQ(QStringList({w->LBcurrencies->Heading(0), w->LBcurrencies->Heading(1), w->LBcurrencies->Heading(2),
                           w->LBcurrencies->Heading(3)}),
              QStringList({"", "Symbol", "Exchange Rate", "Online Tag"}));
    ASSERT_EQ(w->ListAccountCheckPF->ColumnCount(), 2);
    EXPECT_EQ(w->ListAccountCheckPF->columnWidth(1), 250);
    EXPECT_EQ(w->ListAccountCheckPF->Heading(0), "Account");
    EXPECT_EQ(w->ListAccountCheckPF->Heading(1), "Check Print Format");
}

// ---- pictures ---------------------------------------------------------------------

TEST_F(WinCompanySettingsTest, RendersBothModes) {
    struct Case {
        bool creation;
        int row;
        const char* file;
    };
    const Case cases[] = {
        {false, 0, "settings-company.png"}, {false, 1, "settings-dates.png"}, {true, 0, "assistant-welcome.png"}};
    for (const Case& c : cases) {
        WinCompanySettings* w = open(c.creation);
        w->ListBox8->setListIndex(c.row);
        w->show();
        const QImage picture = w->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.height(), c.creation ? 574 : 506);
        // The selected row carries the selection strip, not the list's white.
        const int rowHeight = c.creation ? 22 : 34;
        // Aims at the middle of the selected row. Row 1 in settings mode gives 34 + 17 = 51, and
        // row 0 in the assistant gives 11. The row height differs between the modes, so one fixed
        // value would miss.
        const QColor selected = picture.pixelColor(150, c.row * rowHeight + rowHeight / 2);
        EXPECT_LT(selected.blue() - selected.red(), 255);
        // White and grey have equal red and blue, so more blue than red means that the pixel is
        // tinted by the selection.
        EXPECT_GT(selected.blue(), selected.red()) << c.file;
        EXPECT_TRUE(picture.save(picturePath(c.file)));
    }
}
