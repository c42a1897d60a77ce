/*
 * Starts processes with changed environments and runs a private Xvfb server whose windows can be
 * followed from outside. The constructor starts the server, waits for its display number, connects
 * and asks for news of windows mapped on the root. After that, takeNews() collects mapped windows,
 * mainWindow() picks the program's own among them by title and type, and clear() empties the list
 * between runs. These calls need a display that is ready().
 */
#include "support/ProgramDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ProgramDisplay {

// `args` must not be empty, as its first entry is the program, looked up in PATH. Returns -1 on
// failure, which stop() ignores.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& settings) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = settings;
    for (char** setting = environ; *setting; ++setting) {
        const std::string text(*setting);
        // The name keeps its "=", so a setting for DISPLAY= does not also replace a variable whose
        // name merely starts with DISPLAY.
        const std::string name = text.substr(0, text.find('=') + 1);
        if (std::none_of(settings.begin(), settings.end(), [&](const std::string& s) { return s.rfind(name, 0) == 0; }))
            environment.push_back(text);
    }
    // Pointers are taken only once the list is complete, since growing it could move the strings.
    std::vector<char*> envp;
    for (std::string& setting : environment)
        envp.push_back(setting.data());
    envp.push_back(nullptr);
    // Started as a launcher does (posix_spawn, which does not copy this
    // process's memory first), so the time counted is the program's own.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&quiet, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

// The guard matters: kill() takes 0 and negative numbers as whole groups of processes. Waiting
// also keeps a dead child from lingering as a zombie.
void stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

Display::Display(const std::vector<std::string>& serverArguments) {
    int ready[2];
    if (pipe(ready) != 0)
        return;
    std::vector<std::string> server{"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1440x900x24",
                                    "-nolisten", "tcp"};
    server.insert(server.end(), serverArguments.begin(), serverArguments.end());
    server_ = spawn(server, {});
    // With our copy of the write end closed, a server that fails to start or dies ends the read
    // below instead of leaving it to time out.
    close(ready[1]);
    std::string number;
    char c;
    pollfd wait{ready[0], POLLIN, 0};
    while (poll(&wait, 1, int(kGiveUpMs)) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty())
        return;
    number_ = std::atoi(number.c_str());
    name_ = ":" + number;
    connection_ = xcb_connect(name_.c_str(), nullptr);
    // xcb_connect() returns an object even on failure, which still has to be released; the null
    // then makes ready() false.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Reports the mapping of the root's direct children, which are the top-level windows as no
    // window manager reparents them.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    windowType_ = atom("_NET_WM_WINDOW_TYPE");
    normal_ = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    dialog_ = atom("_NET_WM_WINDOW_TYPE_DIALOG");
}

Display::~Display() {
    if (connection_)
        xcb_disconnect(connection_);
    stop(server_);
}

// Waiting events are dropped too, or the next takeNews() would report a window of the earlier run.
void Display::clear() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        free(event);
    mapped_.clear();
}

// Waits once, so it can return well before `ms` when any event arrives. Mappings of menus and tips
// are freed here and not passed to `other`.
bool Display::takeNews(int ms, void (*other)(xcb_generic_event_t*, void*), void* context) {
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
        } else if (other) {
            other(event, context);
            continue;
        }
        free(event);
    }
    return newWindow;
}

// Titles and types are asked for afresh on each call, so a window titled after it was mapped is
// found later. One that lists both types counts as a dialog.
std::optional<xcb_window_t> Display::mainWindow() {
    for (xcb_window_t window : mapped_)
        if (title(window).rfind("Tallymoor", 0) == 0) {
            const std::set<xcb_atom_t> of = kinds(window);
            if (of.count(normal_) && !of.count(dialog_))
                return window;
        }
    return std::nullopt;
}

// The 0 has the server create a missing atom, so this works before any program has used the name.
xcb_atom_t Display::atom(const char* name) {
    const auto cookie = xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

std::set<xcb_atom_t> Display::kinds(xcb_window_t window) {
    // Reads at most 16 atoms of 4 bytes, hence the division below. A window without the property
    // gives an empty set.
    const auto cookie = xcb_get_property(connection_, 0, window, windowType_, XCB_ATOM_ATOM, 0, 16);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (!reply)
        return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const std::set<xcb_atom_t> found(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    free(reply);
    return found;
}

std::string Display::title(xcb_window_t window) {
    // The limit is in 4-byte units, so a title is cut at 1024 bytes. The value has no ending null,
    // so its length is passed on.
    const auto cookie = xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (!reply)
        return {};
    const std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                           size_t(xcb_get_property_value_length(reply)));
    free(reply);
    return text;
}

}  // namespace ProgramDisplay
