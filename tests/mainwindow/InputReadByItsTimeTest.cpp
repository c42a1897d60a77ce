#include "TypedRowOnLeavingFixture.h"

#include "controls/ui/EventClock.h"
#include "support/ui/QueuedInput.h"

#include <QEventLoop>
#include <QWindow>

namespace {

// The register read the user's pointer by the time it was made: a click the
// window system holds while the program paints a change is read against
// the picture the screen showed when the user made it.
class InputReadByItsTimeTest : public TypedRowOnLeavingTest {
protected:
    LBTransactionViewer& list() { return *window->ListTransactions; }
    QPoint cellOf(int row, int column) { return list().visualRect(list().rows().index(row, column)).center(); }
    qint64 idOf(int row) { return list().CellTag(row, 0).toLongLong(); }
    // The rows in view, by transaction (-1 the blank entry row).
    QList<qint64> inView() {
        QList<qint64> out;
        const int last = list().rowAt(list().viewport()->height() - 1);
        for (int row = std::max(0, list().rowAt(0)); row < list().ListCount() && (last < 0 || row <= last); ++row)
            out << idOf(row);
        return out;
    }
    // The screen shows the list as it stands, painted now.
    void paintNow() {
        QCoreApplication::processEvents();
        list().viewport()->repaint();
    }
    // A click the user made at `madeAt` on the list's view, held in the
    // window system's queue.
    void queueClick(const QPoint& at, quint64 madeAt) {
        Clock::stepTicks(1000);
        QWidget* top = list().window();
        QueuedInput::click(top->windowHandle(), list().viewport()->mapTo(top, at), madeAt);
    }
    void queueWheelNotch(const QPoint& at, quint64 madeAt) {
        QWidget* top = list().window();
        QueuedInput::wheelNotch(top->windowHandle(), list().viewport()->mapTo(top, at), madeAt);
    }
    void queueDrag(const QPoint& from, const QPoint& to, quint64 madeAt) {
        Clock::stepTicks(1000);
        QWidget* top = list().window();
        QueuedInput::drag(top->windowHandle(), list().viewport()->mapTo(top, from), list().viewport()->mapTo(top, to),
                          madeAt);
    }
    void clickNow(const QPoint& at) {
        queueClick(at, clock.step(1000));
        QueuedInput::deliver();
    }
    // The command, and a click at `at` made while the program works on it,
    // before it paints what the command changed: the click waits in the
    // window system's queue meanwhile.
    void commandThenClick(const std::function<void()>& command, const QPoint& at) {
        const quint64 clicked = clock.step(500);
        clock.step(500);
        command();
        queueClick(at, clicked);
    }
    // Later, the program works (its loads, balances and paints) while the
    // input queued meanwhile waits to be read.
    void workWhileInputWaits() {
        clock.step(1000);
        EXPECT_TRUE(workWhileInputWaits([&] {
            list().mythr->waitForAll();
            list().MBalThr->waitForAll();
            return list().mythr->HasEnded() && list().MBalThr->HasEnded();
        }));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        list().viewport()->repaint();
    }
    // The same until `done`: false when it never was.
    template <typename Done>
    [[nodiscard]] bool workWhileInputWaits(Done done) {
        QDeadlineTimer deadline(kWorkDeadlineMs);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        return done();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    QSet<qint64> storedIds() {
        QSet<qint64> out;
        for (const db::Row& r : file->db().query(QStringLiteral("SELECT ID FROM Transactions")))
            out.insert(r.value(QStringLiteral("ID")).toLongLong());
        return out;
    }

    // At the end of a long register, the last stored row chosen by a click
    // (the row a Ctrl+Delete will take), and the row `above` it in view.
    struct LastRowChosen {
        qint64 goneId = 0;
        QPoint at;
        qint64 drawn = 0;
        QSet<qint64> before;
    };
    LastRowChosen chooseLastRow(int above) {
        list().scrollToBottom();
        paintNow();
        const int gone = list().ListCount() - 2;  // above the blank entry row
        const qint64 goneId = idOf(gone);
        clickNow(cellOf(gone, 1));
        press(Qt::Key_Escape);
        paintNow();
        return {goneId, cellOf(gone - above, 2), idOf(gone - above), storedIds()};
    }
    // The row the last click chose deleted: Ctrl+Delete answered Delete.
    void deleteClicked() {
        press(Qt::Key_Escape);
        ui.answers << "Delete";
        press(Qt::Key_Delete, Qt::ControlModifier);
        settle(list());
    }

    PinnedEventClock clock{1'000'000};
};

// Every picture the list's view paints, by the transactions in view.
class FrameWatch : public QObject {
public:
    FrameWatch(LBTransactionViewer& list, std::function<QList<qint64>()> inView)
        : list_(list), inView_(std::move(inView)), shown_(inView_()) {
        list_.viewport()->installEventFilter(this);
    }
    ~FrameWatch() override { list_.viewport()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        // While its updates are off, the list paints the pixels it held:
        // the last picture painted.
        if (event->type() == QEvent::Paint) {
            if (list_.viewport()->updatesEnabled())
                shown_ = inView_();
            frames << shown_;
        }
        return false;
    }
    QList<QList<qint64>> frames;

private:
    LBTransactionViewer& list_;
    std::function<QList<qint64>()> inView_;
    QList<qint64> shown_;
};

// At the end of a long register, a row below the pointer deleted
// (Ctrl+Delete answered Delete); a click on a row above it, made while the
// screen still shows the old rows and read after the rows that moved down
// were painted, then Ctrl+Delete answered Delete: the transaction deleted
// is the one drawn at the click's pixel when it was made.
TEST_F(InputReadByItsTimeTest, ADeleteAfterAClickMadeBeforeARowGoneWasPaintedTakesTheRowDrawnThen) {
    registerOfDays(300);
    for (const int above : {1, 4}) {
        SCOPED_TRACE(above);
        const LastRowChosen chosen = chooseLastRow(above);

        ui.answers << "Delete";
        commandThenClick([&] { press(Qt::Key_Delete, Qt::ControlModifier); }, chosen.at);
        workWhileInputWaits();
        ASSERT_NE(idOf(list().rowAt(chosen.at.y())), chosen.drawn)
            << "the rows moved under the pointer before the click was read";
        QueuedInput::deliver();
        deleteClicked();

        EXPECT_EQ(chosen.before - storedIds(), (QSet<qint64>{chosen.goneId, chosen.drawn}));
        EXPECT_TRUE(ui.answers.isEmpty());
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
        ui.answers.clear();
    }
}

// The window system reaches the program later than the user's input: it
// moves its clock on when it hands the program a press.
class InputReachedLate : public QObject {
public:
    InputReachedLate(PinnedEventClock& clock, quint64 late) : clock_(clock), late_(late) {
        qApp->installEventFilter(this);
    }
    ~InputReachedLate() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && event->spontaneous())
            clock_.step(late_);
        return false;
    }

private:
    PinnedEventClock& clock_;
    quint64 late_;
};

// A row below the pointer deleted, and the change painted not by the
// program's own update but by an expose, as a window manager's unmapping of
// the question brings, which puts the new rows on the screen at once; a
// click made after they were there, read later: it acts on the row drawn
// at its pixel in the new picture, the row that moved under the pointer.
TEST_F(InputReadByItsTimeTest, AClickMadeAfterAnExposePaintedAChangeTakesTheRowDrawnThen) {
    registerOfDays(300);
    const LastRowChosen chosen = chooseLastRow(1);

    ui.answers << "Delete";
    clock.step(500);
    press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(chosen.before - storedIds(), QSet<qint64>{chosen.goneId});
    // Nothing painted yet: the expose comes first, then the click, made
    // after the expose's pixels and reached 20 ms after it was made.
    QueuedInput::expose(list().window()->windowHandle());
    queueClick(chosen.at, clock.now() + 5);
    FrameWatch watch(list(), [this] { return inView(); });
    {
        InputReachedLate late(clock, 20);
        QueuedInput::deliver();
    }
    ASSERT_FALSE(watch.frames.isEmpty()) << "the expose painted nothing";
    const qint64 drawnThen = idOf(list().rowAt(chosen.at.y()));
    ASSERT_NE(drawnThen, chosen.drawn);
    deleteClicked();

    EXPECT_EQ(chosen.before - storedIds(), (QSet<qint64>{chosen.goneId, drawnThen}));
    EXPECT_TRUE(ui.answers.isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
}

// A click made in the same millisecond as the pixels of a row gone: its
// stamp cannot tell which picture it was made on, the number of the
// program's requests the window system had handled when it made it can:
// made before it handled the pixels, it was made on the old rows; made
// after them, on the new ones.
TEST_F(InputReadByItsTimeTest, AClickInTheMillisecondOfAPaintIsOrderedByWhereTheWindowSystemHandedItOn) {
    registerOfDays(300);
    for (const bool handedOnBefore : {true, false}) {
        SCOPED_TRACE(handedOnBefore ? "handed on before the pixels" : "handed on after them");
        const LastRowChosen chosen = chooseLastRow(1);

        ui.answers << "Delete";
        const quint64 millisecond = clock.step(500);
        press(Qt::Key_Delete, Qt::ControlModifier);
        const quint32 handedOn = EventClock::pinnedOrder() + (handedOnBefore ? 0 : 1000);
        Clock::stepTicks(1000);
        QWidget* top = list().window();
        QueuedInput::click(top->windowHandle(), list().viewport()->mapTo(top, chosen.at), millisecond, handedOn);
        list().viewport()->repaint();
        const qint64 drawnAfter = idOf(list().rowAt(chosen.at.y()));
        ASSERT_NE(drawnAfter, chosen.drawn);
        QueuedInput::deliver();
        deleteClicked();

        EXPECT_EQ(chosen.before - storedIds(), (QSet<qint64>{chosen.goneId, handedOnBefore ? chosen.drawn : drawnAfter}));
        EXPECT_TRUE(ui.answers.isEmpty());
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
        ui.answers.clear();
    }
}

// A click made before a row gone was painted, which a window manager held
// (to raise or focus the window) and let go on only after the new rows'
// pixels: it comes with the number the window system had reached then, but
// with the time it was made, and takes the row drawn at its pixel before.
TEST_F(InputReadByItsTimeTest, AClickAWindowManagerHeldPastAPaintTakesTheRowDrawnWhenItWasMade) {
    registerOfDays(300);
    const LastRowChosen chosen = chooseLastRow(1);

    ui.answers << "Delete";
    const quint64 made = clock.step(500);
    clock.step(500);
    press(Qt::Key_Delete, Qt::ControlModifier);
    list().viewport()->repaint();
    const qint64 drawnAfter = idOf(list().rowAt(chosen.at.y()));
    ASSERT_NE(drawnAfter, chosen.drawn);
    const quint32 letGo = EventClock::pinnedOrder() + 1;
    Clock::stepTicks(1000);
    QWidget* top = list().window();
    QueuedInput::click(top->windowHandle(), list().viewport()->mapTo(top, chosen.at), made, letGo);
    QueuedInput::deliver();
    deleteClicked();

    EXPECT_EQ(chosen.before - storedIds(), (QSet<qint64>{chosen.goneId, chosen.drawn}));
    EXPECT_TRUE(ui.answers.isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
}

// A payment typed on the blank entry row and saved by Return; a click on
// its Payment cell, made while the screen still shows it there and read
// after the new blank entry row below it was painted in its place: the
// amount typed there is stored on the saved transaction, with no refusal.
TEST_F(InputReadByItsTimeTest, ANewRowSavedThenClickedTakesThePaymentTypedIntoIt) {
    registerOfDays(300);
    list().scrollToBottom();
    paintNow();
    const int blank = list().ListCount() - 1;
    clickNow(cellOf(blank, 4));
    QTest::keyClicks(list().comboEditor()->lineEdit(), QStringLiteral("Cost"));
    clickNow(cellOf(blank, 5));
    QTest::keyClicks(list().textEditor(), QStringLiteral("7.50"));
    paintNow();
    const QPoint at = cellOf(blank, 5);
    const QSet<qint64> before = storedIds();

    commandThenClick([&] { press(Qt::Key_Return); }, at);
    const QSet<qint64> added = storedIds() - before;
    ASSERT_EQ(added.size(), 1);
    const qint64 saved = *added.begin();
    workWhileInputWaits();
    ASSERT_NE(idOf(list().rowAt(at.y())), saved) << "the saved row moved from under the pointer before the click was read";
    QueuedInput::deliver();
    press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("999.99"));
    press(Qt::Key_Return);
    settle(list());

    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
    EXPECT_EQ(storedIds() - before, QSet<qint64>{saved});
    EXPECT_DOUBLE_EQ(
        file->db().scalar(QStringLiteral("SELECT Amount FROM Transactions WHERE ID = ?"), {saved}).toDouble(), 999.99);
}

// The account shown clicked in the account list (straight away, after
// another account, or while another one clicked still loads): until the
// register settles, every picture painted shows
// the rows shown before or the rows at its end, never an empty list or its
// first rows; a click made on the rows shown before acts on the row drawn
// there, read while the load still reads or after the end was painted.
TEST_F(InputReadByItsTimeTest, AnAccountOpenedGoesFromTheOldRowsStraightToItsEnd) {
    registerOfDays(600);
    struct Case {
        const char* name;
        bool fromAnother;       // another account shown first
        bool readWhileLoading;  // the click read while the loader still reads
        bool anotherLoading = false;  // another account clicked first, still loading
    };
    const Case cases[] = {
        {"the account shown, the click read after the end was painted", false, false},
        {"the account shown, the click read while the load reads", false, true},
        {"after another account, the click read after the end was painted", true, false},
        {"while another account loads, the click read after the end was painted", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fromAnother) {
            ASSERT_NO_FATAL_FAILURE(clickAccountRow(cost, Qt::LeftButton));
            settle(list());
            list().scrollTo(list().rows().index(list().ListCount() / 3, 1), QAbstractItemView::PositionAtCenter);
        } else {
            list().scrollTo(list().rows().index(list().ListCount() / 2, 1), QAbstractItemView::PositionAtCenter);
        }
        paintNow();
        const QList<qint64> old = inView();
        const int row = list().rowAt(list().viewport()->height() / 2);
        const QPoint at = cellOf(row, 2);
        const qint64 drawn = idOf(row);
        LoaderGate gate;
        gate.holdAt(60);
        std::optional<FrameWatch> watch(std::in_place, list(), [this] { return inView(); });
        if (c.anotherLoading) {
            ASSERT_NO_FATAL_FAILURE(clickAccountRow(cost, Qt::LeftButton));
            EXPECT_TRUE(workWhileInputWaits([&] { return gate.held(); }));
            gate.holdAt(60);
        }

        commandThenClick([&] { clickAccountRow(bank, Qt::LeftButton); }, at);
        EXPECT_TRUE(workWhileInputWaits([&] { return gate.held(); }));
        if (c.readWhileLoading)
            QueuedInput::deliver();
        gate.letGo();
        workWhileInputWaits();
        const QList<QList<qint64>> frames = watch->frames;
        watch.reset();
        const QList<qint64> end = inView();
        QueuedInput::deliver();

        EXPECT_TRUE(list().IsEditing);
        EXPECT_EQ(list().CurrentlyEditingRecord, drawn);
        press(Qt::Key_Escape);
        settle(list());
        EXPECT_FALSE(frames.isEmpty());
        for (const QList<qint64>& frame : frames) {
            EXPECT_TRUE(frame == old || frame == end)
                << frame.size() << " rows painted, from " << (frame.isEmpty() ? 0 : frame.first());
        }
        if (!c.readWhileLoading) {
            EXPECT_EQ(end.last(), -1) << "the account opens at its blank entry row";
        }
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
    }
}


// A wheel notch (or two) turned on the rows in view, then a click: made
// before the scroll was painted, the click takes the row drawn at its pixel
// before the scroll, whether it is read before that paint or after it; made
// after the paint, the row the wheel brought under the pointer. The notches
// made on one picture all turn the rows. Ctrl+Delete then deletes the row
// the click took.
TEST_F(InputReadByItsTimeTest, AClickAfterTheWheelTakesTheRowDrawnWhenItWasMade) {
    registerOfDays(300);
    struct Case {
        const char* name;
        int notches;
        bool madeBeforeThePaint;
        bool readAfterThePaint;
    };
    const Case cases[] = {
        {"one notch, the click made and read before the scroll's paint", 1, true, false},
        {"one notch, the click made before the scroll's paint and read after it", 1, true, true},
        {"two notches, the click made and read before their paint", 2, true, false},
        {"one notch, the click made after the scroll's paint", 1, false, true},
    };
    std::optional<int> oneNotch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list().scrollTo(list().rows().index(list().ListCount() / 2, 1), QAbstractItemView::PositionAtCenter);
        paintNow();
        const int row = list().rowAt(list().viewport()->height() / 2);
        const QPoint at = cellOf(row, 2);
        const qint64 drawnBefore = idOf(row);
        const int scrolledFrom = list().verticalScrollBar()->value();
        const QSet<qint64> before = storedIds();

        for (int notch = 0; notch < c.notches; ++notch)
            queueWheelNotch(at, clock.step(10));
        QueuedInput::deliver();
        const int turned = list().verticalScrollBar()->value() - scrolledFrom;
        ASSERT_GT(turned, 0) << "the wheel moved nothing";
        if (!oneNotch)
            oneNotch = turned;
        EXPECT_EQ(turned, c.notches * *oneNotch);
        const quint64 clickMade = clock.step(10);
        if (c.madeBeforeThePaint && !c.readAfterThePaint) {
            queueClick(at, clickMade);
            QueuedInput::deliver();
        }
        clock.step(10);
        paintNow();
        const qint64 drawnAfter = idOf(list().rowAt(at.y()));
        ASSERT_NE(drawnAfter, drawnBefore);
        if (c.readAfterThePaint) {
            queueClick(at, c.madeBeforeThePaint ? clickMade : clock.step(10));
            QueuedInput::deliver();
        }
        EXPECT_EQ(list().CurrentlyEditingRecord, c.madeBeforeThePaint ? drawnBefore : drawnAfter);
        deleteClicked();

        EXPECT_EQ(before - storedIds(), QSet<qint64>{c.madeBeforeThePaint ? drawnBefore : drawnAfter});
        EXPECT_TRUE(ui.answers.isEmpty());
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
        ui.answers.clear();
    }
}

// The program scrolls the rows itself: a key that moves the chosen row out
// of view (Down on the last row in view, Up on the first, Page Down, Page
// Up, Ctrl+Home) or a command that shows the row it asks about (Ctrl+Delete
// on a row the scroll bar took out of view, answered Cancel). A click made
// before the scroll was painted takes the row drawn at its pixel before it,
// whether it is read before that paint or after it, and Ctrl+Delete then
// deletes that transaction.
TEST_F(InputReadByItsTimeTest, AClickAfterAScrollOfTheProgramsTakesTheRowDrawnBeforeItWasPainted) {
    registerOfDays(300);
    QAbstractItemView& view = list();
    const auto chooseAt = [&](int row, QAbstractItemView::ScrollHint hint) {
        view.scrollTo(list().rows().index(row, 1), hint);
        paintNow();
        clickNow(cellOf(row, 1));
        press(Qt::Key_Escape);
        paintNow();
    };
    struct Road {
        const char* name;
        // The row chosen and the view placed around it, then the scroll.
        std::function<void(int middle)> setUp;
        std::function<void()> scroll;
    };
    const Road roads[] = {
        {"Down on the last row in view", [&](int middle) { chooseAt(middle, QAbstractItemView::PositionAtBottom); },
         [&] { press(Qt::Key_Down); }},
        {"Up on the first row in view", [&](int middle) { chooseAt(middle, QAbstractItemView::PositionAtTop); },
         [&] { press(Qt::Key_Up); }},
        {"Page Down", [&](int middle) { chooseAt(middle, QAbstractItemView::PositionAtCenter); },
         [&] { press(Qt::Key_PageDown); }},
        {"Page Up", [&](int middle) { chooseAt(middle, QAbstractItemView::PositionAtCenter); },
         [&] { press(Qt::Key_PageUp); }},
        {"Ctrl+Home", [&](int middle) { chooseAt(middle, QAbstractItemView::PositionAtCenter); },
         [&] { press(Qt::Key_Home, Qt::ControlModifier); }},
        {"Ctrl+Delete on a row out of view, answered Cancel",
         [&](int middle) {
             chooseAt(middle, QAbstractItemView::PositionAtCenter);
             view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 3 * view.viewport()->height());
             paintNow();
         },
         [&] {
             ui.answers << "Cancel";
             press(Qt::Key_Delete, Qt::ControlModifier);
         }},
    };
    for (const Road& road : roads) {
        for (const bool readAfterThePaint : {false, true}) {
            SCOPED_TRACE(testing::Message() << road.name << (readAfterThePaint ? ", the click read after the paint"
                                                                               : ", the click read before it"));
            road.setUp(list().ListCount() / 2);
            const int row = list().rowAt(list().viewport()->height() / 2);
            const QPoint at = cellOf(row, 2);
            const qint64 drawnBefore = idOf(row);
            const int scrolledFrom = view.verticalScrollBar()->value();
            const QSet<qint64> before = storedIds();

            road.scroll();
            ASSERT_NE(view.verticalScrollBar()->value(), scrolledFrom) << "the road scrolled nothing";
            const quint64 clickMade = clock.step(10);
            if (!readAfterThePaint) {
                queueClick(at, clickMade);
                QueuedInput::deliver();
            }
            clock.step(10);
            paintNow();
            if (readAfterThePaint) {
                ASSERT_NE(idOf(list().rowAt(at.y())), drawnBefore) << "the scroll left the row under the pointer";
                queueClick(at, clickMade);
                QueuedInput::deliver();
            }
            EXPECT_EQ(list().CurrentlyEditingRecord, drawnBefore);
            deleteClicked();

            EXPECT_EQ(before - storedIds(), QSet<qint64>{drawnBefore});
            EXPECT_TRUE(ui.answers.isEmpty());
            EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
            ui.answers.clear();
        }
    }
}

// A row below the pointer deleted; a drag made while the screen still
// shows the old rows, from the row above the pointer to two rows higher,
// read after the rows that moved down were painted: the row it chooses is
// the one drawn where it ended when it was made, and Ctrl+Delete deletes it.
TEST_F(InputReadByItsTimeTest, ADragMadeBeforeARowGoneWasPaintedChoosesTheRowDrawnWhereItEnded) {
    registerOfDays(300);
    const LastRowChosen chosen = chooseLastRow(1);
    const QPoint to = cellOf(list().rowAt(chosen.at.y()) - 2, 2);
    const qint64 drawnAtTo = idOf(list().rowAt(to.y()));

    ui.answers << "Delete";
    const quint64 made = clock.step(500);
    clock.step(500);
    press(Qt::Key_Delete, Qt::ControlModifier);
    queueDrag(chosen.at, to, made);
    workWhileInputWaits();
    ASSERT_NE(idOf(list().rowAt(to.y())), drawnAtTo) << "the rows moved under the pointer before the drag was read";
    QueuedInput::deliver();
    ASSERT_GE(list().ListIndex(), 0);
    EXPECT_EQ(idOf(list().ListIndex()), drawnAtTo);
    deleteClicked();

    EXPECT_EQ(chosen.before - storedIds(), (QSet<qint64>{chosen.goneId, drawnAtTo}));
    EXPECT_TRUE(ui.answers.isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
}

// The window system's clock counts milliseconds in 32 bits and wraps. A row
// below the pointer deleted and a click on the row above it, one of them
// before the wrap and the other after it: a click made after the new rows'
// pixels takes the row drawn there then, one made before them the row drawn
// before, as anywhere else on the clock.
TEST_F(InputReadByItsTimeTest, AClickAcrossTheWrapOfTheWindowSystemsClockTakesTheRowDrawnThen) {
    registerOfDays(300);
    constexpr quint64 kWrap = quint64(1) << 32;
    for (const bool clickedAfterTheWrap : {false, true}) {
        SCOPED_TRACE(clickedAfterTheWrap ? "painted before the wrap, clicked after it"
                                         : "clicked before the wrap, painted after it");
        const LastRowChosen chosen = chooseLastRow(1);
        const quint64 wrap = (clock.now() / kWrap + 1) * kWrap;

        ui.answers << "Delete";
        if (clickedAfterTheWrap) {
            clock.step(wrap - 1500 - clock.now());
            press(Qt::Key_Delete, Qt::ControlModifier);
            workWhileInputWaits();
            ASSERT_LT(clock.now(), wrap) << "the new rows were painted before the wrap";
            clock.step(wrap + 500 - clock.now());
            clickNow(chosen.at);
        } else {
            // The click is made 500 ms before the delete, which comes after
            // the wrap, and so do its paints.
            clock.step(wrap - 900 - clock.now());
            commandThenClick([&] { press(Qt::Key_Delete, Qt::ControlModifier); }, chosen.at);
            workWhileInputWaits();
            QueuedInput::deliver();
        }
        const qint64 drawnNow = idOf(list().rowAt(chosen.at.y()));
        ASSERT_NE(drawnNow, chosen.drawn);
        deleteClicked();

        EXPECT_EQ(chosen.before - storedIds(),
                  (QSet<qint64>{chosen.goneId, clickedAfterTheWrap ? drawnNow : chosen.drawn}));
        EXPECT_TRUE(ui.answers.isEmpty());
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
        ui.answers.clear();
    }
}

// Two clicks on one cell, the first just before the window system's clock
// wraps and the second after it: 100 ms apart they are a double click and
// open the transaction; ten minutes apart they are two clicks.
TEST_F(InputReadByItsTimeTest, TwoClicksAcrossTheWrapOfTheWindowSystemsClockAreADoubleClickByTheirDistance) {
    registerOfDays(30);
    constexpr quint64 kWrap = quint64(1) << 32;
    for (const quint64 apart : {quint64(100), quint64(600'000)}) {
        SCOPED_TRACE(apart);
        list().scrollToBottom();
        paintNow();
        const int row = list().ListCount() - 3;
        const QPoint at = cellOf(row, 2);
        const quint64 wrap = (clock.now() / kWrap + 1) * kWrap;
        clock.step(wrap - apart / 2 - clock.now());
        queueClick(at, clock.now());
        QueuedInput::deliver();
        press(Qt::Key_Escape);
        clock.step(apart);
        queueClick(at, clock.now());
        QueuedInput::deliver();

        WinNewTransaction* editor = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WinNewTransaction*>(w); found && found->isVisible())
                editor = found;
        EXPECT_EQ(editor != nullptr, apart == 100);
        if (editor) {
            EXPECT_EQ(editor->TransIDHere, idOf(row));
            QTest::mouseClick(editor->PushButton2, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::setActiveWindow(window);
        } else {
            press(Qt::Key_Escape);
        }
        settle(list());
    }
}

}  // namespace
