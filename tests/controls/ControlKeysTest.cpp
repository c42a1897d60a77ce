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

}  // namespace
