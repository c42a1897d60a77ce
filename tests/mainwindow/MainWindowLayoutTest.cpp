/*
 * Checks where the main window's controls stand, how they react to resizing, and what state they
 * are created in. MainWindowContent is first tested alone with made-up boxes. The fixture tests
 * then open a real WinMain, read the widgets' places at two content sizes and compare them with
 * the design table and its edge locks. The last test loads a sample company through the installed
 * hooks and saves a picture of the result. Places are given in content coordinates, even for a
 * control nested inside another.
 */
#include "MainWindowFixture.h"
#include "companyfile/SampleData.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "data/CompanySettings.h"
#include "mainwindow/MainWindowLayout.h"
#include "mainwindow/ui/CanvasToolbarBackgroundClass.h"
#include "mainwindow/ui/MainWindowContent.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

using namespace MainWindowLayout;

TEST(MainWindowContentTest, ContainedControlsGoWithTheirContainer) {
    MainWindowContent content;
    content.resize(kDesignContent);
    auto* box = new QWidget(&content);
    // A child of box rather than of the content, so that InTall below sits two levels deep and
    // shows that a move is passed down through more than one container.
    auto* tall = new QWidget(box);
    content.add("Box", box, "", -1, {100, 100, 400, 300}, L | T | R | B);
    content.add("Sibling", new QWidget(&content), "", -1, {0, 0, 50, 50}, L | T);
    content.add("TopLeft", new QWidget(box), "Box", -1, {120, 110, 50, 20}, L | T);
    content.add("TopRight", new QWidget(box), "Box", -1, {430, 110, 50, 20}, T | R);
    content.add("Tall", tall, "Box", -1, {120, 150, 50, 200}, L | T | B);
    content.add("Bottom", new QWidget(box), "Box", -1, {120, 370, 50, 20}, L | B);
    content.add("InTall", new QWidget(tall), "Tall", -1, {125, 160, 20, 10}, L | T);
    content.relayout();

    // The box goes 40 up and grows as much: its bottom stays.
    content.setPlace("Box", {100, 60, 400, 340});
    // Top-locked children move up by 40 with the box, bottom-locked ones stay, and Tall, locked to
    // both, grows from 200 to 240. The second position is relative to the parent: Bottom stays at
    // y 370 in the content, which is 370 - 60 = 310 inside the box that now starts at 60.
    struct Case {
        const char* name;
        QRect place;   // in content coordinates
        QPoint inParent;
    } cases[] = {
        {"Sibling", {0, 0, 50, 50}, {0, 0}},
        {"TopLeft", {120, 70, 50, 20}, {20, 10}},
        {"TopRight", {430, 70, 50, 20}, {330, 10}},
        {"Tall", {120, 110, 50, 240}, {20, 50}},
        {"Bottom", {120, 370, 50, 20}, {20, 310}},
        {"InTall", {125, 120, 20, 10}, {5, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(content.place(c.name), c.place);
        EXPECT_EQ(content.widget(c.name)->geometry(), QRect(c.inParent, c.place.size()));
    }
    // Afterwards they follow their own locks as the content grows.
    content.resize(kDesignContent + QSize(100, 50));
    // The growth of 100 by 50 starts from the place given by setPlace, not from the one passed to
    // add: 400 + 100 = 500 wide and 340 + 50 = 390 high. TopRight keeps its distance to the right
    // edge and goes from 430 to 530.
    EXPECT_EQ(content.place("Box"), QRect(100, 60, 500, 390));
    EXPECT_EQ(content.place("Tall"), QRect(120, 110, 50, 290));
    EXPECT_EQ(content.place("TopRight"), QRect(530, 70, 50, 20));
}

class WinMainLayoutTest : public MainWindowFixture {
protected:
    // Every control's place in content coordinates, read from the widgets.
    QHash<QString, QRect> placesAt(WinMain& window, const QSize& content) {
        // What the window needs besides its content, such as the menu bar. Adding it to the wanted
        // size makes the content itself come out at that size, which is checked after the events
        // have run.
        const QSize extra = window.size() - window.content->size();
        window.resize(content + extra);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.content->size(), content);
        QHash<QString, QRect> out;
        for (const Control& c : controls()) {
            // The filter buttons are fetched by index instead of by name. "AccountFilter(" has 14
            // characters, so the one at position 14 is the digit: "AccountFilter(2)" gives 2. This
            // reads a single digit only.
            QWidget* w = c.name.startsWith("AccountFilter")
                             ? window.AccountFilter(c.name.mid(14, 1).toInt())
                             : window.content->widget(c.name);
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
            // be used in a function that returns one. A missing widget is reported and left out of
            // the result.
            EXPECT_NE(w, nullptr) << c.name.toStdString();
            if (w)
                out.insert(c.name, QRect(w->mapTo(window.content, QPoint(0, 0)), w->size()));
        }
        return out;
    }
};

TEST_F(WinMainLayoutTest, EveryControlKeepsItsLockedEdgesAtTwoSizes) {
    WinMain window;
    window.openSteps();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWorkDeadlineMs));
    // The places are compared across these two sizes, so a control that ignores one of its locks
    // shows a different gap at the larger one.
    const QSize small(850, 400), large(1280, 820);
    const QHash<QString, QRect> a = placesAt(window, small);
    const QHash<QString, QRect> b = placesAt(window, large);
    // At the smallest size, where the strip and panes under the menu bar put
    // the controls they move: the strip's row, the panes 36 points higher and
    // as much taller, and what the panel's pages hold with them. Every other
    // control stands where the design puts it.
    const QHash<QString, QRect> arranged{
        {"CanvToolbarBackground", {0, 0, 850, 41}},
        {"EDSearchField", {11, 10, 268, 22}},
        {"NSSearchFieldControlMBS1", {11, 10, 268, 22}},
        {"POPYear", {291, 10, 131, 20}},
        {"BTNOther", {742, 15, 41, 20}},
        {"BTNNew", {794, 15, 41, 20}},
        {"ListDorivori", {0, 40, 288, 360}},
        {"PagePanel1", {287, 40, 563, 360}},
        {"ListTransactions", {287, 40, 563, 337}},
        {"ComboingField", {609, 386, 80, 20}},
        {"EditingField", {473, 384, 80, 22}},
        {"LBSearch", {287, 40, 563, 360}},
        {"STNoResults", {307, 69, 523, 304}},
        {"LBRecurringItems", {287, 130, 563, 241}},
        {"CanvRecurringBack", {287, 42, 563, 88}},
        {"PBReviewPendingRecur", {590, 58, 240, 20}},
        {"STRecurExplain", {307, 58, 271, 20}},
        {"LBPeople", {287, 40, 563, 331}},
        {"STNoResultsContacts", {307, 69, 523, 282}},
        {"CanvOverview", {287, 42, 563, 358}},
    };
    for (const Control& c : controls()) {
        SCOPED_TRACE(c.name.toStdString());
        const QRect ra = a.value(c.name), rb = b.value(c.name);
        // A control listed in the table above must match its entry. The others fall back to
        // placeAt, the place the design computes for the same size.
        EXPECT_EQ(ra, arranged.value(c.name, placeAt(c.name, small)));
        // Uses x plus width because QRect::right is one less than that. An edge at 835 in a
        // content 850 wide gives a gap of 15.
        auto rightGap = [](const QRect& r, const QSize& s) { return s.width() - (r.x() + r.width()); };
        auto bottomGap = [](const QRect& r, const QSize& s) { return s.height() - (r.y() + r.height()); };
        // A lock holds the distance to its own edge. A control 41 wide with a right gap of 15
        // stands at x 794 when the content is 850 wide, and would have to stand at 1224 when it is
        // 1280 wide.
        if (c.locks & L) {
            EXPECT_EQ(ra.x(), rb.x());
        }
        if (c.locks & T) {
            EXPECT_EQ(ra.y(), rb.y());
        }
        if (c.locks & R) {
            EXPECT_EQ(rightGap(ra, small), rightGap(rb, large));
        }
        if (c.locks & B) {
            EXPECT_EQ(bottomGap(ra, small), bottomGap(rb, large));
        }
        // Only a control locked on both sides may stretch. With one side free it keeps its width,
        // and the same goes for the height below.
        if (!(c.locks & L) || !(c.locks & R)) {
            EXPECT_EQ(ra.width(), rb.width());
        }
        if (!(c.locks & T) || !(c.locks & B)) {
            EXPECT_EQ(ra.height(), rb.height());
        }
    }
    // The design's own numbers at the smallest size.
    EXPECT_EQ(a["CanvTotals"], QRect(287, 376, 563, 24));
    EXPECT_EQ(850 - (a["BTNNew"].x() + a["BTNNew"].width()), 15);
    EXPECT_EQ(850 - (a["BTNOther"].x() + a["BTNOther"].width()), 67);
    EXPECT_LT(a["AccountFilter(0)"].y() + 22, 0) << "the filter buttons never come into view";
    // Takes the larger of the layout's hint and the explicit minimum, as either of them may be
    // what holds the window at 850.
    EXPECT_EQ(window.minimumSizeHint().expandedTo(window.minimumSize()).width() >= 850, true);
}

// The window has to be shown first, since isVisible is false for every child of a window that is
// not on screen. The checks for hidden controls would then prove nothing.
TEST_F(WinMainLayoutTest, CreationStateOfTheControls) {
    WinMain window;
    window.openSteps();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWorkDeadlineMs));
    EXPECT_EQ(window.PagePanel1->currentIndex(), 0);
    // Only the register and its totals bar show on the right.
    for (QWidget* w : {static_cast<QWidget*>(window.ListTransactions), static_cast<QWidget*>(window.CanvTotals)})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    for (QWidget* w : {static_cast<QWidget*>(window.ComboingField), static_cast<QWidget*>(window.EditingField),
                       static_cast<QWidget*>(window.ProgressWheel1), static_cast<QWidget*>(window.STNoResults),
                       static_cast<QWidget*>(window.ProgressWheel2), static_cast<QWidget*>(window.STNoResultsContacts),
                       static_cast<QWidget*>(window.LBSearch), static_cast<QWidget*>(window.LBPeople),
                       static_cast<QWidget*>(window.CanvOverview), static_cast<QWidget*>(window.POPYear),
                       static_cast<QWidget*>(window.EDSearchField)})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    // Shares its rectangle with EDSearchField, so exactly one of the two may show.
    EXPECT_TRUE(window.NSSearchFieldControlMBS1->isVisible());

    QStringList headings;
    for (int i = 0; i < window.ListTransactions->ColumnCount(); ++i)
        headings << window.ListTransactions->Heading(i);
    // "Account" stands at positions 0 and 4. The first of these columns is hidden, as checked
    // next, so the user sees the heading once.
    EXPECT_EQ(headings, (QStringList{"Account", "Date", "Num", "Payee", "Account", "Payment", QString::fromUtf8("√"),
                                     "Deposit", "Cur", "Balance"}));
    EXPECT_TRUE(window.ListTransactions->isColumnHidden(0));

    // An index outside the existing buttons gives a null pointer, which callers have to check.
    EXPECT_EQ(window.AccountFilter(-1), nullptr);
    EXPECT_EQ(window.AccountFilter(4), nullptr);
    EXPECT_EQ(window.AccountFilter(0)->text(), "All Dorivori");
    EXPECT_EQ(window.BTNNew->text(), "+");
    EXPECT_EQ(window.BTNOther->text(), "...");
    EXPECT_EQ(window.POPPeopleFilter->count(), 5);
    // With a count of zero there is nothing to review, so the button is disabled but keeps its
    // text.
    EXPECT_EQ(window.PBReviewPendingRecur->text(), "Recurred Items: 0");
    EXPECT_FALSE(window.PBReviewPendingRecur->isEnabled());
    // In milliseconds, so ten minutes. It repeats, unlike Timer2, which fires once after a second.
    EXPECT_EQ(window.TMrecurringtrans->interval(), 600000);
    EXPECT_FALSE(window.TMrecurringtrans->isSingleShot());
    EXPECT_TRUE(window.TMrecurringtrans->isActive());
    EXPECT_EQ(window.Timer2->interval(), 1000);
    EXPECT_TRUE(window.Timer2->isSingleShot());
    EXPECT_EQ(window.TimerCheckUpdateAccountListBalances->interval(), 1000);
}

// The whole window with the sample company open. Set TALLYMOOR_PICTURES_DIR
// to keep the picture for a look.
TEST_F(WinMainLayoutTest, RendersTheWholeWindowWithASampleCompany) {
    // Pinned before the sample data is inserted, because the year 2026 expected in the strip below
    // follows from this date.
    PinnedClock clock(2026, 6, 15);
    PinnedLocale locale("en_US");
    TempCompanyFile file;
    // Takes the middle of the range instead of a random number, so 1 to 10 gives 5 and the picture
    // has the same figures on each run.
    SampleData::Insert(file.db(), [](int low, int high) { return (low + high) / 2; });
    file.db().commit();
    ASSERT_TRUE(ModYearSplit::PutYearsIntoTransactions());
    ASSERT_TRUE(ModYearSplit::ProcessAndSplitYears(true));
    Globals::SaveCompanySetting("CompanyName", "Harbour Books");
    WinMain::installHooks();
    // The test creates no WinMain itself. The window it looks up below has to come from this call
    // through the hooks installed just before.
    AppServices::instance().IRFLoadDorivori();
    AppCore::instance().opening.updateCompanyName();
    WinMain* window = WinMain::existing();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kWorkDeadlineMs));
    window->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), "Tallymoor (Harbour Books)");
    EXPECT_EQ(window->CanvToolbarBackground_WantsText(), "2026");

    const QImage image = window->grab().toImage();
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR")
                               ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                               : prefsDir.path();
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(QDir(folder).filePath("WinMain.png")));
    // The pop-up button is drawn where the hidden pop-up stands.
    const QPoint strip = window->CanvToolbarBackground->mapTo(window, QPoint(0, 0));
    EXPECT_EQ(window->CanvToolbarBackground->PopupLeft, 291);
    EXPECT_EQ(window->CanvToolbarBackground->PopupRight, 291 + 131);
    // Both points lie on row 20 of the strip, one inside the button at x 351 and one on the bare
    // strip at 600. On the same row, a vertical shading of the strip cannot be mistaken for the
    // button.
    EXPECT_NE(image.pixelColor(strip + QPoint(291 + 60, 10 + 10)), image.pixelColor(strip + QPoint(600, 20)));
    // No band between the menu bar and the strip.
    EXPECT_EQ(strip.y(), window->menuWidget()->geometry().bottom() + 1);
    // Closed here because the company file is a local that goes away at the end of the test,
    // before TearDown would destroy the window.
    WinMain::destroyInstance();
}

}  // namespace
