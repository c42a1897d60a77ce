/*
 * Turns a Qt key press into the one-character text the key handlers compare, and decides what a
 * cell editor does with such a key. keyText makes the text, code reads the number off it, and
 * keyAction maps that number to ending the edit, moving to another cell or leaving the key to the
 * editor.
 */
#include "controls/ControlKeys.h"

#include <Qt>

namespace ControlKeys {

QString keyText(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    switch (qtKey) {
    case Qt::Key_Enter: return QString(Enter);
    case Qt::Key_Return: return QString(Return);
    case Qt::Key_Backspace: return QString(Backspace);
    case Qt::Key_Delete: return QString(Delete);
    case Qt::Key_Escape: return QString(Escape);
    case Qt::Key_Tab: return QString(Tab);
    case Qt::Key_Left: return QString(LeftArrow);
    case Qt::Key_Right: return QString(RightArrow);
    case Qt::Key_Up: return QString(UpArrow);
    case Qt::Key_Down: return QString(DownArrow);
    default: break;
    }
    // Qt numbers the keys that type a character below its special keys.
    const bool letterOrSign = qtKey > 0 && qtKey < Qt::Key_Escape;
    const bool chord = letterOrSign && modifiers.testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool controlCharacter = text.size() == 1 && (text.at(0).unicode() < 32 || text.at(0) == Delete);
    return chord && controlCharacter ? QString() : text;
}

int code(const QString& key) { return key.isEmpty() ? 0 : key.at(0).unicode(); }

KeyAction keyAction(int code, bool shift, qint64 arrowSetting, bool comboEditor) {
    switch (code) {
    case 3:
    case 13:
    case 27: return {KeyKind::EndEdit, {}};
    case 9: return {KeyKind::Move, shift ? QStringLiteral("left") : QStringLiteral("right")};
    case 28:
        // Below setting 2 the left and right arrows fall through to the default action, so they
        // stay with the editor.
        if (arrowSetting > 1)
            return {KeyKind::Move, QStringLiteral("left")};
        break;
    case 29:
        if (arrowSetting > 1)
            return {KeyKind::Move, QStringLiteral("right")};
        break;
    case 30:
        if (arrowSetting > 0)
            return {KeyKind::Move, QStringLiteral("up")};
        break;
    case 31:
        // A combo editor keeps the down arrow at setting 2 as well as at 0; any other editor gives
        // it up from 1 on.
        if (comboEditor ? (arrowSetting == 1 || arrowSetting == 3) : arrowSetting > 0)
            return {KeyKind::Move, QStringLiteral("down")};
        break;
    default: break;
    }
    return {};
}

}  // namespace ControlKeys
