/*
 * Collects the current and the new password in a modal dialog and hands them, with the stored one,
 * to CompanyPassword::applyChange; its result decides whether the dialog closes or stays open for
 * another try. The stored password is read once, at the first activation, and kept in toMatch,
 * while the title is rebuilt at every activation. The dialog lives on the stack of
 * SetCompanyPassword, and sharedInstance points at it without owning it.
 */
#include "companyfile/ui/WinSetCompanyPassword.h"

#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "controls/LayoutFont.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/AskingWindow.h"
#include "controls/ui/TypingFocus.h"
#include "companyfile/CompanyPassword.h"
#include "data/CompanySettings.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

WinSetCompanyPassword* sharedInstance = nullptr;

QLineEdit* passwordField(QWidget* parent, int x, int y) {
    auto* field = new QLineEdit(parent);
    holdWholeTexts(field);
    field->setGeometry(x, y, 119, 22);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

QLabel* rightLabel(const QString& text, QWidget* parent, int y) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(73, y, 171, 20);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QFrame* separator(QWidget* parent, int y) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(24, y, 448, 2);
    return line;
}

}  // namespace

WinSetCompanyPassword::WinSetCompanyPassword(QWidget* parent)
    : LocalizedWindow(parent, MovableModal) {
    // Customized hints without the close button leave a title bar that can only minimize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    // The title passes through the text lookup when the window opens.
    setWindowTitle(QStringLiteral("Set Company Password"));
    setFixedSize(497, 326);
    const QFont small = LayoutFont::font(11);

    label1_ = new QLabel(
        QStringLiteral("The company password is required to open this company's Tallymoor File. The file cannot be "
                       "opened, viewed, or modified without this password once it has been set."),
        this);
    // Taller than the text needs at its intended size, so that wider
    // Linux fonts wrap onto a third line instead of being cut off.
    label1_->setGeometry(24, 8, 448, 72);
    label1_->setWordWrap(true);
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setFont(small);

    pushButton1_ = new QPushButton(QStringLiteral("OK"), this);
    pushButton1_->setGeometry(397, 286, 80, 20);
    pushButton1_->setDefault(true);
    connect(pushButton1_, &QPushButton::clicked, this, &WinSetCompanyPassword::ok);

    pushButton2_ = new QPushButton(QStringLiteral("Cancel"), this);
    pushButton2_->setGeometry(305, 286, 80, 20);
    // Otherwise tabbing to Cancel would make it the default button, and Enter would press it
    // instead of OK.
    pushButton2_->setAutoDefault(false);
    connect(pushButton2_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    label2_ = rightLabel(QStringLiteral("Current Password:"), this, 87);
    // The current password stays disabled until SetupStuff finds a stored one; tabbing skips it
    // while disabled.
    label2_->setEnabled(false);
    textField1_ = passwordField(this, 250, 86);
    textField1_->setEnabled(false);
    separator1_ = separator(this, 128);
    label3_ = rightLabel(QStringLiteral("New Password:"), this, 181);
    textField2_ = passwordField(this, 250, 180);
    label4_ = rightLabel(QStringLiteral("Repeat New Password:"), this, 213);
    textField3_ = passwordField(this, 249, 212);

    label5_ = new QLabel(QStringLiteral("Leave blank to remove password protection for this company file."), this);
    label5_->setGeometry(24, 136, 453, 40);
    label5_->setWordWrap(true);
    label5_->setAlignment(Qt::AlignCenter);
    label5_->setFont(small);
    separator2_ = separator(this, 258);

    setTabOrder(textField1_, textField2_);
    setTabOrder(textField2_, textField3_);
    setTabOrder(textField3_, pushButton1_);
    setTabOrder(pushButton1_, pushButton2_);
}

WinSetCompanyPassword::~WinSetCompanyPassword() {
    // Runs when the stack window in SetCompanyPassword goes out of scope, so the pointer does not
    // outlive the dialog.
    if (sharedInstance == this)
        sharedInstance = nullptr;
}

WinSetCompanyPassword* WinSetCompanyPassword::shared() { return sharedInstance; }

void WinSetCompanyPassword::SetCompanyPassword() {
    // The modal loop below still delivers events, so this can be called again while the dialog is
    // open. The open one is then brought forward instead of a second being stacked on it.
    if (sharedInstance) {
        sharedInstance->raise();
        sharedInstance->activateWindow();
        return;
    }
    WinSetCompanyPassword window;
    // Set before the loop starts, so that calls made from inside it find the window.
    sharedInstance = &window;
    AskingWindow::runOver(window, [&window] { return window.exec(); });
}

void WinSetCompanyPassword::SetupStuff() {
    // A missing value counts as an empty one: both mean no password is set, toMatch stays empty
    // and typing starts in the new password field.
    const QString stored = CompanyPassword::readStored(OpenCompany::instance().OrdersDB.get()).value_or(QString());
    if (!stored.isEmpty()) {
        label2_->setEnabled(true);
        textField1_->setEnabled(true);
        toMatch = stored;
        TypingFocus::moveInto(textField1_);
    } else {
        TypingFocus::moveInto(textField2_);
    }
    // Keeps later activations from reading the password again and from moving the focus while the
    // user is in another field.
    hasSetup = true;
}

void WinSetCompanyPassword::activate() {
    const QString company = OpenCompany::instance().hasOpenCompany()
                                ? Globals::GetCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("string"), 1)
                                      .toString()
                                : QString();
    // The lookup is done here on the fixed part alone, so the company name is shown as stored.
    setWindowTitle(localizations::getlocalstring(QStringLiteral("Set Company Password")) + QStringLiteral(" - ") +
                   company);
    if (!hasSetup)
        SetupStuff();
}

void WinSetCompanyPassword::ok() {
    using CompanyPassword::ChangeResult;
    // With no password stored, the disabled first field and toMatch are both empty.
    const auto result =
        CompanyPassword::applyChange(textField1_->text(), textField2_->text(), textField3_->text(), toMatch);
    switch (result) {
    case ChangeResult::WrongCurrent:
        // The new password and its repeat are kept, so only the current one has to be typed again.
        TypingFocus::moveInto(textField1_);
        return;
    case ChangeResult::Mismatch:
        // Both entries are masked and the user cannot see which one is mistyped, so both start
        // over.
        textField2_->clear();
        textField3_->clear();
        TypingFocus::moveInto(textField2_);
        return;
    case ChangeResult::Failed:
        return;  // the database error has been shown; the dialog stays open
    case ChangeResult::Updated:
    case ChangeResult::Removed:
        done(QDialog::Accepted);
        return;
    }
}

void WinSetCompanyPassword::reject() {
    // Escape is not bound to Cancel here.
}

void WinSetCompanyPassword::showEvent(QShowEvent* event) {
    // The base class goes first, so the title with the company name is set after its work.
    LocalizedWindow::showEvent(event);
    activate();
}

void WinSetCompanyPassword::changeEvent(QEvent* event) {
    LocalizedWindow::changeEvent(event);
    // Activation can change before the window is visible; showEvent covers that first time, and
    // hasSetup keeps the setup from running twice.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        activate();
}

// QDialog's own handler would call reject(), which does nothing here, and then refuse the close
// because the window is still visible. Ending through done() lets exec() return.
void WinSetCompanyPassword::closeEvent(QCloseEvent* event) {
    // No close box is offered; a close from the window manager is a Cancel.
    if (isVisible())
        done(QDialog::Rejected);
    event->accept();
}
