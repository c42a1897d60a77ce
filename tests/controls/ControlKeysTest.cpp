#include "controls/ControlKeys.h"

#include <gtest/gtest.h>

namespace {

TEST(ControlKeysTest, KeysMoveTheEditByArrowSettingAndEditorKind) {
    using ControlKeys::KeyAction;
    using ControlKeys::KeyKind;
    using ControlKeys::keyAction;
    enum { Enter = 3, Tab = 9, Return = 13, Escape = 27, Left = 28, Right = 29, Up = 30, Down = 31, LetterA = 'a' };
    struct Case {
        int code;
        bool shift;
        int setting;
        bool combo;
        KeyKind kind;
        const char* direction;
    };
    const Case cases[] = {
        {Enter, false, 0, false, KeyKind::EndEdit, ""},
        {Return, false, 3, true, KeyKind::EndEdit, ""},
        {Escape, false, 0, true, KeyKind::EndEdit, ""},
        {Tab, false, 0, false, KeyKind::Move, "right"},
        {Tab, true, 0, true, KeyKind::Move, "left"},
        {Left, false, 0, false, KeyKind::LeaveToEditor, ""},
        {Left, false, 1, false, KeyKind::LeaveToEditor, ""},  // 1: left and right stay in the cell
        {Right, false, 1, true, KeyKind::LeaveToEditor, ""},
        {Left, false, 2, true, KeyKind::Move, "left"},
        {Right, false, 3, false, KeyKind::Move, "right"},
        {Up, false, 0, false, KeyKind::LeaveToEditor, ""},
        {Up, false, 1, true, KeyKind::Move, "up"},
        {Down, false, 0, false, KeyKind::LeaveToEditor, ""},
        {Down, false, 1, true, KeyKind::Move, "down"},
        {Down, false, 2, false, KeyKind::Move, "down"},  // 2: down leaves a text cell ...
        {Down, false, 2, true, KeyKind::LeaveToEditor, ""},  // ... but not a combo cell
        {Down, false, 3, true, KeyKind::Move, "down"},
        {LetterA, false, 3, false, KeyKind::LeaveToEditor, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " setting " << c.setting << " combo " << c.combo);
        const KeyAction action = keyAction(c.code, c.shift, c.setting, c.combo);
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.direction, QString::fromLatin1(c.direction));
    }
}

// A key is read by its key: the keys that name a control code give it with
// or without modifiers; a letter or sign pressed with Control, Alt or Meta
// never gives the control character its chord makes (the text the window
// system delivers: Ctrl+C is 3, Ctrl+M 13, Ctrl+H 8, Ctrl+[ 27 ...).
TEST(ControlKeysTest, AChordOfALetterOrSignIsNeverOneOfTheProgramsControlKeys) {
    using ControlKeys::code;
    using ControlKeys::keyText;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, alt = Qt::AltModifier, meta = Qt::MetaModifier,
                                none = Qt::NoModifier, shift = Qt::ShiftModifier;
    const auto ch = [](int c) { return QString(QChar(c)); };
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        int want;  // the code the program reads
    };
    const Case cases[] = {
        // The chords a desktop user presses, with the text their platform gives.
        {Qt::Key_C, ctrl, ch(3), 0},        // copy: not Enter
        {Qt::Key_X, ctrl, ch(24), 0},       // cut
        {Qt::Key_V, ctrl, ch(22), 0},       // paste
        {Qt::Key_A, ctrl, ch(1), 0},        // select all
        {Qt::Key_Z, ctrl, ch(26), 0},       // undo
        {Qt::Key_Z, ctrl | shift, ch(26), 0},
        {Qt::Key_M, ctrl, ch(13), 0},       // not Return
        {Qt::Key_I, ctrl, ch(9), 0},        // not Tab
        {Qt::Key_H, ctrl, ch(8), 0},        // not Backspace
        {Qt::Key_BracketLeft, ctrl, ch(27), 0},   // not Escape
        {Qt::Key_Backslash, ctrl, ch(28), 0},     // not an arrow
        {Qt::Key_BracketRight, ctrl, ch(29), 0},
        {Qt::Key_AsciiCircum, ctrl | shift, ch(30), 0},
        {Qt::Key_Underscore, ctrl | shift, ch(31), 0},
        {Qt::Key_Question, ctrl | shift, ch(127), 0},  // not Delete
        {Qt::Key_P, ctrl | shift, ch(16), 0},
        {Qt::Key_C, meta, ch(3), 0},
        {Qt::Key_C, alt, ch(3), 0},
        // Printable text stays what it types, chord or not (AltGr's "@").
        {Qt::Key_C, none, QStringLiteral("c"), 'c'},
        {Qt::Key_C, ctrl, QStringLiteral("c"), 'c'},
        {Qt::Key_At, ctrl | alt, QStringLiteral("@"), '@'},
        {Qt::Key_Equal, none, QStringLiteral("="), '='},
        // The keys that name a code keep it, with or without modifiers.
        {Qt::Key_Return, none, ch(13), 13},
        {Qt::Key_Return, ctrl, ch(13), 13},
        {Qt::Key_Enter, Qt::KeypadModifier, ch(13), 3},
        {Qt::Key_Enter, ctrl | Qt::KeypadModifier, ch(3), 3},
        {Qt::Key_Tab, ctrl, ch(9), 9},
        {Qt::Key_Escape, none, ch(27), 27},
        {Qt::Key_Backspace, ctrl, ch(8), 8},
        {Qt::Key_Backspace, ctrl, ch(127), 8},
        {Qt::Key_Delete, ctrl, ch(127), 127},
        {Qt::Key_Left, ctrl, QString(), 28},
        {Qt::Key_Right, none, QString(), 29},
        {Qt::Key_Up, alt, QString(), 30},
        {Qt::Key_Down, meta, QString(), 31},
        // Other special keys keep the text they carry.
        {Qt::Key_Backtab, shift, ch(9), 9},
        {Qt::Key_Home, ctrl, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << " modifiers " << int(c.modifiers)
                                        << " text " << std::dec << code(c.text));
        EXPECT_EQ(code(keyText(c.key, c.modifiers, c.text)), c.want);
    }
}

}  // namespace
