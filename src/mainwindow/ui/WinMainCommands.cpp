// The main window's commands: the menu items it answers, the New and Other
// toolbar menus, its timers and the update check's reply.

#include "mainwindow/ui/WinMain.h"

#include "controls/MenuBar1.h"
#include "controls/MenuItemMaker.h"
#include "base/AppServices.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/RegisterHost.h"
#include "mainwindow/ToolbarMenus.h"
#include "mainwindow/WinMainRules.h"
#include "controls/ui/MainWindowPictures.h"
#include "controls/ui/OwnedMenu.h"
#include "mainwindow/ui/SearchAndPeoplePages.h"

#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

// ---- menu commands ---------------------------------------------------------------------------

namespace {
// handlesMenuCommand and runMenuCommand compare these names without regard to case, and
// enableMenuItems looks its items up by the same strings.
const QString kPrintAsCheck = QStringLiteral("FilePrintSelectedTransactionasCheck");
const QString kEditFind = QStringLiteral("EditFind");
}

// Tells only that a command belongs to this window, not that it can run now; enableMenuItems
// answers that. A name added here also needs its own branch in runMenuCommand, because whatever is
// not the find command falls through to printing there.
bool WinMain::handlesMenuCommand(const QString& name) const {
    return name.compare(kPrintAsCheck, Qt::CaseInsensitive) == 0 || name.compare(kEditFind, Qt::CaseInsensitive) == 0;
}

// True means the command was the window's, not that something happened: with no search page or no
// chosen row the command is used up without effect. False leaves the name to other targets.
bool WinMain::runMenuCommand(const QString& name) {
    if (!handlesMenuCommand(name))
        return false;
    if (name.compare(kEditFind, Qt::CaseInsensitive) == 0) {
        if (SearchAndPeoplePages* pages = SearchAndPeoplePages::of(*this))
            pages->EditFind();
        return true;
    }
    // The row is asked for again when the command runs, so a register hidden since the menu was
    // enabled gives -1 and nothing is printed.
    const int row = chosenRegisterRow();
    if (row != -1)
        if (const auto& print = AppServices::instance().PrintCheckForTransaction)
            print(ListTransactions->CellTag(row, 0).toLongLong());
    return true;
}

// Find is enabled whatever page is shown, while the check item follows the register's chosen row.
// Either item may be absent from the bar, hence the null tests.
void WinMain::enableMenuItems(MenuBar1& bar) {
    if (MenuItem* find = bar.find(kEditFind))
        find->Enabled = true;
    MenuItem* item = bar.find(kPrintAsCheck);
    if (!item)
        return;
    const int row = chosenRegisterRow();
    // The test for -1 stands first so that the cells are read only for a real row. Column 2
    // supplies the text and column 0 the tag that runMenuCommand later prints by.
    item->Enabled = row != -1 && RegisterHost::printAsCheckEnabled(row, ListTransactions->Cell(row, 2),
                                                                     ListTransactions->CellTag(row, 0));
}

bool WinMain::showsRegister() const { return PagePanel1->currentIndex() == RegisterHost::kRegisterPage; }

int WinMain::chosenRegisterRow() const { return showsRegister() ? ListTransactions->ListIndex() : -1; }

// ---- New and Other menus ---------------------------------------------------------------------

QMenu* WinMain::makeToolbarMenu(const QString& kind, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("MyMenuActions"));
    for (const ToolbarMenus::Item& item : ToolbarMenus::itemsFor(kind)) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        // The tag travels with the action: popToolbarMenu reads it back from the chosen action's
        // data and hands it to PerformMenuAction.
        QAction* action = Globals::QuickMakeMenuItem(item.text, MainWindowPictures::picture(item.icon),
                                                     MainWindowPictures::picture(item.icon2x), item.tag, true, false,
                                                     false);
        // QMenu::addAction does not take ownership of an action made elsewhere. With the menu as
        // its parent the action is deleted along with it.
        action->setParent(menu);
        menu->addAction(action);
    }
    return menu;
}

void WinMain::popToolbarMenu(const QString& kind, QPushButton* button) {
    // The menu is the button's: the window closed while it is up takes it.
    const OwnedMenu menu(makeToolbarMenu(kind, button), button);
    // The menu opens at the button's top left corner in screen coordinates. Null comes back when
    // the user dismisses it.
    QAction* chosen = popUpMenu(*menu, button->mapToGlobal(QPoint(0, 0)));
    // The chosen action belongs to the menu, so its data may be read only while the menu still
    // exists. If the window went away meanwhile, nothing more is touched.
    if (menu.isAlive() && chosen)
        PerformMenuAction(chosen->data().toLongLong());
}

void WinMain::BTNNew_Action() { popToolbarMenu(QStringLiteral("MenuTypeAdd"), BTNNew); }
void WinMain::BTNOther_Action() { popToolbarMenu(QStringLiteral("MenuTypeOther"), BTNOther); }

void WinMain::PerformMenuAction(qint64 tag) { ToolbarMenus::PerformMenuAction(tag); }

// ---- timers and the update reply --------------------------------------------------------------

void WinMain::TMrecurringtrans_Action() { WinMainRules::recurringTick(); }

// OpenedBefore is read when the timer fires, not when it was started, so the tick sees what the
// opening has set by then.
void WinMain::Timer2_Action() { WinMainRules::startupTick(OpenedBefore); }

// UpdateCheck::read makes the whole decision from the reply, the running version and the alert
// flag; this method only turns the one outcome into a message, a window or silence.
void WinMain::TCPSocket1_PageReceived(const UpdateCheck::Reply& reply) {
    const UpdateCheck::Outcome outcome =
        UpdateCheck::read(reply, MainWindowSeams::shortVersion(), Globals::WantToAlertAfterUpdateCheck);
    switch (outcome.kind) {
    case UpdateCheck::Outcome::Nothing:
        break;
    case UpdateCheck::Outcome::UpToDate:
        Ui::service().message(localizations::getlocalstring(QString::fromLatin1(UpdateCheck::kUpToDateMessage)));
        break;
    case UpdateCheck::Outcome::CheckFailed:
        Ui::service().message(localizations::getlocalstring(QString::fromLatin1(UpdateCheck::kFailedMessage)));
        break;
    case UpdateCheck::Outcome::Announce:
        // The update window is reached through a hook; while that is empty the announcement is
        // dropped.
        if (auto& show = MainWindowSeams::seams().ShowUpdateWindow)
            show(outcome.announcement);
        break;
    }
}
