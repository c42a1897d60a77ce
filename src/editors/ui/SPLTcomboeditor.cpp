#include "editors/ui/SPLTcomboeditor.h"

#include "controls/ComboCompletion.h"
#include "controls/ControlKeys.h"
#include "controls/ui/KeyEventText.h"
#include "controls/ui/SelectAllEditField.h"
#include "editors/ui/LBSplitEditor.h"
#include "controls/ui/SplitCellKeys.h"
#include "data/ModPrefs.h"

#include <QKeyEvent>
#include <QLineEdit>

SPLTcomboeditor::SPLTcomboeditor(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    holdWholeTexts(lineEdit());
    setInsertPolicy(QComboBox::NoInsert);
    // Our own matching completes the cell; Qt's inline completion would
    // rewrite the typed text under it.
    setCompleter(nullptr);
    connect(this, &QComboBox::editTextChanged, this, [this] { TextChanged(); });
    // An entry picked from the list is the line's, with its own ID, also
    // when the line's text already read its name: an account created after
    // the name was typed, or one of two of one name.
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (loadingme || !mylisttrns || row < 0)
            return;
        const QVariant tag = itemData(row);
        mylisttrns->UpdateFromInput(column, itemText(row), tag.isValid() ? tag.toLongLong() : 0);
    });
}

bool SPLTcomboeditor::findrowfromname(qint64& id, QString& name) const {
    const QString typed = currentText();
    if (typed.isEmpty())
        return false;
    QStringList entries;
    entries.reserve(count());
    for (int i = 0; i < count(); ++i)
        entries << itemText(i);
    // A row picked from the list keeps its own ID among rows of equal text.
    const int row = ComboCompletion::completionRow(entries, typed, currentIndex());
    if (row < 0)
        return false;
    const QVariant tag = itemData(row);
    id = tag.isValid() ? tag.toLongLong() : 0;
    name = entries.at(row);
    return true;
}

void SPLTcomboeditor::TextChanged() {
    if (loadingme || !mylisttrns)
        return;
    qint64 id = -1;
    QString name;
    if (findrowfromname(id, name))
        mylisttrns->UpdateFromInput(column, name, id);
    else
        mylisttrns->UpdateFromInput(column, currentText(), -1);
}

void SPLTcomboeditor::DoConfirmInput() {
    if (!mylisttrns)
        return;
    mylisttrns->HideInputs();
    mylisttrns->IsEditing = false;
}

bool SPLTcomboeditor::handleKey(int code, bool shift) {
    if (!mylisttrns)
        return false;
    const auto action = ControlKeys::keyAction(code, shift, ModPrefs::ArrowKeyFunction, true);
    switch (action.kind) {
    case ControlKeys::KeyKind::EndEdit:
        if (code == ControlKeys::Escape.unicode()) {
            mylisttrns->HideInputs();
            mylisttrns->IsEditing = false;
        } else {
            DoConfirmInput();
        }
        return true;
    case ControlKeys::KeyKind::Move: return mylisttrns->MoveEdit(action.direction);
    case ControlKeys::KeyKind::LeaveToEditor: break;
    }
    return false;
}

bool SPLTcomboeditor::event(QEvent* event) {
    if (const auto shift = SplitCellKeys::tabPress(event); shift && handleKey(ControlKeys::Tab.unicode(), *shift)) {
        event->accept();
        return true;
    }
    return QComboBox::event(event);
}

void SPLTcomboeditor::keyPressEvent(QKeyEvent* event) {
    const QString key = ControlKeys::keyText(*event);
    if (handleKey(ControlKeys::code(key), event->modifiers().testFlag(Qt::ShiftModifier))) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
