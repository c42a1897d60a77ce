#pragma once

#include "controls/ui/LocalizedWindow.h"

class QComboBox;
class QLabel;
class QPushButton;
class DateSelectorPopup;
class SelectAllEditField;

// "Export Account": one account and a date range, written as tab-separated
// text to a file the user names. One shared instance; closing ends it.
class WinExportAccountToText : public LocalizedWindow {
    Q_OBJECT
public:
    static WinExportAccountToText* shared();
    static WinExportAccountToText* openInstance();  // null when none is open
    static void showShared();
    static void install();

    QComboBox* PopupMenu1 = nullptr;  // the accounts, tagged with their IDs
    QLabel* StaticText1 = nullptr;
    DateSelectorPopup* PopupDateSelector = nullptr;
    SelectAllEditField* datefromfield = nullptr;
    SelectAllEditField* datetofield = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QPushButton* PushButton1 = nullptr;  // Export...
    QPushButton* PushButton2 = nullptr;  // Cancel

    void loadaccounts();
    bool datefromfield_KeyDown(const QString& key);
    bool datetofield_KeyDown(const QString& key);
    void PushButton1_Action();
    void PushButton2_Action();

protected:
    void raiseOpen() override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    WinExportAccountToText();
    bool dateFieldKeyDown();
};
