/*
 * Links a plain text cell to its register: changed text goes to UpdateFromInput, keys are offered
 * to CellEditorKey first, and a double click opens the selected transaction. Whatever the register
 * declines falls through to SelectAllEditField. The register sets mylisttrns, column, loadingme
 * and Editable; with mylisttrns null the editor behaves as an ordinary field.
 */
#include "register/ui/TRNSTextEditor.h"

#include "controls/MenuBar1.h"
#include "base/Clock.h"
#include "controls/ControlKeys.h"
#include "controls/ui/KeyEventText.h"
#include "controls/ui/SplitCellKeys.h"
#include "register/RegisterEditRules.h"
#include "register/ui/LBTransactionViewer.h"

#include <QKeyEvent>

TRNSTextEditor::TRNSTextEditor(QWidget* parent) : SelectAllEditField(parent) {
    // textChanged also fires when code sets the text, so loadingme must be true during filling.
    // The -1 says that the text stands for no list entry.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!loadingme && mylisttrns)
            mylisttrns->UpdateFromInput(column, text(), -1);
    });
}

void TRNSTextEditor::DoubleClick() {
    if (mylisttrns)
        mylisttrns->EditSelectedTransactionInSeparateWindow();
}

void TRNSTextEditor::TellDeleteTransaction() {
    if (mylisttrns)
        mylisttrns->TellDeleteTransaction();
}

bool TRNSTextEditor::handlesMenuCommand(const QString& name) const {
    return name.compare(QLatin1String("EditDuplicate"), Qt::CaseInsensitive) == 0 ||
           SelectAllEditField::handlesMenuCommand(name);
}

bool TRNSTextEditor::runMenuCommand(const QString& name) {
    if (name.compare(QLatin1String("EditDuplicate"), Qt::CaseInsensitive) == 0) {
        if (mylisttrns)
            mylisttrns->DoDuplicate();
        return true;
    }
    return SelectAllEditField::runMenuCommand(name);
}

// The duplicate command is this editor's own addition; the base class then sets the items it
// knows. A bar without that item is left as it is.
void TRNSTextEditor::enableMenuItems(MenuBar1& bar) {
    if (MenuItem* duplicate = bar.find(QStringLiteral("EditDuplicate")))
        duplicate->Enabled = true;
    SelectAllEditField::enableMenuItems(bar);
}

bool TRNSTextEditor::event(QEvent* event) {
    // Tab reaches the register before the focus chain takes it.
    if (const auto shift = SplitCellKeys::tabPress(event); shift && mylisttrns) {
        if (mylisttrns->CellEditorKey(ControlKeys::Tab.unicode(), *shift, false, false, Editable)) {
            event->accept();
            return true;
        }
    }
    return SelectAllEditField::event(event);
}

void TRNSTextEditor::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Backspace is caught here, before the field deletes a word with it.
    const int code = ControlKeys::code(ControlKeys::keyText(*event));
    // The first false tells the register that the key comes from a text cell; the drop-down editor
    // passes true there.
    if (mylisttrns && mylisttrns->CellEditorKey(code, event->modifiers().testFlag(Qt::ShiftModifier),
                                                event->modifiers().testFlag(Qt::ControlModifier), false, Editable)) {
        event->accept();
        return;
    }
    SelectAllEditField::keyPressEvent(event);
}

bool TRNSTextEditor::countClick() {
    const qint64 now = Clock::ticks();
    const quint64 presses = EventClock::pressesRead();
    // Both tests are needed: the time alone would also pair two presses with a press elsewhere
    // between them.
    if (RegisterEditRules::isDoubleClick(now, lastClickTicks) &&
        RegisterEditRules::noPressBetween(presses, lastClickPresses)) {
        // Without this a third quick press would be measured against the first and could open the
        // transaction twice.
        lastClickTicks = 0;
        DoubleClick();
        return true;
    }
    lastClickTicks = now;
    lastClickPresses = presses;
    return false;
}

void TRNSTextEditor::mousePressEvent(QMouseEvent* event) {
    // The answer is not used, so a plain press still reaches the field and places the caret, even
    // when it completed a double click.
    countClick();
    SelectAllEditField::mousePressEvent(event);
}

void TRNSTextEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt hands the second press of a double click over as this event alone,
    // often to this editor just placed by the first press on the list.
    if (countClick()) {
        // The transaction has been opened, so the field must not also select a word as its own
        // double click does. A lone double-click event counts as a first press and does reach the
        // field.
        event->accept();
        return;
    }
    SelectAllEditField::mouseDoubleClickEvent(event);
}
