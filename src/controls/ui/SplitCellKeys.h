#pragma once

#include <QEvent>
#include <QKeyEvent>

#include <optional>

namespace SplitCellKeys {

// Tab or Shift-Tab pressed in a split-line cell editor: whether Shift is
// held, or nothing for any other event. The editors act on these before the
// focus chain sees them.
inline std::optional<bool> tabPress(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return std::nullopt;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return std::nullopt;
    return key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
}

}  // namespace SplitCellKeys
