/*
 * Links an editable drop-down cell to its register: typed text, picked rows, keys and double
 * clicks all end up as calls on mylisttrns. Input reaches the box along two paths, through
 * eventFilter for the inner line edit and through the box's own event handlers, and both share key
 * and pressed so that they act alike. A change of text runs through TextChanged and
 * findrowfromname to UpdateFromInput with the cell's column. The register has to set mylisttrns
 * and column first; while mylisttrns is null, no edit is reported and keys keep their usual Qt
 * meaning.
 */
#include "register/ui/TRNSComboEditor.h"

#include "base/Clock.h"
#include "controls/ComboCompletion.h"
#include "controls/ControlKeys.h"
#include "controls/ui/KeyEventText.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/SplitCellKeys.h"
#include "register/RegisterEditRules.h"
#include "register/ui/LBTransactionViewer.h"

#include <QKeyEvent>
#include <QLineEdit>

TRNSComboEditor::TRNSComboEditor(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    holdWholeTexts(lineEdit());
    setInsertPolicy(QComboBox::NoInsert);
    // The cell is completed by our own rule; Qt's inline completion would
    // rewrite the typed text under it.
    setCompleter(nullptr);
    // The line edit is a child widget that gets the mouse and key events over the text itself, so
    // overriding only the box's handlers would miss them.
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::editTextChanged, this, [this] { TextChanged(); });
    // A row picked from the list is taken with its own ID, also when its
    // text equals the text already there (two people of one name).
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (loadingme || !Editable || !mylisttrns || row < 0)
            return;
        const QVariant tag = itemData(row);
        mylisttrns->UpdateFromInput(column, itemText(row), tag.isValid() ? tag.toLongLong() : 0);
    });
}

bool TRNSComboEditor::findrowfromname(qint64& id, QString& name) const {
    QStringList entries;
    entries.reserve(count());
    for (int i = 0; i < count(); ++i)
        entries << itemText(i);
    // A row picked from the list keeps its own ID among rows of equal text.
    const int row = ComboCompletion::completionRow(entries, currentText(), currentIndex());
    if (row < 0)
        return false;
    const QVariant tag = itemData(row);
    // A row stored without an ID answers 0, which stays distinct from the -1 that TextChanged
    // sends for text matching no row.
    id = tag.isValid() ? tag.toLongLong() : 0;
    name = entries.at(row);
    return true;
}

// Qt also signals text set by code, so loadingme has to be true while the cell is being filled, or
// the filling would be reported as typing.
void TRNSComboEditor::TextChanged() {
    if (loadingme || !Editable || !mylisttrns)
        return;
    qint64 id = -1;
    QString name;
    if (findrowfromname(id, name))
        mylisttrns->UpdateFromInput(column, name, id);
    else
        mylisttrns->UpdateFromInput(column, currentText(), -1);
}

void TRNSComboEditor::DoConfirmInput() {
    if (mylisttrns)
        mylisttrns->InputConfirmed();
}

void TRNSComboEditor::TellDeleteTransaction() {
    if (mylisttrns)
        mylisttrns->TellDeleteTransaction();
}

void TRNSComboEditor::DoubleClick() {
    if (mylisttrns)
        mylisttrns->EditSelectedTransactionInSeparateWindow();
}

bool TRNSComboEditor::handlesMenuCommand(const QString& name) const {
    return name.compare(QLatin1String("EditDuplicate"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("EditSelectAll"), Qt::CaseInsensitive) == 0;
}

bool TRNSComboEditor::runMenuCommand(const QString& name) {
    if (name.compare(QLatin1String("EditDuplicate"), Qt::CaseInsensitive) == 0) {
        if (mylisttrns)
            mylisttrns->DoDuplicate();
        // The command counts as handled even with no register, so it is not offered elsewhere.
        return true;
    }
    if (name.compare(QLatin1String("EditSelectAll"), Qt::CaseInsensitive) == 0) {
        lineEdit()->selectAll();
        return true;
    }
    return false;
}

bool TRNSComboEditor::pressed() {
    const qint64 now = Clock::ticks();
    const quint64 presses = EventClock::pressesRead();
    // Two presses make a double click only if they are close in time and no other press was read
    // between them, such as one on another widget.
    if (RegisterEditRules::isDoubleClick(now, lastClickTicks) &&
        RegisterEditRules::noPressBetween(presses, lastClickPresses)) {
        // The first press's time is dropped, so a third quick press is not measured against it and
        // does not open the transaction again.
        lastClickTicks = 0;
        DoubleClick();
        return true;
    }
    lastClickTicks = now;
    lastClickPresses = presses;
    // On a cell that is not Editable a single press is swallowed too, so it neither places the
    // caret nor opens the list.
    return !Editable;
}

bool TRNSComboEditor::key(QKeyEvent* event) {
    if (!mylisttrns)
        return false;
    const int code = ControlKeys::code(ControlKeys::keyText(*event));
    return mylisttrns->CellEditorKey(code, event->modifiers().testFlag(Qt::ShiftModifier),
                                     event->modifiers().testFlag(Qt::ControlModifier), true, Editable);
}

bool TRNSComboEditor::event(QEvent* event) {
    // Tab is tested here because QWidget::event would turn it into a focus change before
    // keyPressEvent ran. If the register declines it, the usual focus move follows.
    if (const auto shift = SplitCellKeys::tabPress(event); shift && mylisttrns) {
        if (mylisttrns->CellEditorKey(ControlKeys::Tab.unicode(), *shift, false, true, Editable)) {
            event->accept();
            return true;
        }
    }
    return QComboBox::event(event);
}

bool TRNSComboEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit()) {
        // Qt hands the second press of a double click over as a double-click
        // event alone, to the line edit under the mouse.
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) && pressed())
            return true;
        // The register's answer is returned as it is: true ends the Tab here, false lets the line
        // edit have it.
        if (const auto shift = SplitCellKeys::tabPress(event); shift && mylisttrns)
            return mylisttrns->CellEditorKey(ControlKeys::Tab.unicode(), *shift, false, true, Editable);
        // The line edit sees keys first; Ctrl+Backspace must not delete a word.
        if (event->type() == QEvent::KeyPress && key(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TRNSComboEditor::keyPressEvent(QKeyEvent* event) {
    if (key(event)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TRNSComboEditor::mousePressEvent(QMouseEvent* event) {
    if (pressed()) {
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}
