#pragma once

#include "import/PayPalHistory.h"

#include <QColor>
#include <QWidget>

#include <array>

class LocalizedPushButton;
class LocalizedStaticText;
class PaymentAccountsPanel;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class alternatelistbox;

// The PayPal history import: paste (step 1), check and prune the rows
// (step 2), give columns their roles and name the accounts (step 3), then
// write. A plain window (its frame is not remembered); one shared instance,
// destroyed on close.
class WinImportPayPalHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit WinImportPayPalHistoryPage(QWidget* parent = nullptr);

    static WinImportPayPalHistoryPage* shared();  // the open window, or null
    // Brings the open window forward unchanged, or makes a new one.
    static WinImportPayPalHistoryPage* showShared();

    // How a role is drawn in the role list: weight and colour.
    struct RoleLook {
        bool bold;
        QColor color;
    };
    static RoleLook lookOf(const QString& role);

    // ---- state
    std::array<bool, 3>& statusesokay();  // kept by the accounts panel
    PayPalHistory::Flags flags;  // splittingwithfees, alldatestoday
    bool changingselect = false;

    // ---- controls
    QStackedWidget* PagePanel1;
    LocalizedPushButton* PushButton3;  // Previous
    LocalizedPushButton* PushButton1;  // Next
    LocalizedStaticText* StaticText1;
    LocalizedStaticText* StaticText2;
    QPlainTextEdit* EditField1;
    LocalizedStaticText* StaticText4;
    QLabel* StaticText3;
    alternatelistbox* Listbox1;
    QPushButton* PushButton2;  // Remove
    LocalizedStaticText* StaticText41;
    QLabel* StaticText5;
    PaymentAccountsPanel* accountsPanel;
    QComboBox* CombPPAccount;
    QComboBox* CombINCaccount;
    QComboBox* CombFeesAccount;
    alternatelistbox* Listbox2;
    QComboBox* PopupMenu1;
    QLabel* StaticText6;

    // ---- events
    void PushButton1_Action() { switchpage(1); }
    void PushButton3_Action() { switchpage(-1); }
    bool Listbox1_KeyDown(const QString& key);
    void PushButton2_Action() { deleteselectedlistbox(); }
    void Listbox2_Change();
    bool Listbox2_CellTextPaint(QPainter& painter, int row, int column, int x, int y);
    void PopupMenu1_Change();
    void Event_Open() { updatetitle(); }

    // ---- methods
    void deleteselectedlistbox();
    void switchpage(int direction);
    void updatetitle();
    void loadtypespopup();
    void loadnextboxfromrow(int row);
    void loadaccounts();
    bool dowarnings();
    bool doimport();
    bool updatestatusicons(bool showMessages);
    int getdatacolumn(const QString& role) const;

    // The role of each row of the role list (one per pasted column).
    QStringList roles() const;
    // The rows of the preview list, as the writer reads them.
    QVector<QStringList> previewRows() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setRole(int row, const QString& role);
    bool opened_ = false;
};
