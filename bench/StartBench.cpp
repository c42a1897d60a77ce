// The program as a user starts it: the built tallymoor started as a process
// on a display of its own (Xvfb, no window manager) with a private home
// folder and the large company named, as a first opening (a copy without
// this program's indexes, support/LargeCompany.h). Timed from the moment the
// process is started: its first window on the screen (the waiting window of
// the opening, or the main window where none shows) and the main window,
// titled with the company's name. Each run opens a fresh copy, made while
// the clock is stopped.
//   TALLYMOOR_START_BINARY  another build of the program to start
//
//   tmbuild --release StartBench && build/bench/bench/StartBench

#include "support/LargeCompany.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The program started: the one built beside this benchmark, or another
// build named in TALLYMOOR_START_BINARY, to set two side by side.
std::string programToStart() {
    const QByteArray named = qgetenv("TALLYMOOR_START_BINARY");
    return named.isEmpty() ? std::string(TALLYMOOR_BINARY) : named.toStdString();
}

// Nothing a start does takes this long; a wait that reaches it ends the run.
constexpr qint64 kGiveUpMs = 180000;

// Everything the child needs is made before the fork: only calls safe in a
// child of a process with threads run after it.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& settings) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = settings;
    for (char** setting = environ; *setting; ++setting) {
        const std::string text(*setting);
        const std::string name = text.substr(0, text.find('=') + 1);
        if (std::none_of(settings.begin(), settings.end(), [&](const std::string& s) { return s.rfind(name, 0) == 0; }))
            environment.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& setting : environment)
        envp.push_back(setting.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

void stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A display of our own, told to us by the server once it takes clients.
class Display {
public:
    Display() {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        server_ = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1440x900x24", "-nolisten",
                         "tcp"},
                        {});
        close(ready[1]);
        std::string number;
        char c;
        pollfd wait{ready[0], POLLIN, 0};
        while (poll(&wait, 1, int(kGiveUpMs)) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (number.empty())
            return;
        name_ = ":" + number;
        connection_ = xcb_connect(name_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        windowType_ = atom("_NET_WM_WINDOW_TYPE");
        normal_ = atom("_NET_WM_WINDOW_TYPE_NORMAL");
        dialog_ = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    }
    ~Display() {
        if (connection_)
            xcb_disconnect(connection_);
        stop(server_);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool ready() const { return connection_ != nullptr; }
    const std::string& name() const { return name_; }

    // Forgets the windows of an earlier run.
    void clear() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            free(event);
        mapped_.clear();
    }

    // Takes the server's news for up to `ms`; true when a top-level window
    // was mapped meanwhile.
    bool takeNews(int ms) {
        pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&wait, 1, ms);
        bool newWindow = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                // Menus and tips are not windows of their own.
                if (!map->override_redirect) {
                    mapped_.push_back(map->window);
                    newWindow = true;
                }
            }
            free(event);
        }
        return newWindow;
    }

    // The main window is the program's one window of the normal kind (the
    // waiting window and the questions are dialogs), titled with the
    // program's name and the company's where it has one.
    bool mainWindowMapped() {
        for (xcb_window_t window : mapped_)
            if (title(window).rfind("Tallymoor", 0) == 0) {
                const std::set<xcb_atom_t> of = kinds(window);
                if (of.count(normal_) && !of.count(dialog_))
                    return true;
            }
        return false;
    }

private:
    xcb_atom_t atom(const char* name) {
        const auto cookie = xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return found;
    }
    std::set<xcb_atom_t> kinds(xcb_window_t window) {
        const auto cookie = xcb_get_property(connection_, 0, window, windowType_, XCB_ATOM_ATOM, 0, 16);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
        if (!reply)
            return {};
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const std::set<xcb_atom_t> found(atoms, atoms + xcb_get_property_value_length(reply) / 4);
        free(reply);
        return found;
    }

    std::string title(xcb_window_t window) {
        const auto cookie =
            xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
        if (!reply)
            return {};
        const std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                               size_t(xcb_get_property_value_length(reply)));
        free(reply);
        return text;
    }

    pid_t server_ = -1;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t windowType_ = XCB_ATOM_NONE;
    xcb_atom_t normal_ = XCB_ATOM_NONE;
    xcb_atom_t dialog_ = XCB_ATOM_NONE;
    std::vector<xcb_window_t> mapped_;
};

void BM_StartToFirstWindow(benchmark::State& state) {
    const QString source = BenchCompany::withoutIndexes(BenchCompany::benchFile());
    Display display;
    if (!display.ready()) {
        state.SkipWithError("no Xvfb display");
        return;
    }
    const std::string program = programToStart();
    double firstSum = 0, firstLongest = 0, mainSum = 0, mainLongest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        const QString company = QDir(home.path()).filePath(QStringLiteral("Big.rudo"));
        QDir(home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(QDir(home.path()).filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!QFile::copy(source, company)) {
            state.SkipWithError("the company could not be copied");
            break;
        }
        display.clear();
        const std::vector<std::string> environment{
            "HOME=" + home.path().toStdString(),
            "XDG_RUNTIME_DIR=" + home.filePath(QStringLiteral("run")).toStdString(), "DISPLAY=" + display.name(),
            "QT_QPA_PLATFORM=xcb"};
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        const pid_t app = spawn({program, company.toStdString()}, environment);
        qint64 firstMs = -1;
        qint64 mainMs = -1;
        while (mainMs < 0 && clock.elapsed() < kGiveUpMs && waitpid(app, nullptr, WNOHANG) == 0) {
            if (display.takeNews(5) && firstMs < 0)
                firstMs = clock.elapsed();
            if (firstMs >= 0 && display.mainWindowMapped())
                mainMs = clock.elapsed();
        }

        state.PauseTiming();
        stop(app);
        if (mainMs < 0) {
            state.SkipWithError("the main window never showed");
            break;
        }
        firstSum += double(firstMs);
        firstLongest = std::max(firstLongest, double(firstMs));
        mainSum += double(mainMs);
        mainLongest = std::max(mainLongest, double(mainMs));
        state.ResumeTiming();
    }
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["firstWindowMs"] = firstSum / runs;
    state.counters["firstWindowLongestMs"] = firstLongest;
    state.counters["mainWindowMs"] = mainSum / runs;
    state.counters["mainWindowLongestMs"] = mainLongest;
}
BENCHMARK(BM_StartToFirstWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // The company's copies are made with the program's own database layer.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!QFile::exists(BenchCompany::benchFile()))
        BenchCompany::company();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
