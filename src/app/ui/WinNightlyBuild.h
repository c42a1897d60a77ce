#pragma once

#include "controls/ui/LocalizedWindow.h"

class QLabel;
class QPushButton;

// Tells the user that the running copy is a nightly build and opens the
// build's page. One shared instance; it stays open until its close box.
class WinNightlyBuild : public LocalizedWindow {
    Q_OBJECT
public:
    static constexpr const char* kNotice =
        "This version of Tallymoor is a Nightly Build. Use it as you would a beta version. This program can contain pre-release bugs, and data entered into this program may not work "
        "with the official release of the upcoming version. Use Nightly Builds at your own risk.";

    explicit WinNightlyBuild(QWidget* parent = nullptr);

    static WinNightlyBuild* shared();  // the open window, or null
    static WinNightlyBuild* showShared();

    void Event_Open();
    void StaticText3_Open();
    void PushButton1_Action();

    QLabel* StaticText1;
    QLabel* StaticText2;
    QLabel* StaticText3;
    QLabel* StaticText4;
    QPushButton* PushButton1;
};
