#include "CompanySettingsFixture.h"

#include "app/ui/QtUiService.h"
#include "base/HTTPSocket.h"
#include "controls/ui/LocalizedWindow.h"
#include "controls/ui/alternatelistbox.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "settings/CompanySettingsPages.h"
#include "support/Waits.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/ui/WindowSystemInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

// A rate being typed on the Currencies page, left by a press that moves no
// focus the way Qt moves it: a button that takes none, or another window
// pressed before the window system makes it the active one.
namespace {

const QString kRateOfOne = QStringLiteral("stdbl/\\1/\\00");

class RateLeftByAPressTest : public CompanySettingsFixture {
protected:
    void SetUp() override {
        CompanySettingsFixture::SetUp();
        WinCompanySettings::installPages();
        CurrencyService::send() = [](HTTPSocket&, const QUrl&) {};
        ModCurrency::reset();
        ModCurrency::setcurrencies({{"CU-1111", "$", "USD", kRateOfOne, "", "", ""},
                                    {"482913", "\u20AC", "EUR", "stdbl/\\1/\\10", "0", "", ""},
                                    {"555555", "\u00A3", "GBP", "stdbl/\\1/\\30", "0", "", ""}});
        ModCurrency::setdefaultcurrency("CU-1111");
        ModCurrency::setupdatecurrenciesfrom(0);
    }
    void TearDown() override {
        ModCurrency::reset();
        CompanySettingsFixture::TearDown();
    }
    QString rateOf(int row) const { return ModCurrency::currencies().value(row).value(3); }
    // The window shown and active on its Currencies page; null when it did
    // not come to the front.
    WinCompanySettings* openCurrenciesPage() {
        WinCompanySettings* w = open(false);
        w->show();
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitForWindowActive(w, kWorkDeadlineMs))
            return nullptr;
        w->ListBox8->setListIndex(2);
        return w;
    }
};

// A rate typed and left by a button a click gives no focus to ends as a
// click elsewhere ends it: a rate that does not read is refused, the rate
// held on entering kept and nothing of what was typed taken, and the press
// that left it does nothing; a finished rate is stored before the button
// acts, and the keys stay in the field. The buttons are laid out taking no
// focus; the same buttons taking it by Tab only, as a tool button does of
// its own, leave the field the same way. On the old code the button acted on
// the "3" taken on the way, with no word.
TEST_F(RateLeftByAPressTest, AButtonThatTakesNoFocusEndsTheTypedRateAsAClickElsewhereDoes) {
    WinCompanySettings* w = openCurrenciesPage();
    ASSERT_TRUE(w);
    QWindow* window = w->windowHandle();
    QLineEdit* field = w->EDcurexchange;
    QtUiService real;
    Ui::install(&real);
    const auto scripted = qScopeGuard([this] { Ui::install(&ui); });
    const QString kept = ModDataDoers::FRMtostdblfromdouble(1.5);
    const struct {
        const char* typed;
        QWidget* button;
        Qt::FocusPolicy policy;
        const char* rateAfter;  // null: the rate held on entering
        int rowsAfter;
    } cases[] = {
        {"3x", w->BBnewcurrency, Qt::NoFocus, nullptr, 3},
        {"3x", w->BBdefaultcurrency, Qt::NoFocus, nullptr, 3},
        {"3x", w->BBdeletecurrency, Qt::NoFocus, nullptr, 3},
        {"2.75", w->BBnewcurrency, Qt::NoFocus, "2.75", 4},
        {"3x", w->BBnewcurrency, Qt::TabFocus, nullptr, 3},
        {"3x", w->BBdefaultcurrency, Qt::TabFocus, nullptr, 3},
        {"3x", w->BBdeletecurrency, Qt::TabFocus, nullptr, 3},
        {"2.75", w->BBnewcurrency, Qt::TabFocus, "2.75", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 then %2, focus policy %3")
                         .arg(c.typed, c.button->objectName())
                         .arg(int(c.policy))
                         .toStdString());
        c.button->setFocusPolicy(c.policy);
        const auto laidOut = qScopeGuard([&c] { c.button->setFocusPolicy(Qt::NoFocus); });
        ModCurrency::setcurrencies({{"CU-1111", "$", "USD", kRateOfOne, "", "", ""},
                                    {"482913", "\u20AC", "EUR", kept, "0", "", ""},
                                    {"555555", "\u00A3", "GBP", "stdbl/\\1/\\30", "0", "", ""}});
        ModCurrency::setdefaultcurrency("CU-1111");
        w->loadcurrencylistbox();
        w->LBcurrencies->setListIndex(1);
        ASSERT_EQ(field->text(), "1.50");
        QTest::mouseClick(window, Qt::LeftButton, {}, field->mapTo(w, field->rect().center()));
        ASSERT_TRUE(field->hasFocus());
        pressControlChord(window, Qt::Key_A);
        ASSERT_TRUE(typeThroughWindowSystem(QString::fromLatin1(c.typed)));
        db().execute(QStringLiteral("DELETE FROM SettingsLog"));
        MessageBoxAnswerer boxes;
        boxes.keys << Qt::Key_Return;
        clickThroughWindowSystem(c.button);
        const bool refused = !c.rateAfter;
        if (refused) {
            ASSERT_TRUE(waitForWork([&] { return !boxes.seen.isEmpty() && !QApplication::activeModalWidget(); }));
        }
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(boxes.seen.size(), refused ? 1 : 0) << boxes.seen.join(" | ").toStdString();
        const QString rate = refused ? kept : ModDataDoers::FRMtostdblfromdouble(QString(c.rateAfter).toDouble());
        EXPECT_EQ(rateOf(1), rate);
        EXPECT_EQ(w->LBcurrencies->ListCount(), c.rowsAfter);
        EXPECT_EQ(ModCurrency::defaultcurrency(), "CU-1111");
        for (const QString& write : writesOf("CURRENCIESSTRING"))
            EXPECT_FALSE(write.contains("stdbl/\\3/")) << "3 is never stored";
        if (refused) {
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_EQ(field->selectedText(), "1.50");
            EXPECT_TRUE(writesOf("CURRENCIESSTRING").isEmpty() ||
                        writesOf("CURRENCIESSTRING").last().contains(kept));
        } else {
            EXPECT_TRUE(stored("CURRENCIESSTRING", "string").toString().contains(rate));
        }
    }
}

// A press on another window of the program while a rate is typed, as a
// display with no window manager delivers it: the press first, the window's
// activation after it. The rate's edit ends before that window acts on the
// press: a rate that does not read is refused and the press does nothing
// there; a finished one is stored and the press goes on. On the old code the
// other window acted first, with the rate still being typed.
TEST_F(RateLeftByAPressTest, APressOnAnotherWindowEndsTheTypedRateBeforeThatWindowActs) {
    WinCompanySettings* w = openCurrenciesPage();
    ASSERT_TRUE(w);
    QWindow* window = w->windowHandle();
    QLineEdit* field = w->EDcurexchange;
    LocalizedWindow other;
    other.resize(200, 100);
    auto* button = new QPushButton(QStringLiteral("Go"), &other);
    button->setGeometry(20, 20, 100, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    other.setAttribute(Qt::WA_ShowWithoutActivating);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QtUiService real;
    Ui::install(&real);
    const auto scripted = qScopeGuard([this] { Ui::install(&ui); });
    const struct {
        const char* typed;
        bool refused;
    } cases[] = {{"x5", true}, {"2.25", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        clicks = 0;
        ModCurrency::setcurrencyrate(1, 1.5);
        w->loadcurrencylistbox();
        w->LBcurrencies->setListIndex(1);
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, kWorkDeadlineMs));
        QTest::mouseClick(window, Qt::LeftButton, {}, field->mapTo(w, field->rect().center()));
        ASSERT_TRUE(field->hasFocus());
        pressControlChord(window, Qt::Key_A);
        ASSERT_TRUE(typeThroughWindowSystem(QString::fromLatin1(c.typed)));
        MessageBoxAnswerer boxes;
        boxes.keys << Qt::Key_Return;
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        if (c.refused) {
            ASSERT_TRUE(waitForWork([&] { return !boxes.seen.isEmpty() && !QApplication::activeModalWidget(); }));
            ASSERT_TRUE(waitForWork([&] { return QGuiApplication::focusWindow() == window; }));
        }
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(boxes.seen.size(), c.refused ? 1 : 0) << boxes.seen.join(" | ").toStdString();
        EXPECT_EQ(clicks, c.refused ? 0 : 1);
        EXPECT_EQ(rateOf(1), ModDataDoers::FRMtostdblfromdouble(c.refused ? 1.5 : 2.25));
        if (c.refused) {
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_EQ(field->selectedText(), "1.50");
        }
    }
}

}  // namespace
