#pragma once

#include <thread>

// The first window of a run waits on work that does not need the
// application object: reading the font configuration, and loading and
// linking the X platform plugin with its libraries. Begun on threads of
// their own before the application object is made, they run while it
// starts, on another core where there is one. Both are the libraries' own
// work, done once a run: the application finds them done, or joins what is
// under way, and gets the same result either way.
//
// Under X the caller may give one more such piece (reaching the desktop's
// message bus, which the first window's accessibility waits on): it runs on
// a thread of its own from the same moment.
class WarmStart {
public:
    WarmStart(int argc, char** argv, void (*alsoUnderX)() = nullptr);
    ~WarmStart();
    // Waits for what is still under way; for work that must end while the
    // application object exists.
    void finish();
    WarmStart(const WarmStart&) = delete;
    WarmStart& operator=(const WarmStart&) = delete;

private:
    std::thread fonts_;
    std::thread platform_;
    std::thread alsoUnderX_;
};
