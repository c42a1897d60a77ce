/*
 * Drives the main window's search field, account list, people page and overview page against a
 * temporary company file, and checks what the lists, labels and dialogs then hold. The fixture
 * fills and commits the company before it builds the window; a test then types or clicks, calls
 * finish() so that the search thread's rows arrive, and reads the lists. Editors and merges leave
 * strings in a shared log, and questions are answered from a script. The last test uses the base
 * fixture with a company of its own and saves pictures of the pages it visits.
 */
#include "MainWindowFixture.h"

#include "base/EditorOpeners.h"
#include "companyfile/SampleData.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/AccountListRows.h"
#include "mainwindow/ui/CanvasOverviewClass.h"
#include "mainwindow/ui/OverviewPage.h"
#include "mainwindow/ui/SearchAndPeoplePages.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPointer>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// Writes to the test's log instead of opening a window. The log is held by reference, so the
// editor has to be gone before the fixture's log is; TearDown deletes it in time.
struct FakePersonEditor : QObject, EditorOpeners::PersonEditor {
    explicit FakePersonEditor(QStringList& l) : log(l) {}
    void loadblankperson() override { log << "new person"; }
    // The id is read from the member, not passed in, so the opener has to set mypersonid before
    // this call.
    void loadinperson() override { log << QStringLiteral("person %1").arg(mypersonid); }
    QStringList& log;
};
struct FakeTransactionEditor : QObject, EditorOpeners::TransactionEditor {
    explicit FakeTransactionEditor(QStringList& l) : log(l) {}
    // AccountToID is logged as the "from" account: for the rent payment the double-click test
    // expects the bank here, which is the transaction's from side.
    void loadintransaction() override { log << QStringLiteral("transaction %1 from %2").arg(TransIDHere).arg(AccountToID); }
    // These two calls leave nothing in the log, so a test that compares the whole log sees
    // loadintransaction alone.
    void loadblanktransaction(bool) override {}
    void LoadAccountToMenu(qint64) override {}
    QStringList& log;
};

// A main window over a company with two accounts, three people and two
// transactions; editors and the merge window are logged.
class SearchAndPeoplePagesTest : public MainWindowFixture {
protected:
    // The order matters: the factories are replaced and the ledger is filled before the window
    // exists, so nothing it opens or loads can come from the real editors or an empty company. A
    // fatal failure in here makes googletest skip the test body.
    void SetUp() override {
        MainWindowFixture::SetUp();
        // A copy, taken before the first factory is replaced. The reference below changes the
        // shared factories themselves, so without the copy later tests would inherit these lambdas
        // and their dangling this.
        savedFactories = EditorOpeners::factories();
        auto& f = EditorOpeners::factories();
        f.newPersonEditor = [this] { return keep(new FakePersonEditor(log)); };
        f.newTransactionEditor = [this] { return keep(new FakeTransactionEditor(log)); };
        // The ids are joined in the order they are handed over, so the log also proves the order:
        // 1, 2 and 3 give "merge 1,2,3".
        f.mergePeople = [this](const QList<qint64>& people) {
            QStringList ids;
            for (qint64 id : people)
                ids << QString::number(id);
            log << "merge " + ids.join(',');
        };
        LedgerBuilder ledger;
        bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        ann = ledger.person({.type = 0, .first = "Ann", .last = "Lee"});
        // Bob's last name begins with "Rent" so that a search for "re" finds a person beside the
        // account and the payment. Type 2 is what the filter test expects under Customers; Ann's
        // type 0 falls outside it.
        bob = ledger.person({.type = 2, .first = "Bob", .last = "Rentner"});
        cy = ledger.person({.type = 2, .first = "Cy", .last = "Moss"});
        rentPaid = ledger.transaction({.from = bank, .to = rent, .amount = 850, .date = "2024-03-01 00:00:00",
                                       .payee = bob, .memo = "Rent"});
        // Uncommitted rows would be invisible to any other SQLite connection to this file, so the
        // commit comes before the window is built.
        ASSERT_TRUE(file.db().commit());
        window = std::make_unique<WinMain>();
        window->openSteps();
        window->IRFLoadDorivori();
        pages = SearchAndPeoplePages::of(*window);
        // Stops here on null, so that no test body dereferences pages without a check of its own.
        ASSERT_TRUE(pages);
    }
    // Undoes SetUp backwards: the window goes first, while the factories and editors it may still
    // refer to exist, and the base fixture goes last.
    void TearDown() override {
        window.reset();
        EditorOpeners::factories() = savedFactories;
        // The list holds QPointers, so an editor that was already deleted elsewhere reads as null
        // and is not deleted twice.
        qDeleteAll(made);
        MainWindowFixture::TearDown();
    }
    // Notes the editor for deletion in TearDown and hands it back with its concrete type. That
    // type is needed twice: its QObject base goes into the list, its editor base is what the
    // factory returns.
    template <typename T>
    T* keep(T* o) {
        made << o;
        return o;
    }
    // Lets the running job end and its delivery reach the lists.
    void finish() {
        // A failed assertion leaves only finish(), not the test that called it; it is there so
        // that waitForAll is not reached through a null pointer.
        ASSERT_TRUE(pages->MySearchThread);
        pages->MySearchThread->waitForAll();
        // The thread being done is not enough: its delivery reaches the lists through this
        // thread's event loop. The second round handles what the first leaves queued.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Replaces the whole text in one change, not key by key. Tests use this field and
    // EDSearchField alike, and the paste test reads from one what it entered in the other.
    void type(const QString& text) { window->NSSearchFieldControlMBS1->setText(text); }
    LBmainwinCanv& accounts() { return *window->ListDorivori; }
    // Gives the first row with this tag, or -1. Ask again after each change of the search: the
    // search row comes in at 0 and pushes the others down, so a kept index goes stale.
    int rowTagged(const QString& tag) {
        for (int i = 0; i < accounts().ListCount(); ++i)
            if (RowTags::asText(accounts().RowTag(i)) == tag)
                return i;
        return -1;
    }
    // Takes the first column of each row, headers included, so a comparison checks the grouping as
    // well as the finds.
    QStringList results() {
        QStringList out;
        for (int i = 0; i < window->LBSearch->ListCount(); ++i)
            out << window->LBSearch->Cell(i, 0);
        return out;
    }
    QStringList peopleNames() {
        QStringList out;
        for (int i = 0; i < window->LBPeople->ListCount(); ++i)
            out << window->LBPeople->Cell(i, 0);
        return out;
    }
    // In these tests 0 is the page of a chosen account, 1 the search results, 3 the people and 4
    // the overview.
    int page() { return window->PagePanel1->currentIndex(); }
    // Starts from an empty selection, so an empty list of rows means nobody is selected. The
    // Select flag without Clear adds to the selection, which lets several rows stay selected
    // together.
    void selectPeopleRows(const QList<int>& rows) {
        window->LBPeople->clearSelection();
        for (int row : rows)
            window->LBPeople->selectionModel()->select(
                window->LBPeople->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Declared first, so it is built before the other members and destroyed after them: the
    // company file is open for as long as the window lives.
    TempCompanyFile file;
    PinnedLocale locale{"en_US"};
    ScriptedUi ui;
    std::unique_ptr<WinMain> window;
    SearchAndPeoplePages* pages = nullptr;
    EditorOpeners::Factories savedFactories;
    QList<QPointer<QObject>> made;
    QStringList log;
    qint64 bank = 0, rent = 0, ann = 0, bob = 0, cy = 0, rentPaid = 0;
};

// One letter brings the search row to the top and chooses it; a second letter only changes its
// label, so the row count must not grow. An empty field removes the row and leaves some other row
// chosen.
TEST_F(SearchAndPeoplePagesTest, TheSearchRowComesIsRelabelledAndGoes) {
    type("r");
    ASSERT_EQ(rowTagged("SEARCHROW"), 0);
    EXPECT_EQ(accounts().Cell(0, 0), AccountListRows::searchLabel("r"));
    EXPECT_EQ(accounts().ListIndex(), 0);
    EXPECT_EQ(page(), 1);
    const int count = accounts().ListCount();
    type("re");
    EXPECT_EQ(accounts().ListCount(), count);
    EXPECT_EQ(accounts().Cell(0, 0), AccountListRows::searchLabel("re"));
    finish();
    // "re" finds Rent, the payment and Bob Rentner, each under its header, which makes six rows.
    // The payment's text is taken from the list itself; its kind is checked by the row tag below.
    EXPECT_EQ(results(), (QStringList{"Dorivori", "Rent", "Transactions", window->LBSearch->Cell(3, 0), "People",
                                      "Bob Rentner"}));
    EXPECT_EQ(window->LBSearch->RowTag(3).toString(), "TypeTransaction");
    type("");
    EXPECT_EQ(rowTagged("SEARCHROW"), -1);
    EXPECT_NE(accounts().ListIndex(), -1);
    // The results stay until the next search.
    EXPECT_EQ(window->LBSearch->ListCount(), 6);

    // Return runs the search again, or ends it in an empty field.
    window->EDSearchField->setText("Ann");
    finish();
    QTest::keyClick(window->EDSearchField, Qt::Key_Return);
    EXPECT_EQ(rowTagged("SEARCHROW"), 0);
    finish();
    EXPECT_EQ(results(), (QStringList{"People", "Ann Lee"}));
    {
        // With signals blocked the field empties without ending the search, so the search row is
        // still there and it is the Enter key that must remove it. The inner scope unblocks the
        // field before the key is sent.
        const QSignalBlocker quiet(window->EDSearchField);
        window->EDSearchField->clear();
    }
    QTest::keyClick(window->EDSearchField, Qt::Key_Enter);
    EXPECT_EQ(rowTagged("SEARCHROW"), -1);
}

// Escape in the search field empties it, which ends the search: the search
// row goes and a row of the account list is chosen again.
TEST_F(SearchAndPeoplePagesTest, EscapeInTheSearchFieldEmptiesItAndEndsTheSearch) {
    QLineEdit* field = window->NSSearchFieldControlMBS1;
    QTest::keyClicks(field, QStringLiteral("Rent"));
    finish();
    ASSERT_EQ(rowTagged("SEARCHROW"), 0);
    ASSERT_EQ(page(), 1);
    // The event is built by hand because sendEvent leaves it with the caller, so isAccepted can be
    // read afterwards; QTest::keyClick gives no access to its event.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(window->EDSearchField->text(), QString());
    EXPECT_EQ(rowTagged("SEARCHROW"), -1);
    EXPECT_NE(accounts().ListIndex(), -1);
    EXPECT_NE(page(), 1);
}

TEST_F(SearchAndPeoplePagesTest, NoResultsShowsOnlyAfterTheEndAndARestartShowsOnlyTheNewRun) {
    type("zzz-nothing");
    // No event has been processed since the text was set, so the run's end cannot have been
    // handled yet. The window is not shown in this test, which is why isHidden, the widget's own
    // state, is asked and not isVisible.
    EXPECT_TRUE(window->ProgressWheel2->isVisibleTo(window.get()) || !window->ProgressWheel2->isHidden());
    EXPECT_TRUE(window->STNoResults->isHidden());
    finish();
    EXPECT_FALSE(window->STNoResults->isHidden());
    EXPECT_TRUE(window->ProgressWheel2->isHidden());
    EXPECT_FALSE(pages->MySearchTimer->isActive());

    // A people reload while a search runs: only the people-only run's rows
    // reach the lists, and the labels are hidden again.
    window->EDSearchField->setText("%");
    // Kept only to compare addresses. The reload may delete this timer, so it must not be
    // dereferenced afterwards.
    QTimer* first = pages->MySearchTimer;
    window->IRFLoadPeople();
    EXPECT_NE(pages->MySearchTimer.data(), first);
    EXPECT_TRUE(window->STNoResults->isHidden());
    EXPECT_TRUE(window->STNoResultsContacts->isHidden());
    finish();
    // "%" matches everything, so any row that slipped through from the first run would show up
    // here as an account or a transaction.
    EXPECT_EQ(results(), (QStringList{"People", "Ann Lee", "Bob Rentner", "Cy Moss"}));
    EXPECT_EQ(peopleNames(), (QStringList{"Ann Lee", "Bob Rentner", "Cy Moss"}));
    EXPECT_TRUE(window->STNoResultsContacts->isHidden());
}

TEST_F(SearchAndPeoplePagesTest, EveryRowOfALongRunReachesTheListInOrder) {
    LedgerBuilder ledger;
    // Gives each transaction its own second, in rising order: i = 125 becomes 00:02:05. Order by
    // date is then also order of insertion, and the ids must rise down the list.
    for (int i = 0; i < 600; ++i)
        ledger.transaction({.from = bank, .to = rent, .amount = 1, .date = QStringLiteral("2020-01-01 00:%1:%2")
                                                                              .arg(i / 60, 2, 10, QLatin1Char('0'))
                                                                              .arg(i % 60, 2, 10, QLatin1Char('0')),
                            .memo = "bulk"});
    ASSERT_TRUE(file.db().commit());
    type("bulk");
    // Ticks take rows while the worker makes them.
    while (pages->MySearchThread->runningnow) {
        // The tick is called by hand, so rows are taken again and again without waiting for the
        // timer's interval, while the worker is still adding more.
        pages->MySearchTimer->Event_Action();
        QCoreApplication::processEvents();
    }
    finish();
    // One header and 600 transactions; no account or person contains "bulk". The count is asserted
    // first because the loop below reads rows up to 600.
    ASSERT_EQ(window->LBSearch->ListCount(), 601);
    // Row 0 is the header, so the first pair compared is rows 1 and 2. A strict comparison also
    // catches a row delivered twice.
    for (int i = 2; i < 601; ++i)
        ASSERT_LT(window->LBSearch->CellTag(i - 1, 0).toLongLong(), window->LBSearch->CellTag(i, 0).toLongLong());
    EXPECT_TRUE(window->STNoResults->isHidden());
}

TEST_F(SearchAndPeoplePagesTest, ALongTextPastedAndTypedEndsItsSearchAndFindsNothing) {
    // Every key relabels and repaints the search row at once. Most of the
    // text comes with one paste (Ctrl+V), the last fifty characters key by
    // key. What each key costs with a text this long is measured by
    // SearchRowBench, not here: a test's clock reads the machine's load.
    window->show();
    // Without an exposed window the repaints that each key causes might not take place, and the
    // test would skip that work.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kWorkDeadlineMs));
    QLineEdit* field = window->NSSearchFieldControlMBS1;
    QString text = QStringLiteral("memo 1");
    for (int i = 0; text.size() < 3000; ++i)
        text += QChar(u'a' + i % 26);
    const qsizetype pasted = 2950;
    QGuiApplication::clipboard()->setText(text.left(pasted));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(window->EDSearchField->text(), text.left(pasted));
    // Five blocks of ten, starting at 2950, 2960, 2970, 2980 and 2990, bring the text to 3000
    // characters.
    for (qsizetype at = pasted; at < text.size(); at += 10)
        QTest::keyClicks(field, text.mid(at, 10));
    finish();
    EXPECT_EQ(window->EDSearchField->text(), text);
    EXPECT_EQ(accounts().Cell(rowTagged("SEARCHROW"), 0), AccountListRows::searchLabel(text));
    EXPECT_TRUE(results().isEmpty());
    EXPECT_FALSE(window->STNoResults->isHidden());
}

// 20,000 CJK characters make a LIKE pattern SQLite refuses ("LIKE pattern
// too complex"): the search says so, and shows no "No Results" for it.
TEST_F(SearchAndPeoplePagesTest, ASearchTheCompanyFileRefusesIsTold) {
    QString text;
    // These characters take three bytes each in UTF-8, so the text makes 60,000 bytes, above
    // SQLite's default limit of 50,000 bytes for a LIKE pattern. The same number of ASCII letters
    // would stay below it.
    for (int i = 0; i < 20000; ++i)
        text += QChar(0x4E00 + i % 500);
    type(text);
    finish();
    QCoreApplication::processEvents();
    EXPECT_TRUE(results().isEmpty());
    EXPECT_TRUE(window->STNoResults->isHidden());
    // Asserted, not expected, because first() and last() below need a message to be there.
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first(), QStringLiteral("The search could not be run."));
    EXPECT_TRUE(ui.shown.last().explanation.contains(QStringLiteral("pattern too complex")))
        << ui.shown.last().explanation.toStdString();

    // A search that runs again finds as before.
    type(QStringLiteral("Rent"));
    finish();
    EXPECT_FALSE(results().isEmpty());
    // Still one message: the earlier refusal is not told a second time after a search that works.
    EXPECT_EQ(ui.messages().size(), 1);
}

TEST_F(SearchAndPeoplePagesTest, SearchingFromThePeopleRowKeepsThePeoplePage) {
    // Choosing the people row starts a people run by itself, so finish() has a thread to wait for
    // although nothing was typed.
    accounts().setListIndex(rowTagged("PEOPLE"));
    finish();
    EXPECT_EQ(page(), 3);
    EXPECT_EQ(peopleNames(), (QStringList{"Ann Lee", "Bob Rentner", "Cy Moss"}));
    type("Moss");
    finish();
    EXPECT_EQ(rowTagged("SEARCHROW"), 0);
    // The index is looked up again because the search row at 0 has moved the people row down.
    // Unlike a search from another row, this one must not take the selection.
    EXPECT_EQ(accounts().ListIndex(), rowTagged("PEOPLE"));
    EXPECT_EQ(page(), 3);
    EXPECT_EQ(peopleNames(), QStringList{"Cy Moss"});
    EXPECT_TRUE(window->STNoResultsContacts->isHidden());
    // Nobody matches: the people page's own label.
    type("Mossy");
    finish();
    EXPECT_TRUE(peopleNames().isEmpty());
    EXPECT_FALSE(window->STNoResultsContacts->isHidden());
    // The search found no account or transaction either, yet the label of the search page stays
    // hidden while the people page is in front.
    EXPECT_TRUE(window->STNoResults->isHidden());
}

TEST_F(SearchAndPeoplePagesTest, DoubleClickOpensByRowKindAndRowsArePainted) {
    window->EDSearchField->setText("%");
    finish();
    LocalizedListBox& list = *window->LBSearch;
    // Compares the kind as well as the id: accounts, people and transactions are numbered
    // separately, so the same id can occur in more than one kind.
    auto rowOf = [&](const QString& kind, qint64 id) {
        for (int i = 0; i < list.ListCount(); ++i)
            if (list.RowTag(i).toString() == kind && list.CellTag(i, 0).toLongLong() == id)
                return i;
        return -1;
    };
    struct Case {
        int row;
        QString expected;
    };
    const Case cases[] = {
        {0, ""},  // a header
        {rowOf("TypePerson", cy), QStringLiteral("person %1").arg(cy)},
        {rowOf("TypeTransaction", rentPaid), QStringLiteral("transaction %1 from %2").arg(rentPaid).arg(bank)},
    };
    for (const Case& c : cases) {
        log.clear();
        // The handler is called directly and gets no row, so the row has to be chosen first.
        list.setListIndex(c.row);
        pages->LBSearch_DoubleClick();
        EXPECT_EQ(log.join(""), c.expected) << c.row;
    }
    // An account opens no editor. Its row in the account list is chosen instead, which brings page
    // 0 to the front.
    list.setListIndex(rowOf("TypeAccount", rent));
    pages->LBSearch_DoubleClick();
    EXPECT_EQ(accounts().ListIndex(), AccountListCommands::rowOfAccount(accounts(), rent));
    EXPECT_EQ(page(), 0);

    // The header band and the stripes, which run on below the rows.
    list.setListIndex(-1);
    // The row was deselected above so that its highlight cannot cover the colours read below, and
    // the search page has to be in front again after the account took over.
    window->PagePanel1->setCurrentIndex(1);
    // Tall enough to leave bare space below the last row, which the assertion on the picture's
    // height confirms before those pixels are read.
    window->resize(900, 900);
    window->show();
    QImage picture(list.viewport()->size(), QImage::Format_RGB32);
    list.viewport()->render(&picture);
    const int h = list.DefaultRowHeight();
    // Three pixels from the right edge keeps clear of the row texts. Half a row down is the
    // header's fill, the last pixel line of the row its border.
    EXPECT_EQ(QColor(picture.pixel(picture.width() - 3, h / 2)), QColor(236, 242, 254));
    EXPECT_EQ(QColor(picture.pixel(picture.width() - 3, h - 1)), QColor(200, 200, 200));
    EXPECT_EQ(QColor(picture.pixel(picture.width() - 3, h * 2 + 2)), QColor(242, 242, 242));
    // The first even index past the rows, since even rows carry the stripe: 9 rows give 10, so row
    // 10 must be striped and row 11 must not.
    const int below = list.ListCount() % 2 == 0 ? list.ListCount() : list.ListCount() + 1;
    ASSERT_LT(below * h + 2, picture.height());
    EXPECT_EQ(QColor(picture.pixel(picture.width() - 3, below * h + 2)), QColor(242, 242, 242));
    EXPECT_NE(QColor(picture.pixel(picture.width() - 3, (below + 1) * h + 2)), QColor(242, 242, 242));
}

TEST_F(SearchAndPeoplePagesTest, ThePeopleFilterAndTheButtons) {
    window->POPPeopleFilter->setCurrentIndex(3);  // Customers
    finish();
    // The filter's index is not the type itself: entry 3 has to reach the thread as type 2.
    EXPECT_EQ(pages->MySearchThread->MySearchType, 2);
    EXPECT_EQ(peopleNames(), (QStringList{"Bob Rentner", "Cy Moss"}));
    EXPECT_EQ(window->LBPeople->Cell(0, 2), "Customers");

    // One selected person is enough to enable both buttons; the lower limit of two for a merge is
    // enforced on the click, with a message and no call to mergePeople.
    selectPeopleRows({0});
    EXPECT_TRUE(window->BTNPeopleDelete->isEnabled());
    EXPECT_TRUE(window->BTNPeopleMerge->isEnabled());
    window->BTNPeopleMerge->click();
    EXPECT_EQ(ui.messages(), QStringList{"Please select two or more people to merge."});
    EXPECT_TRUE(log.isEmpty());

    window->POPPeopleFilter->setCurrentIndex(0);
    finish();
    selectPeopleRows({});
    EXPECT_FALSE(window->BTNPeopleDelete->isEnabled());
    EXPECT_FALSE(window->BTNPeopleMerge->isEnabled());
    // With nothing selected a double-click has to open nothing, so the log stays empty.
    pages->LBPeople_DoubleClick();
    EXPECT_TRUE(log.isEmpty());
    // Selected out of order on purpose: the merge must receive the people in list order, Ann, Bob,
    // Cy.
    selectPeopleRows({2, 0, 1});
    window->BTNPeopleMerge->click();
    EXPECT_EQ(log, QStringList{QStringLiteral("merge %1,%2,%3").arg(ann).arg(bob).arg(cy)});
    log.clear();
    // All three are still selected, and the first of them, Ann, is the one that opens.
    pages->LBPeople_DoubleClick();
    EXPECT_EQ(log, QStringList{QStringLiteral("person %1").arg(ann)});
    log.clear();
    window->BTNPeopleAdd->click();
    EXPECT_EQ(log, QStringList{"new person"});
}

TEST_F(SearchAndPeoplePagesTest, DeletingPeopleAsksFirst) {
    window->IRFLoadPeople();
    finish();
    // One way to ask for the deletion: by key or by button, with the scripted answer and the names
    // that must be left.
    struct Case {
        QString answer;
        bool useKey;
        int key;
        QStringList left;
    };
    // The cases share one company, so the one that really deletes has to stay last.
    const Case cases[] = {
        {"Cancel", false, 0, {"Ann Lee", "Bob Rentner", "Cy Moss"}},
        {"Cancel", true, Qt::Key_Backspace, {"Ann Lee", "Bob Rentner", "Cy Moss"}},
        {"Cancel", true, Qt::Key_Delete, {"Ann Lee", "Bob Rentner", "Cy Moss"}},
        {"Delete", true, Qt::Key_Delete, {"Cy Moss"}},
    };
    for (const Case& c : cases) {
        selectPeopleRows({0, 1});
        // Queued before the key or click, because the question is asked and answered while that
        // call runs.
        ui.answers << c.answer;
        ui.shown.clear();
        if (c.useKey)
            QTest::keyClick(window->LBPeople, Qt::Key(c.key));
        else
            window->BTNPeopleDelete->click();
        finish();
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(ui.shown.first().kind, "ask");
        EXPECT_EQ(ui.shown.first().text, "Are you sure you want to delete the selected Person(s)?");
        EXPECT_EQ(ui.shown.first().explanation, "This action cannot be undone.");
        EXPECT_EQ(ui.shown.first().buttons, (QStringList{"Delete", "Cancel"}));
        EXPECT_EQ(peopleNames(), c.left) << c.answer.toStdString();
    }
    // The payment to Bob outlives him, with its payee set back to 0. The count then confirms that
    // Cy is the only person left in the table.
    EXPECT_EQ(file.db().scalar("SELECT Payee FROM Transactions WHERE ID = ?", {rentPaid}).toLongLong(), 0);
    EXPECT_EQ(file.db().scalar("SELECT COUNT(*) FROM People").toInt(), 1);
}

}  // namespace

namespace {

// Pages 1, 3 and 4 with the sample company, as the user sees them.
TEST_F(MainWindowFixture, RendersTheSearchPeopleAndOverviewPages) {
    // Pinned before the company is filled, so that the June 2026 transactions below are recent
    // ones whatever day the test runs.
    PinnedClock clock(2026, 6, 15, 10, 0);
    PinnedLocale locale("en_US");
    TempCompanyFile file;
    // Takes the middle of each range in place of a random number, for example 5 for 1 to 10, so
    // the sample data does not change from run to run.
    SampleData::Insert(file.db(), [](int low, int high) { return (low + high) / 2; });
    LedgerBuilder ledger;
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Office Checking"});
    const qint64 card = ledger.account({.type = AccountType::CreditCard, .name = "Office Card"});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = "Consulting"});
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Office Rent"});
    const qint64 travel = ledger.account({.type = AccountType::Expense, .name = "Travel"});
    const qint64 client = ledger.person({.type = 2, .first = "Dana", .last = "Reyes", .company = "Reyes & Co"});
    // One income and two expenses, so that the overview chart has both kinds of bar to draw.
    ledger.transaction({.from = sales, .to = bank, .amount = 4200, .date = "2026-06-01 00:00:00", .payee = client,
                        .memo = "June retainer"});
    ledger.transaction({.from = bank, .to = rent, .amount = 1450, .date = "2026-06-02 00:00:00", .memo = "Rent"});
    ledger.transaction({.from = card, .to = travel, .amount = 380, .date = "2026-06-05 00:00:00", .memo = "Train"});
    ASSERT_TRUE(file.db().commit());
    WinMain window;
    window.openSteps();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWorkDeadlineMs));
    window.IRFLoadDorivori();
    SearchAndPeoplePages* pages = SearchAndPeoplePages::of(window);
    OverviewPage* overview = OverviewPage::of(window);
    const QString folder = picturesFolder(prefsDir.path());
    // Does nothing when no row has the tag; the page assertions after each call would then fail.
    auto select = [&](const char* tag) {
        for (int i = 0; i < window.ListDorivori->ListCount(); ++i)
            if (RowTags::asText(window.ListDorivori->RowTag(i)) == QLatin1String(tag))
                window.ListDorivori->setListIndex(i);
    };
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };

    window.NSSearchFieldControlMBS1->setText("re");
    pages->MySearchThread->waitForAll();
    settle();
    ASSERT_EQ(window.PagePanel1->currentIndex(), 1);
    ASSERT_GT(window.LBSearch->ListCount(), 3);
    const QImage search = window.grab().toImage();
    EXPECT_TRUE(search.save(QDir(folder).filePath("SearchPage.png")));
    const QImage results = window.LBSearch->viewport()->grab().toImage();
    EXPECT_EQ(results.pixelColor(results.width() - 4, 4), QColor(236, 242, 254));

    // The field is emptied first, since a text left in it would also narrow the people list.
    window.NSSearchFieldControlMBS1->clear();
    select("PEOPLE");
    pages->MySearchThread->waitForAll();
    settle();
    ASSERT_EQ(window.PagePanel1->currentIndex(), 3);
    ASSERT_GT(window.LBPeople->ListCount(), 0);
    const QImage people = window.grab().toImage();
    EXPECT_TRUE(people.save(QDir(folder).filePath("PeoplePage.png")));
    const QImage bar = window.CanvRecurringBottom1->grab().toImage();
    // The middle of the bar shows its fill, the topmost pixel line its border.
    EXPECT_EQ(bar.pixelColor(bar.width() / 2, bar.height() / 2), QColor(241, 240, 242));
    EXPECT_EQ(bar.pixelColor(bar.width() / 2, 0), QColor(184, 184, 184));

    select("OVERVIEW");
    // The overview is computed by a thread of its own, so waiting for the search thread would not
    // help here.
    overview->MyOverviewThread->waitForAll();
    settle();
    ASSERT_EQ(window.PagePanel1->currentIndex(), 4);
    EXPECT_TRUE(window.ProgressWheelOverview->isHidden());
    // A lower bound, because the sample data may add transactions to the three made above.
    EXPECT_GE(window.CanvOverview->data.NumberOfTransactions, 3);
    const QImage page4 = window.grab().toImage();
    EXPECT_TRUE(page4.save(QDir(folder).filePath("OverviewPage.png")));
    const QImage canvas = window.CanvOverview->grab().toImage();
    // The expense bar is red, the income bar green.
    bool red = false;
    bool green = false;
    for (const ChartRegion& r : window.CanvOverview->MyRegions) {
        // Halfway across the region and two pixels above its bottom edge, so that even a low bar
        // is hit.
        const QColor c = canvas.pixelColor((r.Left + r.Right) / 2, r.Bottom - 2);
        red = red || c == QColor(206, 47, 47);
        green = green || c == QColor(158, 206, 47);
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(green);
}

}  // namespace
