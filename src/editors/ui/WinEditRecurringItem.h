#pragma once

#include "base/EditorOpeners.h"
#include "controls/ui/LocalizedWindow.h"
#include "editors/RecurringItem.h"

class B11ComboBox;
class CanvCalendarOpener;
class LocalizedPopupMenu;
class LocalizedStaticText;
class QFrame;
class QPushButton;
class SelectAllEditField;
class moneyfield;

// The sheet in which one recurring transaction is defined: a new one for
// myrecurID -1, else the stored row. A new editor is made for every opening
// and is deleted when it closes.
class WinEditRecurringItem : public LocalizedWindow, public EditorOpeners::RecurringEditor {
    Q_OBJECT
public:
    explicit WinEditRecurringItem(QWidget* parent = nullptr);

    B11ComboBox* CombAccountFrom = nullptr;
    B11ComboBox* CombAccountTo = nullptr;
    B11ComboBox* CombPayee = nullptr;
    moneyfield* EditField1 = nullptr;
    SelectAllEditField* EditField2 = nullptr;
    SelectAllEditField* EditField11 = nullptr;
    SelectAllEditField* EditField111 = nullptr;
    LocalizedPopupMenu* PopupMenu4 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    LocalizedStaticText* StaticText6 = nullptr;
    QFrame* Separator1 = nullptr;
    CanvCalendarOpener* CanvCalendarOpener1 = nullptr;

    void loadinitem() override;
    void loadnewitem();
    // The OK action: checks, writes, reloads the main window's page, closes.
    void saveitem();

    // The entries as the save reads them.
    RecurringItem::Entries entries() const;

    void EditField1_Open();
    bool CanvCalendarOpener1_MouseDown(int x, int y);
    void PushButton1_Action() { saveitem(); }
    void PushButton2_Action() { close(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showItem(const RecurringItem::Loaded& item);
};
