#pragma once

#include "controls/ui/LocalizedWindow.h"

class LocalizedPushButton;
class LocalizedStaticText;
class QLabel;
class QListWidget;
class SelectAllEditField;

// Adds a person in one step from a payee name typed in a register, a
// transaction or a bill. Made for each use; ShowModal returns the new
// person's ID, or -1 when none was created (Cancel, Esc, the close box or a
// failed insert).
class WinQuickAddPerson : public LocalizedWindow {
    Q_OBJECT
public:
    explicit WinQuickAddPerson(QWidget* parent = nullptr);

    qint64 myreturnid = -1;

    SelectAllEditField* EDfirstname = nullptr;
    SelectAllEditField* EDlastname = nullptr;
    SelectAllEditField* EDcompany = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLabel* StaticText2 = nullptr;
    LocalizedPushButton* PushButton2 = nullptr;  // Cancel
    LocalizedPushButton* PushButton1 = nullptr;  // OK

    void ListBox1_Change();
    void ListBox1_DoubleClick() { PushButton1_Action(); }
    void PushButton1_Action();
    void PushButton2_Action();
    // Prepares the dialog for the typed name, runs it modally and returns
    // myreturnid.
    qint64 ShowModal(const QString& name);
    // ShowModal's preparation alone: the Vendor row chosen and focused, the
    // name split into the two name fields.
    void prepare(const QString& name);
    void CreatePerson();

private:
    bool Window_KeyDown(const QString& key);
};
