/*
 * Lets the user pick an account, a date range and a target file, and hands them to
 * AccountExport::exporttotext(). One window is shared: showShared() creates it when none exists
 * and brings it forward. Its account box is refilled when the window is shown or activated,
 * keeping a choice already made. The export button checks the dates first, then asks for the file
 * and reads the account last; a successful export closes the window, which also deletes it.
 */
#include "import/ui/WinExportAccountToText.h"

#include "base/AppServices.h"
#include "controls/LayoutFont.h"
#include "base/EditorOpeners.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/ui/DateSelectorPopup.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/TypingFocus.h"
#include "data/ui/ComboPickerTarget.h"
#include "format/ModDataDoers.h"
#include "import/AccountExport.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// The window deletes itself on closing, and QPointer then turns null by itself. A plain pointer
// would dangle, and shared() would hand out a destroyed window.
QPointer<WinExportAccountToText> s_window;

QString lookup(const char* text) {
    return localizations::getlocalstring(QString::fromUtf8(text));
}

// Returns the widget in its own type, so that creating, placing and assigning a member fit in one
// statement.
template <typename W>
W* place(W* widget, int x, int y, int w, int h) {
    widget->setGeometry(x, y, w, h);
    widget->setFont(LayoutFont::font(10));
    return widget;
}

// The account the main window's list has selected; 0 for none, for an
// association heading and for the special rows.
qint64 mainWindowAccount() {
    const auto& factory = EditorOpeners::factories().mainAccountList;
    // Both an unset factory and one that returns null count as no selection.
    EditorOpeners::AccountListSelection* list = factory ? factory() : nullptr;
    if (!list || list->ListIndex() < 0) return 0;
    const QVariant tag = list->CellTag(list->ListIndex(), 0);
    // Compared before the ID is read, since the tag of a heading is this word and not an account
    // number.
    if (tag.toString().compare(QStringLiteral("association"), Qt::CaseInsensitive) == 0) return 0;
    return EditorOpeners::readID(tag);
}

}  // namespace

WinExportAccountToText* WinExportAccountToText::shared() {
    if (!s_window) {
        // ensureOpened() runs once for each window created, before any caller gets the pointer;
        // later calls return the same window without it.
        s_window = new WinExportAccountToText();
        s_window->ensureOpened();
    }
    return s_window;
}

// Unlike shared(), this creates nothing: the result is null while no window exists, and callers
// have to allow for that.
WinExportAccountToText* WinExportAccountToText::openInstance() {
    return s_window;
}

void WinExportAccountToText::showShared() {
    LocalizedWindow::bringForward(shared());
}

void WinExportAccountToText::install() {
    // The opener holds no window but goes through shared() on each call, so it still works after
    // an earlier window was closed and deleted.
    AppServices::instance().ShowAccountExport = [] { showShared(); };
}

WinExportAccountToText::WinExportAccountToText() : LocalizedWindow(nullptr, MovableModal) {
    setObjectName(QStringLiteral("WinExportAccountToText"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Export Account"));
    setFixedSize(407, 220);

    PopupMenu1 = place(new QComboBox(this), 127, 49, 202, 20);
    StaticText1 = place(new QLabel(QStringLiteral("Account:"), this), 25, 47, 90, 20);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PopupDateSelector = place(new DateSelectorPopup(this), 127, 79, 203, 20);
    datefromfield = place(new SelectAllEditField(this), 127, 102, 80, 20);
    datetofield = place(new SelectAllEditField(this), 249, 102, 80, 20);
    StaticText2 = place(new QLabel(QStringLiteral("to"), this), 214, 103, 27, 20);
    StaticText2->setAlignment(Qt::AlignCenter);
    StaticText2->setStyleSheet(QStringLiteral("color: rgb(123, 123, 123);"));
    StaticText3 = place(new QLabel(QStringLiteral("Dates:"), this), 25, 77, 90, 20);
    StaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PushButton1 = place(new QPushButton(QStringLiteral("Export..."), this), 297, 180, 90, 20);
    PushButton1->setDefault(true);
    PushButton2 = place(new QPushButton(QStringLiteral("Cancel"), this), 204, 180, 81, 20);
    setTabOrder(PopupMenu1, PopupDateSelector);
    setTabOrder(PopupDateSelector, datefromfield);
    setTabOrder(datefromfield, datetofield);
    setTabOrder(datetofield, PushButton1);
    setTabOrder(PushButton1, PushButton2);

    // The preset writes into the fields only once both are attached.
    PopupDateSelector->Open = [this] {
        PopupDateSelector->mydatefromfield = datefromfield;
        PopupDateSelector->mydatetofield = datetofield;
    };
    datefromfield->Open = [this] { datefromfield->isdatefield = true; };
    datetofield->Open = [this] { datetofield->isdatefield = true; };
    datefromfield->KeyDown = [this](const QString& key) { return datefromfield_KeyDown(key); };
    datetofield->KeyDown = [this](const QString& key) { return datetofield_KeyDown(key); };
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

void WinExportAccountToText::raiseOpen() {
    centerme();
    LocalizedWindow::raiseOpen();
}

void WinExportAccountToText::showEvent(QShowEvent* event) {
    LocalizedWindow::showEvent(event);
    // Activation is not reported everywhere (the offscreen platform): the
    // first showing loads the accounts too.
    loadaccounts();
}

void WinExportAccountToText::changeEvent(QEvent* event) {
    LocalizedWindow::changeEvent(event);
    // The event is sent when the window loses activation as well as when it gains it; the second
    // test limits the refill to gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) loadaccounts();
}

void WinExportAccountToText::loadaccounts() {
    // Read before the refill, which replaces the rows. A window that comes back from a dialog with
    // account 12 chosen asks for 12 again; the main window's selection counts only while the box
    // has no current row, as on the first showing.
    const qint64 select =
        PopupMenu1->currentIndex() >= 0 ? PopupMenu1->currentData().toLongLong() : mainWindowAccount();
    Globals::LoadInfoToPopUp(PopupMenu1, 0, select);
}

// Shared by both date fields. A key pressed in either one moves the date selector to row 1,
// because the typed range no longer has to match the preset shown. Nothing is set when row 1 is
// already current, and the count test skips a selector that has no such row. Which key was pressed
// makes no difference.
bool WinExportAccountToText::dateFieldKeyDown() {
    constexpr int kCustom = 1;
    if (PopupDateSelector->currentIndex() != kCustom && PopupDateSelector->count() > 1)
        PopupDateSelector->setCurrentIndex(kCustom);
    return false;
}

bool WinExportAccountToText::datefromfield_KeyDown(const QString&) {
    return dateFieldKeyDown();
}
bool WinExportAccountToText::datetofield_KeyDown(const QString&) {
    return dateFieldKeyDown();
}

// Every early return leaves the window open with its entries, so the user can correct them and try
// again. The same holds when the export returns false.
void WinExportAccountToText::PushButton1_Action() {
    // A date that cannot be read would export every row, where the user
    // asked for some: it is refused in its field before the file is asked.
    for (SelectAllEditField* field : {datefromfield, datetofield}) {
        QDateTime date;
        // A blank field passes and goes to the export as it is. The parsed date is only a test and
        // is then dropped, since the export receives the field's text. The fields are checked in
        // order, so when both are unreadable only the first is reported.
        if (!field->text().trimmed().isEmpty() && !ModDataDoers::parsedateb(field->text(), date, false)) {
            Ui::refuse(lookup(ModDataDoers::UnreadableDateMessage));
            TypingFocus::moveInto(field);
            return;
        }
    }
    // An account shown as "Checking" suggests "Checking Report", with the second word looked up in
    // the user's language.
    const QString suggested = PopupMenu1->currentText() + QStringLiteral(" ") + lookup("Report");
    const QString file = Ui::service().chooseSaveFile(QString(), QString(), suggested, QString(), {});
    // Asked after the dialog, as the dialog's return may have reloaded the list.
    if (PopupMenu1->currentIndex() < 0) {
        Ui::service().message(lookup("Please select an Account."));
        return;
    }
    // Read only now, so that the ID belongs to the row current after the dialog and not to one
    // from before a refill.
    const qint64 account = PopupMenu1->currentData().toLongLong();
    // Tested after the account, so a missing account is reported even when no file was chosen.
    if (file.isEmpty()) return;
    if (AccountExport::exporttotext(account, file, datefromfield->text(), datetofield->text())) close();
}

void WinExportAccountToText::PushButton2_Action() {
    close();
}
