/*
 * Checks the recurring items page from stored rows to what the user sees: the cell texts, the sort
 * order, the count of due occurrences, the review button and deletion. Tests write items straight
 * into the database, commit, and then call IRFLoadRecurringItems, which fills the list and
 * refreshes the count together. Due counts depend on the pinned clock and on the last check time,
 * which outlives a single test and is therefore cleared around each one. One test also saves a
 * picture of the page with sample data, and the last checks the count texts without a window.
 */
#include "MainWindowFixture.h"

#include "companyfile/SampleData.h"
#include "controls/ui/alternatelistbox.h"
#include "data/RecurringDue.h"
#include "editors/ui/WinAlertRecur.h"
#include "mainwindow/RecurringPageRows.h"
#include "mainwindow/ui/RecurringItemsPage.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

class RecurringItemsPageTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // This time is shared by the whole program. A value left by an earlier test could make the
        // timed check count nothing here.
        ModDataDoers::LastRecurCheckTime = QDateTime();
        LedgerBuilder ledger;
        bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        person = ledger.person({.first = "Ann", .last = "Lee"});
        ASSERT_TRUE(file.db().commit());
        window = WinMain::instance();
    }
    void TearDown() override {
        // A test may end with the reminder sheet still open, so it is deleted before the base
        // fixture is torn down.
        if (WinAlertRecur* sheet = recurReminderWindow().current())
            delete sheet;
        ModDataDoers::LastRecurCheckTime = QDateTime();
        MainWindowFixture::TearDown();
    }
    // Stores one item and returns its record id. A null lastRecur means the item has never
    // recurred, and payee 0 leaves the payee cell empty. The intervals used here are 0 for years,
    // 1 for months and 2 for days, with value as the number of them. The page does not change
    // until the list is loaded again.
    qint64 item(const QVariant& lastRecur, qint64 interval, qint64 value, double amount = 10, qint64 payee = 0) {
        file.db().execute(QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, Payee, LastRecur, "
                                         "RecurInterval, RecurValue, Amount) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {bank, rent, payee, lastRecur, interval, value, amount});
        const qint64 id = file.db().lastInsertRowId();
        EXPECT_TRUE(file.db().commit());
        return id;
    }
    alternatelistbox& list() { return *window->LBRecurringItems; }
    // The list is sorted, so a row number says nothing about insertion order. The record id in the
    // tag of column 0 is what identifies an item, and -1 means that it is not listed.
    int rowOf(qint64 id) {
        for (int i = 0; i < list().ListCount(); ++i)
            if (list().CellTag(i, 0).toLongLong() == id)
                return i;
        return -1;
    }
    // Gives an empty list when the item has no row, because the loop condition also tests row. A
    // missing item then shows up as a failed comparison instead of a read at row -1.
    QStringList cells(qint64 id) {
        const int row = rowOf(id);
        QStringList out;
        for (int c = 0; c < 6 && row >= 0; ++c)
            out << list().Cell(row, c);
        return out;
    }
    QStringList column(int c) {
        QStringList out;
        for (int i = 0; i < list().ListCount(); ++i)
            out << list().Cell(i, c);
        return out;
    }

    TempCompanyFile file;
    // Every due count of this fixture is worked out against this moment, 20 March 2027 at 10:30.
    // Changing it changes the expected numbers below.
    PinnedClock clock{2027, 3, 20, 10, 30};
    PinnedLocale locale{"en_US"};
    ScriptedUi ui;
    WinMain* window = nullptr;
    qint64 bank = 0;
    qint64 rent = 0;
    qint64 person = 0;
};

TEST_F(RecurringItemsPageTest, EachItemShowsItsCells) {
    // Next dates are the last recurrence plus one step, even when that is already past: 2027-01-10
    // plus one month gives 2/10/2027 on a clock at 20 March. A payee of -1 is a marker that the
    // loop below swaps for Ann Lee's id. The large counts would look ordinary if cut to 32 bits:
    // 4294967297 would become 1 and 4294967309 would become 13, both of which give a readable
    // date.
    struct Case {
        QVariant lastRecur;
        qint64 interval;
        qint64 value;
        double amount;
        qint64 payee;
        QStringList cells;
    } cases[] = {
        {"2027-01-10 00:00:00", 1, 1, -1234.5, 0, {"Checking", "Rent", "", "1 Month", "2/10/2027", "-1,234.50"}},
        {QVariant(), 2, 0, 0.5, -1, {"Checking", "Rent", "Ann Lee", "0 Days", "None", ".50"}},
        // An item not due yet shows the occurrence the check will enter.
        {"2027-05-01 00:00:00", 0, 3, 10, 0, {"Checking", "Rent", "", "3 Years", "5/1/2030", "10.00"}},
        {"2025-03-01 00:00:00", 0, 1, 10, 0, {"Checking", "Rent", "", "1 Year", "3/1/2026", "10.00"}},
        // Counts past 32 bits, as an older file may hold them, are read whole:
        // no step of them lands on a date the program reads.
        {"2027-03-19 00:00:00", 2, 4294967297, 10, 0, {"Checking", "Rent", "", "4294967297 Days", "None", "10.00"}},
        {"2027-03-19 00:00:00", 1, 4294967309, 10, 0, {"Checking", "Rent", "", "4294967309 Months", "None", "10.00"}},
        {"2027-03-19 00:00:00", 0, 4611686018427387904, 10, 0,
         {"Checking", "Rent", "", "4611686018427387904 Years", "None", "10.00"}},
        // An interval past 32 bits names no unit, as 4294967297 is none.
        {"2027-03-19 00:00:00", 4294967297, 1, 10, 0, {"Checking", "Rent", "", "1 ", "None", "10.00"}},
    };
    // Ids are kept in case order so that each case can find its own row after the list has been
    // sorted.
    QVector<qint64> ids;
    for (const Case& c : cases)
        ids << item(c.lastRecur, c.interval, c.value, c.amount, c.payee == -1 ? person : c.payee);
    window->IRFLoadRecurringItems();
    ASSERT_EQ(list().ListCount(), int(std::size(cases)));
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(cells(ids[i]), cases[i].cells) << i;
}

TEST_F(RecurringItemsPageTest, TheCountStateFollowsTheDueOccurrences) {
    // With no items stored, the load must still set the whole count state, including the hidden
    // explanation and its grey text.
    window->IRFLoadRecurringItems();
    EXPECT_FALSE(window->PBReviewPendingRecur->isEnabled());
    EXPECT_EQ(window->PBReviewPendingRecur->text(), "Review Recurred Items: 0");
    EXPECT_TRUE(window->STRecurExplain->isHidden());
    EXPECT_EQ(window->STRecurExplain->palette().color(QPalette::WindowText), QColor(162, 162, 162));
    EXPECT_EQ(window->CachedRecurringCount(), 0);

    // Three months and a day ago, every month: three occurrences due.
    item("2026-12-19 00:00:00", 1, 1);
    // The last recurrence itself is not counted. 19 January, 19 February and 19 March are due by
    // 20 March, while 19 April is not, which makes 3.
    window->IRFLoadRecurringItems();
    EXPECT_TRUE(window->PBReviewPendingRecur->isEnabled());
    EXPECT_EQ(window->STRecurExplain->text(), "There are 3 item(s) awaiting your review.");
    EXPECT_FALSE(window->STRecurExplain->isHidden());
    EXPECT_EQ(window->STRecurExplain->palette().color(QPalette::WindowText), QColor(50, 50, 50));
    EXPECT_EQ(window->PBReviewPendingRecur->text(), "Review Recurred Items: 3");
    EXPECT_EQ(window->CachedRecurringCount(), 3);
    // The reload was a look: the timed check stays silent.
    EXPECT_EQ(ModDataDoers::CheckForRecurred(true, false), 0);
    EXPECT_EQ(recurReminderWindow().current(), nullptr);

    // The review button lists them; Return does the same on this page only.
    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the sheet can be checked on the next line
    // without running the event loop.
    window->PagePanel1->setCurrentIndex(0);
    QCoreApplication::sendEvent(window, &returnKey);
    EXPECT_EQ(recurReminderWindow().current(), nullptr);
    window->PagePanel1->setCurrentIndex(2);
    QCoreApplication::sendEvent(window, &returnKey);
    ASSERT_NE(recurReminderWindow().current(), nullptr);
    // The sheet has a row for each due occurrence, not for each item: one stored item gives three
    // rows.
    EXPECT_EQ(recurReminderWindow().current()->ListBox1->ListCount(), 3);
}

TEST_F(RecurringItemsPageTest, TheFirstReloadSortsByNextRecurAndAChosenSortStays) {
    // The next dates are 3/1/2027, none and 1/5/2027 in insertion order, so the expected column
    // can only come from sorting. An item without a date goes first.
    item("2027-02-01 00:00:00", 1, 1, 30);
    item(QVariant(), 1, 1, 20);
    item("2026-12-05 00:00:00", 1, 1, 10);
    window->IRFLoadRecurringItems();
    EXPECT_EQ(column(4), (QStringList{"None", "1/5/2027", "3/1/2027"}));
    EXPECT_EQ(list().ListIndex(), -1);

    // Sorts by amount, descending, and selects a row. The reload must keep the chosen sort but
    // drop the selection, since the index goes from 1 back to -1.
    list().setSortedColumn(5);
    list().setSortAscending(false);
    list().setListIndex(1);
    window->IRFLoadRecurringItems();
    EXPECT_EQ(column(5), (QStringList{"30.00", "20.00", "10.00"}));
    EXPECT_EQ(list().ListIndex(), -1);
}

TEST_F(RecurringItemsPageTest, DeletingAsksAndReloads) {
    // The kept item is due on 20 February and 20 March, as the current day counts. The other is
    // due on the 19th of January, February and March. Together they make 5, and 2 remain once the
    // second is deleted.
    const qint64 keep = item("2027-01-20 00:00:00", 1, 1);
    const qint64 gone = item("2026-12-19 00:00:00", 1, 1);
    // An ordinary transaction between the same two accounts. It must survive the deletion, which
    // the count at the end confirms.
    file.db().execute("INSERT INTO Transactions (AccountFrom, AccountTo, Amount) VALUES (?, ?, 5)", {bank, rent});
    ASSERT_TRUE(file.db().commit());
    RecurringItemsPage* page = RecurringItemsPage::of(*window);
    ASSERT_NE(page, nullptr);
    window->IRFLoadRecurringItems();
    EXPECT_EQ(window->CachedRecurringCount(), 5);

    page->BTNRecurDelete_Action();  // nothing selected
    EXPECT_TRUE(ui.shown.isEmpty());

    list().setListIndex(rowOf(gone));
    // The answer has to be queued before the click, because the question is asked and answered
    // while click() runs.
    ui.answers << "Cancel";
    window->BTNRecurDelete->click();
    EXPECT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(list().ListCount(), 2);

    list().setListIndex(rowOf(gone));
    ui.answers << "Delete";
    // Character 127 is the Delete key's character. The handler returns false here although the
    // item is deleted, so the result does not tell whether anything was removed.
    EXPECT_FALSE(page->LBRecurringItems_KeyDown(QString(QChar(127))));
    EXPECT_EQ(list().ListCount(), 1);
    EXPECT_EQ(list().CellTag(0, 0).toLongLong(), keep);
    EXPECT_EQ(window->CachedRecurringCount(), 2);
    EXPECT_EQ(window->PBReviewPendingRecur->text(), "Review Recurred Items: 2");
    EXPECT_EQ(file.db().scalar("SELECT COUNT(*) FROM Transactions").toInt(), 1);
}

// Page 2 with the sample company, as the user sees it.
TEST_F(MainWindowFixture, RendersTheRecurringItemsPage) {
    // This test uses the base fixture, so it pins its own clock and locale and makes its own file.
    // Both pins come before the sample data and the window.
    PinnedClock clock(2026, 6, 15);
    PinnedLocale locale("en_US");
    TempCompanyFile file;
    // The picker returns the midpoint of the range it is given, 5 for 1 to 10, so the sample data
    // does not vary by chance between runs.
    SampleData::Insert(file.db(), [](int low, int high) { return (low + high) / 2; });
    LedgerBuilder ledger;
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Office Checking"});
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Office Rent"});
    // On 15 June the first item is due for 1 May and 1 June, which enables the review button. The
    // second is next due on 1 July and adds nothing.
    for (const char* last : {"2026-04-01 00:00:00", "2026-06-01 00:00:00"})
        file.db().execute("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, Payee, LastRecur, RecurInterval, "
                          "RecurValue, Amount) VALUES (?, ?, 0, ?, 1, 1, 1450)",
                          {bank, rent, QString::fromLatin1(last)});
    file.db().commit();
    ModDataDoers::LastRecurCheckTime = QDateTime();
    WinMain window;
    window.openSteps();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWorkDeadlineMs));
    window.IRFLoadDorivori();
    window.PagePanel1->setCurrentIndex(2);
    window.IRFLoadRecurringItems();
    QCoreApplication::processEvents();
    EXPECT_GE(window.LBRecurringItems->ListCount(), 2);
    EXPECT_TRUE(window.PBReviewPendingRecur->isEnabled());
    const QImage image = window.grab().toImage();
    // The picture goes to the folder named by the environment variable, or else to the fixture's
    // preferences folder. mkpath also succeeds when the folder already exists.
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR") ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                                                                               : prefsDir.path();
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(QDir(folder).filePath("RecurringItemsPage.png")));
    // The title band of the header.
    QWidget* back = window.CanvRecurringBack;
    const QImage header = back->grab().toImage();
    EXPECT_EQ(header.pixelColor(back->width() / 2, back->height() - 3), QColor(239, 239, 239));
    EXPECT_EQ(header.pixelColor(back->width() / 2, 3), QColor(255, 255, 255));
    // The TearDown that clears this time belongs to the other fixture, so it is cleared by hand
    // here.
    ModDataDoers::LastRecurCheckTime = QDateTime();
}

// countState needs only the number, so its texts are checked without a window or a company file.
TEST(RecurringPageRowsTest, CountStateTexts) {
    const RecurringPageRows::CountState none = RecurringPageRows::countState(0);
    EXPECT_FALSE(none.reviewEnabled);
    EXPECT_FALSE(none.explainVisible);
    EXPECT_EQ(none.explain, "You have no recurring items awaiting review.");
    const RecurringPageRows::CountState two = RecurringPageRows::countState(2);
    EXPECT_TRUE(two.reviewEnabled);
    EXPECT_EQ(two.explain, "There are 2 item(s) awaiting your review.");
    EXPECT_EQ(two.reviewCaption, "Review Recurred Items: 2");
}

}  // namespace
