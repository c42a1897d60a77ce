/*
 * Turns Qt keys, text and points into requests the X server carries out as input through XTest.
 * The constructor reads the server's keyboard table once, and keycodeOf() searches it for the key
 * that gives a symbol and whether that takes Shift. Requests queue in order on one connection, and
 * sync() sends them off and waits until the server has worked through them. ok() has to hold
 * before input is asked for.
 */
#include "XTestInput.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The X key symbols of the keys a test presses by name.
uint32_t keysymOf(Qt::Key key) {
    switch (key) {
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_Space: return 0x20;
    default: break;
    }
    // F5 is four after F1: 0xffbe + 4 = 0xffc2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 0xffbe + (key - Qt::Key_F1);
    // Qt names letters by their capitals, but the plain key gives the small one. Key_C becomes
    // 'c', found without Shift; 'C' would make key() hold Shift.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'a' + (key - Qt::Key_A);
    if (key >= 0x20 && key < 0x7f)
        return uint32_t(key);
    return 0;
}

constexpr uint32_t kShift = 0xffe1, kControl = 0xffe3, kAlt = 0xffe9;

}  // namespace

XTestInput::XTestInput() {
    // A null name means the DISPLAY variable, which must therefore be set before the object is
    // made.
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_))
        return;
    const xcb_setup_t* setup = xcb_get_setup(c_);
    root_ = xcb_setup_roots_iterator(setup).data->root;
    minKeycode_ = setup->min_keycode;
    // Both ends count: keycodes 8 to 255 make 248. X keycodes start at 8 or above, so the count
    // fits the uint8_t of the request.
    keycodes_ = setup->max_keycode - setup->min_keycode + 1;
    auto* mapping = xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, uint8_t(keycodes_)), nullptr);
    if (mapping) {
        // mapping_ owns the reply and keysyms_ points into it, so the reply is freed only in the
        // destructor.
        mapping_ = mapping;
        perKeycode_ = mapping->keysyms_per_keycode;
        keysyms_ = xcb_get_keyboard_mapping_keysyms(mapping);
    }
    const char name[] = "TALLYMOOR_TEST_MARK";
    // An atom has the same number for every client of the server, so the program's side can
    // compare against this one.
    if (auto* atom = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, strlen(name), name), nullptr)) {
        markAtom_ = atom->atom;
        free(atom);
    }
}

XTestInput::~XTestInput() {
    free(mapping_);
    if (c_)
        xcb_disconnect(c_);
}

bool XTestInput::ok() const { return c_ && !xcb_connection_has_error(c_) && keysyms_; }

uint8_t XTestInput::keycodeOf(uint32_t keysym, bool* shifted) const {
    // Each keycode has a row of perKeycode_ symbols, column 0 plain and column 1 with Shift. The
    // plain column is searched through first, so a key that needs no Shift wins. With rows of 7
    // and a lowest keycode of 8, a match at index 30 * 7 + 1 = 211 is keycode 38 with Shift.
    for (int column = 0; column < 2 && column < perKeycode_; ++column)
        for (int i = 0; i < keycodes_; ++i)
            if (keysyms_[i * perKeycode_ + column] == keysym) {
                *shifted = column == 1;
                return uint8_t(minKeycode_ + i);
            }
    *shifted = false;
    // No key has keycode 0, so it can stand for "not found".
    return 0;
}

void XTestInput::sync() {
    // A request with a reply: once it comes, the server has made every
    // input asked before it.
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

void XTestInput::fakeKey(uint8_t keycode, bool down) {
    // Only queued here; the caller's sync() sends it and waits. XCB_CURRENT_TIME is 0, so the
    // server adds no delay.
    xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void XTestInput::fakeButton(int button, bool down) {
    xcb_test_fake_input(c_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
}

void XTestInput::moveTo(QPoint global) {
    // The detail of 0 makes the coordinates absolute on the screen of root_; 1 would make them
    // relative.
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(global.x()),
                        int16_t(global.y()), 0);
    sync();
}

void XTestInput::press(QPoint global, int button) {
    // The pointer moves first, as the server gives a button to the window under it. The button
    // then stays down until release(), so a test can drag with moveTo() between the two.
    moveTo(global);
    fakeButton(button, true);
    sync();
}

void XTestInput::release(int button) {
    fakeButton(button, false);
    sync();
}

void XTestInput::click(QPoint global, int button) {
    moveTo(global);
    fakeButton(button, true);
    fakeButton(button, false);
    sync();
}

void XTestInput::doubleClick(QPoint global) {
    moveTo(global);
    // Both clicks go out without a wait between them, which keeps their times close enough for a
    // double click.
    for (int i = 0; i < 2; ++i) {
        fakeButton(1, true);
        fakeButton(1, false);
    }
    sync();
}

void XTestInput::wheel(QPoint global, int notches) {
    moveTo(global);
    // X reports the wheel as buttons, 4 for up and 5 for down. -3 notches make three presses and
    // releases of button 5; 0 only moves the pointer.
    const int button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        fakeButton(button, true);
        fakeButton(button, false);
    }
    sync();
}

void XTestInput::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    bool shifted = false;
    uint32_t sym = keysymOf(key);
    // keysymOf() has no symbol for Backtab, so it is pressed as Tab with Shift.
    if (key == Qt::Key_Backtab) {
        sym = keysymOf(Qt::Key_Tab);
        modifiers |= Qt::ShiftModifier;
    }
    const uint8_t code = keycodeOf(sym, &shifted);
    if (!code)
        return;
    // A symbol from the shifted column needs Shift even if the caller did not ask: '?' on a US
    // keyboard is Shift and the slash key.
    if (shifted)
        modifiers |= Qt::ShiftModifier;
    bool unused = false;
    std::vector<uint8_t> held;
    if (modifiers & Qt::ControlModifier)
        held.push_back(keycodeOf(kControl, &unused));
    if (modifiers & Qt::AltModifier)
        held.push_back(keycodeOf(kAlt, &unused));
    if (modifiers & Qt::ShiftModifier)
        held.push_back(keycodeOf(kShift, &unused));
    for (uint8_t m : held)
        fakeKey(m, true);
    fakeKey(code, true);
    fakeKey(code, false);
    // Let go in reverse order, after the key: Ctrl+Shift+S ends with S, Shift, Ctrl.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        fakeKey(*it, false);
    sync();
}

void XTestInput::type(const QString& text) {
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // For printable ASCII the character code is also the X symbol, so it is looked up as it
        // is. Other characters are left out without a word: "aé" types only "a".
        if (u < 0x20 || u >= 0x7f)
            continue;
        bool shifted = false;
        const uint8_t code = keycodeOf(u, &shifted);
        if (!code)
            continue;
        bool unused = false;
        const uint8_t shift = keycodeOf(kShift, &unused);
        if (shifted)
            fakeKey(shift, true);
        fakeKey(code, true);
        fakeKey(code, false);
        if (shifted)
            fakeKey(shift, false);
    }
    sync();
}

void XTestInput::mark(uint32_t window, uint32_t count) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = markAtom_;
    event.data.data32[0] = count;
    // With an empty event mask the server sends the event to the client that created the window,
    // here the program, whatever events it selected.
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    sync();
}
