#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

#include <cstdint>

struct xcb_connection_t;

// Input made by the X server itself (the XTest extension), on a connection
// of its own: the server stamps it with its own time, delivers it to the
// window it finds under the pointer or with the input focus, and the
// program reads it as it reads a user's. Each call returns once the server
// has made the input; when the program has read it is up to the test,
// which waits for what the input should show.
class XTestInput {
public:
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    bool ok() const;

    void moveTo(QPoint global);
    void click(QPoint global, int button = 1);
    void doubleClick(QPoint global);
    void press(QPoint global, int button = 1);
    void release(int button = 1);
    // Notches of the wheel at the point: positive away from the user
    // (the rows move down), negative towards.
    void wheel(QPoint global, int notches);
    // A key with its modifiers held around it.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // Text typed key by key, Shift held where the character needs it.
    void type(const QString& text);

    // Sends a client message to the window; the program reads it after
    // all the input made before it, so a test knows the input was read.
    void mark(uint32_t window, uint32_t count);
    uint32_t markAtom() const { return markAtom_; }

private:
    uint8_t keycodeOf(uint32_t keysym, bool* shifted) const;
    void fakeKey(uint8_t keycode, bool down);
    void fakeButton(int button, bool down);
    void sync();

    xcb_connection_t* c_ = nullptr;
    uint32_t root_ = 0;
    uint32_t markAtom_ = 0;
    uint8_t minKeycode_ = 0;
    int perKeycode_ = 0;
    int keycodes_ = 0;
    uint32_t* keysyms_ = nullptr;
    void* mapping_ = nullptr;
};
