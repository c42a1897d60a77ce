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
#include "support/ProgramDisplay.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The program started: the one built beside this benchmark, or another
// build named in TALLYMOOR_START_BINARY, to set two side by side.
std::string programToStart() {
    const QByteArray named = qgetenv("TALLYMOOR_START_BINARY");
    return named.isEmpty() ? std::string(TALLYMOOR_BINARY) : named.toStdString();
}

using ProgramDisplay::Display;
using ProgramDisplay::kGiveUpMs;
using ProgramDisplay::spawn;
using ProgramDisplay::stop;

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
        if (app < 0) {
            state.SkipWithError("the program could not be started");
            break;
        }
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
