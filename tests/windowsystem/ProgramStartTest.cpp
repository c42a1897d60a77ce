/*
 * Writes a small company file in the test's own process, closes it, then launches the program on
 * that file and polls the X server until a viewable window's title carries the company's name. The
 * window belongs to another process, out of reach of Qt's widget lists here, so it is looked for
 * with raw xcb requests on a separate connection. Scope guards end the connection and the child
 * process on each way out, a failed ASSERT included.
 */
#include "WindowSystemTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// The built program as a user starts it: its own process on the test's X
// server, with a private home and a company named on its command line. What
// runs before the application object is made, and the platform's start,
// are only ever run this way.
class ProgramStartTest : public WindowSystemTest {
protected:
    struct Top {
        xcb_window_t window;
        QString title;
    };

    // The viewable windows on the server that carry a title, under a
    // window manager's frames too.
    static QVector<Top> titledWindows(xcb_connection_t* x) {
        QVector<Top> found;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        // A std::function, so that the lambda can call itself for each child window.
        std::function<void(xcb_window_t)> walk = [&](xcb_window_t parent) {
            // The caller owns xcb replies and releases them with free; the unique_ptr does so on
            // the early exits too.
            std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
                xcb_query_tree_reply(x, xcb_query_tree(x, parent), nullptr), &std::free);
            // A window can go away between being listed and being asked about; the reply is then
            // null and its branch is skipped.
            if (!tree)
                return;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                const xcb_window_t child = children[i];
                std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                    xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, child), nullptr), &std::free);
                // Viewable means that the window and all its ancestors are mapped, so skipping an
                // unmapped window's subtree misses nothing.
                if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                    continue;
                // The length is counted in 32-bit units: 256 reads at most 1024 bytes of the
                // title.
                std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> name(
                    xcb_get_property_reply(
                        x, xcb_get_property(x, 0, child, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                        nullptr),
                    &std::free);
                // The property's bytes have no terminating null, so the length goes along with
                // them. It is 0 for a window without a title.
                if (name && xcb_get_property_value_length(name.get()) > 0)
                    found.append({child, QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                                           xcb_get_property_value_length(name.get()))});
                walk(child);
            }
        };
        walk(root);
        return found;
    }
};

TEST_F(ProgramStartTest, TheProgramStartedWithACompanyShowsItsMainWindow) {
    const QString file = path(QStringLiteral("Harbour Supplies.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    Globals::SaveCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("Harbour Supplies"));
    LedgerBuilder ledger(core().db());
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Harbour Bank")});
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Harbour Rent")});
    ledger.transaction({.from = bank, .to = rent, .amount = 120.0, .date = "2025-02-01 00:00:00"});
    ASSERT_TRUE(core().db().commit());
    OpenCompany::instance().CloseCompanyFile();
    core().OrdersDB.reset();

    const QString home = path(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/run")));
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    // The child picks its platform plugin itself instead of inheriting a choice made for the test
    // process.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    // Arguments go as a list, without a shell, so the space in the file's name does not split it.
    program.start(QStringLiteral(TALLYMOOR_PROGRAM), {file});
    // However the test ends, the program does not outlive it.
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(kWorkDeadlineMs);
    });
    ASSERT_TRUE(program.waitForStarted(kWorkDeadlineMs));

    xcb_connection_t* x = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    // Set before the error check, because xcb_connect returns an object to be disconnected even
    // when it fails.
    const auto disconnect = qScopeGuard([x] { xcb_disconnect(x); });
    ASSERT_FALSE(xcb_connection_has_error(x));
    QString shown;
    const bool up = waitForWork([&] {
        // A child that has ended stops the wait at once. The wait then yields true with no window
        // found, which is why the state and the title are both checked afterwards.
        if (program.state() != QProcess::Running)
            return true;
        for (const Top& top : titledWindows(x))
            if (top.title.startsWith(QLatin1String("Tallymoor")) && top.title.contains(QLatin1String("Harbour Supplies")))
                shown = top.title;
        return !shown.isEmpty();
    });
    const bool running = program.state() == QProcess::Running;
    ASSERT_TRUE(running) << "the program ended, status " << program.exitCode();
    EXPECT_TRUE(up && !shown.isEmpty()) << "no main window titled with the company";
}

}  // namespace
