#include "WindowSystemTest.h"

#include "register/ui/LBTransactionViewer.h"
#include "register/ui/TRNSTextEditor.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A busy loop on every core of the machine, for as long as the object lives.
class BusyCores {
public:
    BusyCores() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            loops_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyCores() {
        stop_ = true;
        for (std::thread& loop : loops_)
            loop.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> loops_;
};

// The rows the list's view painted last, each by its transaction and where
// it was drawn; while its updates are off it paints the pixels it held, the
// picture before.
class PaintedRows : public QObject {
public:
    explicit PaintedRows(LBTransactionViewer& list) : list_(list) { list_.viewport()->installEventFilter(this); }
    ~PaintedRows() override { list_.viewport()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && list_.viewport()->updatesEnabled()) {
            rows_.clear();
            const int last = list_.rowAt(list_.viewport()->height() - 1);
            for (int row = std::max(0, list_.rowAt(0)); row < list_.ListCount() && (last < 0 || row <= last); ++row)
                rows_.append({list_.CellTag(row, 0).toLongLong(), list_.rowViewportPosition(row), list_.rowHeight(row)});
            ++paints;
        }
        return false;
    }
    // The transaction drawn at y of the view; 0 for none.
    qint64 at(int y) const {
        for (const Drawn& d : rows_)
            if (y >= d.top && y < d.top + d.height)
                return d.id;
        return 0;
    }
    bool shows(qint64 id) const {
        return std::any_of(rows_.begin(), rows_.end(), [id](const Drawn& d) { return d.id == id; });
    }
    int paints = 0;

private:
    struct Drawn {
        qint64 id;
        int top;
        int height;
    };
    LBTransactionViewer& list_;
    QList<Drawn> rows_;
};

// The main window's register on a bank account with a few screens of rows,
// on the test's X server, clicked and turned by input the server makes while
// every core of the machine is busy. Each step checks the transaction acted
// on against the one drawn at the click's pixel when the server made it.
class RegisterPointerTimingTest : public WindowSystemTest {
protected:
    void SetUp() override {
        WindowSystemTest::SetUp();
        if (HasFatalFailure())
            return;
        openCompany(QStringLiteral("Timing.rudo"), [this](LedgerBuilder& ledger) {
            checking = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
            rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
            const QDate first(2025, 1, 1);
            for (int day = 0; day < 150; ++day)
                ledger.transaction({.from = checking,
                                    .to = rent,
                                    .amount = 10.0 + day,
                                    .date = first.addDays(day).toString(QStringLiteral("yyyy-MM-dd 00:00:00"))});
        });
    }
    void TearDown() override {
        // The watch goes before the window whose list it watches.
        painted.reset();
        WindowSystemTest::TearDown();
    }
    LBTransactionViewer& list() { return *WinMain::instance()->ListTransactions; }
    qint64 idOf(int row) { return list().CellTag(row, 0).toLongLong(); }
    QPoint cellOf(int row, int column) { return list().visualRect(list().rows().index(row, column)).center(); }
    // Where the list draws the box of a row's reconciled mark.
    QPoint markOf(int row) {
        QStyleOptionViewItem box;
        box.rect = list().visualRect(list().rows().index(row, 6));
        box.features |= QStyleOptionViewItem::HasCheckIndicator;
        return list().style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, &list()).center();
    }
    QPoint onScreen(QPoint inView) { return list().viewport()->mapToGlobal(inView); }
    // Every request the program has sent handled by the server: the pixels
    // it painted are on the window.
    static void pixelsOnTheWindow() {
        xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    QSet<qint64> stored() {
        QSet<qint64> out;
        for (const db::Row& r : core().db().query(QStringLiteral("SELECT ID FROM Transactions")))
            out.insert(r.value(QStringLiteral("ID")).toLongLong());
        return out;
    }
    bool reconciled(qint64 id) {
        return core().db().scalar(QStringLiteral("SELECT Reconciled FROM Transactions WHERE ID = ?"), {id}).toBool();
    }
    // The register at its end, painted and on the window, its rows' work done.
    void atTheEnd() {
        registerOf(checking);
        ASSERT_GT(list().ListCount(), 100);
        list().scrollToBottom();
        ASSERT_TRUE(waitForWork([&] {
            QCoreApplication::processEvents();
            return list().mythr->HasEnded() && list().MBalThr->HasEnded() && painted->shows(idOf(list().ListCount() - 2));
        }));
        pixelsOnTheWindow();
    }
    // The row chosen by a click on its Date cell, and the edit that opened
    // left by Escape.
    void choose(int row) {
        click(list().viewport(), cellOf(row, 1));
        ASSERT_TRUE(waitForWork([&] { return list().IsEditing && list().CurrentlyEditingRecord == idOf(row); }));
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitForWork([&] { return !list().IsEditing; }));
    }
    // The question's Delete clicked by the server as soon as it is up (it
    // runs its own event loop), then `then` done at once.
    void answerDeleteWhenAsked(std::function<void()> then = {}) {
        whenReady([] { return visibleWindow<QMessageBox>() != nullptr; },
                  [this, then] {
                      for (QAbstractButton* b : visibleWindow<QMessageBox>()->buttons())
                          if (b->text().contains(QStringLiteral("Delete")))
                              input.click(centerOf(b));
                      if (then)
                          then();
                  });
    }
    void deleteClickedRow() {
        key(Qt::Key_Escape);
        answerDeleteWhenAsked();
        key(Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_TRUE(waitForWork([] { return !visibleWindow<QMessageBox>(); }));
        settleRegister(list());
    }

    qint64 checking = 0, rent = 0;
    std::optional<PaintedRows> painted;
};

// A notch of the wheel over the register, then a click at the same place,
// both made by the server before the program has read the wheel, so before
// the scroll is painted: the click opens the row drawn under it before the
// scroll, and Ctrl+Delete deletes that transaction.
TEST_F(RegisterPointerTimingTest, AClickAfterAWheelNotchBeforeTheScrollIsPaintedTakesTheRowDrawnBefore) {
    BusyCores busy;
    painted.emplace(registerOf(checking));
    list().scrollTo(list().rows().index(list().ListCount() / 2, 1), QAbstractItemView::PositionAtCenter);
    ASSERT_GT(list().ListCount(), 100);
    ASSERT_TRUE(waitForWork([&] {
        QCoreApplication::processEvents();
        const int middle = list().rowAt(list().viewport()->height() / 2);
        return middle >= 0 && painted->at(list().viewport()->height() / 2) == idOf(middle);
    }));
    pixelsOnTheWindow();
    const QPoint at = cellOf(list().rowAt(list().viewport()->height() / 2), 2);
    const qint64 drawn = painted->at(at.y());
    const int scrolledFrom = list().verticalScrollBar()->value();
    const QSet<qint64> before = stored();

    input.wheel(onScreen(at), -1);
    input.click(onScreen(at));
    readInput();
    ASSERT_TRUE(waitForWork([&] { return list().IsEditing; })) << "the click opened no cell";
    EXPECT_GT(list().verticalScrollBar()->value(), scrolledFrom) << "the wheel did not scroll";
    EXPECT_EQ(list().CurrentlyEditingRecord, drawn);
    deleteClickedRow();
    EXPECT_EQ(before - stored(), QSet<qint64>{drawn});
}

// A row of the register chosen, then a key that scrolls the rows (Page
// Down, or Down on the last row in view) and a click in the middle of the
// view, both made by the server before the program has read the key, so
// before the scroll is painted: the click opens the row drawn under it
// before the scroll, and Ctrl+Delete deletes that transaction.
TEST_F(RegisterPointerTimingTest, AClickAfterAKeyThatScrollsBeforeTheScrollIsPaintedTakesTheRowDrawnBefore) {
    BusyCores busy;
    struct Case {
        const char* name;
        Qt::Key key;
        QAbstractItemView::ScrollHint chosenAt;
    };
    const Case cases[] = {{"Page Down", Qt::Key_PageDown, QAbstractItemView::PositionAtCenter},
                          {"Down on the last row in view", Qt::Key_Down, QAbstractItemView::PositionAtBottom}};
    painted.emplace(registerOf(checking));
    ASSERT_GT(list().ListCount(), 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int chosen = list().ListCount() / 2;
        // The scroll to the row painted and on the window first: a click
        // made before is read against the rows drawn before it.
        list().scrollTo(list().rows().index(chosen, 1), c.chosenAt);
        ASSERT_TRUE(waitForWork([&] {
            QCoreApplication::processEvents();
            return painted->at(list().rowViewportPosition(chosen) + 1) == idOf(chosen);
        }));
        pixelsOnTheWindow();
        ASSERT_NO_FATAL_FAILURE(choose(chosen));
        const int middle = list().viewport()->height() / 2;
        ASSERT_TRUE(waitForWork([&] {
            QCoreApplication::processEvents();
            const int row = list().rowAt(middle);
            return row >= 0 && painted->at(middle) == idOf(row) && painted->shows(idOf(chosen));
        }));
        pixelsOnTheWindow();
        const QPoint at = cellOf(list().rowAt(middle), 2);
        const qint64 drawn = painted->at(at.y());
        const int scrolledFrom = list().verticalScrollBar()->value();
        const QSet<qint64> before = stored();

        input.key(c.key);
        input.click(onScreen(at));
        readInput();
        ASSERT_TRUE(waitForWork([&] { return list().IsEditing; })) << "the click opened no cell";
        EXPECT_GT(list().verticalScrollBar()->value(), scrolledFrom) << "the key did not scroll";
        EXPECT_EQ(list().CurrentlyEditingRecord, drawn);
        deleteClickedRow();
        EXPECT_EQ(before - stored(), QSet<qint64>{drawn});
    }
}

// At the register's end, its last transaction chosen and deleted through the
// question; then, once the question is gone and the program has run for a
// while after the answer, a click made by the server on a row or on its
// reconciled mark. Whatever the program had painted
// and put on the window when the click was made, the click acts on the
// transaction drawn at its pixel then.
TEST_F(RegisterPointerTimingTest, AClickAfterAnAnsweredDeleteActsOnTheTransactionDrawnAtItsPixelThen) {
    BusyCores busy;
    struct Case {
        int afterMs;
        bool onTheMark;
    };
    const Case cases[] = {{0, false}, {0, true}, {30, true}, {100, false}, {200, true}, {300, false}};
    painted.emplace(list());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.afterMs << " ms, " << (c.onTheMark ? "on the mark" : "on the row"));
        ASSERT_NO_FATAL_FAILURE(atTheEnd());
        const int gone = list().ListCount() - 2;  // above the blank entry row
        ASSERT_NO_FATAL_FAILURE(choose(gone));
        const qint64 goneId = idOf(gone);
        const int clicked = gone - 1;
        const QPoint at = c.onTheMark ? markOf(clicked) : cellOf(clicked, 2);
        const QSet<qint64> before = stored();

        // The click is made `afterMs` after the answer, once the question
        // is gone (a click on the window under it is no click on the list).
        auto answered = std::make_shared<QElapsedTimer>();
        answerDeleteWhenAsked([answered] { answered->start(); });
        input.key(Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_TRUE(waitForWork([&] {
            return answered->isValid() && answered->hasExpired(c.afterMs) && !visibleWindow<QMessageBox>();
        })) << "the delete was never asked about";
        pixelsOnTheWindow();
        const qint64 drawn = painted->at(at.y());
        ASSERT_NE(drawn, 0);
        input.click(onScreen(at));
        const bool wasReconciled = reconciled(drawn);
        readInput();
        ASSERT_TRUE(waitForWork([&] { return !visibleWindow<QMessageBox>() && stored() != before; }));
        settleRegister(list());

        EXPECT_EQ(before - stored(), QSet<qint64>{goneId});
        if (c.onTheMark) {
            EXPECT_TRUE(waitForWork([&] { return reconciled(drawn) != wasReconciled; }))
                << "the mark of the transaction drawn there did not change";
            for (const qint64 id : stored())
                if (id != drawn)
                    EXPECT_FALSE(reconciled(id)) << "the mark of " << id << " changed";
            core().db().execute(QStringLiteral("UPDATE Transactions SET Reconciled = 0"));
            ASSERT_TRUE(core().OrdersDB->commit());
        } else {
            ASSERT_TRUE(waitForWork([&] { return list().IsEditing; })) << "the click opened no cell";
            EXPECT_EQ(list().CurrentlyEditingRecord, drawn);
            key(Qt::Key_Escape);
        }
    }
}

// A save's reload of the register, painted row by row as it comes in, asks
// nothing of the window system: no property of the root window changes,
// as one did for every paint that timed itself by the server.
TEST_F(RegisterPointerTimingTest, TheRegistersPaintsWriteNothingToTheRootWindow) {
    xcb_connection_t* watcher = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(watcher));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(watcher)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    free(xcb_request_check(watcher, xcb_change_window_attributes_checked(watcher, root, XCB_CW_EVENT_MASK, &mask)));
    painted.emplace(list());
    ASSERT_NO_FATAL_FAILURE(atTheEnd());
    const int row = list().ListCount() - 3;
    click(list().viewport(), cellOf(row, 5));
    ASSERT_TRUE(waitForWork([&] { return list().textEditor() && list().textEditor()->hasFocus(); }));
    while (xcb_generic_event_t* e = xcb_poll_for_event(watcher))
        free(e);
    const int paintsBefore = painted->paints;

    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("77"));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitForWork([&] {
        QCoreApplication::processEvents();
        return list().mythr->HasEnded() && list().MBalThr->HasEnded() && painted->paints > paintsBefore;
    }));
    settleRegister(list());
    pixelsOnTheWindow();
    free(xcb_get_input_focus_reply(watcher, xcb_get_input_focus(watcher), nullptr));
    int changes = 0;
    while (xcb_generic_event_t* e = xcb_poll_for_event(watcher)) {
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            ++changes;
        free(e);
    }
    xcb_disconnect(watcher);
    EXPECT_EQ(changes, 0);
}

}  // namespace
