#pragma once

#include "controls/ui/LocalizedWindow.h"

class LBmainwin;
class QLabel;
class QPushButton;

// "Select Account": picks one existing account from the whole tree. Made
// per use; the caller sets modein, then ShowModal gives the chosen account's
// ID or -1.
class WinSelectAccountByName : public LocalizedWindow {
    Q_OBJECT
public:
    explicit WinSelectAccountByName(QWidget* parent = nullptr);

    qint64 myreturnid = -1;
    qint64 modein = -1;

    QLabel* StaticText1 = nullptr;
    LBmainwin* ListDorivori = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;

    qint64 ShowModal(const QString& name);
    // Fills the list, selects its first row and sets the prompt: all that
    // ShowModal does before the window runs.
    void prepare(const QString& name);
    void IRFloadaccounts();

    void ListDorivori_Open();
    void PushButton1_Action();
    void ListDorivori_DoubleClick() { PushButton1_Action(); }
    void PushButton2_Action() { close(); }

private:
    void fitPrompt();
};
