/*
 * Drives the company settings window in its assistant mode, pressing its own buttons and lists,
 * and checks what the user sees, what was asked and which rows the database then holds. The
 * fixture provides the database, the queued replies in ui.answers and the record of dialogs in
 * ui.shown; a reply has to be queued before the click that asks. Other windows, imports and the
 * companion link are reached through process-wide hooks, which tests replace with lambdas that log
 * their calls and which TearDown empties or restores. The last tests paint the pages and the
 * header picture into image files.
 */
#include "CompanySettingsFixture.h"

#include "base/AppServices.h"
#include "companyfile/SampleData.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "import/CompanionLookups.h"
#include "controls/ui/LBmainwin.h"
#include "settings/ui/CompanySettingsPictures.h"
#include "data/ModPrefs.h"
#include "support/LedgerBuilder.h"
#include "support/Pictures.h"
#include "support/Waits.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTest>
#include <QStackedWidget>

#include <limits>

namespace {

class SetupAssistantWindowTest : public CompanySettingsFixture {
protected:
    void SetUp() override {
        CompanySettingsFixture::SetUp();
        // A whole copy by value, taken before a test body replaces single members, so TearDown can
        // put the full set back without knowing which ones a test touched.
        savedServices = AppServices::instance();
        WinCompanySettings::installAssistant();
    }
    void TearDown() override {
        CompanySettingsFixture::TearDown();
        // The hooks may hold lambdas that captured a test's locals by reference. Those locals are
        // gone once the test body has returned, so the hooks must not reach the next test.
        SampleData::setShowChartWindow({});
        // The existing link goes first and the factory after it, so neither an old link nor a way
        // to make another one is left over.
        Globals::resetCompanionLink();
        Globals::setCompanionLinkFactory({});
        AppServices::instance() = savedServices;
        CompanySetupSeams::instance().reset();
        AppCore::instance().opening.showCompanySettingsModal = nullptr;
        QuitGuard::set({});
        delete chart;
    }

    // Counts accounts. The condition is pasted into the statement as it stands, so pass fixed SQL
    // text; the default of 1 is true for each row and counts the whole table.
    int count(const QString& where = QStringLiteral("1")) const {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE ") + where).toInt();
    }
    // Counts the questions recorded since ui.shown was last cleared. Entries of another kind are
    // passed over, and the comparison adds 0 or 1.
    int asked() const {
        int n = 0;
        for (const auto& s : ui.shown)
            n += s.kind == QLatin1String("ask");
        return n;
    }
    QString caption(WinCompanySettings* w) const { return w->PushButton1->text(); }
    // Reads one column from top to bottom, so a single comparison checks the order of the rows as
    // well as their content.
    QStringList rows(LocalizedListBox* list, int column) const {
        QStringList out;
        for (int r = 0; r < list->ListCount(); ++r)
            out << list->Cell(r, column);
        return out;
    }

    AppServices savedServices;
    QWidget* chart = nullptr;
};

// ---- moving through the sections -------------------------------------------------------------

TEST_F(SetupAssistantWindowTest, NextPreviousAndClickingMoveTheSectionAndCaptionTheButton) {
    WinCompanySettings* w = open(true);
    w->show();
    EXPECT_EQ(w->windowTitle(), "Company Settings - Welcome");
    EXPECT_EQ(caption(w), "Next");
    // The page panel has its own order, which differs from the list's: Welcome is row 0 of the
    // list but page 2 of the panel.
    EXPECT_EQ(w->PagePanel1->currentIndex(), 2);

    w->PushButton2->click();  // Previous on the first row does nothing
    EXPECT_EQ(w->ListBox8->ListIndex(), 0);

    // The walk starts on Welcome, so entry i belongs to list row i + 1. The first click (i = 0)
    // gives row 1, Company, on page 0; the click with i = 6 gives row 7, Tutorial, on page 8, and
    // there the button turns to Finish.
    const QStringList titles{"Company", "Dates", "Setup Intro", "Dorivori", "People", "Transactions", "Tutorial"};
    const int pages[] = {0, 1, 4, 5, 6, 7, 8};
    for (int i = 0; i < 7; ++i) {
        w->PushButton1->click();
        EXPECT_EQ(w->ListBox8->ListIndex(), i + 1);
        EXPECT_EQ(w->windowTitle(), "Company Settings - " + titles[i]);
        EXPECT_EQ(w->PagePanel1->currentIndex(), pages[i]);
        EXPECT_EQ(caption(w), i == 6 ? "Finish" : "Next");
    }
    // Stepping back must also renew the caption. If it were set on the way forward alone, row 6
    // would still say Finish and a press there would end the assistant early.
    w->PushButton2->click();
    EXPECT_EQ(w->ListBox8->ListIndex(), 6);
    EXPECT_EQ(caption(w), "Next");

    w->ListBox8->setListIndex(7);  // clicking the last section
    EXPECT_EQ(caption(w), "Finish");
    w->ListBox8->setListIndex(3);
    EXPECT_EQ(caption(w), "Next");
    EXPECT_TRUE(w->isVisible());
    // Moving between sections must not add the default accounts. They come with finishing or
    // leaving, which raises the count to 5.
    EXPECT_EQ(count(), 2);  // the equity accounts only
    EXPECT_EQ(asked(), 0);
}

TEST_F(SetupAssistantWindowTest, FinishAddsTheDefaultsAndClosesWithoutAsking) {
    QPointer<WinCompanySettings> w = open(true);
    w->show();
    // The button finishes on the last row alone, so the test jumps there before pressing it.
    w->ListBox8->setListIndex(7);
    w->PushButton1->click();
    // The window can still be read here: closing hides it at once, while its deletion waits for a
    // deferred-delete event that has not been delivered yet.
    EXPECT_TRUE(w->IsFinished);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(asked(), 0);
    // The two equity accounts present while the assistant is open, plus three defaults, make 5.
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(count("Name = 'Default Bank Account' AND Type = 0"), 1);
}

// Each way out is taken twice on the same window, first refused and then accepted. The second
// round also shows that a refusal leaves the window able to ask again.
TEST_F(SetupAssistantWindowTest, LeavingAsksAndCancelKeepsTheSectionAndTheCompanyAsTheyWere) {
    struct Case {
        const char* how;
        std::function<void(WinCompanySettings*)> leave;
    };
    const Case cases[] = {
        {"leave button", [](WinCompanySettings* w) { w->PushButton3->click(); }},
        {"close box", [](WinCompanySettings* w) { w->close(); }},
        {"quit", [](WinCompanySettings*) { QuitGuard::mayQuit(); }},
    };
    for (const Case& c : cases) {
        // Lets each case start over: once the window is open the table holds the two equity
        // accounts again, not the five that the previous case left.
        db().execute(QStringLiteral("DELETE FROM Dorivori"));
        ASSERT_TRUE(db().commit());
        QPointer<WinCompanySettings> w = open(true);
        w->show();
        // A middle section, so that a Cancel which wrongly jumped to the first or last row would
        // be noticed.
        w->ListBox8->setListIndex(5);
        // Cleared so that asked() counts this case alone: 1 after Cancel, 2 after Yes.
        ui.shown.clear();

        ui.answers << "Cancel";
        c.leave(w);
        ASSERT_FALSE(w.isNull()) << c.how;
        EXPECT_TRUE(w->isVisible()) << c.how;
        EXPECT_EQ(w->ListBox8->ListIndex(), 5) << c.how;
        EXPECT_EQ(count(), 2) << c.how;
        ASSERT_EQ(asked(), 1) << c.how;
        EXPECT_EQ(ui.shown.last().text, "Are you sure you'd like to exit the setup assistant?");
        EXPECT_EQ(ui.shown.last().buttons, QStringList({"Yes", "Cancel"}));

        ui.answers << "Yes";
        c.leave(w);
        EXPECT_EQ(asked(), 2) << c.how;
        // The window may be hidden or already destroyed, and both count as closed. The null test
        // comes first because a destroyed window can't be asked whether it is visible.
        EXPECT_FALSE(!w.isNull() && w->isVisible()) << c.how;
        // Leaving with Yes adds the same defaults as Finish does, 2 + 3 = 5, so a company left
        // early has its basic accounts too.
        EXPECT_EQ(count(), 5) << c.how;
        // No event loop runs between the cases, so the pending deletion is delivered by hand;
        // otherwise the next case could meet the window just closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SetupAssistantWindowTest, AQuitAsksOnlyAnOpenUnfinishedAssistant) {
    EXPECT_TRUE(QuitGuard::mayQuit());  // no window
    WinCompanySettings* w = open(false);
    w->show();
    EXPECT_TRUE(QuitGuard::mayQuit());  // settings mode closes without a question
    EXPECT_EQ(asked(), 0);
}

// ---- accounts page ------------------------------------------------------------------------------

TEST_F(SetupAssistantWindowTest, TheAccountListShowsAssociationsFirstThenTypesWithSubAccountsUnderTheirParents) {
    // An account with an association gives two rows, the association and the account below it,
    // ahead of the rows that follow by type. With the two equity accounts that makes 4.
    LedgerBuilder(db()).account({.type = AccountType::Bank, .name = "Till", .association = "Shop"});
    ASSERT_TRUE(db().commit());
    WinCompanySettings* w = open(true);
    EXPECT_EQ(rows(w->ListDorivori, 0), QStringList({"Shop", "Till", "Capital Stock", "Opening Balance Equity"}));
    EXPECT_EQ(w->PopupMenu1->count(), 3);
    EXPECT_EQ(w->PopupMenu1->currentText(), "General Income and Expense Set");

    // Adds the set chosen in PopupMenu1, 23 more rows. They take their place by type, so the
    // Income accounts go between Till and the Equity accounts, which stay last.
    w->PushButton6->click();
    const QStringList names = rows(w->ListDorivori, 0);
    ASSERT_EQ(names.size(), 4 + 23);
    EXPECT_EQ(names.mid(0, 5), QStringList({"Shop", "Till", "Commission Income", "General Income", "Sales Income"}));
    // The parent is looked up by name because its row number depends on the size of the set. What
    // counts is that its sub-accounts follow it directly.
    const int fees = names.indexOf("Professional Fees");
    EXPECT_EQ(names.mid(fees, 4),
              QStringList({"Professional Fees", "Accounting Fees", "Legal Fees", "Other Professional Fees"}));
    const int utility = names.indexOf("Utility Expenses");
    EXPECT_EQ(names.mid(utility, 3), QStringList({"Utility Expenses", "Gas and Electric Expenses", "Water"}));
    EXPECT_EQ(names.mid(names.size() - 2), QStringList({"Capital Stock", "Opening Balance Equity"}));
    // A sub-account's value here is one more than its parent's, wherever the parent itself stands.
    EXPECT_EQ(w->ListDorivori->additionalrowinfo.value(fees + 1).toInt(),
              w->ListDorivori->additionalrowinfo.value(fees).toInt() + 1);
    const QStringList types = rows(w->ListDorivori, 1);
    EXPECT_EQ(types.at(2), "Income");
    EXPECT_EQ(types.at(fees + 1), "Expense");
    EXPECT_EQ(types.last(), "Equity");

    w->PopupMenu1->setCurrentIndex(2);
    w->PushButton6->click();  // a set added again adds nothing
    EXPECT_EQ(rows(w->ListDorivori, 0), names);
}

// The names sit past their indent and their type's icon, as the program shows
// them: each is whole, and so is its type, in the list's own width.
TEST_F(SetupAssistantWindowTest, TheAccountListShowsEveryNameAndTypeWhole) {
    // An icon pushes the name to the right and leaves it less room, so the check is made with
    // icons on. The rollback restores this shared setting even when a failed ASSERT leaves the
    // test early.
    const QScopedValueRollback<bool> icons(ModPrefs::ShowAccountIcons, true);
    WinCompanySettings* w = open(true);
    w->DoAddPresetList();
    w->ListBox8->setListIndex(4);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
    LBmainwin* list = w->ListDorivori;
    // Guards against an empty or short list, for which the loops below would find nothing cut and
    // pass without having checked anything.
    ASSERT_GT(list->ListCount(), 20);
    // The fit follows the rows into sight a screenful at a time.
    for (int row = 0; row < list->ListCount(); ++row) {
        list->scrollTo(list->rows().index(row, 0));
        // Handles the events of this scroll step before the next one, so the fit gets a turn at
        // each position and not just at the last.
        QCoreApplication::processEvents();
    }
    list->scrollToTop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(picturePath(QStringLiteral("assistant-account-list.png"))));

    const QFontMetricsF metrics(list->font());
    QStringList cut;
    for (int row = 0; row < list->ListCount(); ++row) {
        const QString name = list->Cell(row, 0);
        // textX is where the name begins after indent and icon. A name starting at 40 and 120 wide
        // needs a column of 160; at 159 it is reported as cut.
        const AccountTreeRows::TextPlacement at = list->placeText(row, true);
        if (at.textX + metrics.horizontalAdvance(name) > list->columnWidth(0))
            cut << name;
        if (3 + metrics.horizontalAdvance(list->Cell(row, 1)) > list->columnWidth(1))
            cut << list->Cell(row, 1);
    }
    EXPECT_TRUE(cut.isEmpty()) << "cut: " << cut.join(", ").toStdString();
    // Widening the columns without limit would pass the checks above, so the two together must
    // also fit the view without a horizontal scroll bar.
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible())
        << list->columnWidth(0) << " + " << list->columnWidth(1) << " in " << list->viewport()->width();
}

// ---- hand-offs to other windows ---------------------------------------------------------------

TEST_F(SetupAssistantWindowTest, FileButtonsHandTheChosenFileToTheImportThePageAndNameChoose) {
    QStringList log;
    AppServices& s = AppServices::instance();
    s.importQuickBooksFile = [&](const QString& f, const QString& mode) { log << "iif " + f + " [" + mode + "]"; };
    s.importQIFFile = [&](const QString& f, const QString& mode) { log << "qif " + f + " [" + mode + "]"; };
    CompanySetupSeams::instance().ShowDelimitedImportFile = [&](int kind, const QString& f, bool setup) {
        // arg() prints the bool as 1 or 0, so the closing 1 in the expected texts shows that the
        // call was marked as part of the setup.
        log << QStringLiteral("delimited %1 %2 %3").arg(kind).arg(f).arg(setup);
    };
    WinCompanySettings* w = open(true);
    struct Case {
        QPushButton* button;
        QString file;
        QString call;
    };
    const Case cases[] = {
        {w->PushButton4, "A.IIF", "iif A.IIF [dorivori]"},
        {w->PushButton4, "a.iif.txt", "delimited 0 a.iif.txt 1"},
        {w->PushButton7, "PAYROLL.IIF", "iif PAYROLL.IIF [people]"},
        {w->PushButton7, "people.qif", "delimited 3 people.qif 1"},
        {w->PushButton10, "ledger.QIF", "qif ledger.QIF []"},
        {w->PushButton10, "ledger.iif", "iif ledger.iif []"},
        {w->PushButton10, "ledger.csv", "delimited 1 ledger.csv 1"},
        {w->PushButton10, "", ""},  // cancelled
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.button->isEnabled());
        log.clear();
        ui.files << c.file;
        c.button->click();
        EXPECT_EQ(log, c.call.isEmpty() ? QStringList() : QStringList(c.call)) << c.file.toStdString();
    }
    EXPECT_EQ(ui.shown.last().typeName, "");  // no file-type filter
}

TEST_F(SetupAssistantWindowTest, AButtonWhoseWindowIsMissingIsDisabled) {
    AppServices& s = AppServices::instance();
    s.importQuickBooksFile = nullptr;
    s.importQIFFile = nullptr;
    s.ShowHistoricalData = nullptr;
    // The application's wiring installs the companion link, the
    // address-book window and the delimited import; this test takes them away.
    Globals::resetCompanionLink();
    Globals::setCompanionLinkFactory({});
    CompanySetupSeams::instance().ShowAddressBookImport = nullptr;
    CompanySetupSeams::instance().ShowDelimitedImportFile = nullptr;
    WinCompanySettings* w = open(true);
    for (QPushButton* b : {w->PushButton4, w->PushButton7, w->PushButton10, w->PushButton11, w->PushButton9,
                           w->PushButton14, w->PushButton15, w->PushButton16})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // This button makes sample data and needs none of the handlers removed above, so it stays
    // enabled.
    EXPECT_TRUE(w->PushButton18->isEnabled());

    int shown = 0;
    s.ShowHistoricalData = [&] { ++shown; };
    CompanySetupSeams::instance().ShowAddressBookImport = [&] { ++shown; };
    // Setting a handler doesn't enable its button; the state has to be worked out again. Without
    // this call the clicks below would meet disabled buttons, do nothing and leave shown at 0.
    w->EnableAssistantButtons();
    w->PushButton11->click();
    w->PushButton9->click();
    EXPECT_EQ(shown, 2);
}

// A link that writes what it is told into the test's log. It keeps a reference, so the log must
// outlive it, and its connected state is fixed when it is made: DoConnect does not change it.
class FakeLink : public CompanionLink {
public:
    explicit FakeLink(QStringList& log, bool connected) : log_(log), connected_(connected) {}
    bool IsConnected() const override { return connected_; }
    void DoConnect(const QString& request, bool forSetup) override {
        log_ << QStringLiteral("%1 %2").arg(request).arg(forSetup);
    }
    void abort() override { log_ << QStringLiteral("abort"); }

private:
    QStringList& log_;
    bool connected_;
};

// An unconnected link is aborted and replaced before the next request, so three clicks make three
// links with two aborts between them. A connected link is kept and carries the three requests
// itself.
TEST_F(SetupAssistantWindowTest, CompanionButtonsSendTheirRequestsMarkedForSetupReplacingAnUnconnectedLink) {
    QStringList log;  // outlives every link made below
    for (const bool connected : {false, true}) {
        int made = 0;
        Globals::setCompanionLinkFactory([&] {
            ++made;
            return std::make_unique<FakeLink>(log, connected);
        });
        WinCompanySettings* w = open(true);
        w->PushButton14->click();
        w->PushButton15->click();
        w->PushButton16->click();
        const QStringList sent{"01-DEBTCREDITTYPES 1", "01-CLIENTCONTACTS 1", "01-EMPLOYEES 1"};
        if (connected) {
            EXPECT_EQ(made, 1);
            EXPECT_EQ(log, sent);
        } else {
            EXPECT_EQ(made, 3);
            EXPECT_EQ(log, QStringList({sent[0], "abort", sent[1], "abort", sent[2]}));
        }
        Globals::resetCompanionLink();
        // Emptied after the link is dropped, so anything logged by the drop doesn't count towards
        // the next run.
        log.clear();
    }
    // The factory captured variables of the loop by reference, and they no longer exist, so it
    // must not stay set.
    Globals::setCompanionLinkFactory({});
}

// ---- people and transactions pages --------------------------------------------------------------

TEST_F(SetupAssistantWindowTest, TheReloadsListPeopleAndCountTransactions) {
    WinCompanySettings* w = open(true);
    EXPECT_EQ(w->ListPeople->ListCount(), 0);
    EXPECT_EQ(w->STtransactionstotal->text(), "0 Entered Transactions");
    LedgerBuilder ledger(db());
    // Olga is added before Acme but expected after it: the list puts Vendors ahead of Other,
    // whatever the order of entry.
    const qint64 other = ledger.person({.type = 3, .first = "Olga"});
    const qint64 vendor = ledger.person({.type = 0, .company = "Acme"});
    const qint64 bank = ledger.account(AccountType::Bank);
    ledger.transaction({.from = bank, .to = bank, .amount = 1});
    ledger.transaction({.from = bank, .to = bank, .amount = 2});

    // Editors reach the reloads through the window's interface.
    CompanySetupLists* lists = dynamic_cast<CompanySetupLists*>(static_cast<QObject*>(w));
    ASSERT_NE(lists, nullptr);
    lists->IRFloadPeople();
    lists->IRFloadtransactionAmount();
    EXPECT_EQ(rows(w->ListPeople, 0), QStringList({"Acme (*)", "Olga"}));
    EXPECT_EQ(rows(w->ListPeople, 1), QStringList({"Vendors", "Other"}));
    // The tag carries the person's ID, which ties a row back to its record even where names are
    // alike.
    EXPECT_EQ(w->ListPeople->CellTag(0, 0).toLongLong(), vendor);
    EXPECT_EQ(w->ListPeople->CellTag(1, 0).toLongLong(), other);
    EXPECT_EQ(w->STtransactionstotal->text(), "2 Entered Transactions");
    // The imports reach the same reloads by name.
    for (const char* reload : {"IRFloadaccounts()", "IRFloadPeople()", "IRFloadtransactionAmount()"})
        EXPECT_GE(w->metaObject()->indexOfMethod(reload), 0) << reload;
}

// ---- sample data --------------------------------------------------------------------------------

TEST_F(SetupAssistantWindowTest, SampleDataConfirmedFillsTheCompanyAndClosesWithoutTheLeaveQuestion) {
    struct Case {
        const char* what;
        QString answer;
        bool failing;
        bool closes;
    };
    // The confirmed case comes last because it fills Transactions; run earlier, it would break the
    // count of zero that the other two expect.
    const Case cases[] = {
        {"declined", "Cancel", false, false},
        {"failing", "OK", true, false},
        {"confirmed", "OK", false, true},
    };
    int charts = 0;
    SampleData::setShowChartWindow([&] { ++charts; });
    for (const Case& c : cases) {
        if (c.failing)
            db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Transactions BEGIN SELECT RAISE(ABORT, "
                                        "'refused'); END"));
        else
            db().execute(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
        ASSERT_TRUE(db().commit());
        QPointer<WinCompanySettings> w = open(true);
        w->show();
        w->ListBox8->setListIndex(3);
        ui.shown.clear();
        ui.answers << c.answer;
        w->PushButton18->click();
        ASSERT_EQ(asked(), 1) << c.what;
        EXPECT_EQ(ui.shown.first().text, "Are you sure you'd like to generate sample data?");
        EXPECT_EQ(ui.shown.first().buttons, QStringList({"OK", "Cancel"}));
        EXPECT_EQ(!w.isNull() && w->isVisible(), !c.closes) << c.what;
        // The sample data closes the window without adding the defaults that leaving through the
        // question would add.
        EXPECT_EQ(count("Name = 'Default Bank Account'"), 0) << c.what;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toInt() > 0, c.closes) << c.what;
        if (!w.isNull()) {
            EXPECT_EQ(w->IsFinished, c.closes);
            EXPECT_EQ(w->ListBox8->ListIndex(), 3);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Counted over the three cases, so 1 means that neither the declined nor the failing run
    // opened a chart.
    EXPECT_EQ(charts, 1);
    // Three openings and the sample data together leave one such account, not one for each
    // opening.
    EXPECT_EQ(count("Name = 'Capital Stock'"), 1);
}

// ---- the header and the pictures -------------------------------------------------------------------

TEST_F(SetupAssistantWindowTest, TheHeaderDrawsTheDoubleResolutionPictureOnlyAboveScaleOne) {
    QPixmap normal(100, 50);
    normal.fill(Qt::red);
    QPixmap twice(1344, 360);
    twice.fill(Qt::blue);
    struct Case {
        double factor;
        QColor topLeft;
        QColor farCorner;
    };
    // The normal picture is drawn at its own 100 by 50 in the top left corner, so (99, 49) is its
    // last pixel and (671, 179) lies outside it. Comparisons with NaN are false, so an unreadable
    // factor ends up with the normal picture, as 1.0 does.
    const Case cases[] = {
        {2.0, Qt::blue, Qt::blue},
        {1.0, Qt::red, Qt::transparent},
        {std::numeric_limits<double>::quiet_NaN(), Qt::red, Qt::transparent},
    };
    for (const Case& c : cases) {
        QImage canvas(672, 180, QImage::Format_ARGB32);
        // Green occurs in neither picture. A far corner that comes out transparent shows that
        // painting clears the canvas where the picture doesn't reach.
        canvas.fill(Qt::green);
        QPainter g(&canvas);
        CompanySettingsPictures::paintHeader(g, canvas.size(), c.factor, normal, twice);
        g.end();
        EXPECT_EQ(canvas.pixelColor(0, 0), c.topLeft) << c.factor;
        EXPECT_EQ(canvas.pixelColor(99, 49), c.topLeft) << c.factor;
        EXPECT_EQ(canvas.pixelColor(671, 179).rgba(), c.farCorner.rgba()) << c.factor;
    }
    EXPECT_EQ(CompanySettingsPictures::IMGCompanyTop().size(), QSize(672, 180));
    EXPECT_EQ(CompanySettingsPictures::IMGCompanyTop2x().size(), QSize(1344, 360));
}

TEST_F(SetupAssistantWindowTest, RendersTheAssistantPages) {
    LedgerBuilder ledger(db());
    ledger.person({.type = 0, .first = "Ann", .last = "Lee"});
    ledger.person({.type = 2, .company = "Acme"});
    ASSERT_TRUE(db().commit());
    struct Case {
        int row;
        double scale;
        const char* file;
    };
    const Case cases[] = {{0, 1, "assistant-welcome-1x.png"}, {0, 2, "assistant-welcome-2x.png"},
                          {4, 1, "assistant-dorivori.png"},   {5, 1, "assistant-people.png"},
                          {6, 1, "assistant-transactions.png"}, {7, 1, "assistant-tutorial.png"}};
    for (const Case& c : cases) {
        WinCompanySettings* w = open(true);
        w->DoAddPresetList();
        w->IRFloadPeople();
        w->IRFloadtransactionAmount();
        w->ListBox8->setListIndex(c.row);
        w->show();
        // The pixmap gets scale times the pixels, and its ratio is set before painting so the page
        // is drawn larger, not in one corner. At scale 2 the height is 574 * 2 = 1148.
        QPixmap picture(w->size() * c.scale);
        picture.setDevicePixelRatio(c.scale);
        picture.fill(Qt::white);
        w->render(&picture);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.height(), int(574 * c.scale)) << c.file;
        EXPECT_TRUE(picture.save(picturePath(c.file))) << c.file;
    }
    // The header as a display of scale 2 paints it: the double-resolution
    // picture into a canvas of twice the pixels.
    QImage header(1344, 360, QImage::Format_ARGB32);
    header.setDevicePixelRatio(2);
    QPainter g(&header);
    CompanySettingsPictures::paintHeader(g, QSize(672, 180), 2.0, CompanySettingsPictures::IMGCompanyTop(),
                                         CompanySettingsPictures::IMGCompanyTop2x());
    g.end();
    // Both coordinates count real pixels, so equal colours at the same point show the large
    // picture going onto the canvas one to one, without scaling.
    EXPECT_EQ(header.pixelColor(1000, 100), CompanySettingsPictures::IMGCompanyTop2x().toImage().pixelColor(1000, 100));
    EXPECT_TRUE(header.save(picturePath("assistant-header-2x.png")));
}

}  // namespace
