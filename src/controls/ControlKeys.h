#pragma once

#include <QString>
#include <Qt>

// Keys reach the controls' KeyDown handlers as text, the way the program
// compares them: printable keys as the character typed, control keys as one
// character with the program's code (Return 13, Enter 3, Backspace 8,
// Delete 127, Escape 27, Tab 9, left 28, right 29, up 30, down 31).
namespace ControlKeys {
constexpr QChar Enter{3};
constexpr QChar Backspace{8};
constexpr QChar Tab{9};
constexpr QChar Return{13};
constexpr QChar Escape{27};
constexpr QChar LeftArrow{28};
constexpr QChar RightArrow{29};
constexpr QChar UpArrow{30};
constexpr QChar DownArrow{31};
constexpr QChar Delete{127};

// qtKey is a Qt::Key value, modifiers and text what the key event carries.
// Only the keys that name a control code give it (Return, Enter, Tab,
// Escape, Backspace, Delete, the arrows), with or without modifiers. A
// letter or sign pressed with Control, Alt or Meta gives no text when its
// chord makes a control character (Ctrl+C makes 3, Enter's code; Ctrl+M
// Return's, Ctrl+H Backspace's): it is a command for the focused control,
// never one of those keys. Printable text of a chord (AltGr's) stays.
QString keyText(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

// The character code of a key text (its first character), 0 for the empty text.
int code(const QString& key);

// What a cell editor of a list (the register's, a split line's) does with a key.
enum class KeyKind { LeaveToEditor, EndEdit, Move };
struct KeyAction {
    KeyKind kind = KeyKind::LeaveToEditor;
    QString direction;  // for Move
};
// code is the key's character code (Enter 3, Tab 9, Return 13, Escape 27,
// arrows 28-31); arrowSetting the arrow-key preference 0-3.
KeyAction keyAction(int code, bool shift, qint64 arrowSetting, bool comboEditor);
}  // namespace ControlKeys
