#include "AppFakes.h"

#include "base/OpenCompany.h"
#include "controls/RowTags.h"
#include "controls/ui/alternatelistbox.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/ModYearSplit.h"
#include "data/THRcalculateAccountBalance.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/THRSearch.h"
#include "mainwindow/ui/SearchAndPeoplePages.h"
#include "mainwindow/ui/WinMain.h"
#include "register/ui/LBTransactionViewer.h"
#include "settings/ui/WinCompanySettings.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

namespace {

// A company opened the program's way with its main window, the year pop-up
// on "All Time" and the bank's register showing, whose fiscal year then
// starts in another month.
class FiscalYearRoadsTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        services().ShowMainWindow = [] {};
        core().LoadAccountTypes();
    }
    void TearDown() override {
        if (WinCompanySettings* w = WinCompanySettings::existing()) {
            w->IsFinished = true;
            delete w;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WinMain::destroyInstance();
        ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllYears;
        AppHomeTest::TearDown();
    }
    static void settle() {
        StoredBalanceWorkers::instance().waitForAll();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // The payees the register lists.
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
    const QString file = path(QStringLiteral("Years.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    qint64 bank = 0;
    {
        LedgerBuilder ledger;
        bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank")});
        const qint64 supplies = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Supplies")});
        const qint64 yard = ledger.person({.first = QStringLiteral("Lumber"), .last = QStringLiteral("Yard")});
        const qint64 shop = ledger.person({.first = QStringLiteral("Paint"), .last = QStringLiteral("Shop")});
        ledger.transaction({.from = bank, .to = supplies, .amount = 40, .date = "2025-05-10 00:00:00", .payee = yard,
                            .memo = QStringLiteral("Lumber for the shed")});
        ledger.transaction({.from = bank, .to = supplies, .amount = 15, .date = "2025-02-10 00:00:00", .payee = shop,
                            .memo = QStringLiteral("Lumber stain")});
        Globals::WriteCompanySetting(core().db(), BalancesPending::kSettingName, true);
        ASSERT_TRUE(core().OrdersDB->commit());
    }
    OpenCompany::instance().CloseCompanyFile();
    core().OrdersDB.reset();
    ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllTime;
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    WinMain& window = *WinMain::instance();
    window.ListDorivori->waitForBalances();
    settle();
    ASSERT_EQ(window.POPYear->currentText(), QStringLiteral("All Time"));
    window.ListDorivori->setListIndex(int(AccountListCommands::rowOfAccount(*window.ListDorivori, bank)));
    ASSERT_TRUE(waitFor([&] {
        return listedPayees(*window.ListTransactions) == QStringList{"Paint Shop", "Lumber Yard"};
    })) << listedPayees(*window.ListTransactions).join(',').toStdString();

    auto* settings = openFromMenu<WinCompanySettings>(QStringLiteral("CompanyCompanySettings"));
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
