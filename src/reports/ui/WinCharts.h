#pragma once

#include "controls/CommandRouter.h"
#include "controls/ui/LocalizedWindow.h"
#include "data/AfterChange.h"

#include <QVariant>

class CanvCharts;
class LocalizedPopupMenu;
class LocalizedPushButton;
class LocalizedStaticText;
class QProgressBar;
class QTimer;

// The Charts window: what to chart ("Chart:") and how to group it in time
// ("Display:"), the chart canvas below, "Refresh" and a progress wheel. One
// shared instance, destroyed when closed; its frame is not remembered.
class WinCharts : public LocalizedWindow, public CommandTarget, public DrawnView {
    Q_OBJECT
public:
    explicit WinCharts(QWidget* parent = nullptr);
    ~WinCharts() override;

    // The figures drawn anew from the company file (a rate or the fiscal
    // years changed while the window is open).
    void DrawAnew() override;

    // The open window, or null.
    static WinCharts* shared();
    // The open window, or a new one.
    static WinCharts* instance();
    // Shows the shared window and brings it to the front.
    static void showShared();
    // Opens the window from the Reports and Other menus and after sample
    // data are made.
    static void install();

    bool loadingpopups = false;

    LocalizedStaticText* StaticText1 = nullptr;
    LocalizedPopupMenu* PopupMenu1 = nullptr;
    LocalizedStaticText* StaticText2 = nullptr;
    LocalizedPopupMenu* PopupMenu2 = nullptr;
    QProgressBar* ProgressWheel1 = nullptr;
    LocalizedPushButton* PushButton1 = nullptr;
    CanvCharts* Canvas1 = nullptr;
    QTimer* Timer1 = nullptr;

    // Refills both pop-ups from the company file, keeping the choices.
    void loadPopups();
    void PopupMenu1_Change();
    void PopupMenu2_Change();
    void PushButton1_Action();
    void Timer1_Action();
    void Canvas1_Open();
    void Event_Activate();
    void _fileprint_Action();

    bool handlesMenuCommand(const QString& name) const override;
    bool runMenuCommand(const QString& name) override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The chart row's tag, or an invalid variant when no row is chosen.
    QVariant chosenTag() const;
    void loadRequest(bool force);
};
