#pragma once

#include "base/UiService.h"

#include <QElapsedTimer>

#include <algorithm>

// The waiting window's part in long work, timed: how long after the command
// the window comes up, and the longest it stays up without taking its
// events (from one moment the work lets it take them to the next, or to the
// end). The program's window takes them where the work tells it how far it
// has come, goes to another step, or looks for Cancel, which it does at most
// every tenth of a second (QtUiService): the watch counts the look the same
// way. Questions answer their default button.
class WindowWatch : public UiService {
public:
    WindowWatch() { Ui::install(this); }
    ~WindowWatch() override { Ui::install(nullptr); }
    void message(const QString&, const QString&) override {}
    int ask(const QString&, const QString&, const QStringList&, int defaultIndex, int) override { return defaultIndex; }
    void beep() override {}
    QString chooseOpenFile(const QString&, const QString&, const QString&, const QStringList&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&, const QString&, const QStringList&,
                           bool) override {
        return {};
    }
    void showProgress(const QString&, const QString&) override { shown(); }
    void showCancellableProgress(const QString&, const QString&) override { shown(); }
    void hideProgress() override {
        mark();
        up_ = false;
        hidden_.start();
    }
    void progressMoved(qint64, qint64) override { mark(); }
    void progressStep(const QString&) override { mark(); }
    bool progressCancelled() override {
        if (up_ && since_.elapsed() >= kLookEveryMs)
            mark();
        return false;
    }

    // The command starts.
    void start() {
        clock_.start();
        up_ = false;
        ++commands_;
    }
    // The command has returned.
    void end() {
        if (!windowed_)
            return;
        mark();
        if (gapInCommand_ == commands_ && clock_.elapsed() > 0)
            longestGapAt_ = 100.0 * double(gapEndedMs_) / double(clock_.elapsed());
        up_ = false;
        windowed_ = false;
    }
    double longestGapMs() const { return double(longestGap_); }
    double longestToWindowMs() const { return double(longestToWindow_); }
    // The longest that the command went on with no window, from one window
    // gone to the next one up.
    double longestWithoutWindowMs() const { return double(longestWithoutWindow_); }
    double momentsPerCommand() const { return commands_ ? double(moments_) / double(commands_) : 0.0; }
    // Where in its command the longest gap ended, in percent of the
    // command's time: tells the step that kept the window waiting.
    double longestGapAtPercent() const { return longestGapAt_; }

    static constexpr qint64 kLookEveryMs = 100;

private:
    void shown() {
        if (!windowed_)
            longestToWindow_ = std::max(longestToWindow_, clock_.elapsed());
        else if (!up_)
            longestWithoutWindow_ = std::max(longestWithoutWindow_, hidden_.elapsed());
        windowed_ = true;
        up_ = true;
        since_.start();
        ++moments_;
    }
    void mark() {
        if (!up_)
            return;
        const qint64 gap = since_.restart();
        if (gap > longestGap_) {
            longestGap_ = gap;
            gapEndedMs_ = clock_.elapsed();
            gapInCommand_ = commands_;
        }
        ++moments_;
    }
    QElapsedTimer clock_;
    QElapsedTimer since_;
    QElapsedTimer hidden_;
    bool up_ = false;
    bool windowed_ = false;
    qint64 longestGap_ = 0;
    qint64 longestToWindow_ = 0;
    qint64 longestWithoutWindow_ = 0;
    qint64 gapEndedMs_ = 0;
    qint64 gapInCommand_ = 0;
    double longestGapAt_ = 0;
    qint64 moments_ = 0;
    qint64 commands_ = 0;
};
