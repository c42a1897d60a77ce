#pragma once

#include "controls/ui/LocalizedControls.h"
#include "controls/ui/LocalizedWindow.h"

#include <QFrame>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>

class CanvCheckEditor;
class CanvCheckView;

// The sheet in which the user looks at a check format: the sample full
// check for type 0, the layout editor with its page setup for types 1-4.
// One shared instance, discarded when it closes, so every opening starts
// from the stored layout.
class WinEditCheckPrintSetup : public LocalizedWindow {
    Q_OBJECT
public:
    // The open instance, made on first use as a sheet over `parent`.
    static WinEditCheckPrintSetup* shared(QWidget* parent = nullptr);
    // The open instance, or null; never makes one.
    static WinEditCheckPrintSetup* existing();

    explicit WinEditCheckPrintSetup(QWidget* parent = nullptr);
    ~WinEditCheckPrintSetup() override;

    qint64 MyTypeFor = 0;
    // Prepares the window for MyTypeFor; the opener then shows it (open()).
    void LoadInType();

    // Handlers
    void PushButton1_Action();  // OK
    void PushButton2_Action();  // Cancel
    void Canvas2_Open();
    void ScrollBar1_ValueChanged();
    void ScrollBar2_ValueChanged();
    void BevelButton1_Open();
    void BevelButton1_Action(int value);  // a row of the field menu
    void BevelButton2_Action();           // Page Setup
    void BevelButton3_Action();           // Remove

    LocalizedPushButton* PushButton1 = nullptr;
    LocalizedPushButton* PushButton2 = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    CanvCheckEditor* Canvas2 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QScrollBar* ScrollBar2 = nullptr;
    LocalizedBevelButton* BevelButton1 = nullptr;
    QMenu* BevelButton1Menu = nullptr;
    LocalizedBevelButton* BevelButton3 = nullptr;
    LocalizedStaticText* StaticText1 = nullptr;
    LocalizedBevelButton* BevelButton2 = nullptr;
    QFrame* Separator1 = nullptr;
    CanvCheckView* Canvas1 = nullptr;

private:
    // The window's size, with the buttons and page panel following it.
    void sizeTo(int width, int height);
};
