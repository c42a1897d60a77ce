/*
 * These tests cover the chooser that lists the parts of a split transaction and returns the IDs of
 * the rows to print. The fixture stores one split of three transactions, and the tests either fill
 * the window directly to inspect its cells or run it modally with a queued action. Selected rows
 * are returned in list order, while every way of cancelling gives an empty list. The final test
 * checks the drawn window and how its layout follows a resize.
 */
#include "editors/ui/WinSelectSplitPart.h"

#include "controls/ui/alternatelistbox.h"
#include "format/ModDataDoers.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A split to Checking: the head from Rent, a part from Sales and a part
// stored the other way round (Checking -> Fuel, negative), whose other
// account is its AccountTo; the last part has a date that is no date.
class WinSelectSplitPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
        fuel = ledger.account({.type = AccountType::Expense, .name = "Fuel"});
        // SplitHead marks the transaction that leads the split; the parts below store the head's
        // ID instead, so the head must be created first.
        head = ledger.transaction({.from = rent, .to = bank, .amount = 10, .date = "2025-03-10 00:00:00",
                                   .attachedTo = LedgerBuilder::SplitHead, .check = 101});
        // The negative amount checks that the list shows values without a sign: -1234.5 appears as
        // "1,234.50". No date is given, so the row shows the builder's own, 10 January 2025.
        part1 = ledger.transaction({.from = sales, .to = bank, .amount = -1234.5, .attachedTo = head});
        part2 = ledger.transaction({.from = bank, .to = fuel, .amount = 3, .date = "not a date", .attachedTo = head});
        // Makes the ledger's rows permanent before a window reads them.
        file.db().commit();
    }

    // Runs the chooser; `act` runs once it is showing.
    QList<qint64> choose(qint64 id, const std::function<void(WinSelectSplitPart&)>& act) {
        // The modal call blocks, so the action is queued on a zero timer and runs inside its event
        // loop. If the action leaves the window open, reject ends the loop; without it the test
        // would never return.
        WinSelectSplitPart chooser;
        QTimer::singleShot(0, &chooser, [&] {
            act(chooser);
            if (chooser.isVisible())
                chooser.reject();  // an action that left it open
        });
        return chooser.DoShowModal(id);
    }
    // Adds a whole row to the selection without clearing the earlier ones, so calling it twice
    // selects two rows in a chosen order.
    static void select(WinSelectSplitPart& w, int row) {
        w.Listbox1->selectionModel()->select(w.Listbox1->rows().index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The expected amounts, such as "1,234.50", depend on the locale's separators, so it is fixed
    // for the whole life of the fixture.
    PinnedLocale locale{"en_US"};
    TempCompanyFile file;
    LedgerBuilder ledger;
    qint64 bank = 0, rent = 0, sales = 0, fuel = 0, head = 0, part1 = 0, part2 = 0;
};

}  // namespace

TEST_F(WinSelectSplitPartTest, ListsTheHeadFirstWithTheCellsOfEachRow) {
    WinSelectSplitPart w;
    w.fill(head);
    ASSERT_EQ(w.Listbox1->ListCount(), 3);
    // The columns are date, check number, other account and amount. Dates go through FRMDate so
    // that the expectation follows the program's own date format; the text "not a date" gives an
    // empty cell, and a part without a check shows "0".
    const QStringList expected[] = {{ModDataDoers::FRMDate(QDateTime(QDate(2025, 3, 10), QTime(0, 0))), "101",
                                     "Rent", "10.00"},
                                    {ModDataDoers::FRMDate(QDateTime(QDate(2025, 1, 10), QTime(0, 0))), "0", "Sales",
                                     "1,234.50"},
                                    {"", "0", "Fuel", "3.00"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(w.Listbox1->Cell(r, c), expected[r][c]) << r << "," << c;
    EXPECT_EQ(w.Listbox1->RowTag(0).toLongLong(), head);
    EXPECT_EQ(w.Listbox1->RowTag(2).toLongLong(), part2);
    // Nothing is selected at first, so pressing OK straight away can't print a part by accident.
    EXPECT_EQ(w.Listbox1->ListIndex(), -1);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("This is a split transaction. Which part would you like to print?"));
}

TEST_F(WinSelectSplitPartTest, ChosenRowsComeBackInListOrderAndCancelGivesNone) {
    struct Case {
        const char* name;
        std::function<void(WinSelectSplitPart&)> act;
        QList<qint64> chosen;
    };
    // The first case selects row 2 before row 0 yet expects the head first, which shows that the
    // order of clicking is lost. The last three cases select a row before leaving, so an empty
    // result there can't come from an empty selection.
    const Case cases[] = {
        {"third then first, OK", [](WinSelectSplitPart& w) { select(w, 2); select(w, 0); w.PushButton1->click(); },
         {head, part2}},
        {"a row whose date is no date", [](WinSelectSplitPart& w) { select(w, 2); w.TryGo(); }, {part2}},
        {"OK with nothing chosen stays open",
         [](WinSelectSplitPart& w) {
             w.PushButton1->click();
             EXPECT_TRUE(w.isVisible());
         },
         {}},
        {"Cancel after choosing", [](WinSelectSplitPart& w) { select(w, 1); w.PushButton2->click(); }, {}},
        {"Escape after choosing",
         [](WinSelectSplitPart& w) { select(w, 1); QTest::keyClick(&w, Qt::Key_Escape); },
         {}},
        {"the window closed", [](WinSelectSplitPart& w) { select(w, 1); w.close(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choose(head, c.act), c.chosen);
    }
}

// A head with no parts still gets a row of its own and can be chosen like in a larger split.
TEST_F(WinSelectSplitPartTest, AHeadWithoutPartsIsTheOnlyChoice) {
    const qint64 lone = ledger.transaction({.from = rent, .to = bank, .amount = 4, .attachedTo = LedgerBuilder::SplitHead});
    file.db().commit();
    EXPECT_EQ(choose(lone,
                     [](WinSelectSplitPart& w) {
                         EXPECT_EQ(w.Listbox1->ListCount(), 1);
                         select(w, 0);
                         w.TryGo();
                     }),
              QList<qint64>{lone});
}

TEST_F(WinSelectSplitPartTest, TheWindowDrawsItsTextsAndRows) {
    WinSelectSplitPart w;
    w.fill(head);
    w.show();
    // Lets the pending show and layout events run before the picture is taken.
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(600, 400));
    // The list area holds dark text pixels beside its light background.
    int dark = 0;
    // Trims the edges of the list area, 30 pixels at the top and 20 at the right, so that the
    // count is taken from the inside of the list. Gray values run from 0 for black to 255 for
    // white, so below 100 is clearly text rather than background.
    const QRect list = w.Listbox1->geometry().adjusted(2, 30, -20, -2);
    for (int y = list.top(); y < list.bottom(); ++y)
        for (int x = list.left(); x < list.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                ++dark;
    EXPECT_GT(dark, 50);
    EXPECT_EQ(w.PushButton1->geometry(), QRect(500, 360, 80, 20));
    w.resize(800, 500);
    // The window grew by 200 by 100, and the button moved by the same amount with its size
    // unchanged: 500 + 200 and 360 + 100. The list keeps its corner and stretches instead, to 760,
    // which is 800 less 20 on either side.
    EXPECT_EQ(w.PushButton1->geometry(), QRect(700, 460, 80, 20));
    EXPECT_EQ(w.Listbox1->geometry(), QRect(20, 89, 760, 347));
}
