#pragma once

#include "controls/ui/LocalizedWindow.h"
#include "import/AddressBookPeople.h"

#include <QStringList>

#include <array>

class alternatelistbox;
class LocalizedRadioButton;
class LocalizedStaticText;
class QLabel;
class QPushButton;
class QStackedWidget;
class RoundedEditFieldCanvas;
class RoundedEditFieldField;

// Brings people in from the address book (a vCard file on this platform):
// the People type first, then the contacts checked in a groups list and a
// searchable people list. One shared instance, discarded when it closes.
class WinImportFromAddressBook : public LocalizedWindow {
    Q_OBJECT
public:
    // The open window, or null; never makes one.
    static WinImportFromAddressBook* existing();
    // Brings the open window forward; otherwise asks for the vCard file and
    // opens a new window on it (none when the user cancels or the file
    // cannot be read). Either way the window takes the opener's flag.
    static void showShared(bool isFromCompanySetup);
    // Fills the application's seam of the menu command.
    static void install();

    bool IsFromCompanySetup = false;
    // The checked contacts (SelectedCardIDs), in the order they were checked.
    AddressBookPeople::Selection selection;
    QStringList SelectedCardIDs() const { return selection.ids(); }
    qint64 ImportType = 1;

    // ---- operations
    void Event_Open();
    void loadgroups();
    void loadcontacts();

    // ---- handlers
    void RadioButton1_Action();
    void PushButton1_Action();  // Continue
    void PushButton3_Action();  // Import
    void PushButton5_Action();  // Deselect All
    void ListBox2_Open();
    void ListBox2_CellAction(int row, int column);
    void EditField1_TextChange();
    bool Canvas1_MouseDown();

    // ---- controls
    QStackedWidget* PagePanel1 = nullptr;
    // type page
    QLabel* StaticText1 = nullptr;
    std::array<LocalizedRadioButton*, 4> RadioButton1{};
    std::array<LocalizedStaticText*, 4> RadioNotes{};  // StaticText2 to StaticText5
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton1 = nullptr;
    // people page
    LocalizedStaticText* StaticText6 = nullptr;
    RoundedEditFieldCanvas* RoundedEditFieldCanvas1 = nullptr;
    RoundedEditFieldField* EditField1 = nullptr;
    QWidget* Canvas1 = nullptr;
    alternatelistbox* ListBox1 = nullptr;
    alternatelistbox* ListBox2 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton3 = nullptr;

private:
    WinImportFromAddressBook();
};
