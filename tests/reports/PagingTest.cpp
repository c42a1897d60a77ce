// Page breaks on paper and the picture's limit on screen.

#include "ReportFixture.h"

#include "data/AccountType.h"

using namespace ReportTypes;

namespace {

// Gives one row of the page-break table: the page setup, the line's position before the check, and
// whether a break follows and where the line then stands. The table calls nextpagecheck directly
// for single positions, while the later tests draw whole reports on a recording surface and look
// at the texts it kept. On screen the check ends the drawing with a notice; on paper it starts a
// new page and the drawing goes on.
struct PageCase {
    std::optional<std::pair<double, double>> page;  // page height and page top; none: no page setup
    int y;
    int fontadjust;
    bool breaks;
    int yAfter;
};

class PaperPageCheck : public ReportTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PaperPageCheck, BreaksWhenTheLineComesNearTheBottom) {
    const PageCase c = GetParam();
    RecordingSurface g;
    if (c.page)
        g.setPage(c.page->first, c.page->second);
    ReportSettings s = settingsFor(GeneralLedger);
    s.fontadjust = c.fontadjust;
    int y = c.y;
    // The result tells the caller to stop drawing, so on paper it stays false even when a page
    // breaks; the break shows only in newPages and in y, which is changed in place.
    EXPECT_FALSE(engine(s).nextpagecheck(false, g, y));
    EXPECT_EQ(g.newPages, c.breaks ? 1 : 0);
    EXPECT_EQ(y, c.yAfter);
    // A break leaves one entry in texts, the "<page>" mark that the long report test searches for,
    // so a size of 1 means no notice was drawn with it.
    EXPECT_TRUE(g.texts.size() == (c.breaks ? 1 : 0));
}

// The break comes 60 above the usable bottom: 792 - 72 - 60 = 660 breaks and 659 does not, and
// with a page top of 0 the edge is 792 - 60 = 732. The next line starts at 30 plus twice
// fontadjust, so 3 gives 36 and -3 gives 24.
INSTANTIATE_TEST_SUITE_P(Table, PaperPageCheck,
                         ::testing::Values(
                             // Letter with half-inch margins: usable 792 - 72.
                             PageCase{std::pair{792.0, -36.0}, 659, 0, false, 659},
                             PageCase{std::pair{792.0, -36.0}, 660, 0, true, 30},
                             PageCase{std::pair{792.0, -36.0}, 700, 3, true, 36},
                             PageCase{std::pair{792.0, -36.0}, 700, -3, true, 24},
                             PageCase{std::pair{792.0, 0.0}, 731, 0, false, 731},
                             PageCase{std::pair{792.0, 0.0}, 732, 0, true, 30},
                             PageCase{std::nullopt, 100000, 0, false, 100000}));

TEST_F(ReportTest, TheScreenLimitDrawsItsNoticeOnce) {
    const QString notice =
        QStringLiteral("Report too long to load. Please print or Generate to PDF to continue viewing.");
    // The limit lies 200 above the bottom of the surface: 10000 - 200 = 9800 stops, and 9799 is
    // left untouched. The notice then goes 20 further down, at 9820.
    for (const auto& [y, stops] : {std::pair{9800, true}, std::pair{9799, false}}) {
        RecordingSurface g(800, 10000);
        int line = y;
        EXPECT_EQ(engine(settingsFor(GeneralLedger)).nextpagecheck(true, g, line), stops);
        EXPECT_EQ(g.has(notice), stops);
        if (stops) {
            const auto drawn = g.find(notice);
            EXPECT_EQ(drawn.x, 10);
            EXPECT_EQ(drawn.y, 9820);
            EXPECT_TRUE(drawn.bold);
            EXPECT_EQ(drawn.size, 14);
            EXPECT_EQ(line, 9820);
        } else {
            EXPECT_EQ(line, 9799);
        }
    }
}

// A long ledger: many accounts with many rows each.
class LongReport : public ReportTest {
protected:
    void SetUp() override {
        const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        for (int a = 0; a < 6; ++a) {
            const qint64 expense =
                ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Expense %1").arg(a)});
            for (int r = 0; r < 25; ++r)
                ledger.transaction({.from = bank, .to = expense, .amount = 1, .date = "2025-02-01 00:00:00"});
        }
        file.db().commit();
    }
    const QString notice =
        QStringLiteral("Report too long to load. Please print or Generate to PDF to continue viewing.");
};

TEST_F(LongReport, OnScreenStopsAtTheLimitWithoutTotals) {
    for (int type : {AllExpenses, ProfitAndLossStandard, GeneralLedger, SpecificAccount}) {
        ReportSettings s = settingsFor(type);
        s.DrawEachItem = true;
        s.accountfor = 1;
        // A height of 1000 is far too little for the 150 transactions, so each of the four report
        // types has to run into the limit.
        RecordingSurface g(800, 1000);
        const ReportExtent extent = draw(s, g);
        EXPECT_TRUE(extent.stopped) << type;
        // A stopped drawing gives no width, and its height is taken from the notice's line plus
        // 40.
        EXPECT_FALSE(extent.mypictwidth.has_value()) << type;
        ASSERT_EQ(g.all(notice).size(), 1) << type;
        EXPECT_EQ(g.texts.last().text, notice) << type;
        EXPECT_EQ(extent.mypictheight, g.texts.last().y + 40) << type;
        // (Profit and Loss has no income here: its income total comes before.)
        for (const char* total : {"TOTAL", "EXPENSE TOTAL", "NET INCOME"})
            EXPECT_FALSE(g.has(QString::fromUtf8(total))) << type;
    }
}

TEST_F(LongReport, OnPaperRunsOverPagesWithoutTheNotice) {
    ReportSettings s = settingsFor(AllExpenses);
    s.DrawEachItem = true;
    // The surface matches the area inside the margins, 792 - 72 = 720 high, the same figure the
    // loop below uses as its bound.
    RecordingSurface g(540, 720);
    g.setPage(792, -36);
    const ReportExtent extent = draw(s, g, false);
    EXPECT_FALSE(extent.stopped);
    EXPECT_FALSE(g.has(notice));
    EXPECT_GE(g.newPages, 4);
    EXPECT_TRUE(g.has(QStringLiteral("TOTAL")));
    // After each break the next line starts at 30, and nothing ever passes
    // the reserve above the usable height.
    for (int i = 0; i + 1 < g.texts.size(); ++i) {
        if (g.texts.at(i).text == QLatin1String("<page>")) {
            EXPECT_LE(g.texts.at(i + 1).y, 30 + 15);
        }
        EXPECT_LT(g.texts.at(i).y, 720) << g.texts.at(i).text.toStdString();
    }
    // The title is drawn once, on the first page.
    EXPECT_EQ(g.all(g.texts.first().text).size(), 1);
}

TEST_F(ReportTest, CashFlowRowsGetTheScreenLimitAndPrintedPages) {
    for (int i = 0; i < 40; ++i)
        ledger.account({.type = AccountType::Asset, .name = QStringLiteral("Asset %1").arg(i, 2, 10, QLatin1Char('0'))});
    file.db().commit();
    ReportSettings s = settingsFor(CashFlows);
    s.startdate = at("2025-01-01 00:00:00");
    s.stopdate = at("2025-12-31 00:00:00");

    // By the same 200 reserve the limit here is 600 - 200 = 400, which forty accounts are meant to
    // pass.
    RecordingSurface screen(800, 600);
    EXPECT_TRUE(draw(s, screen).stopped);
    EXPECT_EQ(screen.all(QStringLiteral("Report too long to load. Please print or Generate to PDF to continue "
                                        "viewing."))
                  .size(),
              1);
    // The closing cash line is missing from the stopped screen drawing but present on paper, which
    // shows that the printed report ran to its end.
    EXPECT_FALSE(screen.has(QStringLiteral("Cash at end of period")));

    RecordingSurface paper(540, 720);
    // The page setup, not the 720 high surface, decides the breaks: 500 - 72 = 428 is usable, so a
    // line at 368 or below starts a new page.
    paper.setPage(500, -36);
    draw(s, paper, false);
    EXPECT_GE(paper.newPages, 1);
    for (const auto& t : paper.texts)
        EXPECT_LT(t.y, 500 - 72) << t.text.toStdString();
    EXPECT_TRUE(paper.has(QStringLiteral("Cash at end of period")));
}

}  // namespace
