// The main window's lists: loading the account list and the register, the
// account filters and commands, the search and the year pop-up.

#include "base/AppServices.h"
#include "mainwindow/ui/WinMain.h"

#include "controls/MenuItemMaker.h"
#include "base/localizations.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/NewContMenu.h"
#include "controls/ui/OwnedMenu.h"
#include "controls/ui/SelectAllEditField.h"
#include "base/EditorOpeners.h"
#include "base/OpenCompany.h"
#include "data/AccountInfo.h"
#include "data/LedgerRemovals.h"
#include "data/ModYearSplit.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/YearPopup.h"
#include "mainwindow/ui/CanvasToolbarBackgroundClass.h"
#include "mainwindow/ui/RecurringItemsPage.h"
#include "mainwindow/ui/SearchAndPeoplePages.h"
#include "mainwindow/ui/OverviewPage.h"
#include "register/ui/LBTransactionViewer.h"
#include "data/AfterChange.h"
#include "platform/PlatformServices.h"
#include "data/ModPrefs.h"

#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStackedWidget>

// ---- loading -----------------------------------------------------------------------------

void WinMain::IRFLoadDorivori() {
    ListDorivori->IsLoading = true;
    // A failing step still ends the loading, or the year pop-up and the
    // list would stop reloading the register until the next full rebuild.
    struct LoadingFlag {
        LBmainwinCanv* list;
        ~LoadingFlag() { list->IsLoading = false; }
    } loading{ListDorivori};
    {
        // Filling raises no change: the rebuild's own selection is not a
        // choice of the user.
        const QSignalBlocker block(POPYear);
        POPYear->clear();
        QVector<qint64> years;
        if (OpenCompany::instance().hasOpenCompany())
            years = ModYearSplit::GetListOfFiscalYears(false);
        const YearPopup::Rows rows = YearPopup::build(years, ModYearSplit::CurrentSelectedFiscalYear);
        for (const YearPopup::Row& row : rows.rows) {
            if (row.isSeparator())
                POPYear->insertSeparator(POPYear->count());
            else
                POPYear->addItem(localizations::getlocalstring(row.text), QVariant(*row.tag));
        }
        POPYear->setCurrentIndex(rows.chosen);
    }
    if (auto& load = MainWindowSeams::seams().LoadAccountList)
        load();
    else if (OpenCompany::instance().hasOpenCompany()) {
        const quint64 company = OpenCompany::instance().opening();
        AccountListCommands::rebuildRows(*ListDorivori, accountFilterWord(), company != listedCompany_);
        listedCompany_ = company;
        if (ListDorivori->ListIndex() == -1)
            IRFLoadTransactions();
        if (ListDorivori->ListIndex() == -1 && ListDorivori->ListCount() > 0)
            ListDorivori->setListIndex(0);
        IRFLoadRecurringItems();
        ListDorivori->Refresh();
    }
    CanvToolbarBackground->update();
}

void WinMain::IRFLoadTransactions() { reloadRegister(true); }

void WinMain::reloadRegister(bool keepPlace) {
    if (auto& load = MainWindowSeams::seams().LoadTransactions) {
        load();
        return;
    }
    ListTransactions->ReloadKeepingTypedRow([this] { loadRegister(); }, keepPlace);
}

void WinMain::loadRegister() {
    LBTransactionViewer& list = *ListTransactions;
    const qint64 account = AccountListCommands::selectedAccount(*ListDorivori);
    if (account == 0) {
        // No account (no row, an association or a special row). The open
        // edit ends before the rows go, without reloading its row: a reload
        // after the emptying would bring the previous account's row back.
        list.InputCancelled(true);
        list.CancelLoad();
        list.DeleteAllRows();
        list.AddedFuturesLine = -1;
        CanvTotals->ClearStuff();
        return;
    }
    list.DeleteAllRows();
    list.AddedFuturesLine = -1;
    AccountInfo info;
    info.AccountNumber = account;
    list.setColumnWidths(info.GetColumnWidths());
    list.setHeading(5, info.GetColumnFiveName());
    list.setHeading(7, info.GetColumnSevenName());
    list.MYAccountType = info.GetMyAccountType();
    list.LoadAccount(account, true, false);
}

void WinMain::ReloadAfterAccountChange() {
    // The new type's headings, widths and signs at once, and what the user
    // typed back where it was, as a separate register window keeps it.
    IRFLoadTransactions();
}

// ---- the register and its totals bar -------------------------------------------------------

void WinMain::ListTransactions_Open() {
    LBTransactionViewer& list = *ListTransactions;
    list.myprogressWheel = ProgressWheel1;
    list.opensequence();
    list.SetRegisterAlignments();
    list.sorting.datearray[1] = true;
    list.sorting.numberarray[2] = true;
    list.sorting.numberarray[5] = true;
    list.setColumnType(6, ListBoxModel::TypeCheckBox);
    list.sorting.numberarray[7] = true;
    list.sorting.numberarray[9] = true;
    list.MyEditingField = EditingField;
    list.MYComboField = ComboingField;
    list.CANVtotals = CanvTotals;
    list.setAutoHideScrollbars(false);
}

void WinMain::CanvTotals_Open() { CanvTotals->myProgressWheel = ProgressWheel1; }

void WinMain::Event_Resizing() {
    if (!ListTransactions)
        return;
    LBTransactionViewer& list = *ListTransactions;
    list.EditRecord(list.CurrentlyEditingRecord, list.CurrentEditRow, list.CurrentEditColumn, true);
}

void WinMain::IRFLoadRecurringItems() {
    if (auto& load = MainWindowSeams::seams().LoadRecurringItems)
        load();
    else if (RecurringItemsPage* page = RecurringItemsPage::of(*this))
        page->IRFLoadRecurringItems();
}

void WinMain::IRFLoadOverview() {
    if (auto& load = MainWindowSeams::seams().LoadOverview)
        load();
    else if (OverviewPage* page = OverviewPage::of(*this))
        page->IRFLoadOverview();
}

void WinMain::IRFLoadPeople() {
    if (auto& load = MainWindowSeams::seams().LoadPeople)
        load();
    else if (SearchAndPeoplePages* pages = SearchAndPeoplePages::of(*this))
        pages->IRFLoadPeople();
}

void WinMain::TryDeletePeople() {
    if (SearchAndPeoplePages* pages = SearchAndPeoplePages::of(*this))
        pages->TryDeletePeople();
}

// ---- the account list ------------------------------------------------------------------------

QString WinMain::accountFilterWord() const {
    QList<bool> pressed;
    for (LocalizedBevelButton* b : accountFilter_)
        pressed << b->isChecked();
    return AccountListCommands::filterWord(pressed);
}

void WinMain::ChooseFilter(int k) {
    // A filter may hide the account the register shows.
    if (!ListTransactions->SettleTypedRow())
        return;
    for (int i = 0; i < accountFilter_.size(); ++i) {
        const QSignalBlocker block(accountFilter_.at(i));
        accountFilter_.at(i)->setChecked(i == k);
    }
    ModPrefs::AccountFilterMode = k;
    ModPrefs::SavePreferences();
    IRFLoadDorivori();
}

void WinMain::ListDorivori_Change() {
    using AccountListCommands::Reload;
    // A rebuild's selection is the program's own and keeps the register's rows.
    if (!ListDorivori->IsLoading && !settleTypedRowForSelection()) {
        ListDorivori->ChangeRefused = true;
        return;
    }
    const AccountListCommands::Route route = AccountListCommands::routeFor(*ListDorivori);
    switch (route.reload) {
    case Reload::RecurringItems: IRFLoadRecurringItems(); break;
    case Reload::Overview: IRFLoadOverview(); break;
    case Reload::People: IRFLoadPeople(); break;
    case Reload::None:
    case Reload::Register: break;
    }
    PagePanel1->setCurrentIndex(route.page);
    if (route.reload != Reload::Register)
        return;
    // During a rebuild the register keeps its rows and nothing computes new
    // totals, so a bar marked loading then would stay blank.
    if (ListDorivori->IsLoading)
        return;
    // The account chosen opens at its blank row, whatever place the
    // register last had.
    reloadRegister(false);
    CanvTotals->IsLoading = true;
    CanvTotals->repaint();
}

bool WinMain::settleTypedRowForSelection() {
    LBTransactionViewer& list = *ListTransactions;
    if (!list.HoldsTypedRow())
        return true;
    LBmainwinCanv& accounts = *ListDorivori;
    const qint64 chosen = accounts.ListIndex();
    const AccountListCommands::RowKey key = AccountListCommands::keyOf(accounts, chosen);
    // The questions are about the account shown, and a save's refresh reloads
    // the register from the selected row: until the row is settled, the
    // selection stays where the register is.
    accounts.setListIndexQuietly(AccountListCommands::rowOfAccount(accounts, list.MyAccountFrom));
    if (!list.SettleTypedRow())
        return false;
    // The save may have rebuilt the list (an account set up on the way).
    if (chosen == -1)
        accounts.setListIndexQuietly(-1);
    else if (const qint64 again = AccountListCommands::rowOf(accounts, key, chosen); again != -1)
        accounts.setListIndexQuietly(again);
    return true;
}

void WinMain::ListDorivori_WasDoubleClick() {
    const AccountListCommands::Opening open = AccountListCommands::doubleClickFor(*ListDorivori);
    if (open.kind == AccountListCommands::Opening::EditAssociation)
        Globals::EditAssociation(open.association);
    else if (open.kind == AccountListCommands::Opening::EditAccount)
        Globals::EditAccount(open.accountID, false);
}

void WinMain::ListDorivori_MakeContextualMenu() {
    ContextualMenuPLActions->DeleteAllRows();
    for (const QString& row : AccountListCommands::menuRows(*ListDorivori)) {
        if (row == QLatin1String("-"))
            ContextualMenuPLActions->AddSeparator();
        else
            ContextualMenuPLActions->AddRow(localizations::getlocalstring(row), QString());
    }
    ContextualMenuPLActions->Open();
}

void WinMain::ContextualMenuPLActions_Action(const QString& text, const QString&) {
    using AccountListCommands::Command;
    const qint64 account = AccountListCommands::selectedAccount(*ListDorivori);
    switch (AccountListCommands::commandFor(text)) {
    case Command::ViewInNewWindow:
        if (account != 0)
            Globals::ViewAccountInNewWindow(account);
        break;
    case Command::EditAccount:
        if (account != 0)
            Globals::EditAccount(account, false);
        break;
    case Command::DeleteAccount:
        if (account != 0 && Globals::TryDeleteAccount(account)) {
            IRFLoadDorivori();
            IRFLoadTransactions();
            // Separate register windows of the account follow it.
            Globals::ReloadRegistersOfAccount(account);
        }
        break;
    case Command::FilterAll: ChooseFilter(0); break;
    case Command::FilterBank: ChooseFilter(1); break;
    case Command::FilterIncomeExpense: ChooseFilter(2); break;
    case Command::None: break;
    }
}

void WinMain::SelectAccount(qint64 accountID) {
    const qint64 row = AccountListCommands::rowOfAccount(*ListDorivori, accountID);
    if (row != -1)
        ListDorivori->setListIndex(row);
}

void WinMain::setCachedRecurringCount(qint64 count) {
    if (count == mCachedRecurringCount)
        return;
    mCachedRecurringCount = count;
    ListDorivori->Refresh();
}



void WinMain::StartSearch() {
    if (auto& search = MainWindowSeams::seams().StartSearch)
        search();
    else if (SearchAndPeoplePages* pages = SearchAndPeoplePages::of(*this))
        pages->StartSearch();
}

void WinMain::EndSearch() {
    if (SearchAndPeoplePages* pages = SearchAndPeoplePages::of(*this))
        pages->EndSearch();
}

void WinMain::StartSearchThread(bool contactsOnly) {
    if (SearchAndPeoplePages* pages = SearchAndPeoplePages::of(*this))
        pages->StartSearchThread(contactsOnly);
}

// ---- the year pop-up -------------------------------------------------------------------------

QString WinMain::CanvToolbarBackground_WantsText() const { return POPYear->currentText(); }

QMenu* WinMain::makeYearMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    for (int i = 0; i < POPYear->count(); ++i) {
        const QVariant tag = POPYear->itemData(i);
        if (!tag.isValid() && POPYear->itemText(i).isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* item = Globals::QuickMakeMenuItem(POPYear->itemText(i), {}, {}, tag.toLongLong(), true, false, true);
        item->setParent(menu);
        menu->addAction(item);
    }
    return menu;
}

void WinMain::CanvToolbarBackground_WantsPopup() {
    const OwnedMenu menu(makeYearMenu(this), this);
    QAction* chosen = popUpMenu(*menu, QCursor::pos());
    // The window closed while the menu was up took the menu with it.
    if (!menu.isAlive())
        return;
    if (chosen && chosen->data().isValid() && !chosen->data().toString().isEmpty() &&
        chosen->data().toString() != QLatin1String("-")) {
        const qint64 tag = chosen->data().toLongLong();
        for (int i = 0; i < POPYear->count(); ++i) {
            if (POPYear->itemData(i).isValid() && POPYear->itemData(i).toLongLong() == tag) {
                if (!settleTypedRowForYear(tag))
                    break;
                {
                    const QSignalBlocker block(POPYear);
                    POPYear->setCurrentIndex(i);
                }
                // Choosing the row already shown counts as a choice too.
                POPYear_Change();
                break;
            }
        }
    }
    CanvToolbarBackground->HasSelectedItem();
}

bool WinMain::settleTypedRowForYear(const std::optional<qint64>& tag) {
    using YearPopup::Change;
    const Change change = YearPopup::decide(ListDorivori->IsLoading, tag);
    if (change != Change::SelectYear && change != Change::ProcessYears)
        return true;
    // The year is one setting for every register: each that reloads for it
    // settles its typed row first, this window's own when its page shows.
    const bool reloadsRegister = YearPopup::reloadFor(PagePanel1->currentIndex()) == YearPopup::Reload::Register;
    if (reloadsRegister && !ListTransactions->SettleTypedRow())
        return false;
    return LBTransactionViewer::SettleTypedRows(ListTransactions);
}

void WinMain::ReloadYears() {
    // Asked first: the rebuilt list has no search row and shows the
    // overview, and the search the user was reading comes back for the year
    // now chosen.
    const bool searchShown = YearPopup::reloadFor(PagePanel1->currentIndex()) == YearPopup::Reload::Search;
    IRFLoadDorivori();
    if (searchShown)
        StartSearch();
}

void WinMain::POPYear_Change() {
    const int row = POPYear->currentIndex();
    std::optional<qint64> tag;
    if (row >= 0 && POPYear->itemData(row).isValid())
        tag = POPYear->itemData(row).toLongLong();
    switch (YearPopup::decide(ListDorivori->IsLoading, tag)) {
    case YearPopup::Change::Nothing:
        return;
    case YearPopup::Change::OpenHelpArticle:
        Platform::services().openUrl(QUrl(YearPopup::helpArticleUrl()));
        IRFLoadDorivori();
        return;
    case YearPopup::Change::ProcessYears:
        if (auto& show = AppServices::instance().ShowProcessYears)
            show();
        return;
    case YearPopup::Change::SelectYear:
        ModYearSplit::CurrentSelectedFiscalYear = *tag;
        switch (YearPopup::reloadFor(PagePanel1->currentIndex())) {
        case YearPopup::Reload::Register: IRFLoadTransactions(); break;
        case YearPopup::Reload::Search: StartSearch(); break;
        case YearPopup::Reload::None: break;
        }
        // Left on the old year, a separate register would move to the new
        // one at the next save anywhere, dropping a stored row typed in it
        // that the new year does not list.
        Globals::ReloadSeparateRegisters();
        ModPrefs::SavePreferences();
        return;
    }
}
