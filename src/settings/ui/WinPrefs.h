#pragma once

#include "controls/ui/LocalizedWindow.h"
#include "settings/TakenWhileTyping.h"

#include <QRadioButton>

class LocalizedCheckBox;
class LocalizedPopupMenu;
class LocalizedPushButton;
class LocalizedStaticText;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class SelectAllEditField;
class alternatelistbox;
struct ListCellGraphics;

// The preferences window: four sections where every change is stored at
// once, with no OK and no Cancel. One shared instance; closing it discards
// it, and the next opening builds and fills a new one.
class WinPrefs : public LocalizedWindow {
    Q_OBJECT
public:
    // A display-order radio button, which carries its index in the set.
    class RDDisplayOrderButton : public QRadioButton {
    public:
        RDDisplayOrderButton(int index, const QString& caption, QWidget* parent);
        const int Index;
    };

    explicit WinPrefs(QWidget* parent = nullptr);
    ~WinPrefs() override;

    // The accessor: the open window, or a new one built and filled (not yet
    // shown).
    static WinPrefs* shared();
    // The open window, or null; never creates one.
    static WinPrefs* openInstance();
    // The Preferences commands: shows the shared window, or brings it forward.
    static void ShowPreferences();
    // Fills the application's Preferences service.
    static void install();

    bool IsLoading = false;

    // Fills every control from the stored values; writes nothing.
    void LoadAllPrefs();
    void DoSavePreferences();

    // ---- controls, by their names
    alternatelistbox* ListBox8() const { return listBox8_; }
    QStackedWidget* PagePanel1() const { return pagePanel1_; }
    // General
    QLabel* Label1() const { return label1_; }
    QLabel* STDataFileText() const { return stDataFileText_; }
    QLabel* StaticText2() const { return staticText2_; }
    RDDisplayOrderButton* RDDisplayOrder(int index) const { return index == 0 ? rdDisplayOrder0_ : rdDisplayOrder1_; }
    LocalizedStaticText* StaticText4() const { return staticText4_; }
    QGroupBox* GroupBox2() const { return groupBox2_; }
    LocalizedStaticText* StaticText5() const { return staticText5_; }
    LocalizedPopupMenu* PopBackupInterval() const { return popBackupInterval_; }
    LocalizedPushButton* PushButton3() const { return pushButton3_; }
    QLabel* StaticText6() const { return staticText6_; }
    LocalizedStaticText* StaticText51() const { return staticText51_; }
    LocalizedCheckBox* CheckBox15() const { return checkBox15_; }
    SelectAllEditField* EditField4() const { return editField4_; }
    LocalizedPopupMenu* PopupMenu10() const { return popupMenu10_; }
    LocalizedCheckBox* CheckBox16() const { return checkBox16_; }
    LocalizedCheckBox* CheckBox1() const { return checkBox1_; }
    LocalizedCheckBox* CheckBox11() const { return checkBox11_; }
    // Program Behavior
    QGroupBox* GroupBox1() const { return groupBox1_; }
    QLabel* StaticText1() const { return staticText1_; }
    QComboBox* PopArrowKeys() const { return popArrowKeys_; }
    QCheckBox* CHConfirmSavingChanges() const { return chConfirmSavingChanges_; }
    QLabel* StaticText7() const { return staticText7_; }
    QGroupBox* GroupBox4() const { return groupBox4_; }
    QLabel* StaticText11() const { return staticText11_; }
    LocalizedPopupMenu* PopupMenu11() const { return popupMenu11_; }
    LocalizedStaticText* StaticText101() const { return staticText101_; }
    QGroupBox* GroupBox3() const { return groupBox3_; }
    QLabel* StaticText9() const { return staticText9_; }
    LocalizedPopupMenu* PopupMenu1() const { return popupMenu1_; }
    LocalizedStaticText* StaticText10() const { return staticText10_; }
    // Display
    alternatelistbox* ListColors() const { return listColors_; }
    QCheckBox* CheckTypeIcons() const { return checkTypeIcons_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QLabel* StaticText3() const { return staticText3_; }
    LocalizedPopupMenu* PopColorMode() const { return popColorMode_; }
    // Brannoscope Sync
    QLabel* StaticText8() const { return staticText8_; }
    QPushButton* PushButton4() const { return pushButton4_; }

    // ---- handlers
    void ListBox8_Open();
    void ListBox8_Change();
    bool ListBox8_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int y);
    bool ListBox8_CellBackgroundPaint(ListCellGraphics& g, int row, int column);
    bool ListColors_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int y);
    bool ListColors_CellClick(int row, int column, int x, int y);
    void PopArrowKeys_Change();
    void CHConfirmSavingChanges_Action();
    void RDDisplayOrder_Action(RDDisplayOrderButton* button);
    void CheckTypeIcons_Action();
    void PushButton1_Action();
    void PopBackupInterval_Change();
    void PushButton3_Action();
    void CheckBox15_Action();
    void EditField4_TextChange();
    // Return in the limit field, or the focus leaving it.
    void EditField4_EditingFinished();
    void PopupMenu10_Change();
    void PopupMenu1_Change();
    void PushButton4_Action();
    void PopupMenu11_Change();
    void CheckBox1_Action();
    void CheckBox11_Action();
    void CheckBox16_Action();
    void PopColorMode_Change();
    void STDataFileText_MouseEnter();
    void STDataFileText_MouseExit();
    bool STDataFileText_MouseDown(int x, int y);
    void Event_Open();
    void Event_Activate();

protected:
    void raiseOpen() override;
    bool event(QEvent* event) override;

private:
    void buildControls();
    void fillColorList();

    int lastSection_ = -1;  // the section to fall back on when the selection empties
    // The backup limits taken while its field is typed in: what a refused
    // text gives way to.
    TakenWhileTyping limitTaken_;

    alternatelistbox* listBox8_ = nullptr;
    QStackedWidget* pagePanel1_ = nullptr;
    QWidget* pages_[4] = {};
    QGroupBox* groupBox1_ = nullptr;
    QLabel* staticText1_ = nullptr;
    QComboBox* popArrowKeys_ = nullptr;
    QCheckBox* chConfirmSavingChanges_ = nullptr;
    QLabel* staticText7_ = nullptr;
    QLabel* staticText2_ = nullptr;
    RDDisplayOrderButton* rdDisplayOrder0_ = nullptr;
    RDDisplayOrderButton* rdDisplayOrder1_ = nullptr;
    QButtonGroup* rdDisplayOrderSet_ = nullptr;
    alternatelistbox* listColors_ = nullptr;
    QLabel* staticText3_ = nullptr;
    QCheckBox* checkTypeIcons_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QGroupBox* groupBox2_ = nullptr;
    LocalizedStaticText* staticText5_ = nullptr;
    LocalizedPopupMenu* popBackupInterval_ = nullptr;
    LocalizedPushButton* pushButton3_ = nullptr;
    QLabel* staticText6_ = nullptr;
    LocalizedCheckBox* checkBox15_ = nullptr;
    SelectAllEditField* editField4_ = nullptr;
    LocalizedPopupMenu* popupMenu10_ = nullptr;
    LocalizedStaticText* staticText51_ = nullptr;
    LocalizedStaticText* staticText4_ = nullptr;
    QLabel* staticText8_ = nullptr;
    QGroupBox* groupBox3_ = nullptr;
    QLabel* staticText9_ = nullptr;
    LocalizedPopupMenu* popupMenu1_ = nullptr;
    LocalizedStaticText* staticText10_ = nullptr;
    QPushButton* pushButton4_ = nullptr;
    QGroupBox* groupBox4_ = nullptr;
    QLabel* staticText11_ = nullptr;
    LocalizedPopupMenu* popupMenu11_ = nullptr;
    LocalizedStaticText* staticText101_ = nullptr;
    LocalizedCheckBox* checkBox1_ = nullptr;
    LocalizedCheckBox* checkBox11_ = nullptr;
    LocalizedCheckBox* checkBox16_ = nullptr;
    LocalizedPopupMenu* popColorMode_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* stDataFileText_ = nullptr;
};
