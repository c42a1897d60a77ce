#pragma once

#include "base/EditorOpeners.h"
#include "controls/ui/LocalizedWindow.h"
#include "editors/AccountEditing.h"

class B11ComboBox;
class CanvCalendarOpener;
class LocalizedCheckBox;
class LocalizedPopupMenu;
class LocalizedPushButton;
class QComboBox;
class QLabel;
class QPainter;
class QTextEdit;
class SelectAllEditField;
class moneyfield;

// The window in which one account is created (myaccountid -1) or edited.
// A new window is made for every use; several may be open at once.
class WinNewAccount : public LocalizedWindow, public EditorOpeners::AccountEditor {
    Q_OBJECT
public:
    explicit WinNewAccount(QWidget* parent = nullptr);

    qint64 myreturnid = -1;
    QString currenthelpstring = QStringLiteral("Mouse over a control for more information.");
    QString currenthelptitle = QStringLiteral("Control Help");

    SelectAllEditField* EDAccountName = nullptr;
    B11ComboBox* CombAssociation = nullptr;
    LocalizedPopupMenu* POPAccountType = nullptr;
    LocalizedPopupMenu* POPSubAccountOf = nullptr;
    SelectAllEditField* EDDescription = nullptr;
    QTextEdit* EDNotes = nullptr;
    SelectAllEditField* EDBankNumber = nullptr;
    SelectAllEditField* EDOpeningDate = nullptr;
    CanvCalendarOpener* CanvCalendarOpener1 = nullptr;
    moneyfield* EDOpeningBalance = nullptr;
    LocalizedPopupMenu* PopCurrency = nullptr;
    LocalizedCheckBox* CHtaxaccount = nullptr;
    LocalizedCheckBox* CHtaxable = nullptr;
    QWidget* Canvas1 = nullptr;
    LocalizedPushButton* PushButton1 = nullptr;
    LocalizedPushButton* PushButton2 = nullptr;
    QLabel* StaDate = nullptr;
    QLabel* StaBal = nullptr;

    void DoSave();
    void loadinaccount() override;
    // Rebuilds the parent list for the chosen type and selects parentID's
    // row; -2 keeps the current choice where the new list still offers it.
    void LoadSubAccountMenu(qint64 parentID);
    void loadblankaccount() override;
    void LoadAccountTypes() override;
    // Runs the window modally for a new account with that name: the saved
    // account's ID, or -1.
    qint64 ShowModal(const QString& name);
    void drawontocanvas();
    void loadcurrencies(const QString& currencyID);

    void POPAccountType_Change();
    void POPSubAccountOf_Change();
    void PushButton1_Action();
    void PushButton2_Action() { close(); }
    bool CanvCalendarOpener1_MouseDown(int x, int y);
    void EDOpeningBalance_Open();
    void EDOpeningDate_Open();
    // The mouse-enter handlers of the twelve controls with help.
    void showHelp(const QString& control);

    // The help panel: the painting, and where its lower rule falls.
    void Canvas1_Paint(QPainter& g);
    int lowerRuleY() const;

    // What the user entered, as the save reads it.
    AccountEditing::Entries entries() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QFont panelFont(bool bold) const;
    void showAssociation(const QString& association);
};
