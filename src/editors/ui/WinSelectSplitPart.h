#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class alternatelistbox;

// Asks which parts of a split transaction a check is printed for: lists the
// head and every part, and hands back the IDs of the rows chosen. A new
// window is made for every question.
class WinSelectSplitPart : public QDialog {
    Q_OBJECT
public:
    explicit WinSelectSplitPart(QWidget* parent = nullptr);

    // The IDs chosen, in list order; empty when the window was cancelled.
    QList<qint64> myReturnInts;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    alternatelistbox* Listbox1 = nullptr;
    QPushButton* PushButton1 = nullptr;  // OK
    QPushButton* PushButton2 = nullptr;  // Cancel

    // Fills the list with the split of headID, shows the window modally and
    // returns the chosen IDs once it has closed.
    QList<qint64> DoShowModal(qint64 headID);
    // Fills the list (DoShowModal's first step).
    void fill(qint64 headID);
    // Takes the selected rows and closes; with nothing selected it stays.
    void TryGo();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
};
