// The register of the large company's busiest account (about 130,000 rows,
// All Time) opened as a user opens it, by a click on its row in the account
// list, with the program's display reached over a slow line: 5 ms each way
// (support/LatencyRelay.h), the X server itself (Xvfb, no window manager)
// on this machine, without shared memory, as a display across a line is.
// The built program is started as a process, as in
// StartBench, and watched from outside through a connection of the
// benchmark's own that goes straight to the server: the damage the
// program's pixels do to its main window. Timed from the click, made
// through XTest, to the last paint of the register's rows before the
// window goes still (nothing drawn but a caret for kStillMs): the rows at
// the register's end and their balances on the screen.
//
// Counted over the same span, from what crosses the relay: the program's
// requests that waited for a reply of the server (each a round trip over
// the slow line), by request; the requests that put its pixels on the
// window; the marks the register sends ahead of a paint's pixels (NoOp);
// and the properties it changed (ChangeProperty).
//
// Two builds are set side by side and run in turn, so that the load of the
// machine falls on both alike:
//   TALLYMOOR_RELAY_OTHER_BINARY  the other build of the program
//   TALLYMOOR_RELAY_PAIRS         runs of each (default 3)
// Each run opens a fresh copy of the company (support/LargeCompany.h),
// with preferences that open it on All Time in a 1060 x 600 main window.
//
//   cmake --build build/release --target RegisterRelayBench
//   TALLYMOOR_RELAY_OTHER_BINARY=... build/release/bench/RegisterRelayBench

#include "companyfile/CompanySchema.h"
#include "db/Database.h"
#include "support/LargeCompany.h"
#include "support/LatencyRelay.h"
#include "support/ProgramDisplay.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using ProgramDisplay::Display;
using Clock = LatencyRelay::Clock;

constexpr std::chrono::milliseconds kLineDelay{5};
// The window still for this long: its work is over.
constexpr long kStillMs = 5000;
// Where the program's main window (1060 x 600) draws, in its own
// coordinates: the busiest account's row in the account list ("Account 00",
// the first Bank account), and the register's rows.
constexpr int kAccountX = 73, kAccountY = 202;
constexpr int kRegisterLeft = 290, kRegisterTop = 80, kRegisterWidth = 760, kRegisterHeight = 495;

std::string thisBuild() { return TALLYMOOR_BINARY; }
std::string otherBuild() { return qgetenv("TALLYMOOR_RELAY_OTHER_BINARY").toStdString(); }

// The damage the program's pixels did to its main window, as the server
// reports it to the benchmark's connection.
struct Watch {
    uint8_t damageEvent = 0;
    Clock::time_point lastActivity{};
    std::optional<Clock::time_point> lastRows;
    Clock::time_point since{};
    static void take(xcb_generic_event_t* event, void* context) {
        auto& watch = *static_cast<Watch*>(context);
        if ((event->response_type & 0x7f) == watch.damageEvent + XCB_DAMAGE_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            const xcb_rectangle_t& r = notify->area;
            const Clock::time_point now = Clock::now();
            // A caret blinking is no work.
            if (r.width > 4 && r.height > 4)
                watch.lastActivity = now;
            const bool onRows = r.x < kRegisterLeft + kRegisterWidth && r.x + r.width > kRegisterLeft &&
                                r.y < kRegisterTop + kRegisterHeight && r.y + r.height > kRegisterTop;
            if (onRows && r.width >= 40 && r.height >= 20 && now >= watch.since)
                watch.lastRows = now;
        }
        free(event);
    }
};

class Bench {
public:
    // Shared memory is no road to a display across a line: the program's
    // pixels cross it in its requests (and a relay cannot carry the
    // descriptors that the extension's newer segments are handed in).
    Bench() : display_({"-extension", "MIT-SHM"}), relay_("/tmp/.X11-unix/X" + std::to_string(display_.number()), kLineDelay) {
        if (!display_.ready() || !relay_.ready())
            return;
        xcb_connection_t* c = display_.connection();
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(c, &xcb_test_id);
        if (!damage || !damage->present || !test || !test->present)
            return;
        free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        watch_.damageEvent = damage->first_event;
        // The relay names the extensions' requests as this server numbers them.
        if (xcb_list_extensions_reply_t* list = xcb_list_extensions_reply(c, xcb_list_extensions(c), nullptr)) {
            for (auto it = xcb_list_extensions_names_iterator(list); it.rem; xcb_str_next(&it)) {
                const std::string name(xcb_str_name(it.data), size_t(xcb_str_name_length(it.data)));
                xcb_query_extension_reply_t* found = xcb_query_extension_reply(
                    c, xcb_query_extension(c, uint16_t(name.size()), name.c_str()), nullptr);
                if (found && found->present)
                    relay_.nameExtension(found->major_opcode, name);
                free(found);
            }
            free(list);
        }
        ready_ = true;
    }
    bool ready() const { return ready_; }

    struct Run {
        double loadMs = 0;
        LatencyRelay::Counts counts;
    };
    // One load of the register by `program`; nothing when it did not come.
    std::optional<Run> run(const std::string& program, const QString& source) {
        QTemporaryDir home;
        const QString company = QDir(home.path()).filePath(QStringLiteral("Big.rudo"));
        QDir(home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(QDir(home.path()).filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString prefsFolder = QDir(home.path()).filePath(QStringLiteral(".config/Corvane Software/Tallymoor"));
        QDir().mkpath(prefsFolder);
        QFile prefs(QDir(prefsFolder).filePath(QStringLiteral("Tallymoor Prefs")));
        if (!QFile::copy(source, company) || !prefs.open(QIODevice::WriteOnly) || !markCurrent(company))
            return std::nullopt;
        const auto pref = [&](const char* key, const QString& value) {
            prefs.write(QStringLiteral("<%1>%2<%1>\n").arg(QLatin1String(key), value).toUtf8());
        };
        pref("ModPrefs.LastLoadedFilePath", QFileInfo(company).absoluteFilePath());
        pref("ModYearSplit.CurrentSelectedFiscalYear", QStringLiteral("-1"));
        pref("ModPrefs.MainWinLocation", QStringLiteral("200,100,1060,600"));
        pref("ModPrefs.AutoCheckForUpdates", QStringLiteral("False"));
        prefs.close();

        display_.clear();
        const pid_t app = ProgramDisplay::spawn(
            {program, company.toStdString()},
            {"HOME=" + home.path().toStdString(),
             "XDG_RUNTIME_DIR=" + home.filePath(QStringLiteral("run")).toStdString(), "DISPLAY=" + relay_.display(),
             "QT_QPA_PLATFORM=xcb"});
        std::optional<Run> result = watchLoad(app);
        ProgramDisplay::stop(app);
        return result;
    }

private:
    // The generated file carries no version: opened as it is, it would be
    // brought up to date first, and that pass chooses this fiscal year over
    // the preferences' All Time.
    static bool markCurrent(const QString& company) {
        db::Database db;
        if (!db.open(company, db::Database::Mode::ReadWrite))
            return false;
        db.execute(QStringLiteral("DELETE FROM DatabaseVersion"));
        db.execute(QStringLiteral("INSERT INTO DatabaseVersion (dbVers) VALUES (?)"), {CompanySchema::kCurrentVersion});
        const bool written = db.commit();
        db.close();
        return written;
    }
    bool alive(pid_t app) { return waitpid(app, nullptr, WNOHANG) == 0; }
    static long msSince(Clock::time_point t) {
        return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
    }
    // Waits until the window has been still for kStillMs (after `since`,
    // once the register's rows were drawn when `rows`).
    bool still(pid_t app, bool rows) {
        const Clock::time_point start = Clock::now();
        while (msSince(start) < ProgramDisplay::kGiveUpMs && alive(app)) {
            display_.takeNews(20, &Watch::take, &watch_);
            if (msSince(watch_.lastActivity) >= kStillMs && (!rows || watch_.lastRows))
                return true;
        }
        return false;
    }

    // A click of the left button at x, y of the window, made by the server.
    void clickAt(xcb_window_t window, int x, int y) {
        xcb_connection_t* c = display_.connection();
        xcb_translate_coordinates_reply_t* origin =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, display_.root(), 0, 0), nullptr);
        if (!origin)
            return;
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, display_.root(), int16_t(origin->dst_x + x),
                            int16_t(origin->dst_y + y), 0);
        free(origin);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
    }

    std::optional<Run> watchLoad(pid_t app) {
        xcb_connection_t* c = display_.connection();
        const Clock::time_point start = Clock::now();
        std::optional<xcb_window_t> window;
        while (!window && msSince(start) < ProgramDisplay::kGiveUpMs && alive(app)) {
            display_.takeNews(5);
            window = display_.mainWindow();
        }
        if (!window)
            return std::nullopt;
        const xcb_damage_damage_t damage = xcb_generate_id(c);
        xcb_damage_create(c, damage, *window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(c);
        watch_.lastActivity = Clock::now();
        watch_.lastRows.reset();
        watch_.since = Clock::time_point::max();
        std::optional<Run> result;
        // The opening's own work done, the account clicked where the list
        // draws it.
        if (still(app, false)) {
            clickAt(*window, kAccountX, kAccountY);
            const Clock::time_point clicked = Clock::now();
            watch_.since = clicked;
            if (still(app, true) && watch_.lastRows) {
                Run run;
                run.loadMs =
                    double(std::chrono::duration_cast<std::chrono::microseconds>(*watch_.lastRows - clicked).count()) /
                    1000.0;
                run.counts = relay_.between(clicked, *watch_.lastRows);
                result = run;
            }
        }
        xcb_damage_destroy(c, damage);
        xcb_flush(c);
        return result;
    }

    Display display_;
    LatencyRelay relay_;
    Watch watch_;
    bool ready_ = false;
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_RegisterOverSlowLine(benchmark::State& state, const std::string& program) {
    Bench& b = bench();
    if (!b.ready()) {
        state.SkipWithError("no Xvfb display with DAMAGE and XTEST, or no port for the relay");
        return;
    }
    if (program.empty() || !QFileInfo(QString::fromStdString(program)).isExecutable()) {
        state.SkipWithError("no such build");
        return;
    }
    const QString source = BenchCompany::benchFile();
    for (auto _ : state) {
        const std::optional<Bench::Run> run = b.run(program, source);
        if (!run) {
            state.SkipWithError("the register's rows never came");
            break;
        }
        state.SetIterationTime(run->loadMs / 1000.0);
        state.counters["loadMs"] = run->loadMs;
        state.counters["replies"] = double(run->counts.replies);
        state.counters["pixelRequests"] = double(run->counts.pixelRequests);
        // The register marks each paint it reads input against with a NoOp
        // sent ahead of its pixels; a build without the marks sends none.
        const auto sent = [&](const char* request) {
            const auto found = run->counts.requests.find(request);
            return found == run->counts.requests.end() ? 0.0 : double(found->second);
        };
        state.counters["paintMarks"] = sent("NoOp");
        state.counters["propertyChanges"] = sent("ChangeProperty");
        state.counters["repliesPerPixelRequest"] =
            run->counts.pixelRequests ? double(run->counts.replies) / double(run->counts.pixelRequests) : 0.0;
        std::string waited;
        for (const auto& [request, count] : run->counts.repliesTo)
            waited += (waited.empty() ? "" : ", ") + request + " " + std::to_string(count);
        state.SetLabel(waited.empty() ? "no request waited for a reply" : "replies to: " + waited);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The company's copies are made with the program's own database layer.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!QFile::exists(BenchCompany::benchFile()))
        BenchCompany::company();
    bool ok = false;
    int pairs = qEnvironmentVariable("TALLYMOOR_RELAY_PAIRS").toInt(&ok);
    if (!ok || pairs < 1)
        pairs = 3;
    // The two builds in turn, each run one iteration of its own.
    for (int pair = 1; pair <= pairs; ++pair) {
        benchmark::RegisterBenchmark(("BM_RegisterOverSlowLine/this/" + std::to_string(pair)).c_str(),
                                     BM_RegisterOverSlowLine, thisBuild())
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        if (!otherBuild().empty())
            benchmark::RegisterBenchmark(("BM_RegisterOverSlowLine/other/" + std::to_string(pair)).c_str(),
                                         BM_RegisterOverSlowLine, otherBuild())
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
