#pragma once

#include "controls/CommandRouter.h"
#include "controls/ui/LocalizedWindow.h"
#include "data/AfterChange.h"

#include <QPointer>
#include <QString>

class CanvReports;
class DateSelectorPopup;
class LocalizedPopupMenu;
class LocalizedStaticText;
class ProgressWheel;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QResizeEvent;
class QScrollBar;
class QTimer;
class QWidget;
class SelectAllEditField;

// The report window: the choice of report, account, period, detail, font
// size and currency above the report canvas, which draws the report in the
// background and shows and scrolls it. A new one is made for every report
// command; each has its own canvas, worker and timers. File > Print prints
// the report on show.
class WinReport : public LocalizedWindow, public CommandTarget, public DrawnView {
    Q_OBJECT
public:
    explicit WinReport(QWidget* parent = nullptr);
    ~WinReport() override;

    // The figures drawn anew from the company file (a rate or the fiscal
    // years changed while the window is open).
    void DrawAnew() override;

    // Opens a new report window on a report type (a row of the type pop-up)
    // and, for the Specific Account report, an account (-1: none given).
    static WinReport* OpenReport(int reportType, qint64 accountid);
    // Fills the report commands' seams.
    static void install();

    int ReportType = 0;
    bool LoadingCurrencies = false;

    // ---- controls, in tab order -------------------------------------------
    CanvReports* Canvas1 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;  // vertical
    QLabel* StaticText1 = nullptr;
    LocalizedPopupMenu* PopupMenu1 = nullptr;  // report type
    QComboBox* PopupMenu2 = nullptr;           // account
    DateSelectorPopup* PopupDateSelector = nullptr;
    SelectAllEditField* datefromfield = nullptr;
    SelectAllEditField* datetofield = nullptr;
    QLabel* StaticText2 = nullptr;  // "to"
    ProgressWheel* ProgressWheel1 = nullptr;
    QTimer* Timer1 = nullptr;  // the deferred refresh
    QWidget* Canvas2 = nullptr;  // the line above the report
    QCheckBox* CheckBox1 = nullptr;  // "Show Individual Items"
    LocalizedStaticText* StaticText3 = nullptr;  // "Loading..."
    QScrollBar* ScrollBar2 = nullptr;  // horizontal
    QLabel* StaticText4 = nullptr;
    LocalizedPopupMenu* PopupMenu11 = nullptr;  // font size
    QLabel* StaticText41 = nullptr;
    LocalizedPopupMenu* PopCurrency = nullptr;
    QPushButton* PushButton1 = nullptr;  // "Exclude Dorivori..."

    // Stands for the end of a user's resize: restarted by every resize.
    QTimer* resizeSettle = nullptr;
    static constexpr int kResizeSettleMs = 250;

    // ---- the report choice --------------------------------------------------
    void LoadFromType(qint64 accountid);
    void doitemchanged(bool now);
    void irfloadaccountmenu();
    void loadcurrencies(const QString& selectID);

    // ---- handlers -------------------------------------------------------------
    void Canvas1_Open();
    void PopupMenu1_Change();
    void PopupMenu2_Change();
    void ScrollBar1_ValueChanged();
    void ScrollBar2_ValueChanged();
    bool datefield_KeyDown();
    void datefromfield_TextChange();
    void datetofield_TextChange();
    void Timer1_Action();
    void CheckBox1_Action();
    void PopupMenu11_Change();
    void PopCurrency_Change();
    void PushButton1_Action();
    void Event_Resized();
    bool _fileprint_Action();

    // File > Print, bound by name.
    bool handlesMenuCommand(const QString& name) const override;
    bool runMenuCommand(const QString& name) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls(QWidget* c);
    // The window it was opened from, which gets the keys back when it closes.
    QPointer<QWidget> askedBy_;
};
