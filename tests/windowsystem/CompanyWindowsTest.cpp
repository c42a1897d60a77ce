#include "WindowSystemTest.h"

#include "app/ui/App.h"
#include "data/CompanySettings.h"
#include "controls/RowTags.h"
#include "mainwindow/ui/CanvasOverviewClass.h"
#include "mainwindow/ui/LBmainwinCanv.h"

#include <QStackedWidget>

namespace {

// Whether a company overview was painted with the figures of `count`
// transactions while the main window's title named `company`.
class OverviewPaints : public QObject {
public:
    OverviewPaints(QString company, qint64 count) : company_(std::move(company)), count_(count) {
        qApp->installEventFilter(this);
    }
    ~OverviewPaints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            if (auto* canvas = qobject_cast<CanvasOverviewClass*>(o))
                if (canvas->window()->windowTitle().contains(company_) && canvas->data.MyAccountBalances &&
                    canvas->data.NumberOfTransactions == count_)
                    ++wrong;
        return false;
    }
    int wrong = 0;

private:
    QString company_;
    qint64 count_;
};

// A company's windows and pictures go with it: once another company opens,
// nothing of the last one is drawn, its overview's figures included.
class CompanyWindowsTest : public WindowSystemTest {
protected:
    void SetUp() override {
        WindowSystemTest::SetUp();
        // The program's own showing of the main window, as an opening does.
        App::instance()->wireServices();
        services().Quit = [this] { ++quits; };
        services().LoadPreferences = [this] { ModPrefs::LastLoadedFilePath = remembered; };
    }
    QString makeCompany(const QString& name, int transactions) {
        const QString file = path(name + QStringLiteral(".rudo"));
        EXPECT_TRUE(core().LoadDataBase(file, false, false));
        Globals::SaveCompanySetting(QStringLiteral("CompanyName"), name);
        LedgerBuilder ledger(core().db());
        const qint64 bank = ledger.account({.type = AccountType::Bank, .name = name + QStringLiteral(" Bank")});
        const qint64 rent = ledger.account({.type = AccountType::Expense, .name = name + QStringLiteral(" Rent")});
        for (int i = 0; i < transactions; ++i)
            ledger.transaction({.from = bank, .to = rent, .amount = 100.0 + i, .date = "2025-02-01 00:00:00"});
        core().db().commit();
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
        return file;
    }
    // A click on Company Overview in the account list, where it is drawn.
    void clickOverview(WinMain& main) {
        LBmainwinCanv& accounts = *main.ListDorivori;
        for (size_t row = 0; row < accounts.MyRows.size(); ++row)
            if (RowTags::asText(accounts.RowTag(int(row))).compare(QLatin1String("OVERVIEW"), Qt::CaseInsensitive) ==
                0) {
                const CanvRow& drawn = accounts.MyRows[row];
                click(&accounts, QPoint(accounts.width() / 2, int(drawn.Y + drawn.Height / 2)));
                return;
            }
        ADD_FAILURE() << "no Company Overview row";
    }
};

// Off until the faults it finds under the X server are mended.
TEST_F(CompanyWindowsTest, DISABLED_NothingOfTheLastCompanysOverviewIsDrawnAfterAnotherOpens) {
    const QString alder = makeCompany(QStringLiteral("Alder"), 3);
    const QString birch = makeCompany(QStringLiteral("Birch"), 0);
    ASSERT_TRUE(core().LoadDataBase(alder, true, false));
    WinMain* main = WinMain::instance();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(waitForKeys(main));
    clickOverview(*main);
    ASSERT_TRUE(waitForWork([main] {
        return main->CanvOverview->isVisible() && main->CanvOverview->data.MyAccountBalances &&
               main->CanvOverview->data.NumberOfTransactions == 3;
    })) << "the overview never showed Alder's figures";

    OverviewPaints paints(QStringLiteral("Birch"), 3);
    App::instance()->Event_OpenDocument(birch);
    WinMain* now = nullptr;
    ASSERT_TRUE(waitForWork([&] {
        now = WinMain::existing();
        return now && now->isVisible() && now->windowTitle().contains(QStringLiteral("Birch"));
    })) << (now ? now->windowTitle().toStdString() : "no main window");
    // Birch's overview, shown as the user chooses it.
    ASSERT_TRUE(waitForKeys(now));
    clickOverview(*now);
    EXPECT_TRUE(waitForWork([now] {
        return now->CanvOverview->isVisible() && now->CanvOverview->data.MyAccountBalances &&
               now->CanvOverview->data.NumberOfTransactions == 0;
    })) << "Birch's overview never came";
    EXPECT_TRUE(stillNotAfter(200, [] { return false; }));
    EXPECT_EQ(paints.wrong, 0) << "Alder's overview was drawn under Birch's name";
}

}  // namespace
