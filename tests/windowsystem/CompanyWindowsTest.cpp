#include "WindowSystemTest.h"

#include "app/ui/App.h"
#include "data/CompanySettings.h"
#include "controls/RowTags.h"
#include "mainwindow/ui/CanvasOverviewClass.h"
#include "mainwindow/ui/LBmainwinCanv.h"

#include <QStackedWidget>

namespace {

// Whether a company overview drew a figure of `company` (a bar or a
// balance of one of its accounts, each named after it) while the main
// window's title named `other`. What a paint drew is read as it ends: the
// bars it leaves to point at are the ones it drew.
class OverviewPaints : public QObject {
public:
    OverviewPaints(QString company, QString other) : company_(std::move(company)), other_(std::move(other)) {
        qApp->installEventFilter(this);
    }
    ~OverviewPaints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* canvas = qobject_cast<CanvasOverviewClass*>(o);
        if (e->type() != QEvent::Paint || !canvas || delivering_)
            return false;
        delivering_ = true;
        static_cast<QObject*>(canvas)->event(e);
        delivering_ = false;
        if (canvas->window()->windowTitle().contains(other_))
            for (const ChartRegion& drawn : canvas->MyRegions)
                if (drawn.name.contains(company_))
                    wrong << drawn.name;
        return true;
    }
    QStringList wrong;

private:
    QString company_;
    QString other_;
    bool delivering_ = false;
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

// The overview of a company with figures is up; File > Open of another
// company: no paint of the overview under the new company's name draws a
// figure of the last one, before the new figures come or after.
TEST_F(CompanyWindowsTest, NothingOfTheLastCompanysOverviewIsDrawnAfterAnotherOpens) {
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
    const auto drawsAlder = [main] {
        for (const ChartRegion& drawn : main->CanvOverview->MyRegions)
            if (drawn.name.contains(QStringLiteral("Alder")))
                return true;
        return false;
    };
    ASSERT_TRUE(waitForWork(drawsAlder)) << "Alder's overview drew no bar of its accounts";

    OverviewPaints paints(QStringLiteral("Alder"), QStringLiteral("Birch"));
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
    EXPECT_TRUE(paints.wrong.isEmpty()) << "Alder's overview was drawn under Birch's name: "
                                        << paints.wrong.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
