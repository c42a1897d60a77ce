/*
 * Checks the year pop-up at two levels. The plain tests call the YearPopup functions directly with
 * a year list or a tag and compare the rows, the chosen index and the decision that come back. The
 * fixture tests drive a WinMain whose loads are replaced by lambdas that append a word to calls,
 * so a menu choice can be followed to the selected year, the reloads and the saved preferences.
 * The platform services and ShowProcessYears are process-wide, so SetUp puts recorders in and
 * TearDown takes them out again.
 */
#include "MainWindowFixture.h"
#include "base/AppServices.h"
#include "mainwindow/YearPopup.h"
#include "mainwindow/ui/CanvasToolbarBackgroundClass.h"
#include "platform/PlatformServices.h"
#include "support/TempCompanyFile.h"

#include <QComboBox>
#include <QMenu>
#include <QStackedWidget>

#include <functional>
#include <utility>

namespace {

QStringList texts(const YearPopup::Rows& rows) {
    QStringList out;
    for (const auto& r : rows.rows)
        out << r.text;
    return out;
}

TEST(YearPopupTest, RowsHoldTheYearsAndAllTimeWithTheChosenYear) {
    qint64 current = 2015;
    // build takes current by reference and may change it. Here 2015 is in the list, so it stays,
    // and its row is 4: two fixed rows and a separator fill 0 to 2, and 2014 is 3.
    YearPopup::Rows rows = YearPopup::build({2014, 2015}, current);
    EXPECT_EQ(texts(rows), (QStringList{"What is this?", "Refresh Year List", "-", "2014", "2015", "-", "All Time"}));
    EXPECT_EQ(rows.chosen, 4);
    EXPECT_EQ(current, 2015);

    current = 2013;  // a year that no longer exists
    // No row matches 2013, so build writes AllYears back into current and chooses the last row, at
    // index 6.
    rows = YearPopup::build({2014, 2015}, current);
    EXPECT_EQ(current, ModYearSplit::AllYears);
    EXPECT_EQ(rows.chosen, 6);

    current = ModYearSplit::AllTime;
    // Without years their closing separator goes too, which moves the last row up to index 3.
    rows = YearPopup::build({}, current);
    EXPECT_EQ(texts(rows), (QStringList{"What is this?", "Refresh Year List", "-", "All Time"}));
    EXPECT_EQ(current, ModYearSplit::AllTime);
    EXPECT_EQ(rows.chosen, 3);
    // Qt reads a single & in a menu text as the mark of a shortcut letter; doubled, it is shown as
    // a character.
    EXPECT_EQ(YearPopup::menuText("Q&A"), "Q&&A");
}

TEST(YearPopupTest, ChangeDecisions) {
    using YearPopup::Change;
    // A first argument of true outranks the tag: the same 2015 that is ignored here selects a year
    // in the last check.
    EXPECT_EQ(YearPopup::decide(true, 2015), Change::Nothing);
    EXPECT_EQ(YearPopup::decide(false, std::nullopt), Change::Nothing);
    EXPECT_EQ(YearPopup::decide(false, YearPopup::kHelpTag), Change::OpenHelpArticle);
    EXPECT_EQ(YearPopup::decide(false, YearPopup::kRefreshTag), Change::ProcessYears);
    EXPECT_EQ(YearPopup::decide(false, YearPopup::kAllTimeTag), Change::SelectYear);
    EXPECT_EQ(YearPopup::decide(false, 2015), Change::SelectYear);
}

// Keeps each address in opened instead of starting a browser; the other services do nothing or
// return empty values.
class RecordingPlatform : public PlatformServices {
public:
    QList<QUrl> opened;
    HeldKeys heldKeys() override { return {}; }
    QString hardwareAddress() override { return {}; }
    void openUrl(const QUrl& url) override { opened << url; }
    void setClipboardText(const QString&) override {}
    void revealFile(const QString&) override {}
    void openFolder(const QString&) override {}
};

class WinMainYearTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        auto& s = MainWindowSeams::seams();
        // Each recorder adds one word, so calls shows which loads ran and in which order.
        s.LoadTransactions = [this] { calls << "register"; };
        s.StartSearch = [this] { calls << "search"; };
        s.LoadAccountList = [this] { calls << "accountList"; };
        Platform::install(&platform);
        // exchange installs the recorder and hands back the former handler, which TearDown needs.
        keptProcessYears = std::exchange(AppServices::instance().ShowProcessYears,
                                         [this] { calls << "processYears"; });
    }
    void TearDown() override {
        // Both must go before the fixture does: the platform is a member, and the handler's lambda
        // holds this.
        Platform::install(nullptr);
        AppServices::instance().ShowProcessYears = keptProcessYears;
        MainWindowFixture::TearDown();
    }
    // Pops the year menu and chooses the item with this text (none: dismiss).
    void choose(WinMain& window, const QString& text) {
        // Answers at once instead of waiting for a mouse. Separators are noted as "-" and can't be
        // chosen; without a match the result is null.
        WinMain::popUpMenu = [text, this](QMenu& menu, const QPoint&) -> QAction* {
            menuTexts.clear();
            QAction* found = nullptr;
            for (QAction* a : menu.actions()) {
                menuTexts << (a->isSeparator() ? QStringLiteral("-") : a->text());
                if (!a->isSeparator() && a->text() == text)
                    found = a;
            }
            return found;
        };
        // Set as if pressed, so the check below shows that the handler itself releases the button.
        window.CanvToolbarBackground->IsPushed = true;
        window.CanvToolbarBackground_WantsPopup();
        EXPECT_FALSE(window.CanvToolbarBackground->IsPushed) << "drawn released after every menu";
    }
    QStringList calls;
    std::function<void()> keptProcessYears;
    QStringList menuTexts;
    RecordingPlatform platform;
};

TEST_F(WinMainYearTest, ChoosingAYearSelectsItReloadsWhatShowsBalancesAndSaves) {
    TempCompanyFile file;
    for (int year : {2024, 2025})
        file.db().execute("INSERT INTO FiscalYears (YearNumber) VALUES (?)", {year});
    file.db().commit();
    // Set before the rebuild, which finds 2025 among the stored years and keeps it.
    ModYearSplit::CurrentSelectedFiscalYear = 2025;
    WinMain window;
    window.openSteps();
    window.IRFLoadDorivori();
    EXPECT_EQ(calls, QStringList{"accountList"}) << "the rebuild's own selection reloads nothing";
    EXPECT_EQ(window.CanvToolbarBackground_WantsText(), "2025");

    calls.clear();
    choose(window, "2024");
    EXPECT_EQ(menuTexts,
              (QStringList{"What is this?", "Refresh Year List", "-", "2024", "2025", "-", "All Time"}));
    EXPECT_EQ(ModYearSplit::CurrentSelectedFiscalYear, 2024);
    EXPECT_EQ(window.CanvToolbarBackground_WantsText(), "2024");
    EXPECT_EQ(calls, QStringList{"register"});
    EXPECT_TRUE(ModPrefs::PreferencesText().contains("2024"));

    // Each choice differs from the year selected before it, so each case is a real change. Of
    // these pages only page 1 starts a recorded load.
    struct Case {
        int page;
        QString choice;
        qint64 year;
        QStringList calls;
    } cases[] = {
        {1, "All Time", ModYearSplit::AllTime, {"search"}},
        {2, "2025", 2025, {}},
        {3, "2024", 2024, {}},
        {4, "All Time", ModYearSplit::AllTime, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        calls.clear();
        window.PagePanel1->setCurrentIndex(c.page);
        ModPrefs::setPreferencesFolder(prefsDir.path());
        // With the old file gone, one found after the choice was written by this case.
        QFile::remove(ModPrefs::PreferencesFilePath());
        choose(window, c.choice);
        EXPECT_EQ(ModYearSplit::CurrentSelectedFiscalYear, c.year);
        EXPECT_EQ(calls, c.calls);
        EXPECT_TRUE(QFile::exists(ModPrefs::PreferencesFilePath())) << "the choice is saved on every page";
    }

    calls.clear();
    choose(window, QString());  // dismissed
    EXPECT_EQ(ModYearSplit::CurrentSelectedFiscalYear, ModYearSplit::AllTime);
    EXPECT_TRUE(calls.isEmpty());

    choose(window, "Refresh Year List");
    EXPECT_EQ(calls, QStringList{"processYears"});
    EXPECT_EQ(ModYearSplit::CurrentSelectedFiscalYear, ModYearSplit::AllTime);

    calls.clear();
    choose(window, "What is this?");
    ASSERT_EQ(platform.opened.size(), 1);
    EXPECT_TRUE(platform.opened.first().toString().endsWith("entries/81907085"));
    EXPECT_EQ(platform.opened.first().scheme(), "https");
    // The rebuild takes the box off the help row and back to the year.
    EXPECT_EQ(calls, QStringList{"accountList"});
    EXPECT_EQ(window.CanvToolbarBackground_WantsText(), "All Time") << "the rebuild reselects the shown year";
}

TEST_F(WinMainYearTest, ChangesDuringTheRebuildDoNothing) {
    WinMain window;
    window.IRFLoadDorivori();
    // Set by hand to imitate a running rebuild. Row 0 would otherwise open the help article.
    window.ListDorivori->IsLoading = true;
    window.POPYear->setCurrentIndex(0);  // "What is this?"
    EXPECT_TRUE(platform.opened.isEmpty());
    EXPECT_FALSE(calls.contains("register"));
}

}  // namespace
