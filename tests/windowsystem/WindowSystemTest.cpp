/*
 * Keeps a test in step with a program whose input comes from the X server. An input step sends its
 * clicks or keys, then a numbered mark, and runs the event loop until a native event filter sees
 * that mark arrive. SetUp installs the filter, the real message boxes and a watchdog; TearDown
 * takes them away before the base class's own teardown. A window with its own loop blocks the step
 * that opened it, so timers running inside that loop answer it or, past the deadline, close it.
 */
#include "WindowSystemTest.h"

#include <xcb/xcb.h>

#include <QCoreApplication>

// Remembers the count of the last mark the program's connection delivered, for readInput to
// compare with the one it sent. Qt offers it native events before handling them, and false lets an
// event go on to Qt.
class WindowSystemTest::MarkFilter : public QAbstractNativeEventFilter {
public:
    explicit MarkFilter(uint32_t atom) : atom_(atom) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The server sets the top bit of an event made by xcb_send_event. A mark comes as 0xa1,
        // and the mask brings it back to 0x21, XCB_CLIENT_MESSAGE.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* m = static_cast<const xcb_client_message_event_t*>(message);
        if (m->type != atom_)
            return false;
        seen = m->data.data32[0];
        return true;
    }
    uint32_t seen = 0;

private:
    uint32_t atom_;
};

AnswerWhenUp::AnswerWhenUp(XTestInput& input, std::function<QWidget*()> up, Qt::Key key,
                           std::function<void()> before) {
    timer_.setInterval(5);
    // The connection ends with timer_, a member, so the captured `this` is not used after the
    // object is gone. `input` is held by reference and must outlive it.
    QObject::connect(&timer_, &QTimer::timeout, [this, &input, up = std::move(up), key, before = std::move(before)] {
        if (answered_)
            return;
        // Up is not enough: the keys reach a window once the server has
        // given it the focus (a pop-up, once it has grabbed them).
        QWidget* w = up();
        if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed())
            return;
        if (w != QApplication::activePopupWidget() && QGuiApplication::focusWindow() != w->windowHandle())
            return;
        // Set before `before` runs: should that run the event loop, the key is still pressed once.
        answered_ = true;
        timer_.stop();
        if (before)
            before();
        // No wait for a mark here: the loop that called this timer reads the key after the return.
        input.key(key);
    });
    timer_.start();
}

void WindowSystemTest::SetUp() {
    MainWindowHomeTest::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(input.ok()) << "no XTest connection to the test's X server";
    filter_ = new MarkFilter(input.markAtom());
    qApp->installNativeEventFilter(filter_);
    Ui::install(&real);
    watchdog_.setInterval(500);
    QObject::connect(&watchdog_, &QTimer::timeout, [this] {
        QWidget* up = QApplication::activePopupWidget();
        if (!up)
            up = QApplication::activeModalWidget();
        // The time counts from the tick that first saw this window, and any change starts it
        // again. held_ turns null when its window is deleted, so a new one at the same address is
        // not taken for the old.
        if (up != held_) {
            held_ = up;
            heldSince_.start();
            return;
        }
        if (up && heldSince_.hasExpired(kWorkDeadlineMs)) {
            ADD_FAILURE() << "nothing answered " << up->metaObject()->className() << " \""
                          << up->windowTitle().toStdString() << '"';
            // A message box without an escape button ignores a close event, while reject() ends
            // its loop.
            if (auto* dialog = qobject_cast<QDialog*>(up))
                dialog->reject();
            else
                up->close();
        }
    });
    watchdog_.start();
}

void WindowSystemTest::TearDown() {
    watchdog_.stop();
    // A message box left up by a failed step would hold the teardown.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            box->done(QMessageBox::Cancel);
    Ui::install(&ui);
    ModPrefs::ConfirmSavingChanges = confirmed_;
    // Null when an assertion in SetUp returned before the filter was made: TearDown runs even
    // then.
    if (filter_) {
        qApp->removeNativeEventFilter(filter_);
        delete filter_;
        filter_ = nullptr;
    }
    MainWindowHomeTest::TearDown();
}

bool WindowSystemTest::withOpenbox() const { return qgetenv("TALLYMOOR_WINDOW_MANAGER") == "openbox"; }

// A failed ASSERT leaves this function only; the calling test goes on unless it checks for the
// failure.
void WindowSystemTest::openCompany(const QString& name, const std::function<void(LedgerBuilder&)>& fill) {
    openShown(name, fill);
    WinMain* main = WinMain::instance();
    main->activateWindow();
    ASSERT_TRUE(waitForWork([main] { return main->windowHandle() && main->windowHandle()->isExposed(); }))
        << "the main window was never mapped";
    ASSERT_TRUE(waitForKeys(main)) << "the main window never got the keys";
}

void WindowSystemTest::readInput() {
    // Any window of the program will do: the server hands the message to
    // the connection that made it, after the input it made before.
    QWidget* target = QApplication::activeWindow();
    if (!target)
        target = WinMain::existing();
    // With no native window to address, no mark is sent and nothing is waited for.
    if (!target || !target->windowHandle())
        return;
    // Counts only rise, so a late mark of an earlier call cannot end this wait: with 5 sent, a
    // `seen` of 4 keeps it going.
    const uint32_t mark = ++marks_;
    input.mark(uint32_t(target->winId()), mark);
    EXPECT_TRUE(waitForWork([&] { return filter_->seen >= mark; })) << "the program never read its input";
    // What the marked events queued is delivered on the next passes.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void WindowSystemTest::click(QWidget* w, QPoint local) {
    input.click(globalOf(w, local));
    readInput();
}

void WindowSystemTest::clickCell(LocalizedListBox& list, int row, int column) {
    const QModelIndex cell = list.rows().index(row, column);
    list.scrollTo(cell);
    // A click is read against the rows on screen when it was made: the
    // scroll is painted, and its pixels sent, before the click is made.
    list.viewport()->repaint();
    readInput();
    click(list.viewport(), list.visualRect(cell).center());
}

void WindowSystemTest::key(Qt::Key k, Qt::KeyboardModifiers modifiers) {
    input.key(k, modifiers);
    readInput();
}

void WindowSystemTest::type(const QString& text) {
    input.type(text);
    readInput();
}

bool WindowSystemTest::stillNotAfter(int ms, const std::function<bool()>& happened) {
    readInput();
    QElapsedTimer t;
    t.start();
    while (!t.hasExpired(ms)) {
        if (happened())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Asked once more, since the last pass of events may have made it happen.
    return !happened();
}
