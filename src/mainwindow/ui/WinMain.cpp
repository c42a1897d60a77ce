#include "mainwindow/ui/WinMain.h"

#include "controls/MenuBar1.h"
#include "controls/MenuItemMaker.h"
#include "base/AppServices.h"
#include "base/UiService.h"
#include "controls/LayoutFont.h"
#include "base/localizations.h"
#include "controls/ui/AppMenuBar.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/NewContMenu.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "base/EditorOpeners.h"
#include "base/OpenCompany.h"
#include "base/RunState.h"
#include "data/AccountInfo.h"
#include "data/LedgerRemovals.h"
#include "data/ModYearSplit.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/HTTPSocket.h"
#include "mainwindow/MainWindowFrame.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/RegisterHost.h"
#include "controls/ui/TRNSComboEditor.h"
#include "controls/ui/TRNSTextEditor.h"
#include "mainwindow/ToolbarMenus.h"
#include "mainwindow/WinMainRules.h"
#include "mainwindow/YearPopup.h"
#include "mainwindow/ui/CanvasToolbarBackgroundClass.h"
#include "controls/ui/MainWindowPictures.h"
#include "mainwindow/ui/RecurringItemsPage.h"
#include "mainwindow/ui/SearchAndPeoplePages.h"
#include "mainwindow/ui/OverviewPage.h"
#include "platform/NativeStyling.h"
#include "platform/PlatformServices.h"
#include "settings/ModPrefs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>

using namespace MainWindowLayout;

namespace {
WinMain* s_instance = nullptr;
bool s_quitting = false;

// The account list's context menu pops up through the window's pop-up hook,
// which tests answer.
class ListContextMenu : public NewContMenu {
public:
    using NewContMenu::NewContMenu;

protected:
    QAction* popUp(QMenu& menu) override { return WinMain::popUpMenu(menu, QCursor::pos()); }
};

// Stands in for the register until the register's own part of the window
// exists: it shows no account.
class NoRegister : public RegisterView {
public:
    qint64 MyAccountFrom() const override { return -1; }
    void LoadRecordBack(qint64, bool) override {}
};

// The window as the ledger's refresh sees it. The register and the totals
// bar fill their members when they come.
class WinMainView : public MainWindowView {
public:
    explicit WinMainView(WinMain& window) : w_(window) {}
    RegisterView& ListTransactions() override {
        return w_.ListTransactions ? w_.ListTransactions->registerView() : static_cast<RegisterView&>(register_);
    }
    void IRFLoadTransactions() override { w_.IRFLoadTransactions(); }
    void UpdateListBalances() override { w_.ListDorivori->UpdateBalances(); }
    void RepaintList() override { w_.ListDorivori->Refresh(); }
    void LoadTotals(bool force) override { w_.CanvTotals->LoadTotals(force); }
    void RepaintTotals() override { w_.CanvTotals->repaint(); }

private:
    WinMain& w_;
    NoRegister register_;
};

}  // namespace

std::function<QList<QRect>()> WinMain::screenGeometries = [] {
    QList<QRect> out;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        out << primary->geometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            out << screen->geometry();
    return out;
};

std::function<QAction*(QMenu&, const QPoint&)> WinMain::popUpMenu = [](QMenu& menu, const QPoint& at) {
    return menu.exec(at);
};

// ---- the accessor -------------------------------------------------------------------

WinMain* WinMain::instance() {
    if (!s_instance) {
        s_instance = new WinMain();
        s_instance->openSteps();
        s_instance->show();
    }
    return s_instance;
}

WinMain* WinMain::existing() { return s_instance; }

void WinMain::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

bool WinMain::appIsQuitting() { return s_quitting || RunState::instance().quitRequested; }

// ---- construction ----------------------------------------------------------------------

WinMain::WinMain() {
    setObjectName(QStringLiteral("WinMain"));
    setProperty("isMainWindow", true);
    setWindowTitle(QString());
    if (AppMenuBar* menus = AppMenuBar::shared())
        setMenuBar(menus->makeMenuBar(this));
    buildLayout();
    resize(sizeHint().expandedTo(QSize(kDesignContent.width(), 0)));
    // The content gets its design size; the menu bar adds its own.
    const QSize extra = size() - content->size();
    resize(kDesignContent + QSize(std::max(0, extra.width()), std::max(0, extra.height())));
    if (qApp)
        connect(qApp, &QCoreApplication::aboutToQuit, this, [] { s_quitting = true; });
    view_ = std::make_unique<WinMainView>(*this);
    AfterChange::setMainWindow(view_.get());
}

WinMain::~WinMain() {
    if (AfterChange::mainWindow() == view_.get())
        AfterChange::setMainWindow(nullptr);
    if (s_instance == this)
        s_instance = nullptr;
}

void WinMain::buildLayout() {
    content = new MainWindowContent(this);
    setCentralWidget(content);
    content->resize(kDesignContent);

    auto pushButton = [](const QString& caption, double points, bool bold, QWidget* parent) {
        auto* b = new QPushButton(caption, parent);
        b->setFont(LayoutFont::font(points, bold));
        b->setAutoDefault(false);
        return b;
    };
    auto label = [](const QString& text, double points, const QColor& color, QWidget* parent) {
        auto* l = new QLabel(localizations::getlocalstring(text), parent);
        l->setTextFormat(Qt::PlainText);
        l->setFont(LayoutFont::font(points));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
        return l;
    };
    auto wheel = [](QWidget* parent) {
        auto* w = new QProgressBar(parent);
        w->setRange(0, 0);
        w->setTextVisible(false);
        return w;
    };
    QList<QWidget*> pages;
    for (const Control& c : controls()) {
        QWidget* parent = content;
        if (c.container == QLatin1String("PagePanel1"))
            parent = pages.at(c.page);
        else if (!c.container.isEmpty())
            parent = content->widget(c.container);
        QWidget* w = nullptr;
        const QString& n = c.name;
        if (n == "ListDorivoriBackdropNotTransparent") {
            w = ListDorivoriBackdropNotTransparent = new QWidget(parent);
            // One flat grey wherever the list leaves its background undrawn.
            QPalette backdrop = w->palette();
            backdrop.setColor(QPalette::Window, QColor(232, 232, 232));
            w->setPalette(backdrop);
            w->setAutoFillBackground(true);
            w->setFocusPolicy(Qt::NoFocus);
        } else if (n == "CanvToolbarBackground") {
            w = CanvToolbarBackground = new CanvasToolbarBackgroundClass(parent);
            CanvToolbarBackground->Open = [this] { CanvToolbarBackground->MyWindow = this; };
            CanvToolbarBackground->WantsText = [this] { return CanvToolbarBackground_WantsText(); };
            CanvToolbarBackground->WantsPopup = [this] { CanvToolbarBackground_WantsPopup(); };
        } else if (n == "EDSearchField") {
            w = EDSearchField = new SelectAllEditField(parent);
            EDSearchField->setPlaceholderText(localizations::getlocalstring(QStringLiteral("Search...")));
            EDSearchField->setFont(LayoutFont::font(12));
        } else if (n == "BTNOther") {
            w = BTNOther = pushButton(QStringLiteral("..."), 18, true, parent);
            connect(BTNOther, &QPushButton::clicked, this, [this] { BTNOther_Action(); });
        } else if (n == "BTNNew") {
            w = BTNNew = pushButton(QStringLiteral("+"), 18, true, parent);
            connect(BTNNew, &QPushButton::clicked, this, [this] { BTNNew_Action(); });
        } else if (n == "POPYear") {
            w = POPYear = new QComboBox(parent);
            POPYear->setFont(LayoutFont::font(12));
            POPYear->addItem(QStringLiteral("2015"));
            POPYear->setCurrentIndex(0);
            connect(POPYear, &QComboBox::currentIndexChanged, this, [this] { POPYear_Change(); });
        } else if (n.startsWith(QLatin1String("AccountFilter"))) {
            static const QStringList captions{"All Dorivori", "Bank/Cash", "Income/Expense", "Bank Cash Income"};
            auto* b = new LocalizedBevelButton(parent);
            b->setText(captions.at(accountFilter_.size()));
            b->setCheckable(true);
            b->setChecked(accountFilter_.isEmpty());
            b->setFont(LayoutFont::font(11));
            b->setFocusPolicy(Qt::NoFocus);
            accountFilter_ << b;
            w = b;
        } else if (n == "ListDorivori") {
            w = ListDorivori = new LBmainwinCanv(parent);
            ListDorivori->setObjectName(n);
            ListDorivori->ColumnCount = 1;
            ListDorivori->setListIndex(0);
            ListDorivori->Change = [this] { ListDorivori_Change(); };
            ListDorivori->WasDoubleClick = [this] { ListDorivori_WasDoubleClick(); };
            ListDorivori->MakeContextualMenu = [this] { ListDorivori_MakeContextualMenu(); };
            ListDorivori->WantsRecurAmount = [this] { return ListDorivori_WantsRecurAmount(); };
        } else if (n == "NSSearchFieldControlMBS1") {
            auto* field = new QLineEdit(parent);
            field->setPlaceholderText(localizations::getlocalstring(QStringLiteral("Search...")));
            field->setClearButtonEnabled(true);
            // The search reads the hidden field; the one the user types in
            // passes its text on.
            connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
                EDSearchField->setText(text);
            });
            w = NSSearchFieldControlMBS1 = field;
        } else if (n == "PagePanel1") {
            PagePanel1 = new QStackedWidget(parent);
            for (int i = 0; i < 5; ++i) {
                auto* page = new QWidget;
                page->setObjectName(QStringLiteral("PagePanel1Page%1").arg(i));
                PagePanel1->addWidget(page);
                pages << page;
            }
            PagePanel1->setCurrentIndex(0);
            w = PagePanel1;
        } else if (n == "CanvTotals") {
            w = CanvTotals = new CANVtotalsbar(parent);
            CanvTotals->Open = [this] { CanvTotals_Open(); };
        } else if (n == "ProgressWheel1") {
            w = ProgressWheel1 = wheel(parent);
        } else if (n == "ListTransactions") {
            ListTransactions = new LBTransactionViewer(parent);
            ListTransactions->setObjectName(n);
            QStringList widths;
            for (int i = 0; i < registerColumns().size(); ++i) {
                const Column& col = registerColumns().at(i);
                ListTransactions->setHeading(i, col.heading);
                widths << (col.width < 0 ? QStringLiteral("*") : QString::number(col.width));
            }
            ListTransactions->setHasHeading(true);
            ListTransactions->setColumnWidths(widths.join(QLatin1Char(',')));
            ListTransactions->setDefaultRowHeight(25);
            ListTransactions->setFont(LayoutFont::font(11));
            ListTransactions->Open = [this] { ListTransactions_Open(); };
            w = ListTransactions;
        } else if (n == "ComboingField" || n == "EditingField") {
            // The register makes its two cell editors together.
            if (!EditingField) {
                ListTransactions->MakeCellEditors(parent);
                EditingField = ListTransactions->textEditor();
                ComboingField = ListTransactions->comboEditor();
                EditingField->setFont(LayoutFont::font(12));
                ComboingField->setFont(LayoutFont::font(12));
            }
            w = n == "ComboingField" ? static_cast<QWidget*>(ComboingField) : EditingField;
        } else if (n == "LBSearch") {
            LBSearch = new LocalizedListBox(parent);
            LBSearch->setObjectName(n);
            LBSearch->setColumnCount(2);
            // Two columns of equal width.
            LBSearch->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
            LBSearch->setHasHeading(false);
            LBSearch->setDefaultRowHeight(24);
            LBSearch->setSelectionMode(QAbstractItemView::SingleSelection);
            LBSearch->setFont(LayoutFont::font(11));
            w = LBSearch;
        } else if (n == "STNoResults") {
            w = STNoResults = label(QStringLiteral("No Results"), 30, QColor(125, 125, 125), parent);
            STNoResults->setAutoFillBackground(true);
        } else if (n == "ProgressWheel2") {
            w = ProgressWheel2 = wheel(parent);
        } else if (n == "LBRecurringItems") {
            LBRecurringItems = new alternatelistbox(parent);
            LBRecurringItems->setColumnCount(6);
            const QStringList headings{"From", "To", "Payee", "Recur Every", "Next Recur", "Amount"};
            for (int i = 0; i < headings.size(); ++i)
                LBRecurringItems->setHeading(i, headings.at(i));
            LBRecurringItems->setHasHeading(true);
            LBRecurringItems->setColumnWidths({-1, -1, 130, 100, 80, 80});
            LBRecurringItems->setDefaultRowHeight(24);
            w = LBRecurringItems;
        } else if (n == "CanvRecurringBack") {
            w = CanvRecurringBack = new QWidget(parent);
            w->setFocusPolicy(Qt::NoFocus);
        } else if (n == "PBReviewPendingRecur") {
            w = PBReviewPendingRecur = pushButton(QStringLiteral("Recurred Items: 0"), 12, false, parent);
            PBReviewPendingRecur->setEnabled(false);
            PBReviewPendingRecur->setDefault(true);
        } else if (n == "STRecurExplain") {
            w = STRecurExplain = label(QStringLiteral("You have no recurring items awaiting review."), 12,
                                       QColor(132, 132, 132), parent);
        } else if (n == "CanvRecurringBottom") {
            w = CanvRecurringBottom = new QWidget(parent);
            w->setFocusPolicy(Qt::NoFocus);
        } else if (n == "BTNRecurAdd") {
            w = BTNRecurAdd = pushButton(QStringLiteral("+"), 13, true, parent);
        } else if (n == "BTNRecurDelete") {
            w = BTNRecurDelete = pushButton(QStringLiteral("-"), 13, true, parent);
        } else if (n == "LBPeople") {
            LBPeople = new alternatelistbox(parent);
            LBPeople->setColumnCount(5);
            const QStringList headings{"Name", "Company", "Type", "Phone", "Email"};
            for (int i = 0; i < headings.size(); ++i)
                LBPeople->setHeading(i, headings.at(i));
            LBPeople->setHasHeading(true);
            LBPeople->setColumnWidths({-1, -1, 90, 100, -1});
            LBPeople->setDefaultRowHeight(20);
            LBPeople->setSelectionMode(QAbstractItemView::ExtendedSelection);
            w = LBPeople;
        } else if (n == "CanvRecurringBottom1") {
            w = CanvRecurringBottom1 = new QWidget(parent);
            w->setFocusPolicy(Qt::NoFocus);
        } else if (n == "BTNPeopleAdd") {
            w = BTNPeopleAdd = pushButton(QStringLiteral("+"), 13, true, parent);
        } else if (n == "BTNPeopleDelete") {
            w = BTNPeopleDelete = pushButton(QStringLiteral("-"), 13, true, parent);
        } else if (n == "POPPeopleFilter") {
            w = POPPeopleFilter = new QComboBox(parent);
            for (const QString& row : peopleFilterRows())
                POPPeopleFilter->addItem(localizations::getlocalstring(row));
            POPPeopleFilter->setCurrentIndex(0);
            POPPeopleFilter->setFont(LayoutFont::font(11));
        } else if (n == "BTNPeopleMerge") {
            w = BTNPeopleMerge = pushButton(QStringLiteral("Merge Selected"), 11, false, parent);
        } else if (n == "STNoResultsContacts") {
            w = STNoResultsContacts = label(QStringLiteral("No Results"), 30, QColor(125, 125, 125), parent);
            STNoResultsContacts->setAutoFillBackground(true);
        } else if (n == "CanvOverview") {
            w = CanvOverview = new CanvasOverviewClass(parent);
        } else if (n == "ProgressWheelOverview") {
            w = ProgressWheelOverview = wheel(parent);
        }
        Q_ASSERT(w);
        content->add(n, w, c.container, c.page, c.rect, c.locks);
        if (!c.visible)
            w->setVisible(false);
    }
    content->relayout();

    TMrecurringtrans = new QTimer(this);
    TMrecurringtrans->setInterval(kRecurringPeriodMs);
    connect(TMrecurringtrans, &QTimer::timeout, this, [this] { TMrecurringtrans_Action(); });
    TMrecurringtrans->start();
    Timer2 = new QTimer(this);
    Timer2->setSingleShot(true);
    Timer2->setInterval(kStartupCheckDelayMs);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Action(); });
    Timer2->start();
    TimerCheckUpdateAccountListBalances = new QTimer(this);
    TimerCheckUpdateAccountListBalances->setInterval(kBalanceRepaintPeriodMs);
    connect(TimerCheckUpdateAccountListBalances, &QTimer::timeout, this, [] {
        if (auto& tick = MainWindowSeams::seams().AccountListBalanceTick)
            tick();
    });
    TimerCheckUpdateAccountListBalances->start();
    TCPSocket1 = new HTTPSocket(this);
    connect(TCPSocket1, &HTTPSocket::PageReceived, this,
            [this](const QUrl&, const UpdateCheck::Reply& reply) { TCPSocket1_PageReceived(reply); });
    ContextualMenuPLActions = new ListContextMenu(this);
    ContextualMenuPLActions->Action = [this](const QString& text, const QString& tag) {
        ContextualMenuPLActions_Action(text, tag);
    };

    // The controls open before the window: the strip learns its window and
    // the style, the New and Other buttons settle 7 points lower.
    CanvToolbarBackground->ensureOpened();
    CanvTotals->ensureOpened();
    ListTransactions->ensureOpened();
    for (const QString& name : {QStringLiteral("BTNNew"), QStringLiteral("BTNOther")})
        content->setPlace(name, content->place(name).translated(0, 7));

    new RecurringItemsPage(*this);
    new SearchAndPeoplePages(*this);
    new OverviewPage(*this);
}

LocalizedBevelButton* WinMain::AccountFilter(int index) const {
    return (index >= 0 && index < accountFilter_.size()) ? accountFilter_.at(index) : nullptr;
}

// ---- open, title, frame -------------------------------------------------------------------

void WinMain::openSteps() {
    MakeCocoaTransparent();
    GoToPosition(ModPrefs::MainWinLocation);
    const int pressed = WinMainRules::pressedFilterButton(ModPrefs::AccountFilterMode);
    for (int i = 0; i < accountFilter_.size(); ++i)
        accountFilter_.at(i)->setChecked(i == pressed);
    SetupControlsForWindow(false);
    if (ModPrefs::WasFullScreen)
        setWindowState(windowState() | Qt::WindowFullScreen);
    lastFrame_ = frame();
    HasFinishedInitialOpen = true;
    if (WinMainRules::showsNightlyNotice(MainWindowSeams::longVersion(), RunState::instance().APPSTOREBUILD))
        if (auto& show = MainWindowSeams::seams().ShowNightlyBuild)
            show();
}

void WinMain::updatecompanyname() { setWindowTitle(WinMainRules::title(WinMainRules::companyName())); }

void WinMain::MakeCocoaTransparent() { MainWindowFrame::MakeCocoaTransparent(Platform::styling(), this, width(), height()); }

void WinMain::GoToPosition(const QString& frameText) {
    const std::optional<QRect> asked = MainWindowFrame::parseFrameText(frameText);
    if (!asked)
        return;
    setGeometry(MainWindowFrame::placeOnScreen(*asked, screenGeometries()));
}

bool WinMain::isInFullScreen() const { return windowState().testFlag(Qt::WindowFullScreen); }

void WinMain::SetupControlsForWindow(bool fromResize) {
    if (!fromResize)
        placeUnderMenuBar();
    if (MainWindowFrame::recordFullScreen(isInFullScreen(), HasFinishedInitialOpen, ModPrefs::WasFullScreen))
        ModPrefs::SavePreferences();
}

void WinMain::placeUnderMenuBar() {
    // The strip shrinks to its own row right under the menu bar and the panes
    // follow it up; later resizes follow the locks only.
    using namespace MainWindowFrame::OldStyle;
    const int h = content->height();
    for (const QString& name : {QStringLiteral("ListDorivori"), QStringLiteral("PagePanel1")}) {
        QRect r = content->place(name);
        r.moveTop(kPanesTop);
        r.setHeight(h - kPanesTop);
        content->setPlace(name, r);
    }
    for (const QString& name : {QStringLiteral("POPYear"), QStringLiteral("BTNNew"), QStringLiteral("BTNOther"),
                                QStringLiteral("EDSearchField")})
        content->setPlace(name, content->place(name).translated(0, kStripRowTop - content->place(name).top()));
    QRect search = content->place(QStringLiteral("NSSearchFieldControlMBS1"));
    search.moveTop(content->place(QStringLiteral("EDSearchField")).top());
    content->setPlace(QStringLiteral("NSSearchFieldControlMBS1"), search);
    for (const QString& name : {QStringLiteral("BTNNew"), QStringLiteral("BTNOther")}) {
        QRect r = content->place(name);
        r.moveTop(kButtonsTop);
        content->setPlace(name, r);
    }
    QRect strip = content->place(QStringLiteral("CanvToolbarBackground"));
    strip.setHeight(kStripHeight);
    content->setPlace(QStringLiteral("CanvToolbarBackground"), strip);
}

void WinMain::frameChanged() {
    if (frame() == lastFrame_)
        return;
    lastFrame_ = frame();
    if (MainWindowFrame::shouldSaveFrame(HasFinishedInitialOpen, isInFullScreen())) {
        ModPrefs::MainWinLocation = MainWindowFrame::frameText(frame());
        ModPrefs::SavePreferences();
    }
}

void WinMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    frameChanged();
}

void WinMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    frameChanged();
    SetupControlsForWindow(true);
    Event_Resizing();
}

void WinMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        HasFocus = isActiveWindow();
        CanvToolbarBackground->repaint();
    } else if (event->type() == QEvent::WindowStateChange) {
        // Entering or leaving full screen is a resize of its own.
        frameChanged();
        SetupControlsForWindow(true);
    }
}

void WinMain::closeEvent(QCloseEvent* event) {
    if (appIsQuitting()) {
        event->accept();
        return;
    }
    // Nothing is torn down: lists, timers and the socket go on working.
    hide();
    event->ignore();
}

void WinMain::keyPressEvent(QKeyEvent* event) { QMainWindow::keyPressEvent(event); }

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
        const QString company = OpenCompany::instance().db().path();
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

void WinMain::IRFLoadTransactions() {
    if (auto& load = MainWindowSeams::seams().LoadTransactions) {
        load();
        return;
    }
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
    IRFLoadTransactions();
    CanvTotals->IsLoading = true;
    CanvTotals->repaint();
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
            Globals::ViewAccountInNewWindow(int(account));
        break;
    case Command::EditAccount:
        if (account != 0)
            Globals::EditAccount(account, false);
        break;
    case Command::DeleteAccount:
        if (account != 0 && Globals::TryDeleteAccount(account)) {
            IRFLoadDorivori();
            IRFLoadTransactions();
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
    std::unique_ptr<QMenu> menu(makeYearMenu(this));
    QAction* chosen = popUpMenu(*menu, QCursor::pos());
    if (chosen && chosen->data().isValid() && !chosen->data().toString().isEmpty() &&
        chosen->data().toString() != QLatin1String("-")) {
        const qint64 tag = chosen->data().toLongLong();
        for (int i = 0; i < POPYear->count(); ++i) {
            if (POPYear->itemData(i).isValid() && POPYear->itemData(i).toLongLong() == tag) {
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
        if (auto& show = MainWindowSeams::seams().ShowProcessYears)
            show();
        return;
    case YearPopup::Change::SelectYear:
        ModYearSplit::CurrentSelectedFiscalYear = *tag;
        switch (YearPopup::reloadFor(PagePanel1->currentIndex())) {
        case YearPopup::Reload::Register: IRFLoadTransactions(); break;
        case YearPopup::Reload::Search: StartSearch(); break;
        case YearPopup::Reload::None: break;
        }
        ModPrefs::SavePreferences();
        return;
    }
}

// ---- menu commands ---------------------------------------------------------------------------

namespace {
const QString kPrintAsCheck = QStringLiteral("FilePrintSelectedTransactionasCheck");
const QString kEditFind = QStringLiteral("EditFind");
}

bool WinMain::handlesMenuCommand(const QString& name) const {
    return name.compare(kPrintAsCheck, Qt::CaseInsensitive) == 0 || name.compare(kEditFind, Qt::CaseInsensitive) == 0;
}

bool WinMain::runMenuCommand(const QString& name) {
    if (!handlesMenuCommand(name))
        return false;
    if (name.compare(kEditFind, Qt::CaseInsensitive) == 0) {
        if (SearchAndPeoplePages* pages = SearchAndPeoplePages::of(*this))
            pages->EditFind();
        return true;
    }
    const int row = ListTransactions->ListIndex();
    if (row != -1)
        if (const auto& print = AppServices::instance().PrintCheckForTransaction)
            print(ListTransactions->CellTag(row, 0).toLongLong());
    return true;
}

void WinMain::enableMenuItems(MenuBar1& bar) {
    if (MenuItem* find = bar.find(kEditFind))
        find->Enabled = true;
    MenuItem* item = bar.find(kPrintAsCheck);
    if (!item)
        return;
    const int row = ListTransactions->ListIndex();
    item->Enabled = row != -1 && RegisterHost::printAsCheckEnabled(row, ListTransactions->Cell(row, 2),
                                                                     ListTransactions->CellTag(row, 0));
}

// ---- New and Other menus ---------------------------------------------------------------------

QMenu* WinMain::makeToolbarMenu(const QString& kind, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("MyMenuActions"));
    for (const ToolbarMenus::Item& item : ToolbarMenus::itemsFor(kind)) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = Globals::QuickMakeMenuItem(item.text, MainWindowPictures::picture(item.icon),
                                                     MainWindowPictures::picture(item.icon2x), item.tag, true, false,
                                                     false);
        action->setParent(menu);
        menu->addAction(action);
    }
    return menu;
}

void WinMain::popToolbarMenu(const QString& kind, QPushButton* button) {
    std::unique_ptr<QMenu> menu(makeToolbarMenu(kind, button));
    if (QAction* chosen = popUpMenu(*menu, button->mapToGlobal(QPoint(0, 0))))
        PerformMenuAction(chosen->data().toLongLong());
}

void WinMain::BTNNew_Action() { popToolbarMenu(QStringLiteral("MenuTypeAdd"), BTNNew); }
void WinMain::BTNOther_Action() { popToolbarMenu(QStringLiteral("MenuTypeOther"), BTNOther); }

void WinMain::PerformMenuAction(qint64 tag) { ToolbarMenus::PerformMenuAction(tag); }

// ---- timers and the update reply --------------------------------------------------------------

void WinMain::TMrecurringtrans_Action() { WinMainRules::recurringTick(); }

void WinMain::Timer2_Action() { WinMainRules::startupTick(OpenedBefore); }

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
        if (auto& show = MainWindowSeams::seams().ShowUpdateWindow)
            show(outcome.announcement);
        break;
    }
}
