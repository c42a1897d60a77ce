#include "companyfile/ui/WinPasswordEntry.h"

#include "base/RunState.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/ui/AppMenuBar.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/AskingWindow.h"
#include "controls/ui/TypingFocus.h"
#include "companyfile/CompanyPassword.h"
#include "companyfile/ui/CompanyFileWindows.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

WinPasswordEntry::WinPasswordEntry(QWidget* parent)
    : LocalizedWindow(parent, MovableModal) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The title passes through the text lookup when the window opens.
    setWindowTitle(QStringLiteral("Enter Password"));

    // The menu bar stays usable while the prompt is open: a few commands
    // (Set Password..., Restore Window Positions, the data file and folder)
    // must be reachable although the prompt blocks every other window. The
    // laid-out content keeps its size below the menu bar.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (AppMenuBar* menus = AppMenuBar::shared())
        layout->setMenuBar(menus->makeMenuBar(this));
    content_ = new QWidget(this);
    content_->setFixedSize(495, 273);
    layout->addWidget(content_);
    QWidget* const c = content_;

    pushButton1_ = new QPushButton(QStringLiteral("OK"), c);
    pushButton1_->setGeometry(395, 233, 80, 20);
    pushButton1_->setDefault(true);
    pushButton1_->setFocusPolicy(Qt::NoFocus);
    connect(pushButton1_, &QPushButton::clicked, this, &WinPasswordEntry::ok);

    pushButton2_ = new QPushButton(QStringLiteral("Cancel"), c);
    pushButton2_->setGeometry(303, 233, 80, 20);
    pushButton2_->setAutoDefault(false);
    pushButton2_->setFocusPolicy(Qt::NoFocus);
    connect(pushButton2_, &QPushButton::clicked, this, &WinPasswordEntry::cancel);

    label1_ = new QLabel(QStringLiteral("This Tallymoor file is password protected."), c);
    label1_->setGeometry(145, 49, 295, 22);
    QFont bold = label1_->font();
    bold.setBold(true);
    label1_->setFont(bold);
    label1_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    textField1_ = new QLineEdit(c);
    holdWholeTexts(textField1_);
    textField1_->setGeometry(240, 137, 131, 22);
    textField1_->setEchoMode(QLineEdit::Password);

    label2_ = new QLabel(QStringLiteral("Enter Password:"), c);
    label2_->setGeometry(27, 137, 201, 20);
    label2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    canvas1_ = new QLabel(c);
    canvas1_->setGeometry(55, 25, 70, 70);
    canvas1_->setPixmap(CompanyFileWindows::lock70());
    canvas1_->setFocusPolicy(Qt::NoFocus);
}

bool WinPasswordEntry::DoModal(const QString& password) {
    matchThis_ = password;
    AskingWindow::runOver(*this, [this] { return exec(); });
    return MyReturn;
}

void WinPasswordEntry::ok() {
    if (CompanyPassword::matches(textField1_->text(), matchThis_)) {
        MyReturn = true;
        done(QDialog::Accepted);
        return;
    }
    Ui::service().beep();
    Ui::refuse(localizations::getlocalstring(QStringLiteral("You've entered an incorrect password.")));
    // The message box may not hand activation back on every platform.
    TypingFocus::moveInto(textField1_);
}

void WinPasswordEntry::cancel() {
    MyReturn = false;
    done(QDialog::Rejected);
}

void WinPasswordEntry::done(int result) {
    RunState::instance().ISLOCKED = false;
    LocalizedWindow::done(result);
}

void WinPasswordEntry::reject() {
    // Escape is not bound to Cancel here.
}

void WinPasswordEntry::raiseOpen() {
    RunState::instance().ISLOCKED = true;
    LocalizedWindow::raiseOpen();
}

void WinPasswordEntry::showEvent(QShowEvent* event) {
    LocalizedWindow::showEvent(event);
    TypingFocus::moveInto(textField1_);
}

void WinPasswordEntry::closeEvent(QCloseEvent* event) {
    // The window offers no close box; a close from the window manager is a
    // Cancel, so the application lock is always released.
    if (isVisible())
        cancel();
    event->accept();
}

void WinPasswordEntry::changeEvent(QEvent* event) {
    LocalizedWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        TypingFocus::moveInto(textField1_);
    }
}
