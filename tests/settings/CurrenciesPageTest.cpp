/*
 * Drives the Currencies page of the settings window and checks its actions against the ModCurrency
 * table in memory, the list on screen and the settings stored in the company file.
 * CurrenciesPageTest catches outgoing requests in a list and hands replies to the window itself,
 * while CurrencyServiceTest sends them to a local HTTP server. ModCurrency is shared state outside
 * the window: tests set it before opening, or rebuild the list after changing it. Tests about
 * focus send keys to the window, so the focused widget receives them. The later tests follow a
 * rate change to the accounts it moves and their background recomputation.
 */
#include "CompanySettingsFixture.h"

#include "app/ui/QtUiService.h"
#include "base/AppServices.h"
#include "base/UserLocale.h"
#include "companyfile/SampleData.h"
#include "data/AfterChange.h"
#include "data/BalancesPending.h"
#include "data/THRcalculateAccountBalance.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "companion/CompanionSeams.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "import/CompanionLookups.h"
#include "base/HTTPSocket.h"
#include "settings/CompanySettingsPages.h"
#include "support/LedgerBuilder.h"
#include "support/LocalHttpServer.h"
#include "support/Pictures.h"
#include "support/Waits.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/ui/WindowSystemInput.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

// The stored text of a rate of 1.00: the whole part comes after the first separator and the
// decimals after the second, so the same text ending in 10 is listed as 1.10. Each doubled
// backslash in the source is one backslash in the text.
const QString kOne = QStringLiteral("stdbl/\\1/\\00");

class CurrenciesPageTest : public CompanySettingsFixture {
protected:
    // The base runs first because it resets the window's hooks; pages and replacements put in
    // place afterwards are not cleared by it.
    void SetUp() override {
        CompanySettingsFixture::SetUp();
        WinCompanySettings::installPages();
        // Nothing leaves the machine: a request is only noted, and no reply comes unless a test
        // calls deliver().
        CurrencyService::send() = [this](HTTPSocket&, const QUrl& url) { requests << url; };
        ModCurrency::reset();
        // The columns used here are id, sign, online tag and rate, in that order. The default is
        // named by id, so it is the first row, in USD.
        ModCurrency::setcurrencies({{"CU-1111", "$", "USD", kOne, "", "", ""},
                                    {"482913", "\u20AC", "EUR", "stdbl/\\1/\\10", "0", "", ""},
                                    {"555555", "\u00A3", "GBP", "stdbl/\\1/\\30", "0", "", ""}});
        ModCurrency::setdefaultcurrency("CU-1111");
        // Sources are numbered 0 for the Internet, 1 for the companion and 2 for none, meaning
        // rates typed by hand.
        ModCurrency::setupdatecurrenciesfrom(0);
        // Kept so that TearDown can put the real draw back after a test has replaced it with a
        // scripted one.
        draw = CurrencyEdits::drawCurrencyNumber();
    }
    void TearDown() override {
        // The sender from SetUp writes into a member of this test, so one that captures nothing
        // replaces it before the base deletes the window and the test object goes away.
        CurrencyService::send() = [](HTTPSocket&, const QUrl&) {};
        CurrencyEdits::drawCurrencyNumber() = draw;
        ModCurrency::reset();
        CompanySettingsFixture::TearDown();
    }

    // One text per list row, as id|sign|rate|tag, with "|bold" added for the default. The list
    // shows the rate before the tag, while the table holds the tag in column 2 and the rate in
    // column 3.
    QStringList listRows(WinCompanySettings* w) const {
        QStringList out;
        alternatelistbox* list = w->LBcurrencies;
        for (int r = 0; r < list->ListCount(); ++r)
            out << QStringList{list->Cell(r, 0), list->Cell(r, 1), list->Cell(r, 2), list->Cell(r, 3)}.join('|') +
                       (list->rows().CellBold(r, 1) ? "|bold" : "");
        return out;
    }
    // Uses value() rather than an index, so a row or column that is not there gives an empty text
    // and a failed comparison instead of an assertion inside Qt.
    QString rateOf(int row) const { return ModCurrency::currencies().value(row).value(3); }
    // The window shown and active on its Currencies page; null when it did
    // not come to the front.
    WinCompanySettings* openCurrenciesPage() {
        WinCompanySettings* w = open(false);
        w->show();
        QApplication::setActiveWindow(w);
        // Qt gives a widget real keyboard focus only in the active window, and the tests that use
        // this helper depend on focus moving, so they stop when activation does not come in time.
        if (!QTest::qWaitForWindowActive(w, kWorkDeadlineMs))
            return nullptr;
        w->ListBox8->setListIndex(2);
        return w;
    }
    // Row 0 is "None" and row 1 is empty, so currencies from the service start at row 2.
    QStringList popupRows(WinCompanySettings* w) const {
        QStringList out;
        for (int i = 0; i < w->POPcuronlinetag->count(); ++i)
            out << w->POPcuronlinetag->itemText(i);
        return out;
    }
    // Delivers a page as the socket would.
    void deliver(WinCompanySettings* w, const QString& page, int status = 200) {
        UpdateCheck::Reply reply;
        reply.httpStatus = status;
        reply.content = page;
        w->TCPSocket1_PageReceived(reply);
    }

    QList<QUrl> requests;
    std::function<int()> draw;
};

TEST_F(CurrenciesPageTest, NewCurrencyGetsAnUnusedSixDigitIdEvenWhenTheDrawRepeats) {
    // The first two numbers are already ids in the table, so only the third can be used. A fourth
    // draw would find the list empty, and the test then expects it to be used up exactly.
    QList<int> draws{482913, 555555, 700001};
    CurrencyEdits::drawCurrencyNumber() = [&] { return draws.takeFirst(); };
    WinCompanySettings* w = open(false);
    w->LBcurrencies->setListIndex(1);
    w->BBnewcurrency->click();
    EXPECT_TRUE(draws.isEmpty());
    ASSERT_EQ(w->LBcurrencies->ListCount(), 4);
    // The new row takes sign and tag from the default and a rate of 1.00, not from the euro row
    // that is selected, and the selection stays on that row.
    EXPECT_EQ(listRows(w).last(), "700001|$|1.00|USD");
    EXPECT_EQ(ModCurrency::currencies().last(), QStringList({"700001", "$", "USD", kOne, "0", "", ""}));
    EXPECT_EQ(w->LBcurrencies->ListIndex(), 1);
    EXPECT_TRUE(stored("CURRENCIESSTRING", "string").toString().contains("700001"));
}

TEST_F(CurrenciesPageTest, RemoveActsOnSeveralRowsAndMovesARemovedDefaultToTheFirst) {
    WinCompanySettings* w = open(false);
    // Removing a row also clears the selection, which shuts the edit group and empties the sign
    // field. That is why each removal below selects a row again.
    w->LBcurrencies->setListIndex(1);
    w->BBdeletecurrency->click();  // not the default
    EXPECT_EQ(ModCurrency::defaultcurrency(), "CU-1111");
    EXPECT_EQ(w->LBcurrencies->ListCount(), 2);
    EXPECT_EQ(w->LBcurrencies->ListIndex(), -1);
    EXPECT_FALSE(w->GroupBox15->isEnabled());
    EXPECT_EQ(w->EDcursign->text(), "");

    // Opening the page has already sent a request, so the list is emptied to count only what the
    // next removal sends.
    requests.clear();
    w->LBcurrencies->setListIndex(0);
    w->BBdeletecurrency->click();  // the default
    EXPECT_EQ(ModCurrency::currencies().size(), 1);
    // The euro row went first, so the pound is the one left and becomes the default. The stored
    // settings start with its id, and rates are asked for anew against GBP.
    EXPECT_EQ(ModCurrency::defaultcurrency(), "555555");
    EXPECT_TRUE(stored("CURRENCYSETTINGS", "string").toString().startsWith("555555////"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(QUrlQuery(requests[0]).queryItemValue("oid"), "GBP");
    EXPECT_EQ(rateOf(0), "stdbl/\\1/\\30") << "no rate is rebased";

    // The last currency cannot be removed: the click leaves both table and list at one row, so
    // there is still a currency to be the default.
    w->LBcurrencies->setListIndex(0);
    w->BBdeletecurrency->click();  // the only one
    EXPECT_EQ(ModCurrency::currencies().size(), 1);
    EXPECT_EQ(w->LBcurrencies->ListCount(), 1);
}

TEST_F(CurrenciesPageTest, SetAsDefaultMovesTheBoldRowAndTheLabelButNoRate) {
    WinCompanySettings* w = open(false);
    EXPECT_EQ(listRows(w), QStringList({"CU-1111|$|1.00|USD|bold", "482913|\u20AC|1.10|EUR", "555555|\u00A3|1.30|GBP"}));
    EXPECT_EQ(w->STcurintag->text(), "in USD");
    // Drops the request made on opening, so the single one expected below belongs to the change of
    // default.
    requests.clear();
    w->LBcurrencies->setListIndex(2);
    w->BBdefaultcurrency->click();
    // Only the bold mark moves. The pound keeps 1.30 although it is now the default, and the
    // dollar keeps 1.00; new figures are left to the request for GBP.
    EXPECT_EQ(listRows(w), QStringList({"CU-1111|$|1.00|USD", "482913|\u20AC|1.10|EUR", "555555|\u00A3|1.30|GBP|bold"}));
    EXPECT_EQ(w->LBcurrencies->ListIndex(), 2);
    EXPECT_EQ(w->STcurintag->text(), "in GBP");
    EXPECT_TRUE(stored("CURRENCYSETTINGS", "string").toString().startsWith("555555////"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(QUrlQuery(requests[0]).queryItemValue("oid"), "GBP");
}

TEST_F(CurrenciesPageTest, TheRateOfACurrencyPricedAsTheDefaultIsNotTyped) {
    // Row 2 has another id and sign but the same tag as the default, so its price is the default's
    // and its field is locked and empty. Row 3 has no tag, so nothing ties it to the default and
    // its 2.00 can be edited.
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", kOne},
                                {"482913", "\u20AC", "EUR", "stdbl/\\1/\\10"},
                                {"600000", "US$", "USD", "stdbl/\\1/\\00"},
                                {"700000", "?", "", "stdbl/\\2/\\00"}});
    struct Case {
        int row;
        bool locked;
        QString shown;
    };
    WinCompanySettings* w = open(false);
    for (const Case& c : {Case{0, true, ""}, Case{2, true, ""}, Case{1, false, "1.10"}, Case{3, false, "2.00"}}) {
        w->LBcurrencies->setListIndex(c.row);
        EXPECT_TRUE(w->GroupBox15->isEnabled());
        EXPECT_EQ(w->EDcurexchange->isEnabled(), !c.locked) << c.row;
        EXPECT_EQ(w->EDcurexchange->text(), c.shown) << c.row;
    }
    // An empty tag is listed as "None", the word the tag pop-up uses too.
    EXPECT_EQ(w->LBcurrencies->Cell(3, 3), "None");

    // A default without an online tag is typed like any other.
    ModCurrency::setdefaultcurrency("700000");
    // The default was changed in ModCurrency directly, not through the page, so the list is
    // rebuilt before a row is chosen.
    w->loadcurrencylistbox();
    w->LBcurrencies->setListIndex(3);
    EXPECT_TRUE(w->EDcurexchange->isEnabled());
}

TEST_F(CurrenciesPageTest, ATypedRateIsStoredLocaleFreeWhileTheFieldKeepsWhatIsTyped) {
    struct Case {
        const char* locale;
        const char* typed;
        QString stored;  // empty: the rate stays
        const char* shownAfter;
    };
    // The German "2,5" ends up in the same locale-free form as an English 2.5 would, but is shown
    // as 2,50. Zero, a negative number and plain text store nothing, so the starting rate of 1.10
    // is listed again.
    const Case cases[] = {
        {"en_US", "1.25", "stdbl/\\1/\\25", "1.25"}, {"en_US", "2", "stdbl/\\2/\\00", "2.00"},
        {"de_DE", "2,5", "stdbl/\\2/\\50", "2,50"},  {"en_US", "0", "", "1.10"},
        {"en_US", "-3", "", "1.10"},                  {"en_US", "abc", "", "1.10"},
    };
    WinCompanySettings* w = open(false);
    w->show();
    for (const Case& c : cases) {
        // The locale is pinned before the list is rebuilt, so the list and the typing are read
        // under the same one. It goes back to en_US at the end of each round.
        UserLocale::pin(QLocale(c.locale));
        ModCurrency::setcurrencyrate(1, 1.1);
        w->loadcurrencylistbox();
        w->LBcurrencies->setListIndex(1);
        w->EDcurexchange->setFocus();
        w->EDcurexchange->clear();
        QTest::keyClicks(w->EDcurexchange, c.typed);
        // While typing, the field holds the raw keys: "2" is not turned into "2.00" yet, because
        // rewriting it would move the caret under the user's next key.
        EXPECT_EQ(w->EDcurexchange->text(), c.typed) << c.typed;
        EXPECT_EQ(w->EDcurexchange->cursorPosition(), int(strlen(c.typed))) << c.typed;
        EXPECT_EQ(rateOf(1), c.stored.isEmpty() ? QString("stdbl/\\1/\\10") : c.stored) << c.typed;
        if (!c.stored.isEmpty()) {
            // The currency table is stored as one text, so the comparison is with the text
            // ModCurrency makes of its present table, not with a single rate.
            EXPECT_EQ(stored("CURRENCIESSTRING", "string").toString(), ModCurrency::toorfromstring(QString()));
        }
        EXPECT_EQ(w->LBcurrencies->Cell(1, 2), QString(c.shownAfter)) << c.typed;
        EXPECT_EQ(w->LBcurrencies->ListIndex(), 1);
        // Stands for leaving the field. Only now is the text rewritten: "2" becomes "2.00", and a
        // refused entry goes back to "1.10".
        w->EDcurexchange_EditingDone();
        EXPECT_EQ(w->EDcurexchange->text(), QString(c.shownAfter)) << c.typed;
        UserLocale::pin(QLocale("en_US"));
    }
}

// A typed rate is wholly a number within the bounds a received rate is held
// to, or refused with a word once the field is left: the rate held before the
// typing stays, whatever start of the text was taken while typing.
TEST_F(CurrenciesPageTest, ATypedRateThatIsNoRateIsRefusedAndTheEarlierRateKept) {
    WinCompanySettings* w = open(false);
    w->show();
    QApplication::setActiveWindow(w);
    // Four hundred digits lie far beyond the largest double, about 1.8e308. The first nine,
    // 777,777,777, are still within the bounds, so a start of this text can be taken on the way
    // before the whole is refused.
    const QString sevens(400, QLatin1Char('7'));
    // Several of these begin with a valid rate: "12abc" passes through 12, "1,5" and "1e5" through
    // 1. They show that the whole text decides once the field is left, not the part that could be
    // read.
    for (const QString& typed : {QStringLiteral("1,5"), QStringLiteral("12abc"), sevens, QStringLiteral("0"),
                                 QStringLiteral("-3"), QStringLiteral("1e5")}) {
        SCOPED_TRACE(typed.left(20).toStdString());
        ModCurrency::setcurrencyrate(1, 1.1);
        w->loadcurrencylistbox();
        w->LBcurrencies->setListIndex(1);
        w->EDcurexchange->setFocus();
        w->EDcurexchange->selectAll();
        // Emptied for each text, so that exactly one message per refusal can be asserted.
        ui.shown.clear();
        QTest::keyClicks(w->EDcurexchange, typed);
        QTest::keyClick(w->EDcurexchange, Qt::Key_Tab);
        // Runs whatever the refusal has posted to the event loop, so the focus is checked in its
        // settled state: back in the rate field although Tab was pressed.
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->EDcurexchange->hasFocus());
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(ui.shown[0].explanation, "The exchange rate takes a number from 0.000001 to 1,000,000,000.");
        EXPECT_EQ(rateOf(1), "stdbl/\\1/\\10");
        EXPECT_EQ(w->EDcurexchange->text(), "1.10");
        EXPECT_EQ(w->LBcurrencies->Cell(1, 2), "1.10");
        // The company file must be put back as well. A partial rate stored while typing would make
        // the stored text differ from the table.
        EXPECT_EQ(stored("CURRENCIESSTRING", "string").toString(), ModCurrency::toorfromstring(QString()));
    }
    // A rate within the bounds is taken, and is the one a later refusal keeps.
    w->EDcurexchange->setFocus();
    w->EDcurexchange->selectAll();
    QTest::keyClicks(w->EDcurexchange, "1.25");
    QTest::keyClick(w->EDcurexchange, Qt::Key_Tab);
    w->EDcurexchange->setFocus();
    w->EDcurexchange->selectAll();
    ui.shown.clear();
    // The "2" is taken on the way and the "x" makes the whole no number. The rate put back must be
    // the 1.25 finished just before, not the 1.10 this row started with.
    QTest::keyClicks(w->EDcurexchange, "2x");
    QTest::keyClick(w->EDcurexchange, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(rateOf(1), "stdbl/\\1/\\25");
}

// A rate refused when Return or Tab leaves it, and the corrected rate typed
// at once through the window: the keys reach the rate field, the rate put
// back is the one last finished there (.92, typed and confirmed by Return),
// selected and replaced, and the rate stored is the corrected one, never one
// joined to it.
TEST_F(CurrenciesPageTest, ARateTypedAtOnceAfterItsRefusalReplacesTheLastRateFinished) {
    WinCompanySettings* w = openCurrenciesPage();
    ASSERT_TRUE(w);
    w->LBcurrencies->setListIndex(1);
    QWindow* window = w->windowHandle();
    QLineEdit* field = w->EDcurexchange;
    ASSERT_TRUE(field->isVisible() && field->isEnabled());
    // Keys go to the window and not to the field, so they land wherever the focus really is; a
    // test that addressed the field would pass even with the focus lost. The conversion to Latin-1
    // limits this to plain characters.
    const auto typeKeys = [&](const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    };
    // Clicks the middle of the field, translated into window coordinates, and selects its text so
    // that the next key replaces it.
    const auto enter = [&] {
        QTest::mouseClick(window, Qt::LeftButton, {}, field->mapTo(w, field->rect().center()));
        pressControlChord(window, Qt::Key_A);
    };
    for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(leave);
        // Starts from 1, so the .92 expected after the refusal can only come from the rate
        // finished in this round.
        ModCurrency::setcurrencyrate(1, 1);
        w->loadcurrencylistbox();
        ui.shown.clear();
        enter();
        ASSERT_TRUE(field->hasFocus());
        typeKeys(".92");
        EXPECT_EQ(rateOf(1), ModDataDoers::FRMtostdblfromdouble(0.92));
        // The list shows a rate below one without a leading zero.
        EXPECT_EQ(w->LBcurrencies->Cell(1, 2), ".92");
        // Return finishes .92 while the focus stays in the field, which makes it the rate to fall
        // back on. The select-all that follows lets "abc" replace it.
        QTest::keyClick(window, Qt::Key_Return);
        pressControlChord(window, Qt::Key_A);
        typeKeys("abc");
        QTest::keyClick(window, leave);
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(rateOf(1), ModDataDoers::FRMtostdblfromdouble(0.92));
        EXPECT_EQ(w->LBcurrencies->Cell(1, 2), ".92");
        EXPECT_EQ(QApplication::focusWidget(), field);
        // The text must be selected, not merely shown: otherwise the next keys would be added to
        // .92 instead of replacing it.
        EXPECT_EQ(field->selectedText(), ".92");
        typeKeys("0.95");
        EXPECT_EQ(field->text(), "0.95");
        EXPECT_EQ(rateOf(1), ModDataDoers::FRMtostdblfromdouble(0.95));
        QTest::keyClick(window, Qt::Key_Return);
        // Still the one message from "abc": finishing the corrected rate raises no second one.
        EXPECT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(rateOf(1), ModDataDoers::FRMtostdblfromdouble(0.95));
        EXPECT_EQ(w->LBcurrencies->Cell(1, 2), ".95");
        EXPECT_TRUE(stored("CURRENCIESSTRING", "string").toString().contains(ModDataDoers::FRMtostdblfromdouble(0.95)));
    }
}

// A rate of .92 erased key by key (".9" reads, and is taken on the way as
// every rate that reads is), left empty or with text that is no rate, by
// Tab, Return or a click on the sign field: the rate held on entering is
// shown, listed, used and stored, never one taken while erasing.
TEST_F(CurrenciesPageTest, AnEmptiedRateGivesBackTheOneItHeldOnEntering) {
    WinCompanySettings* w = openCurrenciesPage();
    ASSERT_TRUE(w);
    QWindow* window = w->windowHandle();
    QLineEdit* field = w->EDcurexchange;
    // The middle of the sign field in window coordinates, used by the way of leaving that clicks
    // elsewhere.
    const QPoint elsewhere = w->EDcursign->mapTo(w, w->EDcursign->rect().center());
    const QString held = ModDataDoers::FRMtostdblfromdouble(0.92);
    for (const auto& [road, leave] : leavingRoads(window, elsewhere))
        for (const char* typedAfter : {"", "x"}) {
            SCOPED_TRACE(std::string(road) + ", after \"" + typedAfter + "\"");
            // Each combination starts again at 0.92, the rate the field must hold when it is
            // entered.
            ModCurrency::setcurrencyrate(1, 0.92);
            w->loadcurrencylistbox();
            w->LBcurrencies->setListIndex(1);
            ASSERT_TRUE(field->isVisible() && field->isEnabled());
            QTest::mouseClick(window, Qt::LeftButton, {}, field->mapTo(w, field->rect().center()));
            ASSERT_TRUE(field->hasFocus());
            // Puts the caret behind the last character, so the three Backspaces remove "2", "9"
            // and the point in turn.
            QTest::keyClick(window, Qt::Key_End);
            QTest::keyClick(window, Qt::Key_Backspace);
            // Confirms that 0.9 really was taken. Without this the test could pass simply because
            // erasing never touched the rate, and the return to .92 would prove nothing.
            ASSERT_EQ(rateOf(1), ModDataDoers::FRMtostdblfromdouble(0.9)) << "taken on the way";
            QTest::keyClick(window, Qt::Key_Backspace);
            QTest::keyClick(window, Qt::Key_Backspace);
            // Types nothing in the round with the empty text, so the field is left empty; the
            // other round leaves a lone "x".
            for (const char* key = typedAfter; *key; ++key) QTest::keyClick(window, *key);
            leave();
            EXPECT_EQ(field->text(), ".92");
            EXPECT_EQ(w->LBcurrencies->Cell(1, 2), ".92");
            EXPECT_EQ(rateOf(1), held);
            EXPECT_TRUE(stored("CURRENCIESSTRING", "string").toString().contains(held));
        }
}

// A refused rate told in a real message box, answered by Return, Escape,
// Space or a click: the kept rate comes back selected in the rate field
// whatever answered, so the rate typed at once replaces it.
TEST_F(CurrenciesPageTest, ARefusedRateIsSelectedAfterTheMessageHoweverItIsAnswered) {
    WinCompanySettings* w = openCurrenciesPage();
    ASSERT_TRUE(w);
    QWindow* window = w->windowHandle();
    QLineEdit* field = w->EDcurexchange;
    QtUiService real;
    Ui::install(&real);
    // Runs at every exit, including a failed ASSERT, and before the real service is destroyed,
    // because locals go in reverse order of declaration. The installed pointer therefore does not
    // outlive the object.
    const auto scripted = qScopeGuard([this] { Ui::install(&ui); });
    // Pairs the key that leaves the field with the one that answers the box. Return in both places
    // matters most: the answering key must not count as a second attempt to finish the rate.
    const struct {
        Qt::Key leave;
        Qt::Key answer;  // Qt::Key_unknown: a click on OK
    } cases[] = {{Qt::Key_Return, Qt::Key_Return}, {Qt::Key_Return, Qt::Key_Escape}, {Qt::Key_Return, Qt::Key_Space},
                 {Qt::Key_Return, Qt::Key_unknown}, {Qt::Key_Tab, Qt::Key_Return},   {Qt::Key_Tab, Qt::Key_unknown}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("left by %1, answered by %2").arg(c.leave).arg(c.answer).toStdString());
        ModCurrency::setcurrencyrate(1, 0.92);
        w->loadcurrencylistbox();
        w->LBcurrencies->setListIndex(1);
        QTest::mouseClick(window, Qt::LeftButton, {}, field->mapTo(w, field->rect().center()));
        ASSERT_TRUE(field->hasFocus());
        pressControlChord(window, Qt::Key_A);
        ASSERT_TRUE(typeThroughWindowSystem("abc"));
        // Set up before the field is left, because the box may open while that key is still being
        // handled, and then nothing after the key would run until it is answered.
        MessageBoxAnswerer boxes;
        if (c.answer != Qt::Key_unknown)
            boxes.keys << c.answer;
        QTest::keyClick(window, c.leave);
        // Waits for both halves: a box has been seen, and no modal window is left open. Checking
        // the focus earlier could find it still in the box.
        ASSERT_TRUE(waitForWork([&] { return !boxes.seen.isEmpty() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(boxes.seen.size(), 1) << boxes.seen.join(" | ").toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->selectedText(), ".92");
        ASSERT_TRUE(typeThroughWindowSystem("0.95"));
        EXPECT_EQ(field->text(), "0.95");
        EXPECT_EQ(rateOf(1), ModDataDoers::FRMtostdblfromdouble(0.95));
        QTest::keyClick(window, Qt::Key_Return);
        // No second box: the corrected rate is accepted on the Return just sent.
        EXPECT_EQ(boxes.seen.size(), 1);
    }
}

// A rate refused as the user clicks another section of the window holds
// its place: the click goes nowhere, and after the message, however it is
// answered, the Currencies page is still shown with the keys in the rate and
// the kept rate selected. The rate typed at once is the one stored; no other
// setting is written, and no other field takes a key.
TEST_F(CurrenciesPageTest, ARefusedRateHoldsItsPageAgainstAClickOnAnotherSection) {
    WinCompanySettings* w = openCurrenciesPage();
    ASSERT_TRUE(w);
    QWindow* window = w->windowHandle();
    QLineEdit* field = w->EDcurexchange;
    alternatelistbox* sections = w->ListBox8;
    const int currencies = sections->ListIndex();
    QWidget* const page = w->PagePanel1->currentWidget();
    // Makes the later comparison meaningful: the page remembered here is the one that contains the
    // rate field.
    ASSERT_TRUE(page->isAncestorOf(field));
    QtUiService real;
    Ui::install(&real);
    const auto scripted = qScopeGuard([this] { Ui::install(&ui); });
    const QString name = w->EDcompanyname->text();
    const QString currencyText = w->EDcurstring->text();
    // Raised before each use, so the rounds type 1.11, 1.12 and so on, and a rate left over from
    // the round before cannot satisfy the checks.
    int correction = 10;
    for (int section = 0; section < sections->ListCount(); ++section) {
        // A click on the section already open would not ask the window to change pages.
        if (section == currencies)
            continue;
        for (const Qt::Key answer : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_unknown}) {
            SCOPED_TRACE(QStringLiteral("%1, answered by %2").arg(sections->Cell(section, 0)).arg(answer).toStdString());
            ModCurrency::setcurrencyrate(1, 1.20);
            w->loadcurrencylistbox();
            w->LBcurrencies->setListIndex(1);
            // Taken from the field itself, so the later comparison is with the text exactly as the
            // page formats the rate.
            const QString kept = field->text();
            QTest::mouseClick(window, Qt::LeftButton, {}, field->mapTo(w, field->rect().center()));
            ASSERT_TRUE(field->hasFocus());
            pressControlChord(window, Qt::Key_A);
            ASSERT_TRUE(typeThroughWindowSystem("abc"));
            // Empties the log after the setup and the refused typing, so the check below sees only
            // what the click, the answer and the corrected rate write.
            db().execute(QStringLiteral("DELETE FROM SettingsLog"));
            MessageBoxAnswerer boxes;
            if (answer != Qt::Key_unknown)
                boxes.keys << answer;
            // The list gives a row's rectangle in coordinates of its viewport, hence the
            // translation from the viewport to the window.
            const QRect row = sections->visualRect(sections->rows().index(section, 0));
            QTest::mouseClick(window, Qt::LeftButton, {}, sections->viewport()->mapTo(w, row.center()));
            ASSERT_TRUE(waitForWork([&] { return !boxes.seen.isEmpty() && !QApplication::activeModalWidget(); }));
            // Gives a page change or focus move that was only queued by the click the chance to
            // happen, so that its absence can be asserted.
            for (int turn = 0; turn < 5; ++turn)
                QCoreApplication::processEvents();
            EXPECT_EQ(boxes.seen.size(), 1) << boxes.seen.join(" | ").toStdString();
            EXPECT_EQ(sections->ListIndex(), currencies);
            EXPECT_EQ(w->PagePanel1->currentWidget(), page);
            EXPECT_EQ(QApplication::focusWidget(), field);
            // The kept rate is selected as a whole, so the correction typed next replaces it
            // instead of joining it.
            EXPECT_EQ(field->selectedText(), kept);
            const QString typed = QStringLiteral("1.%1").arg(++correction);
            ASSERT_TRUE(typeThroughWindowSystem(typed));
            QTest::keyClick(window, Qt::Key_Return);
            EXPECT_EQ(field->text(), typed);
            EXPECT_EQ(rateOf(1), ModDataDoers::FRMtostdblfromdouble(typed.toDouble()));
            EXPECT_EQ(boxes.seen.size(), 1);
            // The currency table is stored whole with its settings; nothing else.
            const QStringList others = writes().filter(QRegularExpression("^(?!CURRENCIESSTRING=|CURRENCYSETTINGS=)"));
            EXPECT_TRUE(others.isEmpty()) << others.join(" | ").toStdString();
            EXPECT_EQ(w->EDcompanyname->text(), name);
            EXPECT_EQ(w->EDcurstring->text(), currencyText);
        }
    }
    // Counted by the fixture's updateCompanyName callback over all the rounds: neither the clicks
    // nor the keys led to a new company name in the title.
    EXPECT_EQ(titleUpdates, 0);
}

TEST_F(CurrenciesPageTest, ASignTypedMidTextIsStoredAndTheCaretStaysWhereItWas) {
    WinCompanySettings* w = open(false);
    w->show();
    w->LBcurrencies->setListIndex(2);
    w->EDcursign->setFocus();
    w->EDcursign->setCursorPosition(0);
    // Two keys are needed to show the fault this guards against: if the field were rewritten after
    // "G", the caret would jump behind the pound sign and the "B" would land there.
    QTest::keyClicks(w->EDcursign, "GB");
    EXPECT_EQ(w->EDcursign->text(), "GB\u00A3");
    EXPECT_EQ(w->EDcursign->cursorPosition(), 2);
    EXPECT_EQ(ModCurrency::currencies()[2][1], "GB\u00A3");
    EXPECT_EQ(w->LBcurrencies->Cell(2, 1), "GB\u00A3");
    EXPECT_TRUE(stored("CURRENCIESSTRING", "string").toString().contains("GB\u00A3"));
}

TEST_F(CurrenciesPageTest, ChoosingNoneForTheDefaultSwitchesTheSourceToNone) {
    WinCompanySettings* w = open(false);
    // Fills the pop-up first, so that the euro's tag has a row to be shown in.
    deliver(w, "USD::US Dollar::1\nEUR::Euro::1.1\n");
    w->LBcurrencies->setListIndex(1);
    EXPECT_EQ(w->POPcuronlinetag->currentText(), "EUR (Euro)");
    w->POPcuronlinetag->setCurrentIndex(0);
    EXPECT_EQ(ModCurrency::currencies()[1][2], "None");
    // Removing the tag of a currency that is not the default leaves the Internet as the source for
    // the others.
    EXPECT_EQ(ModCurrency::updatecurrenciesfrom(), 0);

    requests.clear();
    // The rates are quoted against the default's tag. Without one there is nothing to ask them
    // for, so the source changes to 2 and the update button goes.
    w->LBcurrencies->setListIndex(0);
    w->POPcuronlinetag->setCurrentIndex(0);
    EXPECT_EQ(ModCurrency::currencies()[0][2], "None");
    EXPECT_TRUE(w->RDupdatefrom[2]->isChecked());
    EXPECT_EQ(stored("CURRENCYSETTINGS", "string").toString().section("////", 1, 1), "2");
    // With no tag to name, the label falls back to the default's sign.
    EXPECT_EQ(w->STcurintag->text(), "in $");
    // This window is not shown, so isVisible() would be false for any widget in it. isHidden()
    // tells whether the button itself was hidden.
    EXPECT_TRUE(w->pushbuttonupdate->isHidden());
    EXPECT_EQ(requests.size(), 1);
}

// The service never answers here (no page is delivered): a new currency
// carries the default's tag, so its rate is shut until "None" is chosen.
TEST_F(CurrenciesPageTest, ANewCurrencysRateIsTypedWithNoAnswerFromTheService) {
    WinCompanySettings* w = open(false);
    w->show();
    w->ListBox8->setListIndex(2);  // the Currencies page
    ASSERT_TRUE(w->LBcurrencies->isVisible());
    EXPECT_EQ(popupRows(w), QStringList({"None", ""}));

    QTest::mouseClick(w->BBnewcurrency, Qt::LeftButton);
    ASSERT_EQ(w->LBcurrencies->ListCount(), 4);
    alternatelistbox* list = w->LBcurrencies;
    // A real click on the new row, placed through the list's viewport, in place of setting the
    // index from code.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->rows().index(3, 1)).center());
    ASSERT_EQ(list->ListIndex(), 3);
    EXPECT_FALSE(w->EDcurexchange->isEnabled()) << "priced as the default until it has a tag of its own";
    EXPECT_EQ(w->POPcuronlinetag->currentIndex(), -1) << "its tag is not listed: no other row stands for it";

    w->POPcuronlinetag->setFocus();
    // Home moves to the first row, "None", as a keyboard user would; the pop-up started with no
    // row chosen.
    QTest::keyClick(w->POPcuronlinetag, Qt::Key_Home);
    EXPECT_EQ(w->POPcuronlinetag->currentText(), "None");
    EXPECT_EQ(ModCurrency::currencies()[3][2], "None");
    // With "None" the currency is no longer priced as the default, so its rate opens for typing at
    // once, without waiting for the service.
    ASSERT_TRUE(w->EDcurexchange->isEnabled());
    w->EDcurexchange->setFocus();
    w->EDcurexchange->selectAll();
    QTest::keyClicks(w->EDcurexchange, "2.5");
    EXPECT_EQ(rateOf(3), "stdbl/\\2/\\50");
    EXPECT_EQ(list->Cell(3, 2), "2.50");
    EXPECT_TRUE(stored("CURRENCIESSTRING", "string").toString().contains("stdbl/\\2/\\50"));

    // The service's rows join "None" when it answers at last.
    deliver(w, "USD::US Dollar::1\nEUR::Euro::1.1\n");
    EXPECT_EQ(popupRows(w), QStringList({"None", "", "USD (US Dollar)", "EUR (Euro)"}));
    EXPECT_EQ(w->POPcuronlinetag->currentText(), "None");
    EXPECT_EQ(rateOf(3), "stdbl/\\2/\\50") << "a currency without a tag keeps its typed rate";
}

TEST_F(CurrenciesPageTest, RefillingTheTagPopupWritesNothingIntoTheSelectedCurrency) {
    ModCurrency::setupdatecurrenciesfrom(2);
    WinCompanySettings* w = open(false);
    deliver(w, "EUR::Euro::0.9\nGBP::Pound::0.8\n");
    // Passing through a currency whose tag has no row leaves the pop-up at no choice before the
    // euro is selected.
    w->LBcurrencies->setListIndex(0);  // tag USD: not listed, the pop-up shows no row
    w->LBcurrencies->setListIndex(1);
    const int before = writes().size();
    // The same two currencies in the opposite order with new rates: the euro's row in the pop-up
    // moves from 2 to 3. Emptying and refilling a combo box changes its current index, and a
    // change taken for the user's choice would write "None" or the pound's tag into the selected
    // euro.
    deliver(w, "GBP::Pound::0.7\nEUR::Euro::0.95\n");
    EXPECT_EQ(ModCurrency::currencies()[1][2], "EUR");
    EXPECT_EQ(ModCurrency::updatecurrenciesfrom(), 2);
    EXPECT_EQ(rateOf(1), "stdbl/\\1/\\10") << "source None takes no rate";
    EXPECT_EQ(w->POPcuronlinetag->currentText(), "EUR (Euro)");
    EXPECT_EQ(writes().size(), before);
    EXPECT_EQ(w->LBcurrencies->ListIndex(), 1);

    // With no currency selected a choice has nowhere to go.
    w->LBcurrencies->setListIndex(-1);
    // Row 3 is a real entry, the euro, so the unchanged count of writes is due to the missing
    // selection and not to an empty choice.
    w->POPcuronlinetag->setCurrentIndex(3);
    EXPECT_EQ(writes().size(), before);
    EXPECT_EQ(ModCurrency::currencies()[1][2], "EUR");
}

TEST_F(CurrenciesPageTest, EachSourceSetsTheTextsStatesAndTheRequest) {
    struct Case {
        int source;
        bool listEnabled, updateVisible;
        int requestsSent;
        const char* text;
    };
    // The order counts: SetUp leaves source 0 in force, and going through 2, 1 and 0 makes each
    // click a real change of the radio button. Only going back to the Internet sends a request.
    const Case cases[] = {
        {2, true, false, 0, "You will need to manually update any currencies and any exchange."},
        {1, false, true, 0, "Tallymoor will grab exchange rates from Brannoscope"},
        {0, true, true, 1, "Tallymoor will occasionally grab exchange rates from the Internet."},
    };
    WinCompanySettings* w = open(false);
    for (const Case& c : cases) {
        // Selected again in each round, because choosing the companion drops the selection.
        w->LBcurrencies->setListIndex(1);
        requests.clear();
        w->RDupdatefrom[c.source]->click();
        EXPECT_EQ(ModCurrency::updatecurrenciesfrom(), c.source);
        EXPECT_EQ(stored("CURRENCYSETTINGS", "string").toString().section("////", 1, 1), QString::number(c.source));
        EXPECT_TRUE(w->stcuredescription->text().startsWith(c.text)) << c.source;
        EXPECT_EQ(w->LBcurrencies->isEnabled(), c.listEnabled) << c.source;
        EXPECT_EQ(w->BBnewcurrency->isEnabled(), c.listEnabled) << c.source;
        EXPECT_EQ(w->BBdefaultcurrency->isEnabled(), c.listEnabled) << c.source;
        EXPECT_EQ(!w->pushbuttonupdate->isHidden(), c.updateVisible) << c.source;
        EXPECT_EQ(requests.size(), c.requestsSent) << c.source;
        if (c.source == 1) {
            // The companion supplies the table, so nothing in it can be edited here: the selection
            // goes and the edit group is shut.
            EXPECT_EQ(w->LBcurrencies->ListIndex(), -1);
            EXPECT_FALSE(w->GroupBox15->isEnabled());
        }
    }
}

TEST_F(CurrenciesPageTest, LoadingFollowsTheStoredOptionsSavesNothingAndAsksOnce) {
    for (int source : {0, 1, 2}) {
        ModCurrency::setupdatecurrenciesfrom(source);
        // The two options are switched on in different rounds, so a box wired to the wrong option
        // would show the wrong state in at least one of them.
        ModCurrency::setenablecurrencies(source == 1);
        ModCurrency::setuseindividualexchangerates(source == 2);
        requests.clear();
        // Setting boxes and radio buttons from code can fire the same signals as a click. The
        // equal count shows that loading does not store its own values back.
        const int before = writes().size();
        WinCompanySettings* w = open(false);
        EXPECT_EQ(writes().size(), before) << source;
        // One request goes out whatever the source, since the page wants the names for its tag
        // pop-up even when it takes no rates.
        ASSERT_EQ(requests.size(), 1) << source;
        EXPECT_EQ(requests[0].path(), "/currencies/index.php");
        EXPECT_EQ(requests[0].scheme(), "https");
        EXPECT_EQ(QUrlQuery(requests[0]).queryItemValue("oid"), "USD");
        EXPECT_TRUE(w->RDupdatefrom[source]->isChecked());
        EXPECT_EQ(!w->pushbuttonupdate->isHidden(), source != 2);
        EXPECT_EQ(w->LBcurrencies->isEnabled(), source != 1);
        EXPECT_EQ(w->CHusecurrencies->isChecked(), source == 1);
        EXPECT_EQ(w->CHsaveperitem->isChecked(), source == 2);
        EXPECT_EQ(w->stcuredescription1->text().contains(" not "), source != 1) << source;
        EXPECT_FALSE(w->CURloadingbottom);
    }
    // The window is still in the state of the last round, with source 2, currencies off and
    // individual rates on, so the two clicks reverse both options.
    WinCompanySettings* w = WinCompanySettings::existing();
    w->CHusecurrencies->click();
    EXPECT_TRUE(ModCurrency::enablecurrencies());
    EXPECT_FALSE(w->stcuredescription1->text().contains(" not "));
    w->CHsaveperitem->click();
    EXPECT_FALSE(ModCurrency::useindividualexchangerates());
    // The four parts are the default's id, the source, the individual rates option and the option
    // to use currencies.
    EXPECT_EQ(stored("CURRENCYSETTINGS", "string").toString(), "CU-1111////2////false////true");
}

TEST_F(CurrenciesPageTest, UpdateNowOnlyBeepsWhileTheCompanyIsLocked) {
    WinCompanySettings* w = open(false);
    requests.clear();
    // The lock belongs to the shared AppCore, so it is lifted right after the click, before the
    // checks and before anything else can meet it.
    AppCore::instance().ISLOCKED = true;
    w->pushbuttonupdate->click();
    AppCore::instance().ISLOCKED = false;
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(requests.isEmpty());
    // The same button without the lock, which shows that the lock was what held the request back.
    w->pushbuttonupdate->click();
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(CurrenciesPageTest, UpdateNowWithTheCompanionSourceAsksTheCompanionAndItsReplyReloadsTheList) {
    // Reports no connection, so a request has to come through DoConnect, which writes it down; the
    // suffix records that it was made for the settings window.
    struct FakeLink : CompanionLink {
        explicit FakeLink(QStringList& log) : log(log) {}
        bool IsConnected() const override { return false; }
        void DoConnect(const QString& request, bool forSetup) override {
            log << request + (forSetup ? " for settings" : "");
        }
        void abort() override {}
        QStringList& log;
    };
    QStringList sent;
    Globals::setCompanionLinkFactory([&] { return std::make_unique<FakeLink>(sent); });
    ModCurrency::setupdatecurrenciesfrom(1);
    WinCompanySettings* w = open(false);
    // Opening asks the Internet service for names even with the companion as source, so that
    // request is dropped before the button is tried.
    requests.clear();
    w->pushbuttonupdate->click();
    EXPECT_EQ(sent, QStringList{"01-CURRENCIES for settings"});
    EXPECT_TRUE(requests.isEmpty());

    // The companion's currencies replace the table; the link has the list
    // rebuilt.
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", kOne}, {"900001", "\u00A5", "JPY", "stdbl/\\2/\\50"}});
    // Calls the same seam the link would use, so the test also shows that the open window is the
    // one reached through it.
    CompanionSeams::instance().loadcurrencylistbox();
    EXPECT_EQ(listRows(w), QStringList({"CU-1111|$|1.00|USD|bold", "900001|\u00A5|2.50|JPY"}));
    // The link and its factory refer to the local list of requests, so both are dropped before the
    // test returns.
    Globals::resetCompanionLink();
    Globals::setCompanionLinkFactory({});
}

// ---- the currency service on a local server -----------------------------------------

class CurrencyServiceTest : public CurrenciesPageTest {
protected:
    void SetUp() override {
        CurrenciesPageTest::SetUp();
        ASSERT_TRUE(server.isListening());
        // Replaces the recording sender from the base SetUp, so these tests pass through the real
        // socket code; the site address then points at the local server.
        CurrencyService::send() = CurrencyService::sendOverNetwork;
        AppServices::instance().SiteBaseAddress = [this] { return server.base(); };
    }
    void TearDown() override {
        // The function set in SetUp refers to this test's server and must not remain in the shared
        // services once the test is gone.
        AppServices::instance().SiteBaseAddress = nullptr;
        CurrenciesPageTest::TearDown();
    }
    // Opens the page (which asks for the currency page) and waits for the
    // reply to be handled.
    WinCompanySettings* openAndReceive() {
        // The window is fetched before open() so that the counter is connected before the request
        // goes out. Qt calls slots in the order they were connected, so a slot the window
        // connected earlier has finished when the count rises.
        WinCompanySettings* w = WinCompanySettings::instance();
        int replies = 0;
        const QMetaObject::Connection counting =
            QObject::connect(w->TCPSocket1, &HTTPSocket::PageReceived, w, [&] { ++replies; });
        open(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return replies == 1; }, kWorkDeadlineMs));
        // The counter refers to a local variable of this method, so it is disconnected before
        // returning; a later reply would otherwise write to memory no longer in use.
        QObject::disconnect(counting);
        return w;
    }
    LocalHttpServer server;
};

TEST_F(CurrencyServiceTest, AGoodPageFillsThePopupAndSetsTheRates) {
    // The euro appears twice, with an empty line and a blank one between. The blank lines are
    // skipped, both euro lines get a row in the pop-up, and the rate is taken from the later one,
    // 1.20.
    server.body = "USD::US Dollar::1\nEUR::Euro::1.1\n\n \nEUR::Euro::1.2\n";
    // Gives the default a wrong rate of 3 on purpose, so that its return to 1.00 is visible.
    ModCurrency::setcurrencyrate(0, 3);
    WinCompanySettings* w = openAndReceive();
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0], "/currencies/index.php?oid=USD");
    EXPECT_EQ(popupRows(w), QStringList({"None", "", "USD (US Dollar)", "EUR (Euro)", "EUR (Euro)"}));
    // Rows show tag and name together, and the bare tag is kept as the row's data; row 3 is the
    // first of the two euro rows.
    EXPECT_EQ(w->POPcuronlinetag->itemData(3).toString(), "EUR");
    EXPECT_EQ(rateOf(1), "stdbl/\\1/\\20") << "the later line wins";
    EXPECT_EQ(rateOf(0), kOne);
    EXPECT_EQ(rateOf(2), "stdbl/\\1/\\30") << "not listed, kept";
    EXPECT_EQ(w->LBcurrencies->Cell(1, 2), "1.20");
    EXPECT_EQ(stored("CURRENCIESSTRING", "string").toString(), ModCurrency::toorfromstring(QString()));
}

TEST_F(CurrencyServiceTest, AnythingButAWholeCurrencyPageChangesNothing) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
    };
    // A valid page, so the two error statuses are refused for the status alone. Repeated 6000
    // times it makes 78,000 bytes of valid lines, refused for its size alone.
    const QByteArray good = "EUR::Euro::2\n";
    const Case cases[] = {
        {"404", 404, good},
        {"500", 500, good},
        {"html", 200, "<html><body><h1>Welcome</h1></body></html>\n"},
        {"oversized", 200, good.repeated(6000)},
        {"garbage", 200, "EUR::Euro\nEUR\n::::\n\x01\x02\n"},
    };
    for (const Case& c : cases) {
        server.status = c.status;
        server.body = c.body;
        // Table and log are noted before opening, so the comparison covers loading the page as
        // well as handling the reply.
        const QList<QStringList> before = ModCurrency::currencies();
        const int writesBefore = writes().size();
        WinCompanySettings* w = openAndReceive();
        EXPECT_EQ(ModCurrency::currencies(), before) << c.name;
        EXPECT_EQ(popupRows(w), QStringList({"None", ""})) << c.name;
        EXPECT_EQ(writes().size(), writesBefore) << c.name;
        // The next round needs a new window, whose pop-up has not been filled by an earlier reply.
        delete w;
    }
}

TEST_F(CurrencyServiceTest, SourcesOtherThanTheInternetTakeNoRate) {
    server.body = "EUR::Euro::0.9\nGBP::Pound::0.8\n";
    // Both pages would change the euro and the pound if rates were taken. The pop-up is filled all
    // the same, because tags can be chosen under any source.
    for (int source : {1, 2}) {
        ModCurrency::setupdatecurrenciesfrom(source);
        WinCompanySettings* w = openAndReceive();
        EXPECT_EQ(popupRows(w), QStringList({"None", "", "EUR (Euro)", "GBP (Pound)"})) << source;
        EXPECT_EQ(rateOf(1), "stdbl/\\1/\\10") << source;
        EXPECT_EQ(rateOf(2), "stdbl/\\1/\\30") << source;
        delete w;
    }
}

TEST_F(CurrencyServiceTest, TheTagTravelsPercentEncoded) {
    // Characters with a meaning of their own in an address: a plain & would end the value, # would
    // cut off the rest as a fragment, and + is often read as a space.
    ModCurrency::setcurrencies({{"CU-1111", "$", "A&B C+=#", kOne}});
    server.body = "EUR::Euro::0.9\n";
    openAndReceive();
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0], "/currencies/index.php?oid=A%26B%20C%2B%3D%23");
    // Decoding the request as a server would has to give back the very tag, which checks the round
    // trip and not just the spelling.
    EXPECT_EQ(QUrlQuery(QUrl(QString::fromLatin1(server.requests[0]))).queryItemValue("oid", QUrl::FullyDecoded),
              "A&B C+=#");
}

TEST_F(CurrencyServiceTest, ANewRequestGivesUpTheOneStillOutstanding) {
    server.body = "EUR::Euro::0.9\n";
    WinCompanySettings* w = WinCompanySettings::instance();
    QList<QUrl> answered;
    QObject::connect(w->TCPSocket1, &HTTPSocket::PageReceived, w, [&](const QUrl& url) { answered << url; });
    open(false);  // asks for the USD page
    // A different tag makes the two requests distinguishable, so the answer shows which of them
    // survived.
    ModCurrency::setcurrencies({{"CU-1111", "$", "CHF", kOne}});
    // The event loop has not run since open(), so the first reply cannot have been handled yet and
    // its request is still outstanding.
    w->getexchangenames();  // before the first answer came
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answered.isEmpty(); }, kWorkDeadlineMs));
    // Gives a late answer to the first request a chance to show up before the answers are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(answered.size(), 1);
    EXPECT_EQ(QUrlQuery(answered[0]).queryItemValue("oid"), "CHF");
    // Ends the connection whose function refers to the local list of answers, before that list
    // goes out of scope.
    delete w;
}

// ---- pictures ---------------------------------------------------------------------------

// A key typed in the rate field shows and stores the rate at once and owes
// the accounts whose figures convert through it (the stored-balance workers
// then recompute them); finding those accounts reads no more on a company
// with many rows than on one with a few, for it looks them up rather than
// reading every row (a key took over a second on a million rows). The work
// is SQLite's on the company's connection while the key is handled,
// counted in thousands of its steps.
TEST_F(CurrenciesPageTest, AKeyInTheRateFieldFindsTheAccountsItMovesWithoutReadingTheRows) {
    // Takes the place of the balance workers and only notes which accounts it is asked to
    // recompute, so their own reading does not enter the count of steps.
    struct Recorder : BalanceRecalculator {
        void recalculate(qint64 account, qint64) override { accounts << account; }
        QList<qint64> accounts;
    } recalc;
    AfterChange::setRecalculator(&recalc);
    const auto restore = qScopeGuard([] { AfterChange::setRecalculator(nullptr); });
    LedgerBuilder ledger;
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Bank"});
    const qint64 euroBank = ledger.account({.type = AccountType::Bank, .name = "Euro Bank", .currency = "482913"});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
    // Euro sales into the euro bank and dollar sales into the bank.
    const auto addRows = [&](int rows) {
        // A recursive query counts from 1 to the wanted number and inserts that many rows in one
        // statement, once for each bank account.
        for (const auto& [to, currency] : {std::pair{euroBank, "482913"}, std::pair{bank, "CU-1111"}})
            db().execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO "
                         "Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, DateCreated, "
                         "Amount, Currency) SELECT 0, 2025, ?, ?, '2025-01-10 00:00:00', 1, ? FROM n",
                         {rows, sales, to, QString::fromLatin1(currency)});
        ASSERT_TRUE(db().commit());
    };
    addRows(10);
    ModCurrency::savecurrenciestodb();
    WinCompanySettings* w = open(false);
    w->show();
    w->LBcurrencies->setListIndex(1);
    // Types all but the last character first and measures the last key alone: for "1.15" that is
    // the 5 after "1.1". The accounts noted for the earlier keys are cleared, so the result
    // belongs to one key.
    const auto typedWork = [&](const QString& text) {
        w->EDcurexchange->setFocus();
        w->EDcurexchange->selectAll();
        QTest::keyClicks(w->EDcurexchange, text.chopped(1));
        recalc.accounts.clear();
        qint64 thousands = 0;
        // The database calls this at regular intervals of its work, and returning false lets the
        // work go on. It is removed after the key because it refers to a local counter.
        db().setInterruptCheck([&thousands] {
            ++thousands;
            return false;
        });
        QTest::keyClick(w->EDcurexchange, text.back().toLatin1());
        db().setInterruptCheck({});
        return thousands;
    };
    const qint64 few = typedWork("1.15");
    EXPECT_EQ(w->EDcurexchange->text(), "1.15");
    EXPECT_EQ(rateOf(1), "stdbl/\\1/\\15");
    EXPECT_EQ(stored("CURRENCIESSTRING", "string").toString(), ModCurrency::toorfromstring(QString()));
    // The sales, in dollars, hold euro rows; the euro bank holds rows, and
    // those in the first currency are not looked up one by one; the bank's
    // rows are all in its own dollars.
    EXPECT_EQ(recalc.accounts, QList<qint64>({euroBank, sales}));

    // Adds 20,000 rows to each of the two banks, 40,000 on top of the first 20.
    addRows(20000);
    const qint64 many = typedWork("1.16");
    EXPECT_EQ(rateOf(1), "stdbl/\\1/\\16");
    EXPECT_EQ(recalc.accounts, QList<qint64>({euroBank, sales}));
    // Reading 40,000 rows takes at least a step for each, some forty counts more. The margin of
    // two covers where the counting happens to start and small differences in the lookups.
    EXPECT_LE(many, few + 2) << few;
}


// The stored-balance recomputation held where it starts, until open():
// the moment it is surely under way, whatever the machine's speed. Records
// the threads it ran on.
class RecomputeGate {
public:
    RecomputeGate() {
        // Puts a waiting step before the real computation. The worker still does its normal work
        // afterwards, so the figures it stores are genuine.
        StoredBalanceWorkers::instance().setComputation(
            [this](BackgroundJob::Context& ctx, qint64 account, qint64 year) {
                {
                    std::unique_lock lock(mutex_);
                    threads_.insert(std::this_thread::get_id());
                    held_ = true;
                    // Waits without holding the mutex, so open() and the getters can take it. The
                    // condition lets a run that starts after open() pass straight through, and the
                    // deadline keeps a failed test from hanging.
                    opened_.wait_for(lock, std::chrono::milliseconds(kWorkDeadlineMs), [this] { return open_; });
                }
                THRcalculateAccountBalance worker;
                worker.MyAccountForID = account;
                worker.FiscalYearSelectionToDealWith = year;
                // A run that gives no result is turned into an empty list, which means nothing to
                // write.
                return worker.Run(ctx).value_or(std::vector<BalanceCache::Write>{});
            });
    }
    // Order matters: a held run is released, then waited for, and only then is the computation
    // taken away. The run uses this object's mutex, so it must have ended before the object goes,
    // also when an ASSERT leaves the test early.
    ~RecomputeGate() {
        open();
        StoredBalanceWorkers::instance().waitForAll();
        StoredBalanceWorkers::instance().setComputation(nullptr);
    }
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    bool held() const {
        const std::lock_guard lock(mutex_);
        return held_;
    }
    // Counts distinct threads, not runs: two runs one after the other on the same thread count as
    // one, while runs side by side count separately.
    size_t threads() const {
        const std::lock_guard lock(mutex_);
        return threads_.size();
    }

private:
    // Mutable because the const getters must lock it too.
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    std::set<std::thread::id> threads_;
    bool held_ = false;
    bool open_ = false;
};

// A key in the rate of the currency every row is in, just after another
// currency became the default: the key is handled with the rate stored and
// every account it moves marked in its own commit, their figures left to one
// run aside (held here); once that run ends, their stored figures are their
// rows converted at the new rate, as a recount on the spot makes them, and
// the mark is gone. On the old code the key started a run for each account,
// side by side, each reading the file.
TEST_F(CurrenciesPageTest, ARateKeyLeavesTheFiguresItMovesToOneRunAside) {
    LedgerBuilder ledger;
    // Accounts without a currency of their own: the default's.
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Bank"});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
    // The bank takes in 40 and gives out 15, so its figure is not zero and has to move when the
    // rate does.
    for (const auto& [from, to, amount] : {std::tuple{sales, bank, 40}, std::tuple{bank, rent, 15}})
        db().execute("INSERT INTO Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, "
                     "DateCreated, Amount, Currency) VALUES (0, 2025, ?, ?, '2025-01-10 00:00:00', ?, 'CU-1111')",
                     {from, to, amount});
    ASSERT_TRUE(db().commit());
    ModCurrency::setdefaultcurrency("482913");
    ModCurrency::savecurrenciestodb();
    // Changing the default already owes a recomputation. It has to finish before the gate is set,
    // or the gate would hold that run instead of the one the key starts.
    ASSERT_TRUE(waitForWork([] { return !BalancesPending::IsMarked() && !StoredBalanceWorkers::instance().isRunning(); }));
    const auto storedBalance = [this](qint64 account) {
        return db().scalar("SELECT CurrentBalance FROM Dorivori WHERE ID = ?", {account}).toDouble();
    };
    // Sorted, as is the list it is compared with, so the order in which the accounts were marked
    // does not matter.
    const auto marked = [this] {
        QVector<qint64> ids = BalancesPending::MarkedAccounts(db());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const double before = storedBalance(bank);

    RecomputeGate gate;
    WinCompanySettings* w = openCurrenciesPage();
    ASSERT_TRUE(w);
    w->LBcurrencies->setListIndex(0);  // the dollar, now priced against the euro
    ASSERT_TRUE(w->EDcurexchange->isEnabled());
    QTest::mouseClick(w->EDcurexchange, Qt::LeftButton);
    w->EDcurexchange->selectAll();
    QTest::keyClick(w->EDcurexchange, Qt::Key_2);
    // The key is handled: its text and rate are there, the accounts are
    // owed in the file, their figures not yet computed.
    EXPECT_EQ(w->EDcurexchange->text(), "2");
    EXPECT_EQ(rateOf(0), "stdbl/\\2/\\00");
    QVector<qint64> moved{bank, sales, rent};
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(marked(), moved);
    // Still the old figure, because the gate holds the run: the key itself did not compute it.
    EXPECT_EQ(storedBalance(bank), before);
    ASSERT_TRUE(waitForWork([&] { return gate.held(); })) << "no recomputation started";

    gate.open();
    // The marks alone are not enough: a run may have cleared them and still be finishing, so the
    // workers must be idle too before the figures are read.
    ASSERT_TRUE(waitForWork([&] { return marked().isEmpty() && !StoredBalanceWorkers::instance().isRunning(); }));
    EXPECT_EQ(gate.threads(), 1u) << "one run for every account the rate moves";
    // Read before the recount below, which writes to the same column.
    const double bankAfter = storedBalance(bank), salesAfter = storedBalance(sales), rentAfter = storedBalance(rent);
    EXPECT_NE(bankAfter, before);
    // A recount from the rows on the spot stores the same figures.
    ASSERT_TRUE(BalancesPending::RecomputeAccounts({bank, sales, rent}));
    EXPECT_DOUBLE_EQ(storedBalance(bank), bankAfter);
    EXPECT_DOUBLE_EQ(storedBalance(sales), salesAfter);
    EXPECT_DOUBLE_EQ(storedBalance(rent), rentAfter);
    EXPECT_FALSE(BalancesPending::IsMarked());
}

TEST_F(CurrenciesPageTest, RendersTheThreePagesOfASampleCompany) {
    // The middle of each range takes the place of a random draw, so the sample company is the same
    // on each run, and so are its pictures.
    SampleData::Insert(db(), [](int low, int high) { return (low + high) / 2; });
    db().commit();
    WinCompanySettings* w = open(false);
    deliver(w, "USD::US Dollar::1\nEUR::Euro::1.1\nGBP::Pound::1.3\n");
    w->show();
    struct Page {
        int row;
        QWidget* shows;
        const char* file;
    };
    // Each entry pairs a section row with a widget that belongs on its page, so a changed order of
    // sections is noticed before a picture is saved under the wrong name.
    const Page pages[] = {{2, w->LBcurrencies, "settings-currencies.png"},
                          {3, w->ListAccountCheckPF, "settings-checks.png"},
                          {4, w->BranSyncing[0], "settings-companion.png"}};
    EXPECT_GT(w->ListAccountCheckPF->ListCount(), 0) << "the sample company has bank accounts";
    for (const Page& p : pages) {
        w->ListBox8->setListIndex(p.row);
        if (p.row == 2)
            w->LBcurrencies->setListIndex(1);
        EXPECT_TRUE(p.shows->isVisible()) << p.file;
        // The pictures are saved for looking at and not compared with earlier ones; the test
        // itself asks only that each page is shown and can be drawn.
        const QImage picture = w->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(picturePath(p.file)));
    }
}

}  // namespace
