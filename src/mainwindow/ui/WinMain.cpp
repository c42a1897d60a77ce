#include "mainwindow/ui/WinMain.h"

#include "base/AppServices.h"
#include "base/WindowService.h"
#include "controls/ui/AppMenuBar.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/EditUnderway.h"
#include "controls/ui/PressEndsEdit.h"
#include "base/RunState.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/MainWindowFrame.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/WinMainRules.h"
#include "mainwindow/ui/CanvasToolbarBackgroundClass.h"
#include "platform/NativeStyling.h"
#include "data/ModPrefs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QScreen>

using namespace MainWindowLayout;

namespace {
WinMain* s_instance = nullptr;
bool s_quitting = false;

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
    void ReloadAfterAccountChange() override { w_.ReloadAfterAccountChange(); }
    void UpdateListBalances() override { w_.ListDorivori->UpdateBalances(); }
    void RepaintList() override { w_.ListDorivori->Refresh(); }
    void LoadTotals(bool force) override { w_.CanvTotals->LoadTotals(force); }
    void RepaintTotals() override { w_.CanvTotals->repaint(); }
    void ReloadOverview() override {
        if (AccountListCommands::routeFor(*w_.ListDorivori).reload == AccountListCommands::Reload::Overview)
            w_.IRFLoadOverview();
    }
    void ReloadYears() override { w_.ReloadYears(); }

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
    PressEndsEdit::install();
    EditUnderway::install();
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
    if (ListTransactions)
        ListTransactions->WindowGoing();
    if (AfterChange::mainWindow() == view_.get())
        AfterChange::setMainWindow(nullptr);
    if (s_instance == this)
        s_instance = nullptr;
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
    event->ignore();
    // Every window closing for a switch of company files only hides it; any
    // other close (its close button) is the user's, and the application
    // hides it or, when nothing else leads back to it, quits.
    if (!Windows::closingAll() && AppServices::instance().CloseMainWindow) {
        AppServices::instance().CloseMainWindow();
        return;
    }
    hide();
}

void WinMain::keyPressEvent(QKeyEvent* event) { QMainWindow::keyPressEvent(event); }
