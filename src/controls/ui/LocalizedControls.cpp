/*
 * Gives standard Qt controls localized texts as they open. Each showEvent calls ensureOpened
 * before the base class handles the event, and each openEvent puts the localized text in place and
 * calls the host's Open handler if one is set. The order of those two steps differs: captions and
 * menu rows are replaced before Open runs, while a label runs Open first. The pop-up menu also
 * forwards index changes to Change, except while its own rows are being replaced.
 */
#include "controls/ui/LocalizedControls.h"

#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "controls/Localizing.h"

namespace {
void trace(const char* code) { OpenCompany::instance().addcurrentmethod(QString::fromLatin1(code)); }
}  // namespace

// ---- caption controls ------------------------------------------------------

#define TALLYMOOR_CAPTION_CONTROL(Class, Base, code)                                   \
    void Class::openEvent() {                                                          \
        trace(code);                                                                   \
        setText(localizations::getlocalstring(text()));                               \
        raiseOpen();                                                                   \
    }                                                                                  \
    void Class::raiseOpen() {                                                          \
        if (Open)                                                                      \
            Open();                                                                    \
    }                                                                                  \
    void Class::showEvent(QShowEvent* event) {                                         \
        ensureOpened();                                                                \
        Base::showEvent(event);                                                        \
    }

LocalizedBevelButton::LocalizedBevelButton(QWidget* parent) : QToolButton(parent) {}
// The caption is replaced before Open runs, so a text the handler sets stays as given and is not
// looked up. The caption held until then is the one passed to getlocalstring.
TALLYMOOR_CAPTION_CONTROL(LocalizedBevelButton, QToolButton, "0001184")

LocalizedCheckBox::LocalizedCheckBox(QWidget* parent) : QCheckBox(parent) {}
LocalizedCheckBox::LocalizedCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}
TALLYMOOR_CAPTION_CONTROL(LocalizedCheckBox, QCheckBox, "0001189")

LocalizedPushButton::LocalizedPushButton(QWidget* parent) : QPushButton(parent) {}
LocalizedPushButton::LocalizedPushButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}
TALLYMOOR_CAPTION_CONTROL(LocalizedPushButton, QPushButton, "0001183")

LocalizedRadioButton::LocalizedRadioButton(QWidget* parent) : QRadioButton(parent) {}
LocalizedRadioButton::LocalizedRadioButton(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent) {}
TALLYMOOR_CAPTION_CONTROL(LocalizedRadioButton, QRadioButton, "0001194")

#undef TALLYMOOR_CAPTION_CONTROL

// The group box names its caption "title".
LocalizedGroupBox::LocalizedGroupBox(QWidget* parent) : QGroupBox(parent) {}
LocalizedGroupBox::LocalizedGroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

// Written out by hand because the macro calls text() and setText(), which QGroupBox does not have.
void LocalizedGroupBox::openEvent() {
    trace("0001193");
    setTitle(localizations::getlocalstring(title()));
    raiseOpen();
}

void LocalizedGroupBox::raiseOpen() {
    if (Open)
        Open();
}

void LocalizedGroupBox::showEvent(QShowEvent* event) {
    ensureOpened();
    QGroupBox::showEvent(event);
}

// ---- label -------------------------------------------------------------------

LocalizedStaticText::LocalizedStaticText(QWidget* parent) : QLabel(parent) {}
LocalizedStaticText::LocalizedStaticText(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void LocalizedStaticText::openEvent() {
    trace("0001185");
    // Open comes before the rule here, so the handler can still change the text, which then goes
    // through colonRule, or set DoManual to keep the text exactly as it stands.
    raiseOpen();
    if (DoManual)
        return;
    setText(Localizing::colonRule(text()));
}

// Applies the colon rule at once, whatever DoManual says; QLabel's own setText, with a small s,
// bypasses it.
void LocalizedStaticText::SetText(const QString& text) {
    trace("0001186");
    setText(Localizing::colonRule(text));
}

void LocalizedStaticText::raiseOpen() {
    if (Open)
        Open();
}

void LocalizedStaticText::showEvent(QShowEvent* event) {
    ensureOpened();
    QLabel::showEvent(event);
}

// ---- pop-up menu ---------------------------------------------------------------

LocalizedPopupMenu::LocalizedPopupMenu(QWidget* parent) : QComboBox(parent) {
    // This signal comes for changes made by the program as well as by the user. Adding the first
    // row to an empty menu moves the index from -1 to 0, so it reaches Change too.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { onFrameworkChange(); });
}

void LocalizedPopupMenu::onFrameworkChange() {
    // Traced before the check, so index changes during localizing are recorded even though Change
    // is not called.
    trace("0001187");
    if (!localizing)
        raiseChange();
}

void LocalizedPopupMenu::openEvent() {
    trace("0001188");
    // Holds Change back until the rows are replaced and the selection is set again. Every way out
    // of this block must clear the flag, or Change would stay silent from then on.
    localizing = true;
    const int selected = currentIndex();
    const int rows = count();
    if (rows > 0) {
        // Texts are replaced in place, so each row keeps its position and data.
        for (int i = 0; i <= count() - 1; ++i)
            setItemText(i, localizations::getlocalstring(itemText(i)));
    }
    // With no row selected this is -1, which leaves the menu without a selection.
    setCurrentIndex(selected);
    localizing = false;
    // The flag is already cleared, so a handler that selects another row in Open does raise
    // Change.
    raiseOpen();
}

void LocalizedPopupMenu::raiseOpen() {
    if (Open)
        Open();
}

void LocalizedPopupMenu::raiseChange() {
    if (Change)
        Change();
}

void LocalizedPopupMenu::showEvent(QShowEvent* event) {
    ensureOpened();
    QComboBox::showEvent(event);
}
