/*
 * Renames one association from a small sheet. A caller takes the shared sheet from instance() and
 * hands it the current name through loadassociation, which has to come before OK, because the
 * rename needs the old name as well as the typed one. OK closes the sheet only when the rename
 * succeeds; Cancel closes it without renaming. Closing deletes the sheet, and the shared pointer
 * then turns null by itself.
 */
#include "editors/ui/WinEditAssociation.h"

#include "base/AppServices.h"
#include "base/localizations.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/TypingFocus.h"
#include "editors/AccountEditing.h"

#include <QLabel>
#include <QPointer>

namespace {
// A QPointer becomes null when its object is destroyed, so a deleted sheet leaves no dangling
// pointer here.
QPointer<WinEditAssociation>& shared() {
    static QPointer<WinEditAssociation> window;
    return window;
}
}  // namespace

WinEditAssociation* WinEditAssociation::instance() {
    if (!shared())
        shared() = new WinEditAssociation(AppServices::instance().mainWindow());
    return shared();
}

// Null before the first instance() call and again once the sheet is deleted, so callers must test
// the result.
WinEditAssociation* WinEditAssociation::existing() { return shared(); }

WinEditAssociation::WinEditAssociation(QWidget* parent) : LocalizedWindow(parent, Sheet) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("WinEditAssociation"));
    setWindowTitle(QStringLiteral("Edit Association"));
    setFixedSize(543, 319);

    const QString cr = QStringLiteral("\n");
    StaticText1 = new QLabel(
        localizations::getlocalstring(QStringLiteral("You can change the name of the Association using this window.")) +
            cr +
            localizations::getlocalstring(QStringLiteral("All Dorivori attached to this Association will have their "
                                                         "Association updated to the text you enter here.")),
        this);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setWordWrap(true);
    StaticText1->setGeometry(45, 53, 453, 61);

    StaticText21 = new LocalizedStaticText(QStringLiteral("Old Association Name:"), this);
    StaticText21->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText21->setGeometry(80, 151, 154, 20);
    StaticText211 = new LocalizedStaticText(this);
    // The old name is data, never looked up.
    StaticText211->DoManual = true;
    // Without this a QLabel guesses the format: a name such as <b>Rent</b> would show as a bold
    // Rent instead of as it was typed.
    StaticText211->setTextFormat(Qt::PlainText);
    StaticText211->setGeometry(246, 151, 212, 20);
    StaticText2 = new LocalizedStaticText(QStringLiteral("New Association Name:"), this);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText2->setGeometry(82, 183, 154, 20);
    EditField1 = new SelectAllEditField(this);
    EditField1->setGeometry(246, 183, 212, 22);

    PushButton2 = new LocalizedPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setAutoDefault(false);
    PushButton2->setGeometry(351, 279, 80, 20);
    PushButton1 = new LocalizedPushButton(QStringLiteral("OK"), this);
    PushButton1->setDefault(true);
    PushButton1->setGeometry(443, 279, 80, 20);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

void WinEditAssociation::loadassociation(const QString& name) {
    loadedName_ = name;
    StaticText211->setText(name);
    EditField1->setText(name);
    TypingFocus::moveInto(EditField1);
}

void WinEditAssociation::PushButton1_Action() {
    // A rename that returns false leaves the sheet open with the typed text still in the field, so
    // the user can correct it or cancel.
    if (!AccountEditing::renameAssociation(loadedName_, EditField1->text()))
        return;
    // The reload is a hook that may be unset, so it is tested before the call.
    if (AppServices::instance().IRFLoadDorivori)
        AppServices::instance().IRFLoadDorivori();
    close();
}
