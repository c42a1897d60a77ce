#pragma once

#include "data/AfterChange.h"
#include "controls/CommandRouter.h"
#include "mainwindow/MainWindowLayout.h"
#include "mainwindow/UpdateCheck.h"
#include "mainwindow/ui/LBmainwinCanv.h"
#include "mainwindow/ui/MainWindowContent.h"
#include "register/ui/CANVtotalsbar.h"
#include "mainwindow/ui/PlaceholderControl.h"
#include "mainwindow/ui/CanvasOverviewClass.h"
#include "controls/ui/LocalizedListBox.h"
#include "register/ui/LBTransactionViewer.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class CanvasToolbarBackgroundClass;
class HTTPSocket;
class LocalizedBevelButton;
class NewContMenu;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class SelectAllEditField;
class alternatelistbox;

// The company window: the account list on the left, the toolbar strip
// across the top and the page panel on the right. One instance for the run,
// reached through instance(); closing it hides it unless the program quits.
class WinMain : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    // The one window: created, opened and shown on the first call; the same
    // instance afterwards, never shown again by this call.
    static WinMain* instance();
    static WinMain* existing();
    // Deletes the instance, so a test starts from no window.
    static void destroyInstance();
    // Fills the opening's and the application shell's hooks that are the
    // main window's.
    static void installHooks();

    // Every screen's geometry, the primary first; tests fake it.
    static std::function<QList<QRect>()> screenGeometries;
    // Shows a menu and answers the chosen action (null when dismissed);
    // tests answer for the user.
    static std::function<QAction*(QMenu& menu, const QPoint& at)> popUpMenu;

    WinMain();
    ~WinMain() override;

    // ---- window-level state
    bool HasFinishedInitialOpen = false;
    bool HasFocus = false;
    bool OpenedBefore = false;

    // ---- controls
    MainWindowContent* content = nullptr;
    QWidget* ListDorivoriBackdropNotTransparent = nullptr;
    CanvasToolbarBackgroundClass* CanvToolbarBackground = nullptr;
    SelectAllEditField* EDSearchField = nullptr;
    QPushButton* BTNOther = nullptr;
    QPushButton* BTNNew = nullptr;
    QComboBox* POPYear = nullptr;
    LBmainwinCanv* ListDorivori = nullptr;
    QLineEdit* NSSearchFieldControlMBS1 = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    CANVtotalsbar* CanvTotals = nullptr;
    QProgressBar* ProgressWheel1 = nullptr;
    LBTransactionViewer* ListTransactions = nullptr;
    QComboBox* ComboingField = nullptr;
    SelectAllEditField* EditingField = nullptr;
    LocalizedListBox* LBSearch = nullptr;
    QLabel* STNoResults = nullptr;
    QProgressBar* ProgressWheel2 = nullptr;
    alternatelistbox* LBRecurringItems = nullptr;
    QWidget* CanvRecurringBack = nullptr;
    QPushButton* PBReviewPendingRecur = nullptr;
    QLabel* STRecurExplain = nullptr;
    QWidget* CanvRecurringBottom = nullptr;
    QPushButton* BTNRecurAdd = nullptr;
    QPushButton* BTNRecurDelete = nullptr;
    alternatelistbox* LBPeople = nullptr;
    QWidget* CanvRecurringBottom1 = nullptr;
    QPushButton* BTNPeopleAdd = nullptr;
    QPushButton* BTNPeopleDelete = nullptr;
    QComboBox* POPPeopleFilter = nullptr;
    QPushButton* BTNPeopleMerge = nullptr;
    QLabel* STNoResultsContacts = nullptr;
    CanvasOverviewClass* CanvOverview = nullptr;
    QProgressBar* ProgressWheelOverview = nullptr;
    // The control array; null for an index outside 0..3.
    LocalizedBevelButton* AccountFilter(int index) const;

    QTimer* TMrecurringtrans = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* TimerCheckUpdateAccountListBalances = nullptr;
    HTTPSocket* TCPSocket1 = nullptr;
    NewContMenu* ContextualMenuPLActions = nullptr;

    // ---- operations
    // Rebuilds the year pop-up and the account list; the list's IsLoading is
    // true throughout and false after it, a failure included.
    void IRFLoadDorivori();
    // Empties the register and loads it again for the account selected in
    // the account list, with the columns and headings of its type. Any
    // other row (none, an association, a special row) shows no account:
    // the register stays empty and the totals bar is cleared. A row the user
    // typed and has not saved comes back into the reloaded rows as typed
    // while the same account is shown (LBTransactionViewer::ReloadKeepingTypedRow);
    // the user's own steps away from it settle it before they reload.
    void IRFLoadTransactions();
    // After the account shown changed: its new layout, the typed row kept.
    void ReloadAfterAccountChange();
    // The pages of the main-window pages subsystem, through its seams.
    void IRFLoadRecurringItems();
    void IRFLoadOverview();
    // After the fiscal years changed: the year pop-up and the account list
    // filled anew, and the search, while it shows, run for the year chosen.
    void ReloadYears();
    void IRFLoadPeople();
    // Selects the first row of the account (Change follows); an account the
    // list does not show changes nothing.
    void SelectAccount(qint64 accountID);
    // The number on the recurring row; a new value repaints the list.
    qint64 CachedRecurringCount() const { return mCachedRecurringCount; }
    void setCachedRecurringCount(qint64 count);
    // Presses filter k alone, stores it and rebuilds the list.
    void ChooseFilter(int k);
    // The account list's selection, for other windows.
    EditorOpeners::AccountListSelection* accountListSelection() { return &ListDorivori->selection; }
    // The filter word of the pressed AccountFilter member.
    QString accountFilterWord() const;
    void GoToPosition(const QString& frameText);
    void updatecompanyname();
    void MakeCocoaTransparent();
    void StartSearch();
    // ---- the search, people and overview pages (their page objects)
    void EndSearch();
    void StartSearchThread(bool contactsOnly);
    void TryDeletePeople();
    void SetupControlsForWindow(bool fromResize);
    void PerformMenuAction(qint64 tag);
    // The open steps, run once before the window is first shown.
    void openSteps();
    bool isInFullScreen() const;

    // ---- handlers
    void ListTransactions_Open();
    void CanvTotals_Open();
    void Event_Resizing();
    void ListDorivori_Change();
    void ListDorivori_WasDoubleClick();
    void ListDorivori_MakeContextualMenu();
    qint64 ListDorivori_WantsRecurAmount() const { return CachedRecurringCount(); }
    void ContextualMenuPLActions_Action(const QString& text, const QString& tag);
    QString CanvToolbarBackground_WantsText() const;
    void CanvToolbarBackground_WantsPopup();
    void POPYear_Change();
    void BTNNew_Action();
    void BTNOther_Action();
    void TMrecurringtrans_Action();
    void Timer2_Action();
    void TCPSocket1_PageReceived(const UpdateCheck::Reply& reply);

    // The year pop-up's rows as a menu (its items carry the row tags).
    QMenu* makeYearMenu(QWidget* parent) const;
    // The New or Other menu; its items carry the tags.
    static QMenu* makeToolbarMenu(const QString& kind, QWidget* parent);

    // The frame the window stores: its geometry.
    QRect frame() const { return geometry(); }

    // What the ledger's refresh after a change reaches of this window
    // (AfterChange::mainWindow() while the window exists).
    MainWindowView& view() { return *view_; }
    // The register row the window's and the application's commands act on
    // (print as check, delete, duplicate): the register's chosen row while
    // the register page is shown, -1 (none) while another page hides it.
    int chosenRegisterRow() const;
    bool showsRegister() const;
    // Menu commands of the window itself: printing the selected register
    // row's transaction (its column-0 tag) as a check, enabled for a
    // transaction row with a check number.
    bool handlesMenuCommand(const QString& name) const override;
    bool runMenuCommand(const QString& name) override;
    void enableMenuItems(MenuBar1& bar) override;

protected:
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void placeUnderMenuBar();
    void frameChanged();
    void popToolbarMenu(const QString& kind, QPushButton* button);
    static bool appIsQuitting();
    // Before a selection in the account list takes the register away from a
    // row typed in it: the row settled as leaving it would (the save with
    // its questions). False when it stays typed; the list is then back on
    // the account the register shows.
    bool settleTypedRowForSelection();
    // The register's load for the selected account, without regard to a
    // typed row (IRFLoadTransactions wraps it).
    void loadRegister();
    // IRFLoadTransactions, or without keepPlace the account opened anew.
    void reloadRegister(bool keepPlace);
    // Before a year chosen in the pop-up reloads the register: its typed
    // row settled. False when it stays typed; nothing changes then.
    bool settleTypedRowForYear(const std::optional<qint64>& tag);
    QList<LocalizedBevelButton*> accountFilter_;
    QRect lastFrame_;
    qint64 mCachedRecurringCount = 0;
    std::unique_ptr<MainWindowView> view_;
    // The opening of the company file the list was last filled from (a file
    // followed where it moved stays the same opening).
    quint64 listedCompany_ = 0;
};
