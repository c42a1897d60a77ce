#include "register/ui/WinViewDorivorIeparate.h"

#include "controls/ui/DocumentWindowLayout.h"
#include "controls/ui/AppMenuBar.h"
#include "base/AppServices.h"
#include "base/OpenCompany.h"
#include "controls/LayoutFont.h"
#include "base/WindowService.h"
#include "base/localizations.h"
#include "controls/ui/EdgeLocks.h"
#include "controls/ui/NewContMenu.h"
#include "data/AccountInfo.h"
#include "register/RegisterColumns.h"
#include "register/RegisterRowSave.h"
#include "controls/ui/CANVimagebutton.h"
#include "register/ui/CANVtotalsbar.h"
#include "register/ui/LBTransactionViewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QTimer>

namespace {

const char* const kEditTransaction = "Edit Transaction...";
const char* const kDeleteTransaction = "Delete Transaction...";
const char* const kNewTransaction = "New Transaction";

// The window's contextual menus pop up through the window's hook.
class SeparateWindowMenu : public NewContMenu {
public:
    using NewContMenu::NewContMenu;

protected:
    QAction* popUp(QMenu& menu) override { return WinViewDorivorIeparate::popUpMenu(menu, QCursor::pos()); }
};

// The window as the ledger's refresh sees it.
class SeparateWindowView : public SeparateAccountView {
public:
    SeparateWindowView(WinViewDorivorIeparate& window, RegisterView& list) : w_(window), list_(list) {}
    qint64 myaccountviewing() const override { return w_.myaccountviewing; }
    RegisterView& ListTransactions() override { return list_; }
    void IRFLoadTransactions() override { w_.IRFLoadTransactions(); }
    void ReloadAfterAccountChange() override { w_.ReloadAfterAccountChange(); }
    void LoadTotals(bool force) override { w_.CanvTotals->LoadTotals(force); }
    void RepaintTotals() override { w_.CanvTotals->repaint(); }

private:
    WinViewDorivorIeparate& w_;
    RegisterView& list_;
};

}  // namespace

std::function<QAction*(QMenu&, const QPoint&)> WinViewDorivorIeparate::popUpMenu = [](QMenu& menu,
                                                                                     const QPoint& at) {
    return menu.exec(at);
};

void WinViewDorivorIeparate::install() {
    EditorOpeners::factories().newAccountWindow = []() -> EditorOpeners::AccountWindow* {
        return new WinViewDorivorIeparate;
    };
    // Front to back, as the window registry orders them; a closed window is
    // hidden and so no longer listed.
    AfterChange::setSeparateWindows([] {
        QList<SeparateAccountView*> out;
        for (QObject* window : Windows::service().frontToBack())
            if (auto* separate = qobject_cast<WinViewDorivorIeparate*>(window))
                out << &separate->view();
        return out;
    });
    AppServices& services = AppServices::instance();
    if (!services.AccountName) {
        services.AccountName = [](int accountID) {
            AccountInfo info;
            info.AccountNumber = accountID;
            return info.GetMyName();
        };
    }
}

bool WinViewDorivorIeparate::handlesMenuCommand(const QString& name) const {
    return ListTransactions && ListTransactions->ListIndex() != -1 &&
           (name.compare(QLatin1String("EditClear"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("EditDuplicate"), Qt::CaseInsensitive) == 0);
}

bool WinViewDorivorIeparate::runMenuCommand(const QString& name) {
    if (!handlesMenuCommand(name))
        return false;
    if (name.compare(QLatin1String("EditClear"), Qt::CaseInsensitive) == 0)
        ListTransactions->TellDeleteTransaction();
    else
        ListTransactions->DoDuplicate();
    return true;
}

WinViewDorivorIeparate::WinViewDorivorIeparate(QWidget* parent) : LocalizedWindow(parent, Document) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("WinViewDorivorIeparate"));
    setWindowTitle(QString());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);

    int menuHeight = 0;
    Content = DocumentWindowLayout::contentUnderMenuBar(this, QSize(kWidth, kHeight), menuHeight);
    buildControls();

    setMinimumSize(600, 200 + menuHeight);
    setMaximumSize(32000, 32000);
    // Built at the design width, opened wider: the register's Payee and
    // Account columns then show a name beside the fixed columns.
    constexpr int kFirstExtraWidth = 110;
    resize(kWidth + kFirstExtraWidth, kHeight + menuHeight);

    view_ = std::make_unique<SeparateWindowView>(*this, ListTransactions->registerView());
    // The controls open and are wired before the opener sets the account.
    ensureOpened();
}

WinViewDorivorIeparate::~WinViewDorivorIeparate() {
    stopBackgroundWork();
    if (ListTransactions)
        ListTransactions->WindowGoing();
}

void WinViewDorivorIeparate::buildControls() {
    QWidget* c = Content;
    const EdgeLocks bottomRight{.left = false, .top = false, .right = true, .bottom = true};

    ListTransactions = new LBTransactionViewer(c);
    ListTransactions->setObjectName(QStringLiteral("ListTransactions"));
    ListTransactions->setGeometry(0, 0, kWidth, 385);
    const auto& columns = RegisterColumns::registerColumns();
    for (int i = 0; i < columns.size(); ++i)
        ListTransactions->setHeading(i, columns.at(i).heading);
    ListTransactions->setHasHeading(true);
    ListTransactions->setDefaultRowHeight(25);
    ListTransactions->setFont(LayoutFont::font(12));
    ListTransactions->setColumnWidths(QString::fromLatin1(kDesignWidths));
    ListTransactions->setAutoHideScrollbars(true);
    ListTransactions->Open = [this] { ListTransactions_Open(); };
    EdgeLocks::apply(ListTransactions, {.left = true, .top = true, .right = true, .bottom = true});

    CANVminusbutton1 = new CANVminusbutton(c);
    CANVminusbutton1->setObjectName(QStringLiteral("CANVminusbutton1"));
    CANVminusbutton1->setGeometry(620, 384, 32, 24);
    CANVminusbutton1->Clicked = [this] { CANVminusbutton1_Clicked(); };
    EdgeLocks::apply(CANVminusbutton1, bottomRight);

    CANVactions1 = new CANVactions(c);
    CANVactions1->setObjectName(QStringLiteral("CANVactions1"));
    CANVactions1->setGeometry(651, 384, 32, 24);
    CANVactions1->MouseDown = [this](int x, int y) { CANVactions1_MouseDown(x, y); };
    EdgeLocks::apply(CANVactions1, bottomRight);

    canvplusbutton1 = new CANVplusbutton(c);
    canvplusbutton1->setObjectName(QStringLiteral("canvplusbutton1"));
    canvplusbutton1->setGeometry(589, 384, 32, 24);
    canvplusbutton1->MouseDown = [this](int x, int y) { canvplusbutton1_MouseDown(x, y); };
    EdgeLocks::apply(canvplusbutton1, bottomRight);

    CanvTotals = new CANVtotalsbar(c);
    CanvTotals->setObjectName(QStringLiteral("CanvTotals"));
    CanvTotals->setGeometry(0, 384, 590, 24);
    EdgeLocks::apply(CanvTotals, {.left = true, .top = false, .right = true, .bottom = true});

    ContextualMenuPLActions = new SeparateWindowMenu(this);
    ContextualMenuPLActions->setObjectName(QStringLiteral("ContextualMenuPLActions"));
    ContextualMenuPLActions->Action = [this](const QString& text, const QString& tag) {
        ContextualMenuPLActions_Action(text, tag);
    };
    ContextualMenuNewPL = new SeparateWindowMenu(this);
    ContextualMenuNewPL->setObjectName(QStringLiteral("ContextualMenuNewPL"));
    ContextualMenuNewPL->Action = [this](const QString& text, const QString& tag) {
        ContextualMenuNewPL_Action(text, tag);
    };
}

void WinViewDorivorIeparate::ListTransactions_Open() {
    LBTransactionViewer& list = *ListTransactions;
    list.opensequence();
    list.SetRegisterAlignments();
    list.setColumnType(6, ListBoxModel::TypeCheckBox);
    // The editors sit on the window, over the list, each holding the list.
    list.MakeCellEditors(Content);
    EditingField = list.MyEditingField;
    ComboingField = list.MYComboField;
    list.CANVtotals = CanvTotals;
    list.setAutoHideScrollbars(false);
}

void WinViewDorivorIeparate::IRFLoadTransactions() {
    ListTransactions->ReloadKeepingTypedRow([this] { loadRegister(); });
}

void WinViewDorivorIeparate::loadRegister() {
    LBTransactionViewer& list = *ListTransactions;
    if (myaccountviewing != -1 && OpenCompany::instance().hasOpenCompany()) {
        AccountInfo shown;
        shown.AccountNumber = myaccountviewing;
        switch (shown.Exists()) {
        case AccountInfo::Presence::Present: break;
        case AccountInfo::Presence::Gone:
            // The account was deleted: nothing is left to show or to type
            // for. The typed row goes without a question (the register tells
            // of it), and the window with it, once the refresh that found it
            // gone is done with every window. The close is posted ahead of
            // the register's message, so the message shows over what is left.
            list.InputCancelled(true);
            list.CancelLoad();
            list.DeleteAllRows();
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return;
        case AccountInfo::Presence::Unread:
            // Not known to be gone: the window stays, its rows and what is
            // typed in them as they were, and the user is told.
            RegisterRowSave::tellAccountUnread(RegisterRowSave::Unread::Reload);
            return;
        }
    }
    list.DeleteAllRows();
    list.AddedFuturesLine = -1;
    if (myaccountviewing == -1) {
        // The rows are gone already, so an open edit ends without reloading
        // its row (a reload would load account 0 into the list).
        list.InputCancelled(true);
        list.CancelLoad();
        CanvTotals->ClearStuff();
        return;
    }
    AccountInfo info;
    info.AccountNumber = myaccountviewing;
    list.setColumnWidths(info.GetColumnWidths());
    list.setHeading(5, info.GetColumnFiveName());
    list.setHeading(7, info.GetColumnSevenName());
    list.MYAccountType = info.GetMyAccountType();
    list.LoadAccount(myaccountviewing, true, false);
}

void WinViewDorivorIeparate::ReloadAfterAccountChange() {
    // The rows, headings, widths and signs follow the account's new type and
    // currency at once; what the user typed is theirs and comes back into
    // the reloaded rows, so its save follows the new type too.
    IRFLoadTransactions();
}

void WinViewDorivorIeparate::CANVminusbutton1_Clicked() { ListTransactions->TellDeleteTransaction(); }

void WinViewDorivorIeparate::CANVactions1_MouseDown(int, int) {
    ContextualMenuPLActions->DeleteAllRows();
    ContextualMenuPLActions->AddRow(localizations::getlocalstring(kEditTransaction), QString());
    ContextualMenuPLActions->AddRow(localizations::getlocalstring(kDeleteTransaction), QString());
    ContextualMenuPLActions->Open();
}

void WinViewDorivorIeparate::canvplusbutton1_MouseDown(int, int) {
    ContextualMenuNewPL->DeleteAllRows();
    ContextualMenuNewPL->AddRow(localizations::getlocalstring(kNewTransaction), QString());
    ContextualMenuNewPL->Open();
}

void WinViewDorivorIeparate::ContextualMenuPLActions_Action(const QString& text, const QString&) {
    if (text == localizations::getlocalstring(kEditTransaction))
        ListTransactions->EditSelectedTransactionInSeparateWindow();
    else if (text == localizations::getlocalstring(kDeleteTransaction))
        ListTransactions->TellDeleteTransaction();
}

void WinViewDorivorIeparate::ContextualMenuNewPL_Action(const QString& text, const QString&) {
    // A new transaction from this window goes to this window's account.
    if (text == localizations::getlocalstring(kNewTransaction))
        Globals::EditTransaction(QVariant(-1), myaccountviewing);
}

void WinViewDorivorIeparate::resizeEvent(QResizeEvent* event) {
    LocalizedWindow::resizeEvent(event);
    // The open cell editor follows its cell once the list has its new size.
    QTimer::singleShot(0, this, [this] {
        LBTransactionViewer& list = *ListTransactions;
        list.EditRecord(list.CurrentlyEditingRecord, list.CurrentEditRow, list.CurrentEditColumn, true);
    });
}

void WinViewDorivorIeparate::closeEvent(QCloseEvent* event) {
    // A typed row is settled as leaving it would be; one that stays keeps
    // the window open.
    if (ListTransactions && !ListTransactions->SettleTypedRow()) {
        event->ignore();
        return;
    }
    stopBackgroundWork();
    LocalizedWindow::closeEvent(event);
}

void WinViewDorivorIeparate::stopBackgroundWork() {
    if (ListTransactions)
        ListTransactions->CancelLoad();
    if (CanvTotals) {
        if (CanvTotals->MyTimer)
            CanvTotals->MyTimer->stop();
        if (CanvTotals->myThr)
            CanvTotals->myThr->Kill();
        CanvTotals->IsLoading = false;
    }
}
