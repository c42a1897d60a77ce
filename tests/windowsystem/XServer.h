#pragma once

#include <QByteArray>

#include <sys/types.h>

// An X server of the test's own (Xvfb), with or without a window manager
// (openbox), for as long as the object lives. Each test process starts its
// own, so tests run side by side never share a display, a focus or a
// pointer. The children die with the test process, even when it crashes.
class XServer {
public:
    enum class Manager { None, Openbox };
    explicit XServer(Manager manager);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return !display_.isEmpty(); }
    QByteArray display() const { return display_; }
    // What went wrong when it could not start.
    QByteArray failure() const { return failure_; }
    Manager manager() const { return manager_; }

    // The manager asked for by the test's environment
    // (TALLYMOOR_WINDOW_MANAGER=openbox), none otherwise.
    static Manager fromEnvironment();

private:
    bool startServer();
    bool startManager();
    void stop();

    Manager manager_;
    QByteArray display_;
    QByteArray failure_;
    pid_t server_ = -1;
    pid_t wm_ = -1;
};
