// The report window: what choosing a report does to the other controls, the
// deferred refresh, the currency rows, scrolling, resizing and printing.

#include "ReportFixture.h"

#include "app/AppCore.h"
#include "base/AppServices.h"
#include "companyfile/SampleData.h"
#include "controls/DateRangePresets.h"
#include "controls/ui/DateSelectorPopup.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/ProgressWheel.h"
#include "controls/ui/SelectAllEditField.h"
#include "data/AccountBalances.h"
#include "data/AccountType.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "reports/ReportChoice.h"
#include "reports/ui/CanvReports.h"
#include "reports/ui/WinReport.h"
#include "support/Trace.h"
#include "support/Waits.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace ReportTypes;

namespace {

// Tests open windows through open, which records each one for TearDown. The currency list and
// default are set through static calls and outlive a window, so their values are taken when the
// fixture is built and put back after every test.
class ReportWindowTest : public ReportTest {
protected:
    void TearDown() override {
        // A QPointer turns null when its window is destroyed elsewhere, and deleting null does
        // nothing, so a window that has already gone is not deleted twice.
        for (const QPointer<WinReport>& w : windows)
            delete w.data();
        ModCurrency::setcurrencies(savedCurrencies);
        ModCurrency::setdefaultcurrency(savedDefault);
    }

    // Commits first, so the rows the test has just written are no longer in an open transaction
    // when the window starts to read. The default account -1 is also what the canvas holds in
    // accountfor while no account is chosen.
    WinReport* open(int type, qint64 account = -1) {
        file.db().commit();
        WinReport* w = WinReport::OpenReport(type, account);
        windows << w;
        return w;
    }
    // Waits for the drawing under way to be put on the screen.
    static bool drawn(QSignalSpy& ended) { return ended.wait(kWorkDeadlineMs); }
    // Expected and typed dates go through the program's own formatter, so the tests do not depend
    // on how a day is written out.
    static QString dayText(int y, int m, int d) { return ModDataDoers::FRMDate(QDateTime(QDate(y, m, d), QTime(0, 0))); }

    QList<QPointer<WinReport>> windows;
    // Both member initialisers run before the test body, so they hold the state from before any
    // test changed the currencies.
    QList<QStringList> savedCurrencies = ModCurrency::currencies();
    QString savedDefault = ModCurrency::defaultcurrency();
};

TEST_F(ReportWindowTest, IsLaidOutWithItsRowsAndCaptions) {
    WinReport* w = open(0);
    EXPECT_EQ(w->windowTitle(), "Tallymoor Report");
    EXPECT_EQ(w->PopupMenu1->count(), 19);
    for (int i = 0; i < 19; ++i) {
        // Five of the 19 rows are separators with empty text, which leaves 14 reports. The row
        // number doubles as the report type, so a separator moved by one place would shift the
        // types after it.
        const bool separator = i == 3 || i == 7 || i == 11 || i == 13 || i == 17;
        EXPECT_EQ(w->PopupMenu1->itemText(i).isEmpty(), separator) << i;
    }
    EXPECT_EQ(w->PopupMenu1->itemText(15), "Profit and Loss Standard");
    EXPECT_EQ(w->PopupDateSelector->count(), 18);
    EXPECT_EQ(w->PopupMenu11->currentText(), "Default");
    EXPECT_EQ(w->PushButton1->text(), "Exclude Dorivori...");
    EXPECT_EQ(w->CheckBox1->text(), "Show Individual Items");
    EXPECT_TRUE(w->datefromfield->isdatefield);
    EXPECT_EQ(w->PopupDateSelector->mydatetofield, w->datetofield);
    EXPECT_EQ(w->Canvas1->myscrolly, w->ScrollBar1);
    EXPECT_EQ(w->Canvas1->myscrollx, w->ScrollBar2);
    EXPECT_EQ(w->Canvas1->myreportwin, w);
    for (QScrollBar* bar : {w->ScrollBar1, w->ScrollBar2}) {
        // One bar step stands for 10 pixels of the picture, so a page step of 20 moves it by 200.
        EXPECT_EQ(bar->singleStep(), 1);
        EXPECT_EQ(bar->pageStep(), 20);
    }
}

TEST_F(ReportWindowTest, FontSizesSetTheCanvasAndDrawAtOnce) {
    WinReport* w = open(0);
    QSignalSpy started(w->Canvas1, &CanvReports::loadingStarted);
    // The order matters: the menu starts on Default, and setting a combo box to its current row
    // signals no change. Going to row 0, back to Default and then to row 6 makes three real
    // changes.
    const std::pair<int, int> rows[] = {{0, 3}, {ReportChoice::FontRowDefault, 0}, {6, -3}};
    for (auto [row, adjust] : rows) {
        w->PopupMenu11->setCurrentIndex(row);
        EXPECT_EQ(w->Canvas1->fontadjust, adjust) << row;
    }
    // No event loop runs between the choices and this count, so each drawing must have started
    // inside setCurrentIndex and not through the deferred refresh.
    EXPECT_EQ(started.size(), 3);
}

// What the controls must look like after one row is chosen. The cases run in sequence on a single
// window, so a preset or period set by one case carries over into the next.
struct TypeCase {
    int row;
    bool stopVisible, stopEnabled, presetEnabled, itemsEnabled, itemsChecked;
    int preset;
    bool accountsEnabled;
};

TEST_F(ReportWindowTest, ChoosingATypeSetsTheOtherControls) {
    // Created before Advertising, so the order by name differs from the order of creation:
    // Advertising is row 0 of the account menu and checking is row 1.
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "checking"});
    ledger.account({.type = AccountType::Expense, .name = "Advertising"});
    WinReport* w = open(0);
    // isVisible is false for any child of a hidden window, so the visibility checks below need the
    // window on screen.
    w->show();
    const TypeCase cases[] = {
        // balance sheet: one day, today, no items, the preset locked
        {14, false, false, false, false, false, ReportChoice::PresetToday, false},
        // leaving it makes everything usable again and keeps the period
        {0, true, true, true, true, true, ReportChoice::PresetToday, false},
        // cash flows: no items, the period as it was
        {16, true, true, true, false, false, ReportChoice::PresetToday, false},
        // specific account: the first account by name, ignoring case
        {12, true, true, true, true, true, ReportChoice::PresetToday, true},
        {18, true, true, true, true, true, ReportChoice::PresetToday, false},
    };
    for (const TypeCase& c : cases) {
        // Ticked again before each choice, so an unticked box afterwards is the work of the chosen
        // type. Types 14 and 16 clear it, the others leave it alone.
        w->CheckBox1->setChecked(true);
        w->PopupMenu1->setCurrentIndex(c.row);
        EXPECT_EQ(w->datetofield->isVisible(), c.stopVisible) << c.row;
        EXPECT_EQ(w->StaticText2->isVisible(), c.stopVisible) << c.row;
        EXPECT_EQ(w->datetofield->isEnabled(), c.stopEnabled) << c.row;
        EXPECT_TRUE(w->datefromfield->isEnabled()) << c.row;
        EXPECT_EQ(w->PopupDateSelector->isEnabled(), c.presetEnabled) << c.row;
        EXPECT_EQ(w->CheckBox1->isEnabled(), c.itemsEnabled) << c.row;
        EXPECT_EQ(w->CheckBox1->isChecked(), c.itemsChecked) << c.row;
        EXPECT_EQ(w->PopupDateSelector->currentIndex(), c.preset) << c.row;
        EXPECT_EQ(w->PopupMenu2->isEnabled(), c.accountsEnabled) << c.row;
        EXPECT_EQ(w->Canvas1->reporttype, c.row);
        if (c.accountsEnabled) {
            EXPECT_EQ(w->PopupMenu2->count(), 2);
            EXPECT_EQ(w->PopupMenu2->currentText(), "Advertising");
        } else {
            // Row 18 comes straight after Specific Account, so this also proves that leaving that
            // report empties the menu and drops the account chosen there.
            EXPECT_EQ(w->PopupMenu2->count(), 0) << c.row;
            EXPECT_EQ(w->Canvas1->accountfor, -1) << c.row;
        }
    }
    // Today in both fields, and the balance sheet reads the first.
    EXPECT_EQ(w->datefromfield->text(), dayText(2025, 6, 15));
    // The end field was hidden when the balance sheet chose Today, yet it was filled too, so the
    // reports that show it again start with a complete period.
    EXPECT_EQ(w->datetofield->text(), dayText(2025, 6, 15));

    // A refill keeps the account chosen.
    w->PopupMenu1->setCurrentIndex(12);
    w->PopupMenu2->setCurrentIndex(1);
    EXPECT_EQ(w->Canvas1->accountfor, bank);
    // Without the kept choice the refill would fall back to the first name, Advertising, and the
    // canvas would report on another account than the user picked.
    w->irfloadaccountmenu();
    EXPECT_EQ(w->PopupMenu2->currentText(), "checking");
}

TEST_F(ReportWindowTest, LoadingAReportTypeSetsUpTheWindow) {
    const qint64 first = ledger.account({.type = AccountType::Bank, .name = "Alpha"});
    const qint64 second = ledger.account({.type = AccountType::Bank, .name = "beta"});

    WinReport* cash = open(CashFlows);
    EXPECT_EQ(cash->PopupMenu1->currentIndex(), CashFlows);
    // Opening Cash Flows through OpenReport sets This Month, whereas choosing the same row by hand
    // leaves the period as it was. With today at 15 June 2025 the month runs from 1 to 30 June.
    EXPECT_EQ(cash->PopupDateSelector->currentIndex(), ReportChoice::PresetThisMonth);
    EXPECT_EQ(cash->datefromfield->text(), dayText(2025, 6, 1));
    EXPECT_EQ(cash->datetofield->text(), dayText(2025, 6, 30));
    EXPECT_FALSE(cash->CheckBox1->isEnabled());

    // Every report starts drawing at once, the first row included.
    WinReport* taxable = open(TaxableIncome);
    // The menu already stands on its first row when the window is made, so nothing may rely on a
    // change of index to start the drawing. The drawing runs on a thread of its own and may be
    // over by now, hence either state is accepted.
    EXPECT_TRUE(taxable->Canvas1->myprocthread.runningnow() || taxable->Canvas1->myprocthread.HasFinishedLoading);
    EXPECT_EQ(taxable->PopupDateSelector->currentIndex(), 0);
    EXPECT_TRUE(taxable->datefromfield->text().isEmpty());

    // Pairs of the account asked for and the account expected. 9999 belongs to no account and
    // falls back to Alpha, the first by name.
    const std::pair<qint64, qint64> accounts[] = {{second, second}, {first, first}, {9999, first}};
    for (auto [asked, shown] : accounts) {
        WinReport* w = open(SpecificAccount, asked);
        // With no row selected the value becomes -1, which matches none of the expected accounts,
        // so an empty menu fails here.
        EXPECT_EQ(w->PopupMenu2->currentIndex() >= 0 ? w->Canvas1->accountfor : -1, shown) << asked;
        EXPECT_TRUE(w->PopupMenu2->isEnabled());
    }

    // Not a report type: the laid-out state, no currency rows.
    WinReport* none = open(19);
    // 19 is one past the last menu row, 18. The window still opens, but it selects nothing, loads
    // no currencies and starts no drawing.
    EXPECT_EQ(none->PopupMenu1->currentIndex(), 0);
    EXPECT_EQ(none->PopCurrency->count(), 0);
    EXPECT_FALSE(none->Canvas1->myprocthread.runningnow());
}

TEST_F(ReportWindowTest, APresetAndTypingDrawOnceAfterTheLastChange) {
    WinReport* w = open(AllExpenses);
    w->show();
    // Made after the window was opened, so the drawing that opening itself starts is not counted.
    QSignalSpy started(w->Canvas1, &CanvReports::loadingStarted);
    QSignalSpy fired(w->Timer1, &QTimer::timeout);

    // A preset writes both fields: one deferred refresh.
    w->PopupDateSelector->setCurrentIndex(DateRangePresets::LastMonth);
    // Both date fields have changed by now, but only the timer may start the drawing. Drawing from
    // each field's change would give two, the first with a mixed period.
    EXPECT_EQ(started.size(), 0);
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_TRUE(w->Timer1->isSingleShot());
    EXPECT_EQ(w->Timer1->interval(), 1000);
    ASSERT_TRUE(fired.wait(kWorkDeadlineMs));
    // wait returns after the timeout has been delivered, so the refresh it triggers has already
    // begun and can be counted without a further wait.
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(w->Canvas1->startdate.date(), QDate(2025, 5, 1));
    EXPECT_EQ(w->Canvas1->stopdate.date(), QDate(2025, 5, 31));

    // Typing turns the preset to Custom before the key lands, and the
    // keystrokes only restart the count.
    QList<int> presetAtChange;
    // Records the preset as it stands at every text change. The first entry shows whether the
    // switch to Custom came before the edit or only as a result of it.
    QObject::connect(w->datetofield, &QLineEdit::textChanged, w,
                     [&] { presetAtChange << w->PopupDateSelector->currentIndex(); });
    w->datetofield->setFocus();
    w->datetofield->selectAll();
    // The old date is selected, so the first key replaces it and the rest append. Each key changes
    // the text and starts the 1000 ms again, so the count of drawings stays at 1 until the typing
    // stops.
    QTest::keyClicks(w->datetofield, dayText(2025, 5, 20));
    ASSERT_FALSE(presetAtChange.isEmpty());
    EXPECT_EQ(presetAtChange.first(), ReportChoice::PresetCustom);
    EXPECT_EQ(started.size(), 1);
    ASSERT_TRUE(fired.wait(kWorkDeadlineMs));
    EXPECT_EQ(started.size(), 2);
    EXPECT_EQ(w->Canvas1->stopdate.date(), QDate(2025, 5, 20));

    // An arrow key changes no text but still switches the preset.
    w->PopupDateSelector->setCurrentIndex(ReportChoice::PresetThisMonth);
    // This Month was chosen again just before, because typing had left the preset on Custom and a
    // second switch would not show.
    QTest::keyClick(w->datefromfield, Qt::Key_Left);
    EXPECT_EQ(w->PopupDateSelector->currentIndex(), ReportChoice::PresetCustom);

    // An unreadable date leaves that end of the period open.
    w->datefromfield->setText(QStringLiteral("soon"));
    // Read with no wait in between: the canvas takes its dates from the fields as soon as the text
    // changes, and only the drawing is put off.
    EXPECT_FALSE(w->Canvas1->startdate.isValid());
    const QStringList trace = recordedTrace();
    EXPECT_TRUE(trace.contains("00501-0021"));
    EXPECT_TRUE(trace.contains("00501-0022"));
}

TEST_F(ReportWindowTest, CurrencyRowsDoNotDrawButAChoiceDoes) {
    // The first ID differs from the default set below only in case, so the match has to ignore
    // case. The canvas then holds the ID as the list spells it, cu-1111.
    ModCurrency::setcurrencies({{"cu-1111", "$", "USD", "1"}, {"CU-2222", "€", "EUR", "0.9"}});
    ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
    WinReport* w = open(AllIncome);
    // Two fixed rows, the transaction currency and a separator, come before the currencies: 2 + 2
    // = 4. The first currency is therefore row 2.
    ASSERT_EQ(w->PopCurrency->count(), 4);
    EXPECT_EQ(w->PopCurrency->itemText(0), "Transaction Currency");
    EXPECT_TRUE(w->PopCurrency->itemText(1).isEmpty());
    EXPECT_EQ(w->PopCurrency->itemText(2), "$ (USD) DEFAULT");
    EXPECT_EQ(w->PopCurrency->itemText(3), "€ (EUR)");
    EXPECT_EQ(w->PopCurrency->currentIndex(), 2);
    EXPECT_EQ(w->Canvas1->DisplayedCurrency, "cu-1111");

    QSignalSpy started(w->Canvas1, &CanvReports::loadingStarted);
    // The argument names the currency to select, again ignoring case. Refilling the menu moves its
    // current row, and that must not be taken for a choice by the user.
    w->loadcurrencies(QStringLiteral("cu-2222"));
    EXPECT_EQ(w->Canvas1->DisplayedCurrency, "CU-2222");
    EXPECT_FALSE(w->LoadingCurrencies);
    EXPECT_EQ(started.size(), 0);
    w->PopCurrency->setCurrentIndex(0);
    // The first row stands for no single currency, so the canvas gets the word trans where the
    // other rows give an ID.
    EXPECT_EQ(w->Canvas1->DisplayedCurrency, "trans");
    EXPECT_EQ(started.size(), 1);

    ModCurrency::setcurrencies({});
    // Only the two fixed rows remain and the selection falls to the first. The count stays at 1,
    // so losing all currencies does not draw either.
    w->loadcurrencies(QString());
    EXPECT_EQ(w->PopCurrency->count(), 2);
    EXPECT_EQ(w->PopCurrency->currentIndex(), 0);
    EXPECT_EQ(started.size(), 1);
}

// A company whose All Expenses report is several screens long.
class ScrollingReportTest : public ReportWindowTest {
protected:
    void SetUp() override {
        const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        // Amounts run from 1 to 60, which gives a total of 60 * 61 / 2 = 1830 for the printing
        // test. The two-digit numbers keep the names in numeric order, with Expense 59 last.
        for (int a = 0; a < 60; ++a) {
            const qint64 expense =
                ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Expense %1").arg(a, 2, 10, QChar('0'))});
            ledger.transaction({.from = bank, .to = expense, .amount = 1.0 + a, .date = "2025-02-01 00:00:00"});
        }
    }
    WinReport* shown() {
        WinReport* w = open(AllExpenses);
        // Stops a deferred refresh left over from opening, which would otherwise start a second
        // drawing in the middle of a test and upset its counts.
        w->Timer1->stop();
        QSignalSpy ended(w->Canvas1, &CanvReports::loadingEnded);
        w->show();
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
        EXPECT_TRUE(drawn(ended));
        return w;
    }
};

TEST_F(ScrollingReportTest, BarsAndWheelScrollAndThePositionSurvivesARedraw) {
    WinReport* w = shown();
    CanvReports* canvas = w->Canvas1;
    EXPECT_FALSE(w->ProgressWheel1->isVisible());
    EXPECT_FALSE(w->StaticText3->isVisible());
    ASSERT_GT(canvas->mypictheight, canvas->height());
    // The bar counts in tens of pixels and starts at the canvas height, not at 0, so the scroll
    // position is the value less the minimum. With a canvas of 500 and a picture of 1300 it runs
    // from 50 to 130, and its 80 steps bring the picture's end to the canvas's lower edge.
    EXPECT_EQ(w->ScrollBar1->minimum(), canvas->height() / 10);
    EXPECT_EQ(w->ScrollBar1->maximum(), canvas->mypictheight / 10);

    // The bars move one axis each.
    canvas->scrollto(4, 0);
    w->ScrollBar1->setValue(w->ScrollBar1->minimum() + 7);
    EXPECT_EQ(canvas->currentscrolly, 7);
    EXPECT_EQ(canvas->currentscrollx, 4);
    // The picture is as wide as the canvas, so without a wider range the bar would clamp the 3 set
    // next.
    w->ScrollBar2->setRange(0, 10);  // as for a report wider than the canvas
    w->ScrollBar2->setValue(3);
    EXPECT_EQ(canvas->currentscrollx, 3);
    EXPECT_EQ(canvas->currentscrolly, 7);

    // One notch toward the user: 10 px down; never beyond the range.
    const QPointF at(20, 20);
    // Qt counts 120 units of angle per notch, negative when turned toward the user. sendEvent
    // returns only after the canvas has handled the event, so the position can be read at once.
    const auto turn = [&](int delta) {
        QWheelEvent e(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas, &e);
    };
    turn(-120);
    EXPECT_EQ(canvas->currentscrolly, 8);
    // Fifty notches up from position 8 would end at -42; the position has to stop at 0.
    turn(120 * 50);
    EXPECT_EQ(canvas->currentscrolly, 0);
    EXPECT_EQ(w->ScrollBar1->value(), w->ScrollBar1->minimum());
    turn(-120 * 1000);
    EXPECT_EQ(w->ScrollBar1->value(), w->ScrollBar1->maximum());

    // The picture is painted from the scroll position.
    w->ScrollBar1->setValue(w->ScrollBar1->minimum() + 5);
    w->ScrollBar2->setValue(1);
    QImage shot(canvas->size(), QImage::Format_ARGB32);
    // Red marks every pixel the canvas leaves unpainted. The empty render flags below keep Qt from
    // filling in the window background over it.
    shot.fill(Qt::red);
    canvas->render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
    // Positions 1 and 5 are 10 and 50 pixels into the picture. Shifted by 10, a picture as wide as
    // the canvas leaves the last 10 columns bare, so the comparison stops short of them and the
    // red pixel is looked for there.
    const QImage expected = canvas->mydrawpict.copy(10, 50, canvas->width() - 10, canvas->height());
    EXPECT_EQ(shot.copy(0, 0, canvas->width() - 10, canvas->height()).convertToFormat(expected.format()), expected);
    EXPECT_EQ(shot.pixelColor(canvas->width() - 3, 3), QColor(Qt::red));  // past the picture's right edge

    // A redraw keeps the position.
    QSignalSpy ended(canvas, &CanvReports::loadingEnded);
    canvas->redraw();
    // The event loop has not run since redraw, so the end of the drawing cannot have been handled
    // yet and the wheel must still be showing.
    EXPECT_TRUE(w->ProgressWheel1->isVisible());
    ASSERT_TRUE(drawn(ended));
    EXPECT_EQ(canvas->currentscrolly, 5);
    EXPECT_EQ(w->ScrollBar1->value(), w->ScrollBar1->minimum() + 5);
}

TEST_F(ScrollingReportTest, AResizeDrawsOnceAtTheNewWidth) {
    WinReport* w = shown();
    QSignalSpy started(w->Canvas1, &CanvReports::loadingStarted);
    QSignalSpy ended(w->Canvas1, &CanvReports::loadingEnded);
    for (int width : {760, 800, 840})
        w->resize(width, w->height());
    // Three resizes in a row only start the settle timer; drawing at each width would repeat the
    // whole report while the user drags the edge.
    EXPECT_EQ(started.size(), 0);
    EXPECT_TRUE(w->resizeSettle->isActive());
    ASSERT_TRUE(drawn(ended));
    EXPECT_EQ(started.size(), 1);
    // The canvas is 15 pixels narrower than the window, so 840 gives 825, and the picture follows
    // the last width and not the first two.
    EXPECT_EQ(w->Canvas1->width(), 840 - 15);
    EXPECT_EQ(w->Canvas1->mydrawpict.width(), w->Canvas1->width());
}

TEST_F(ScrollingReportTest, FilePrintPrintsTheReportOnShowAndCancelPrintsNothing) {
    WinReport* w = shown();
    QSignalSpy ended(w->Canvas1, &CanvReports::loadingEnded);
    w->PopupMenu11->setCurrentIndex(0);  // the font size is printed as on screen
    ASSERT_TRUE(drawn(ended));
    // Command names are matched ignoring case but as a whole: the check printing command begins
    // with the same letters and must be refused.
    EXPECT_TRUE(w->handlesMenuCommand("fileprint"));
    EXPECT_TRUE(w->handlesMenuCommand("FilePrint"));
    EXPECT_FALSE(w->handlesMenuCommand("FilePrintSelectedTransactionasCheck"));
    // Kept to show that laying the report out for paper leaves the picture on the screen at its
    // old height.
    const int height = w->Canvas1->mypictheight;
    const QString path = file.folder() + QStringLiteral("/report.pdf");
    {
        PdfUi ui(path);
        ui.confirm = false;
        EXPECT_FALSE(w->runMenuCommand("FilePrint"));
        EXPECT_EQ(ui.asked, 1);
        EXPECT_EQ(ui.progressShown, 0);
    }
    {
        PdfUi ui(path);
        w->runMenuCommand("FilePrint");
        EXPECT_EQ(ui.asked, 1);
    }
    EXPECT_EQ(w->Canvas1->mypictheight, height);
    const QString text = pdfPages(path).join(QString());
    EXPECT_TRUE(text.contains(QStringLiteral("All Expenses - All Dates")));
    EXPECT_TRUE(text.contains(QStringLiteral("Expense 59")));
    // The sum of 1 to 60, so the total covers every expense and not just those visible on the
    // screen.
    EXPECT_TRUE(text.contains(QStringLiteral("1,830.00")));
}

// The window with the sample company's Profit and Loss Standard. Set
// TALLYMOOR_PICTURES_DIR to keep the picture.
TEST_F(ReportWindowTest, RendersTheProfitAndLossStandardOfASampleCompany) {
    // Always takes the middle of the range in place of a random number, 5 for 1 to 10, so the
    // sample company is the same on every run.
    SampleData::Insert(file.db(), [](int low, int high) { return (low + high) / 2; });
    WinReport* w = open(ProfitAndLossStandard);
    w->Timer1->stop();
    QSignalSpy ended(w->Canvas1, &CanvReports::loadingEnded);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
    ASSERT_TRUE(drawn(ended));
    const QImage image = w->grab().toImage();
    EXPECT_TRUE(savePicture(image, QStringLiteral("WinReport.png"), file.folder()));
    // The report is on show: dark text on the white picture under the line.
    const QPoint canvas = w->Canvas1->mapTo(w, QPoint(0, 0));
    // Counts pixels darker than 100 of 255 in the top 600 by 120 of the canvas. An empty white
    // picture gives 0, while a few lines of text exceed 200.
    int dark = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 600; ++x)
            if (image.pixelColor(canvas + QPoint(x, y)).lightness() < 100)
                ++dark;
    EXPECT_GT(dark, 200);
    EXPECT_EQ(image.pixelColor(canvas + QPoint(700, 300)), QColor(Qt::white));
}

// One account, one balance: a bank row dated before the account's start date
// (a bank file reaching back before the opening) counts both in the balance
// the account list shows and in the balance sheet's, today or at a day the
// user types.
TEST_F(ReportWindowTest, TheBalanceSheetShowsTheBalanceTheAccountListShows) {
    const qint64 bank = ledger.account(
        {.type = AccountType::Bank, .name = "Checking", .startingBalance = 1000, .startDate = "2024-12-01 00:00:00"});
    const qint64 fees = ledger.account({.type = AccountType::Expense, .name = "Fees"});
    ledger.transaction({.from = bank, .to = fees, .amount = 5, .date = "2024-11-20 00:00:00"});
    ledger.transaction({.from = bank, .to = fees, .amount = 10, .date = "2024-12-05 00:00:00"});
    file.db().commit();
    // 1000 - 5 - 10 = 985. Leaving out the row from before the start date would give 990.
    ASSERT_EQ(AccountBalances::GetMyBalance(bank, {}, {}), QStringLiteral("985.00"));

    AppServices::instance().OpenReport(BalanceSheet);
    WinReport* w = nullptr;
    // The service returns no window, so it is looked up among the top-level widgets and then added
    // to the list that TearDown deletes.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<WinReport*>(top))
            w = r;
    ASSERT_TRUE(w);
    windows << w;
    QSignalSpy ended(w->Canvas1, &CanvReports::loadingEnded);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
    ASSERT_TRUE(drawn(ended));
    const auto checkingLine = [&] {
        const QString path = file.folder() + QStringLiteral("/sheet.pdf");
        // Removes the sheet of the previous call, so a print that produced nothing cannot pass on
        // the old text.
        QFile::remove(path);
        {
            PdfUi ui(path);
            w->runMenuCommand("FilePrint");
        }
        for (const QString& line : pdfPages(path).join(QString()).split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("Checking")))
                return line.simplified();
        return QString();
    };
    EXPECT_EQ(checkingLine(), QStringLiteral("Checking 985.00"));

    // The sheet at a day the user types, after both rows.
    QSignalSpy fired(w->Timer1, &QTimer::timeout);
    // Drops the drawing that showed the window, so an entry found later belongs to the typed date.
    ended.clear();
    w->datefromfield->setFocus();
    w->datefromfield->selectAll();
    QTest::keyClicks(w->datefromfield, dayText(2024, 12, 31));
    ASSERT_TRUE(fired.wait(kWorkDeadlineMs));
    // The drawing may end before the wait begins, and wait only notices a signal that is still to
    // come, so an end already recorded is accepted first.
    ASSERT_TRUE(!ended.isEmpty() || drawn(ended));
    EXPECT_EQ(w->Canvas1->startdate.date(), QDate(2024, 12, 31));
    EXPECT_EQ(checkingLine(), QStringLiteral("Checking 985.00"));
}

TEST_F(ReportWindowTest, TheReportCommandsOpenANewWindowEachTime) {
    ASSERT_TRUE(AppServices::instance().OpenReport);
    ASSERT_TRUE(AppServices::instance().OpenAccountReport);
    const qint64 account = ledger.account({.type = AccountType::Bank, .name = "Savings"});
    file.db().commit();
    AppServices::instance().OpenReport(BalanceSheet);
    AppServices::instance().OpenAccountReport(int(account));
    QList<WinReport*> opened;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<WinReport*>(top)) {
            opened << w;
            windows << w;
        }
    // The account window must not replace the first one. The count also relies on earlier tests
    // having deleted their windows.
    ASSERT_EQ(opened.size(), 2);
    QStringList kinds;
    for (WinReport* w : opened)
        kinds << w->PopupMenu1->currentText() + QLatin1Char('/') + w->PopupMenu2->currentText();
    // Qt promises no order for top-level widgets, so the texts are sorted before they are
    // compared. The balance sheet has no account, which leaves nothing after its slash.
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{"Balance Sheet/", "Specific Account/Savings"}));
}

}  // namespace
