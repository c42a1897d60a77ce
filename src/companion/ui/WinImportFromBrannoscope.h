#pragma once

#include "companion/CompanionLists.h"
#include "controls/ui/LocalizedWindow.h"

#include <QString>

class alternatelistbox;
class LocalizedCheckBox;
class NewContMenu;
class QLabel;
class QPushButton;
class QStackedWidget;

// The window in which the user checks what a companion reply offers: its
// debt/credit types, its people or its billable items. One shared instance,
// made by the link on a reply and destroyed on close.
class WinImportFromBrannoscope : public LocalizedWindow {
    Q_OBJECT
public:
    explicit WinImportFromBrannoscope(QWidget* parent = nullptr);
    ~WinImportFromBrannoscope() override;

    // The open window, else a new one.
    static WinImportFromBrannoscope* shared();
    static WinImportFromBrannoscope* existing();
    // Fills the shared window with one reply and shows it in front.
    static void showReply(const QString& payload, int dataType, int importMode, bool forSetup);
    // The same with the reply already read into its rows (CompanionLists::read).
    static void showRows(const QString& payload, int dataType, int importMode, bool forSetup,
                         const CompanionLists::ReplyRows& rows);
    // Makes the link's replies reach this window.
    static void install();

    QString MyDataHere;
    int MyImportMode = -1;
    int MyDataType = 0;
    bool ForCompanySetup = false;
    int SecondPaneCBM = 0;

    void ParseMyData();
    // Fills the list of MyImportMode and MyDataType with rows read from MyDataHere.
    void ParseMyData(const CompanionLists::ReplyRows& read);
    bool DoImport();
    void SetSecondPaneCheckBoxMode(int mode);

    // A row that cannot be imported: locked when filled, or its state tag -1.
    bool isLocked(const alternatelistbox* list, int row) const;

    // ---- handlers
    void PushButton1_Action();
    void PushButton2_Action();
    void selectAll(alternatelistbox* list, bool checked, const QStringList& prefixes);
    void ListBox2_ImportAs(int row);
    void ContImportAs_Action(const QString& text);

    QStackedWidget* PagePanel1 = nullptr;
    QLabel* StaticText1 = nullptr;
    alternatelistbox* ListBox1 = nullptr;
    LocalizedCheckBox* CheckBox1 = nullptr;
    QLabel* StaticText2 = nullptr;
    alternatelistbox* ListBox2 = nullptr;
    LocalizedCheckBox* CheckBox2 = nullptr;
    LocalizedCheckBox* CheckBox3 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    alternatelistbox* ListBox21 = nullptr;
    LocalizedCheckBox* CheckBox11 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    NewContMenu* ContImportAs = nullptr;

private:
    alternatelistbox* makeList(QWidget* page, const QStringList& headings, const QList<int>& widths);
    void fill(alternatelistbox* list, const QVector<CompanionRow>& rows);
    int stateColumn(const alternatelistbox* list) const;
};
