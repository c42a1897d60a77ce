#pragma once

#include "controls/ui/LocalizedWindow.h"

#include <QPointer>

class CanvReports;
class LBmainwin;
class QCheckBox;
class QPushButton;

// The accounts a report window's reports leave out: the company's account
// tree with a check box before every account, ticked for the ones left out
// so far. "Done" stores the ticks in the report canvas and draws the report
// again; the close box keeps what the canvas had. A new one is made for
// every use, over its report window, and goes when it closes.
class WinExcludedDorivori : public LocalizedWindow {
    Q_OBJECT
public:
    explicit WinExcludedDorivori(QWidget* parent = nullptr);

    QPointer<CanvReports> SavedCanvas;

    LBmainwin* ListDorivori = nullptr;
    QPushButton* PushButton1 = nullptr;  // "Done"
    QCheckBox* CheckBox1 = nullptr;      // "Check/Uncheck All"

    // Fills the list for the canvas and ticks its excluded accounts.
    void IRFloadaccounts(CanvReports* canvas);
    // The ticked accounts, in list order, become the canvas's exclusions.
    void SaveDorivori();

    void ListDorivori_Open();
    void CheckBox1_Action();
    void PushButton1_Action();
};
