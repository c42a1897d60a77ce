#pragma once

#include "base/EditorOpeners.h"
#include "controls/ui/LocalizedWindow.h"

class LocalizedPushButton;
class LocalizedStaticText;
class QLabel;
class SelectAllEditField;

// "Edit Association": gives an association a new name on all its accounts.
// One shared sheet, gone when it closes.
class WinEditAssociation : public LocalizedWindow, public EditorOpeners::AssociationEditor {
    Q_OBJECT
public:
    // The shared sheet, made when none is open.
    static WinEditAssociation* instance();
    static WinEditAssociation* existing();

    QLabel* StaticText1 = nullptr;
    LocalizedStaticText* StaticText21 = nullptr;
    LocalizedStaticText* StaticText211 = nullptr;
    LocalizedStaticText* StaticText2 = nullptr;
    SelectAllEditField* EditField1 = nullptr;
    LocalizedPushButton* PushButton1 = nullptr;
    LocalizedPushButton* PushButton2 = nullptr;

    void loadassociation(const QString& name) override;
    void PushButton1_Action();
    void PushButton2_Action() { close(); }

private:
    explicit WinEditAssociation(QWidget* parent = nullptr);
    // The name renamed: the label shows it, shortened where it is too long
    // for its line.
    QString loadedName_;
};
