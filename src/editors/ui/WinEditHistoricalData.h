#pragma once

#include "controls/ui/LocalizedWindow.h"
#include "editors/HistoricalData.h"

#include <QStringList>
#include <QVector>

class alternatelistbox;
class LBmainwin;
class LocalizedPopupMenu;
class LocalizedStaticText;
class QComboBox;
class QLabel;
class QPushButton;

// The window in which the user types monthly or yearly totals of income and
// expense accounts for the time before the company's transactions. Edits stay
// in the window's entries until OK writes them all at once; Cancel drops them.
// One shared, modeless instance, discarded when it closes.
class WinEditHistoricalData : public LocalizedWindow {
    Q_OBJECT
public:
    // The shared window, made (and opened) when none is open.
    static WinEditHistoricalData* instance();
    // The open window, or null; never makes one.
    static WinEditHistoricalData* existing();
    // Shows the shared window in front, with its entries if it was open.
    static void showShared();
    // Fills the application's seam that opens this window.
    static void install();

    // The entries: keys and amounts, element i of one belonging to element i
    // of the other.
    HistoricalData::Entries entries;
    QStringList TempHistoricalDataInfo() const;
    QVector<double> TempHistoricalDataValue() const;
    bool isloading = false;

    // ---- operations
    void Event_Open();
    void loadsettings();
    void LOADanysavedHD();
    bool dosave();
    void IRFloadaccounts();
    void doaccountbolding();
    void LoadRightBox();

    // ---- handlers
    void ListDorivori_Change();
    void ListBox2_Open();
    bool ListBox2_CellClick(int row, int column);
    bool ListBox2_KeyDown(const QString& key);
    void ListBox2_CellAction(int row, int column);
    bool ListBox2_HeaderPressed(int column);
    bool ListBox2_MouseDown(int x, int y);
    void PopupMenu1_Change();
    void PopYearSelect_Change();
    void PopMonthSelect_Change();
    void PushButton1_Action();  // OK
    void PushButton2_Action();  // Cancel

    // ---- controls
    QLabel* StaticText23 = nullptr;
    LocalizedStaticText* StaticText1 = nullptr;
    LocalizedStaticText* StaticText2 = nullptr;
    QComboBox* PopupMenu1 = nullptr;
    LocalizedStaticText* StaticText21 = nullptr;
    LocalizedPopupMenu* PopYearSelect = nullptr;
    LocalizedPopupMenu* PopMonthSelect = nullptr;
    LBmainwin* ListDorivori = nullptr;
    alternatelistbox* ListBox2 = nullptr;
    QLabel* StaticText22 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WinEditHistoricalData();
    qint64 selectedAccount() const;  // -1 for none or a header row
    void clearTreeSelection();

    // The periods ListBox2 lists, row by row, for `listedAccount_`.
    QVector<HistoricalData::Period> listed_;
    qint64 listedAccount_ = -1;
};
