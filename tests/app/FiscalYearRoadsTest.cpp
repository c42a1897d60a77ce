#include "OpenedCompanyTest.h"

#include "controls/ui/alternatelistbox.h"
#include "data/ModYearSplit.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/THRSearch.h"
#include "mainwindow/ui/SearchAndPeoplePages.h"
#include "register/ui/LBTransactionViewer.h"
#include "support/Pins.h"

#include <QComboBox>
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

    PinnedClock clock{2025, 12, 10};
};

// January to April on the settings page, Save on the question, the window
// closed: the pop-up names the year the pass chose (the one holding today,
// April 2025 to March 2026), and the register lists and the search finds
// that year's rows: of two purchases of lumber, the one in May.
TEST_F(FiscalYearRoadsTest, ANewStartMonthOnTheSettingsPageIsFollowedByThePopUpTheRegisterAndTheSearch) {
    qint64 bank = 0;
    openWith(QStringLiteral("Years.rudo"), QStringLiteral("1.10"), [&bank](LedgerBuilder& ledger) {
        // "All Time" chosen in the last session.
        ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllTime;
        bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank")});
        const qint64 supplies = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Supplies")});
        const qint64 yard = ledger.person({.first = QStringLiteral("Lumber"), .last = QStringLiteral("Yard")});
        const qint64 shop = ledger.person({.first = QStringLiteral("Paint"), .last = QStringLiteral("Shop")});
        ledger.transaction({.from = bank, .to = supplies, .amount = 40, .date = "2025-05-10 00:00:00", .payee = yard,
                            .memo = QStringLiteral("Lumber for the shed")});
        ledger.transaction({.from = bank, .to = supplies, .amount = 15, .date = "2025-02-10 00:00:00", .payee = shop,
                            .memo = QStringLiteral("Lumber stain")});
    });
    WinMain& window = *WinMain::instance();
    ASSERT_EQ(window.POPYear->currentText(), QStringLiteral("All Time"));
    selectRow([bank](LBmainwinCanv& list, int row) { return AccountListCommands::rowOfAccount(list, bank) == row; });
    ASSERT_TRUE(waitFor([&] {
        return listedPayees(*window.ListTransactions) == QStringList{"Paint Shop", "Lumber Yard"};
    })) << listedPayees(*window.ListTransactions).join(',').toStdString();

    WinCompanySettings* settings = settingsWindow();
    ASSERT_TRUE(settings);
    ASSERT_EQ(settings->PopFYStart->currentText(), QStringLiteral("January"));
    ui.answers << "Save";
    settings->PopFYStart->setFocus();
    QTest::keyClick(settings->PopFYStart, Qt::Key_A);  // April, the first month with an A
    ASSERT_EQ(settings->PopFYStart->currentText(), QStringLiteral("April"));
    settings->close();
    settle();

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

}  // namespace
