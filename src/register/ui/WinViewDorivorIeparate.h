#pragma once

#include "base/EditorOpeners.h"
#include "controls/CommandRouter.h"
#include "controls/ui/LocalizedWindow.h"
#include "data/AfterChange.h"

#include <QPointer>

#include <functional>
#include <memory>

class CANVactions;
class CANVminusbutton;
class CANVplusbutton;
class CANVtotalsbar;
class LBTransactionViewer;
class NewContMenu;
class QAction;
class QMenu;

// One account's register in a window of its own: the register with its cell
// editors, the totals bar under it and the plus, minus and actions buttons.
// At most one per account is open; the opener finds it among the open
// windows. Closing it stops its register's and totals bar's background work.
class WinViewDorivorIeparate : public LocalizedWindow, public EditorOpeners::AccountWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit WinViewDorivorIeparate(QWidget* parent = nullptr);
    ~WinViewDorivorIeparate() override;

    // Fills the opener's factory, the refresh's list of these windows and
    // the application's delete and duplicate of the main register.
    static void install();
    // Shows a menu and answers the chosen action (null when dismissed);
    // tests answer for the user.
    static std::function<QAction*(QMenu& menu, const QPoint& at)> popUpMenu;

    static constexpr int kWidth = 697;
    static constexpr int kHeight = 408;
    // The register's widths before an account is loaded.
    static constexpr const char* kDesignWidths = "0, 80, 50, *, *, 80, 28, 80, 40, 100";

    // ---- controls, in creation order
    QWidget* Content = nullptr;  // the window's area under its menu bar
    LBTransactionViewer* ListTransactions = nullptr;
    QPointer<QWidget> EditingField;   // made by the register when it opens
    QPointer<QWidget> ComboingField;  // made by the register when it opens
    CANVminusbutton* CANVminusbutton1 = nullptr;
    CANVactions* CANVactions1 = nullptr;
    CANVplusbutton* canvplusbutton1 = nullptr;
    CANVtotalsbar* CanvTotals = nullptr;
    NewContMenu* ContextualMenuPLActions = nullptr;
    NewContMenu* ContextualMenuNewPL = nullptr;

    // Empties the register and, for an account, loads it with the columns
    // and headings of its type; with none, leaves it empty with no blank
    // entry row and clears the totals bar. A typed row is kept through it
    // (LBTransactionViewer::ReloadKeepingTypedRow). An account that was
    // deleted takes its window with it.
    void IRFLoadTransactions() override;
    // The register after its account changed elsewhere (see
    // SeparateAccountView::ReloadAfterAccountChange).
    void ReloadAfterAccountChange();

    // ---- handlers
    void ListTransactions_Open();
    void CANVminusbutton1_Clicked();
    void CANVactions1_MouseDown(int x, int y);
    void canvplusbutton1_MouseDown(int x, int y);
    void ContextualMenuPLActions_Action(const QString& text, const QString& tag);
    void ContextualMenuNewPL_Action(const QString& text, const QString& tag);

    // Edit > Delete and Edit > Duplicate act on this window's chosen row
    // while it is in front, as its Ctrl+Delete and Ctrl+D do, wherever its
    // focus is.
    bool handlesMenuCommand(const QString& name) const override;
    bool runMenuCommand(const QString& name) override;

    // What the ledger's refresh after a change reaches of this window.
    SeparateAccountView& view() { return *view_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void loadRegister();
    // Stops the register's load and balances and the totals bar's pass:
    // nothing of theirs may reach a closed window.
    void stopBackgroundWork();
    std::unique_ptr<SeparateAccountView> view_;
};
