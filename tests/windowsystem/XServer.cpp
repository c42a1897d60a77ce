/*
 * Runs Xvfb and, when asked, openbox as children of the test process, and ends them with the
 * object. The server comes first, because the manager is started on the display number it reports.
 * If either start fails, the constructor stops what is running and leaves the display empty, which
 * is what ok() looks at. A pid of -1 stands for no child, so stopping twice does no harm.
 */
#include "XServer.h"

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kStartDeadlineMs = 60'000;

// Starts `argv` with the display set; the child is ended with its parent.
pid_t spawn(const char* const argv[], const QByteArray& display, int keepFd = -1) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that dies after prctl. If it died between the fork and
    // that call, the child has another parent by now and leaves by itself.
    if (getppid() != parent)
        _exit(1);
    if (!display.isEmpty())
        setenv("DISPLAY", display.constData(), 1);
    // The children's chatter would bury the test's own output.
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
    }
    // The kept descriptor must hold its number across the exec, as the server is told that number
    // on its command line.
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd)
            close(fd);
    execvp(argv[0], const_cast<char* const*>(argv));
    // Reached only when the exec failed. _exit skips the exit handlers and the buffered output
    // copied from the test process.
    _exit(127);
}

void end(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    QElapsedTimer t;
    t.start();
    // Zero means the child still runs; its pid, or -1 for no such child, ends the loop.
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (t.hasExpired(10'000)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        QThread::msleep(10);
    }
    // Forgotten once reaped, so a later call cannot signal another process that was given the same
    // number.
    pid = -1;
}

// Whether a window manager has announced itself on the root window.
bool managerAnnounced(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    if (!atom)
        return false;
    xcb_get_property_reply_t* prop = xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // One window id is 32 bits, so 4 bytes; a property that is not set gives a length of 0.
    const bool found = prop && xcb_get_property_value_length(prop) == 4;
    free(prop);
    free(atom);
    return found;
}

}  // namespace

XServer::XServer(Manager manager) : manager_(manager) {
    if (!startServer() || (manager_ == Manager::Openbox && !startManager()))
        stop();
}

XServer::~XServer() { stop(); }

XServer::Manager XServer::fromEnvironment() {
    return qgetenv("TALLYMOOR_WINDOW_MANAGER") == "openbox" ? Manager::Openbox : Manager::None;
}

bool XServer::startServer() {
    int fds[2];
    if (pipe(fds) != 0) {
        failure_ = "no pipe for the X server's display number";
        return false;
    }
    const QByteArray fd = QByteArray::number(fds[1]);
    // The server picks a free display and writes its number once it takes
    // connections: no guessed number, no wait for a fixed time.
    const char* argv[] = {"Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x1024x24",
                          "-nolisten", "tcp", "-noreset", nullptr};
    server_ = spawn(argv, {}, fds[1]);
    // While the test held its own copy of the write end, the read end would not report end of file
    // when the server exits.
    close(fds[1]);
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    QElapsedTimer t;
    t.start();
    while (!t.hasExpired(kStartDeadlineMs)) {
        if (poll(&p, 1, 100) > 0) {
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, n);
            // The number may come in pieces: "1" and then "2\n" make display 12, so only the
            // newline ends it.
            if (number.contains('\n'))
                break;
        }
        if (waitpid(server_, nullptr, WNOHANG) == server_) {
            server_ = -1;
            break;
        }
    }
    close(fds[0]);
    number = number.trimmed();
    if (number.isEmpty()) {
        failure_ = "Xvfb did not start (apt-get install xvfb)";
        return false;
    }
    display_ = ":" + number;
    return true;
}

bool XServer::startManager() {
    const char* argv[] = {"openbox", "--sm-disable", nullptr};
    wm_ = spawn(argv, display_);
    // xcb_connect returns an object even when it fails, hence the error check in the loop and the
    // disconnect on every path.
    xcb_connection_t* c = xcb_connect(display_.constData(), nullptr);
    bool up = false;
    QElapsedTimer t;
    t.start();
    while (!xcb_connection_has_error(c) && !t.hasExpired(kStartDeadlineMs)) {
        if ((up = managerAnnounced(c)))
            break;
        if (waitpid(wm_, nullptr, WNOHANG) == wm_) {
            wm_ = -1;
            break;
        }
        QThread::msleep(20);
    }
    xcb_disconnect(c);
    if (!up)
        failure_ = "openbox did not start (apt-get install openbox)";
    return up;
}

void XServer::stop() {
    end(wm_);
    end(server_);
    // When only the manager failed, display_ already names the server just ended; clearing it
    // makes ok() false.
    if (!failure_.isEmpty())
        display_.clear();
}
