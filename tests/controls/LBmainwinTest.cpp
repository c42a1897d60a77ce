/*
 * Fills the account list from a small ledger and checks it in its two modes: setup, with names and
 * type names, and selection, with check boxes. The fixture builds accounts that differ in group,
 * parent, type and spelling, and FillTree turns them into rows whose text, depth, tags and icons
 * are compared. Other tests cover where text and icons are placed, painting into very narrow
 * cells, and saved pictures of the list. The last test renders the main window's own drawn list
 * from sample data and does not use that ledger.
 */
#include "mainwindow/MainWindowFixture.h"

#include "companyfile/SampleData.h"
#include "controls/ui/LBmainwin.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"

#include <QDir>
#include <QPainter>
#include <QTest>

namespace {

// "col0|col1|depth|icon" per row.
QStringList describe(const LBmainwin& list) {
    QStringList out;
    for (int i = 0; i < list.ListCount(); ++i)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(list.Cell(i, 0), list.Cell(i, 1))
                   .arg(list.additionalrowinfo.value(i).toLongLong())
                   .arg(list.accounttypes.value(i));
    return out;
}

// In the tests with an empty filter the rows come out as 0 Banks, 1 Vault, 2 O'Brien, 3 Fees, 4
// Office, 5 Zed, 6 Sub, 7 apple, 8 Stamps, 9 Loose, 10 Part, 11 Tax. Row numbers used below rely
// on this, so a new account here can shift them.
class LBmainwinTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ModPrefs::ShowAccountIcons = true;
        LedgerBuilder ledger;
        // The returned id is kept because Sub needs it as its parent, which puts Sub one level
        // deeper.
        zed = ledger.account({.type = AccountType::Bank, .name = "Zed", .association = "Office"});
        ledger.account({.type = AccountType::Bank, .name = "apple", .association = "Office"});
        ledger.account({.type = AccountType::Cash, .name = "Sub", .parent = zed, .association = "Office"});
        // Written in lower case on purpose: the account has to land under "Office" and not get a
        // group of its own.
        ledger.account({.type = AccountType::Expense, .name = "Stamps", .association = "office"});
        ledger.account({.type = AccountType::Bank, .name = "Vault", .association = "Banks"});
        ledger.account({.type = AccountType::Income, .name = "Fees", .association = "O'Brien"});
        // Accounts without an association follow after the groups, at depth 0 and with no heading.
        loose = ledger.account({.type = AccountType::Expense, .name = "Loose"});
        ledger.account({.type = AccountType::Equity, .name = "Part", .parent = loose});
        tax = ledger.account({.type = AccountType::Liability, .name = "Tax"});
        // Marks the account as the tax account directly in the table. It then reports -1 in place
        // of an account type's number and gets a picture of its own.
        file.db().execute("UPDATE Dorivori SET TaxAccount = 1 WHERE ID = ?", {tax});
        file.db().commit();
    }
    TempCompanyFile file;
    qint64 zed = 0, loose = 0, tax = 0;
};

// Group headings have an empty type name, depth 0 and icon -1. The "expense" filter also keeps
// Fees, an income account, and Part, the equity child of Loose, while Banks has no match and loses
// its heading too.
TEST_F(LBmainwinTest, SetupModeRowsWithTypeNames) {
    LBmainwin list;
    list.setSetupMode();
    const std::pair<const char*, QStringList> cases[] = {
        {"",
         {"Banks||0|-1", "Vault|Bank|1|0", "O'Brien||0|-1", "Fees|Income|1|3", "Office||0|-1", "Zed|Bank|1|0",
          "Sub|Cash|2|1", "apple|Bank|1|0", "Stamps|Expense|1|4", "Loose|Expense|0|4", "Part|Equity|1|9",
          "Tax|Liability|0|-1"}},
        {"expense", {"O'Brien||0|-1", "Fees|Income|1|3", "Office||0|-1", "Stamps|Expense|1|4", "Loose|Expense|0|4",
                     "Part|Equity|1|9"}},
    };
    for (const auto& [filter, rows] : cases) {
        list.FillTree(filter);
        EXPECT_EQ(describe(list), rows) << filter << "\n" << describe(list).join('\n').toStdString();
        EXPECT_FALSE(list.IsLoading);
    }
    // A heading is tagged with the word "association" and an account with its id, which is how the
    // two kinds of row are told apart.
    EXPECT_EQ(list.CellTag(0, 0).toString(), "association");
    EXPECT_EQ(list.CellTag(1, 0).toLongLong() > 0, true);
}

TEST_F(LBmainwinTest, SelectionModeChecksAccountsOnly) {
    LBmainwin list;
    // In this mode names move to column 1, column 0 is left for the check box, and the tag sits on
    // the row instead of the cell.
    list.setSelectionMode();
    list.FillTree("");
    // The checks below use fixed row numbers, so a different order has to stop the test here.
    ASSERT_EQ(list.Cell(4, 1), "Office");
    EXPECT_EQ(list.Cell(4, 0), " ");
    EXPECT_EQ(list.RowTag(4).toString(), "association");
    EXPECT_FALSE(list.rows().IsCheckable(4, 0));
    EXPECT_EQ(list.Cell(5, 1), "Zed");
    EXPECT_EQ(list.RowTag(5).toLongLong(), zed);
    EXPECT_TRUE(list.rows().IsCheckable(5, 0));
    EXPECT_FALSE(list.rows().IsCheckable(5, 1));
    const QModelIndex cell = list.rows().index(5, 0);
    EXPECT_TRUE(list.rows().flags(cell).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_TRUE(list.rows().setData(cell, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(list.rows().CellCheck(5, 0));
    // A heading refuses the check even when it is set through the model, as a view would do it.
    EXPECT_FALSE(list.rows().setData(list.rows().index(4, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(list.rows().CellCheck(4, 0));
}

// Text starts at 1 plus 18 per level, and an account's icon adds 22: Zed at depth 1 has 1 + 18 +
// 22 = 41 with its icon at 18, Sub at depth 2 has 59 and 36. Headings have no icon and stay at 1.
// A row that doesn't exist gives 0 and no icon.
TEST_F(LBmainwinTest, TextAndIconPlaces) {
    LBmainwin list;
    list.setSetupMode();
    list.FillTree("");
    struct Case {
        int row;
        bool icons;
        // An iconX of -1 means that no icon is drawn.
        int textX, iconX;
    };
    const Case cases[] = {
        {4, true, 1, -1},  {5, true, 41, 18},  {6, true, 59, 36}, {9, true, 23, 0},
        {4, false, 1, -1}, {5, false, 19, -1}, {6, false, 37, -1},
        {99, true, 0, -1},
    };
    for (const Case& c : cases) {
        const auto p = list.placeText(c.row, c.icons);
        EXPECT_EQ(p.textX, c.textX) << c.row << c.icons;
        EXPECT_EQ(p.iconX, c.iconX) << c.row << c.icons;
        EXPECT_EQ(p.baseline, 15);
    }
    // The tax account's picture is the 32 pixel one, drawn into 20 by 20.
    const int taxRow = list.ListCount() - 1;
    EXPECT_EQ(list.GetAccountIconName(taxRow), "bicontaxes32");
    QImage cell(200, 22, QImage::Format_ARGB32);
    cell.fill(Qt::white);
    QPainter g(&cell);
    // True means that the list painted the cell itself; for column 1 it returns false and leaves
    // the text to the default painting.
    EXPECT_TRUE(list.CellTextPaint(g, taxRow, 0, 200));
    EXPECT_FALSE(list.CellTextPaint(g, taxRow, 1, 200));
    g.end();
    // The picture covers x from 0 to 19 and the text starts at 23, so pixel 10 must be painted and
    // pixel 21 must still be white.
    EXPECT_NE(cell.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(cell.pixelColor(21, 10), QColor(Qt::white));
}

TEST_F(LBmainwinTest, NamesWithQuotesAndNarrowSelectionCells) {
    LBmainwin list;
    list.setSelectionMode();
    // The apostrophe must not break the lookup of the group's accounts: the heading and its one
    // account make two rows.
    list.AddAssociation("O'Brien", true, "");
    EXPECT_EQ(list.ListCount(), 2);
    EXPECT_EQ(list.Cell(1, 1), "Fees");
    QImage cell(10, 20, QImage::Format_ARGB32);
    QPainter g(&cell);
    // No room, a negative width and less than one letter's width all have to return normally.
    for (int width : {0, -40, 3})
        EXPECT_TRUE(list.CellTextPaint(g, 1, 1, width));
}

TEST_F(LBmainwinTest, RendersBothModes) {
    for (bool selection : {false, true}) {
        LBmainwin list;
        selection ? list.setSelectionMode() : list.setSetupMode();
        list.setColumnWidths({selection ? 24 : 200, 120});
        list.resize(360, 300);
        list.FillTree("");
        list.setListIndex(5);
        if (selection)
            list.rows().setCellCheck(6, 0, true);
        list.show();
        // A window that has not been exposed may not have its final layout, so the picture has to
        // wait for it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, kWorkDeadlineMs));
        const QImage image = list.grab().toImage();
        EXPECT_TRUE(image.save(
            QDir(picturesFolder(prefsDir.path())).filePath(selection ? "LBmainwin-selection.png" : "LBmainwin-setup.png")));
        // The first row is a heading. In setup mode x = 300 lies inside the second column, in
        // selection mode beyond the widths set (24 + 120 = 144), so the heading's colour has to
        // run across the list.
        EXPECT_EQ(image.pixelColor(list.viewport()->mapTo(&list, QPoint(300, 2))), QColor(219, 223, 230));
    }
}

// The drawn list with the sample company: a selected account, the badge and
// the scroll bar.
TEST_F(MainWindowFixture, RendersTheDrawnAccountList) {
    PinnedClock clock(2026, 6, 15);
    PinnedLocale locale("en_US");
    TempCompanyFile file;
    // Replaces the random numbers by the middle of each range, so 1 to 10 yields 5 and the picture
    // shows the same data on each run.
    SampleData::Insert(file.db(), [](int low, int high) { return (low + high) / 2; });
    file.db().commit();
    ModPrefs::ShowAccountIcons = true;
    WinMain window;
    window.openSteps();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWorkDeadlineMs));
    window.IRFLoadDorivori();
    // Gives the recurring row a count to show, which makes the badge appear that is searched for
    // below.
    window.setCachedRecurringCount(3);
    LBmainwinCanv& list = *window.ListDorivori;
    list.setListIndex(5);
    // Low enough for the rows to overflow, as the scroll bar is required further down.
    list.setFixedHeight(260);
    QCoreApplication::processEvents();
    const QImage image = list.grab().toImage();
    EXPECT_TRUE(image.save(QDir(picturesFolder(prefsDir.path())).filePath("ListDorivori.png")));
    ASSERT_TRUE(list.ScrollBarVisible());
    // The selection's grey over the backdrop, the badge's outline, the thumb.
    const CanvRow& selected = list.MyRows[5];
    // Compares the same spot in the selected row and the row above it, so the test does not depend
    // on the exact shade.
    EXPECT_NE(image.pixelColor(2, int(selected.Y) + 2), image.pixelColor(2, int(list.MyRows[4].Y) + 2));
    const CanvRow& recurring = list.MyRows[1];
    bool badge = false;
    // Looks along one line near the right edge for any darker pixel, as the badge's exact position
    // depends on its text width.
    for (int x = list.width() - 40; x < list.width() - 17; ++x)
        badge = badge || image.pixelColor(x, int(recurring.Y) + 15).red() < 200;
    EXPECT_TRUE(badge);
    EXPECT_LT(image.pixelColor(list.width() - 6, int(list.scrollBarY) + 10).red(), 200);
}

}  // namespace
