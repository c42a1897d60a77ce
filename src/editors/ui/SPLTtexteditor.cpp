/*
 * Carries typing and keys from the text cell editor to the split list. A text change is written at
 * once through UpdateFromInput, while keys go through handleKey, which ends the edit, moves it or
 * leaves the key to the base field. Both paths do nothing until mylisttrns is set, and loadingme
 * mutes the text path alone.
 */
#include "editors/ui/SPLTtexteditor.h"

#include "controls/ControlKeys.h"
#include "editors/ui/LBSplitEditor.h"
#include "controls/ui/SplitCellKeys.h"
#include "data/ModPrefs.h"

#include <QKeyEvent>

SPLTtexteditor::SPLTtexteditor(QWidget* parent) : SelectAllEditField(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { TextChange(); });
}

void SPLTtexteditor::TextChange() {
    if (loadingme || !mylisttrns)
        return;
    mylisttrns->UpdateFromInput(column, text(), -1);
}

bool SPLTtexteditor::handleKey(int code, bool shift) {
    if (!mylisttrns)
        return false;
    const auto action = ControlKeys::keyAction(code, shift, ModPrefs::ArrowKeyFunction, false);
    switch (action.kind) {
    case ControlKeys::KeyKind::EndEdit:
        mylisttrns->HideInputs();
        mylisttrns->IsEditing = false;
        return true;
    case ControlKeys::KeyKind::Move: return mylisttrns->MoveEdit(action.direction);
    case ControlKeys::KeyKind::LeaveToEditor: break;
    }
    return false;
}

bool SPLTtexteditor::Event_KeyDown(const QString& key) {
    if (handleKey(ControlKeys::code(key), false))
        return true;
    return SelectAllEditField::Event_KeyDown(key);
}

bool SPLTtexteditor::event(QEvent* event) {
    // Tab is taken here because Qt's own event handling may use it to change the focus before a
    // key handler sees it.
    if (const auto shift = SplitCellKeys::tabPress(event); shift && handleKey(ControlKeys::Tab.unicode(), *shift)) {
        event->accept();
        return true;
    }
    return SelectAllEditField::event(event);
}
