#include "OpenedCompanyTest.h"

#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "data/ModYearSplit.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/THRSearch.h"
#include "mainwindow/ui/SearchAndPeoplePages.h"
#include "register/ui/LBTransactionViewer.h"
#include "mainwindow/ui/CanvasToolbarBackgroundClass.h"
#include "settings/ui/WinProcessYears.h"
#include "support/Pins.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QLineEdit>
#include <QTest>

namespace {

// The company opened with the year pop-up on "All Time" and the bank's
// register showing; its fiscal year then starts in another month.
class FiscalYearRoadsTest : public OpenedCompanyTest {
protected:
    void TearDown() override {
        ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllYears;
        OpenedCompanyTest::TearDown();
    }
    // The payees of the rows the register lists.
    static QStringList listedPayees(LBTransactionViewer& reg) {
        QStringList out;
        for (int row = 0; row < reg.ListCount(); ++row)
            if (reg.CellTag(row, 0).toLongLong() > 0) out << reg.Cell(row, 3);
        return out;
    }

    // Opened with the bank, two purchases of lumber (February and May 2025)
    // and "All Time" chosen.
    qint64 openWithLumber(const QString& name) {
        qint64 bank = 0;
        openWith(name, QStringLiteral("1.10"), [&bank](LedgerBuilder& ledger) {
            // "All Time" chosen in the last session.
            ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllTime;
            bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank")});
            const qint64 supplies = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Supplies")});
            const qint64 yard = ledger.person({.first = QStringLiteral("Lumber"), .last = QStringLiteral("Yard")});
            const qint64 shop = ledger.person({.first = QStringLiteral("Paint"), .last = QStringLiteral("Shop")});
            ledger.transaction({.from = bank, .to = supplies, .amount = 40, .date = "2025-05-10 00:00:00",
                                .payee = yard, .memo = QStringLiteral("Lumber for the shed")});
            ledger.transaction({.from = bank, .to = supplies, .amount = 15, .date = "2025-02-10 00:00:00",
                                .payee = shop, .memo = QStringLiteral("Lumber stain")});
        });
        return bank;
    }
    // January to April on the settings page, Save on the question, the
    // window closed.
    void startYearsInApril() {
        WinCompanySettings* settings = settingsWindow();
        ASSERT_TRUE(settings);
        ASSERT_EQ(settings->PopFYStart->currentText(), QStringLiteral("January"));
        ui.answers << "Save";
        settings->PopFYStart->setFocus();
        QTest::keyClick(settings->PopFYStart, Qt::Key_A);  // April, the first month with an A
        ASSERT_EQ(settings->PopFYStart->currentText(), QStringLiteral("April"));
        settings->close();
        settle();
    }
    // The search page is the one shown, its row chosen in the account list,
    // and it lists `rows` transactions.
    static bool searchShows(WinMain& window, int rows) {
        LBmainwinCanv& list = *window.ListDorivori;
        if (window.PagePanel1->currentIndex() != 1 || list.ListIndex() == -1 ||
            list.RowTag(list.ListIndex()).toString() != QLatin1String("SEARCHROW"))
            return false;
        int found = 0;
        for (int row = 0; row < window.LBSearch->ListCount(); ++row)
            if (window.LBSearch->RowTag(row).toString() == QLatin1String("TypeTransaction")) ++found;
        return found == rows;
    }
    // The year pop-up of the toolbar pressed, `item` chosen in its menu.
    static void chooseInYearPopup(WinMain& window, const QString& item) {
        const auto shown = std::exchange(WinMain::popUpMenu, [item](QMenu& menu, const QPoint&) -> QAction* {
            for (QAction* a : menu.actions())
                if (!a->isSeparator() && a->text() == item) return a;
            return nullptr;
        });
        CanvasToolbarBackgroundClass& bar = *window.CanvToolbarBackground;
        bar.repaint();
        const QPoint at(int((bar.PopupLeft + bar.PopupRight) / 2), int((bar.PopupTop + bar.PopupBottom) / 2));
        QTest::mousePress(&bar, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, at);
        WinMain::popUpMenu = shown;
    }

    PinnedClock clock{2025, 12, 10};
};

// January to April on the settings page, Save on the question, the window
// closed: the pop-up names the year the pass chose (the one holding today,
// April 2025 to March 2026), and the register lists and the search finds
// that year's rows: of two purchases of lumber, the one in May.
TEST_F(FiscalYearRoadsTest, ANewStartMonthOnTheSettingsPageIsFollowedByThePopUpTheRegisterAndTheSearch) {
    const qint64 bank = openWithLumber(QStringLiteral("Years.rudo"));
    WinMain& window = *WinMain::instance();
    ASSERT_EQ(window.POPYear->currentText(), QStringLiteral("All Time"));
    selectRow([bank](LBmainwinCanv& list, int row) { return AccountListCommands::rowOfAccount(list, bank) == row; });
    ASSERT_TRUE(waitFor([&] {
        return listedPayees(*window.ListTransactions) == QStringList{"Paint Shop", "Lumber Yard"};
    })) << listedPayees(*window.ListTransactions).join(',').toStdString();

    startYearsInApril();
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_EQ(ModYearSplit::CurrentSelectedFiscalYear, 2026);
    EXPECT_EQ(window.POPYear->currentData().toLongLong(), 2026);
    EXPECT_EQ(window.POPYear->currentText(), QStringLiteral("2026"));
    EXPECT_NE(window.POPYear->findData(qint64(2025)), -1);
    // Only the May row falls in the year from April 2025.
    EXPECT_TRUE(waitFor([&] { return listedPayees(*window.ListTransactions) == QStringList{"Lumber Yard"}; }))
        << listedPayees(*window.ListTransactions).join(',').toStdString();

    QTest::keyClicks(window.NSSearchFieldControlMBS1, QStringLiteral("Lumber"));
    SearchAndPeoplePages* pages = SearchAndPeoplePages::of(window);
    ASSERT_TRUE(pages && pages->MySearchThread);
    pages->MySearchThread->waitForAll();
    settle();
    int found = 0;
    for (int row = 0; row < window.LBSearch->ListCount(); ++row)
        if (window.LBSearch->RowTag(row).toString() == QLatin1String("TypeTransaction")) ++found;
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(window.STNoResults->isHidden());
}

// A search for "Lumber" shown in the main window, then the fiscal years
// changed: by a new start month on the settings page, and by Refresh Year
// List after "All Time" was chosen again. Each time the search page stays
// shown, run again for the year now chosen (April 2025 to March 2026, which
// holds the May purchase alone).
TEST_F(FiscalYearRoadsTest, TheSearchShownStaysShownThroughAFiscalYearChangeByEveryRoad) {
    openWithLumber(QStringLiteral("Search.rudo"));
    WinMain& window = *WinMain::instance();
    QTest::keyClicks(window.NSSearchFieldControlMBS1, QStringLiteral("Lumber"));
    ASSERT_TRUE(waitFor([&] { return searchShows(window, 2); })) << "both purchases, All Time";

    startYearsInApril();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(ModYearSplit::CurrentSelectedFiscalYear, 2026);
    EXPECT_TRUE(waitFor([&] { return searchShows(window, 1); })) << "after a new start month";
    EXPECT_EQ(window.NSSearchFieldControlMBS1->text(), QStringLiteral("Lumber"));

    chooseInYearPopup(window, QStringLiteral("All Time"));
    ASSERT_TRUE(waitFor([&] { return searchShows(window, 2); })) << "All Time chosen";
    chooseInYearPopup(window, QStringLiteral("Refresh Year List"));
    // The fiscal-year pass starts from its window's timer and closes it.
    ASSERT_TRUE(waitFor([] { return !WinProcessYears::existing() || !WinProcessYears::existing()->isVisible(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    ASSERT_EQ(ModYearSplit::CurrentSelectedFiscalYear, 2026);
    EXPECT_TRUE(waitFor([&] { return searchShows(window, 1); })) << "after Refresh Year List";
}

}  // namespace
