#pragma once

#include "controls/ui/LocalizedWindow.h"

#include <QList>

class QComboBox;
class QLabel;
class QPushButton;

// Folds the chosen people into one. Made for each merge: the caller fills
// PeopleToMerge, calls LoadMergees and shows it.
class WinMergePeople : public LocalizedWindow {
    Q_OBJECT
public:
    explicit WinMergePeople(QWidget* parent = nullptr);

    QList<qint64> PeopleToMerge;

    QLabel* Label3 = nullptr;
    QComboBox* PopupMenu1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* PushButton2 = nullptr;  // Cancel
    QPushButton* PushButton1 = nullptr;  // Merge

    // Appends one row per person, tagged with the ID, and chooses row 0.
    void LoadMergees();
    // The merge; false when nothing was merged (the dialog stays open).
    bool PushButton1_Action();
    void PushButton2_Action() { close(); }

    // A new dialog for these people, loaded and shown.
    static WinMergePeople* open(const QList<qint64>& people);

private:
    bool Window_KeyDown(const QString& key);
};
