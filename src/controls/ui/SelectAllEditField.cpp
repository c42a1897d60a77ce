/*
 * Passes a line edit's show, key, mouse, focus and menu events through overridable handlers to
 * callbacks the owner may set, and provides length rules for any line edit. A Qt event goes first
 * to an Event_ handler, then to a raise method, which calls the callback if there is one. For keys
 * and mouse presses the answer decides whether Qt's own handling still runs: true stops it.
 */
#include "controls/ui/SelectAllEditField.h"

#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/MenuBar1.h"
#include "controls/ControlKeys.h"
#include "controls/ui/KeyEventText.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>

#include <limits>

void holdWholeTexts(QLineEdit* field) {
    if (field)
        field->setMaxLength(std::numeric_limits<int>::max());
}

namespace {

// A change the user makes that would leave more than `longest` characters is
// undone by the field as a whole (an Invalid answer to a user's edit), and
// told once the edit is over: the field is in the middle of its change here.
class LongestText : public QValidator {
public:
    LongestText(int longest, QObject* parent) : QValidator(parent), longest_(longest) {}
    State validate(QString& input, int&) const override {
        // The limit itself is allowed: with a limit of 4, four characters pass and five are
        // refused. The size counts UTF-16 units, so a character outside the basic plane, such as
        // an emoji, counts as two.
        if (input.size() <= longest_)
            return Acceptable;
        Ui::tellLater(longest_ == 1
                          ? localizations::getlocalstring(
                                QStringLiteral("This field takes a single character: the text was not put in."))
                          : localizations::getlocalstring(
                                QStringLiteral("This field takes at most %1 characters: the text was not put in."))
                                .arg(longest_));
        return Invalid;
    }

private:
    int longest_;
};

}  // namespace

void holdTextsUpTo(QLineEdit* field, int longest) {
    if (!field)
        return;
    // Qt's own limit has to be lifted first: it would cut a long paste before the validator saw
    // it, and the shortened text would then pass.
    holdWholeTexts(field);
    // The field is the validator's parent and deletes it; setValidator alone does not take
    // ownership.
    field->setValidator(new LongestText(longest, field));
}

SelectAllEditField::SelectAllEditField(QWidget* parent) : QLineEdit(parent) { holdWholeTexts(this); }

void SelectAllEditField::openEvent() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001125"));
    raiseOpen();
}

bool SelectAllEditField::_editselectAll_Action() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001126"));
    // Leaves the cursor at the end of the text; an empty field selects nothing.
    setSelection(0, static_cast<int>(text().size()));
    return false;
}

bool SelectAllEditField::handlesMenuCommand(const QString& name) const {
    return name.compare(QLatin1String("EditSelectAll"), Qt::CaseInsensitive) == 0;
}

// Answers false whether or not the command ran, so the result cannot be used to tell the two
// apart.
bool SelectAllEditField::runMenuCommand(const QString& name) {
    if (handlesMenuCommand(name))
        return _editselectAll_Action();
    return false;
}

void SelectAllEditField::enableMenuItems(MenuBar1& bar) { Event_EnableMenuItems(bar); }

// ---- handlers --------------------------------------------------------------------

bool SelectAllEditField::Event_MouseDown(int x, int y) { return raiseMouseDown(x, y); }

bool SelectAllEditField::Event_KeyDown(const QString& key) { return raiseKeyDown(key); }

void SelectAllEditField::Event_EnableMenuItems(MenuBar1& bar) {
    // Enabled first, so an owner's EnableMenuItems may disable it again.
    if (MenuItem* selectAll = bar.find(QStringLiteral("EditSelectAll")))
        selectAll->Enabled = true;
    raiseEnableMenuItems();
}

void SelectAllEditField::Event_LostFocus() {
    // The date hook runs before the callback, so an owner reacting to the focus loss comes after
    // it.
    if (isdatefield)
        figuremydate();
    raiseLostFocus();
}

// ---- events raised to the instance -----------------------------------------------

void SelectAllEditField::raiseOpen() {
    if (Open)
        Open();
}
// With no callback set the answer is false, which lets the press go on to QLineEdit to place the
// cursor.
bool SelectAllEditField::raiseMouseDown(int x, int y) { return MouseDown ? MouseDown(x, y) : false; }
bool SelectAllEditField::raiseKeyDown(const QString& key) { return KeyDown ? KeyDown(key) : false; }
void SelectAllEditField::raiseLostFocus() {
    if (LostFocus)
        LostFocus();
}
void SelectAllEditField::raiseEnableMenuItems() {
    if (EnableMenuItems)
        EnableMenuItems();
}

// ---- Qt events ------------------------------------------------------------------------

void SelectAllEditField::showEvent(QShowEvent* event) {
    ensureOpened();
    QLineEdit::showEvent(event);
}

void SelectAllEditField::keyPressEvent(QKeyEvent* event) {
    // The owner sees the key before the text changes; a key it claims is never typed into the
    // field.
    if (Event_KeyDown(ControlKeys::keyText(*event))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SelectAllEditField::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (Event_MouseDown(at.x(), at.y())) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void SelectAllEditField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A context menu popping up over the field does not take the field away
    // from the user.
    if (event->reason() != Qt::PopupFocusReason)
        Event_LostFocus();
}
