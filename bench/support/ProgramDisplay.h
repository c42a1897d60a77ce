#pragma once

#include <xcb/xcb.h>

#include <sys/types.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

// The built program started as a process on an X display of its own, for
// the benchmarks that time it from outside.
namespace ProgramDisplay {

// Nothing a benchmark waits for takes this long; a wait that reaches it ends
// the run.
constexpr long kGiveUpMs = 180000;

// Starts `args` with `settings` ("NAME=value") over the environment, its
// output dropped. Everything the child needs is made before the fork: only
// calls safe in a child of a process with threads run after it.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& settings);
// Kills the process and waits for it.
void stop(pid_t pid);

// A display of our own (Xvfb, no window manager), told to us by the server
// once it takes clients, with a connection of ours to it that follows the
// windows mapped on it.
class Display {
public:
    // `serverArguments`: more for Xvfb, e.g. an extension turned off.
    explicit Display(const std::vector<std::string>& serverArguments = {});
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool ready() const { return connection_ != nullptr; }
    // ":N"
    const std::string& name() const { return name_; }
    int number() const { return number_; }
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // Forgets the windows of an earlier run.
    void clear();
    // Takes the server's news for up to `ms`; true when a top-level window
    // was mapped meanwhile. Events other than the mapping go to `other`,
    // where given, which frees them.
    bool takeNews(int ms, void (*other)(xcb_generic_event_t*, void*) = nullptr, void* context = nullptr);
    // The main window is the program's one window of the normal kind (the
    // waiting window and the questions are dialogs), titled with the
    // program's name and the company's where it has one.
    std::optional<xcb_window_t> mainWindow();
    bool mainWindowMapped() { return mainWindow().has_value(); }

private:
    xcb_atom_t atom(const char* name);
    std::set<xcb_atom_t> kinds(xcb_window_t window);
    std::string title(xcb_window_t window);

    pid_t server_ = -1;
    std::string name_;
    int number_ = -1;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t windowType_ = XCB_ATOM_NONE;
    xcb_atom_t normal_ = XCB_ATOM_NONE;
    xcb_atom_t dialog_ = XCB_ATOM_NONE;
    std::vector<xcb_window_t> mapped_;
};

}  // namespace ProgramDisplay
