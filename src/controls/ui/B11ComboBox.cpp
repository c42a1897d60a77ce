#include "controls/ui/B11ComboBox.h"

#include "controls/ComboCompletion.h"
#include "controls/ControlKeys.h"
#include "controls/ui/KeyEventText.h"
#include "controls/ui/SelectAllEditField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

B11ComboTimer::B11ComboTimer(QObject* parent) : QTimer(parent) {
    setSingleShot(true);
    setInterval(100);
    connect(this, &QTimer::timeout, this, [this] { Event_Action(); });
}

void B11ComboTimer::Event_Action() {
    if (!MyBox || theNewIndex < 0 || theNewIndex >= MyBox->count())
        return;
    // Only the completion that started the timer is chosen again: text set
    // since (by the program, quietly) is never written over by an old row.
    const int row = static_cast<int>(theNewIndex);
    if (MyBox->lineEdit() && MyBox->lineEdit()->text().compare(MyBox->itemText(row), Qt::CaseInsensitive) != 0)
        return;
    MyBox->setCurrentIndex(row);
}

B11ComboBox::B11ComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    holdWholeTexts(lineEdit());
    // The completion is the program's own; Qt's would fight it.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { Event_TextChanged(); });
    connect(this, &QComboBox::currentIndexChanged, this, [this] { Event_Change(); });
}

QStringList B11ComboBox::rowTexts() const {
    QStringList rows;
    rows.reserve(count());
    for (int i = 0; i < count(); ++i)
        rows.append(itemText(i));
    return rows;
}

void B11ComboBox::chooseRow(int row) {
    setCurrentIndex(row);
    // Choosing the row already chosen leaves the typed text in Qt; the field
    // must show the row's own text.
    if (row >= 0 && lineEdit()->text() != itemText(row))
        lineEdit()->setText(itemText(row));
}

void B11ComboBox::openEvent() {
    MyUpdateTimer = new B11ComboTimer(this);
    MyUpdateTimer->stop();
    MyUpdateTimer->setInterval(100);
    MyUpdateTimer->MyBox = this;
    raiseOpen();
}

void B11ComboBox::Event_TextChanged() {
    // Choosing a row changes the text again; that change does not complete.
    if (completing_) {
        raiseTextChanged();
        return;
    }
    // A completion still waiting to be chosen again belongs to the text it
    // completed; any other text ends it, or the old row would come back
    // over what was typed since.
    if (MyUpdateTimer)
        MyUpdateTimer->stop();
    const QString typed = lineEdit()->text();
    const int row = AutoComplete && !typed.isEmpty() ? ComboCompletion::completionRow(rowTexts(), typed, currentIndex())
                                                      : -1;
    if (row >= 0) {
        completing_ = true;
        chooseRow(row);
        completing_ = false;
        if (MyUpdateTimer) {
            MyUpdateTimer->theNewIndex = row;
            MyUpdateTimer->start();
        }
        const int typedLength = static_cast<int>(typed.size());
        const int length = static_cast<int>(lineEdit()->text().size());
        lineEdit()->setSelection(typedLength, std::max(length - typedLength, 0));
    } else if (currentIndex() >= 0 && itemText(currentIndex()).compare(typed, Qt::CaseInsensitive) != 0) {
        // Text that starts no row names none: the row completed from the
        // earlier letters is no longer the choice, and what an owner saves
        // or asks about is the text as typed.
        forgetChosenRow();
    }
    raiseTextChanged();
}

void B11ComboBox::forgetChosenRow() {
    const QString typed = lineEdit()->text();
    const int caret = lineEdit()->cursorPosition();
    {
        // Qt empties the field when the choice goes; the typed text is put
        // back before anyone sees the field empty.
        const QSignalBlocker quietBox(this);
        const QSignalBlocker quietText(lineEdit());
        setCurrentIndex(-1);
        lineEdit()->setText(typed);
        lineEdit()->setCursorPosition(caret);
    }
    Event_Change();
}

bool B11ComboBox::Event_KeyDown(const QString& key) {
    const int code = ControlKeys::code(key);
    if (code == ControlKeys::Return.unicode() || code == ControlKeys::Enter.unicode()) {
        const int row = ComboCompletion::equalRow(rowTexts(), lineEdit()->text(), currentIndex());
        if (row >= 0)
            chooseRow(row);
        return raiseKeyDown(key);
    }
    if (code == ControlKeys::Delete.unicode() || code == ControlKeys::Backspace.unicode()) {
        lineEdit()->clear();
        setCurrentIndex(-1);
        return true;
    }
    return raiseKeyDown(key);
}

void B11ComboBox::Event_Change() {
    if (currentIndex() == LastListIndex)
        return;
    LastListIndex = currentIndex();
    raiseChange();
}

void B11ComboBox::raiseTextChanged() {
    if (TextChanged)
        TextChanged();
}
bool B11ComboBox::raiseKeyDown(const QString& key) { return KeyDown ? KeyDown(key) : false; }
void B11ComboBox::raiseOpen() {
    if (Open)
        Open();
}
void B11ComboBox::raiseChange() {
    if (Change)
        Change();
}

void B11ComboBox::showEvent(QShowEvent* event) {
    ensureOpened();
    QComboBox::showEvent(event);
}

void B11ComboBox::keyPressEvent(QKeyEvent* event) {
    if (Event_KeyDown(ControlKeys::keyText(*event))) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
