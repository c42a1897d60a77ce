#pragma once

#include <QComboBox>
#include <QPointer>

class LBSplitEditor;

// The split list's combo cell editor (Payee, From Account, Pmt Meth.): the
// cell takes the first entry the typed text completes to, with its tag, or
// the typed text with -1; keys as in the text editor, except that the down
// arrow stays in the box unless the preference is 1 or 3.
class SPLTcomboeditor : public QComboBox {
    Q_OBJECT
public:
    explicit SPLTcomboeditor(QWidget* parent = nullptr);

    QPointer<LBSplitEditor> mylisttrns;
    bool loadingme = false;
    qint64 itemtype = 0;  // 1 people, 0 accounts, 3 payment methods
    // The cell the editor was last opened for: what it says reaches that
    // cell only, however late Qt reports it (the box settles its text when
    // the focus leaves it, after a key has moved the edit on).
    int column = -1;

    // The entry the typed text chooses: an entry equal to it (case ignored)
    // wins, else the first that begins with it. False for empty text or no
    // entry; id and name are then left alone. An entry without a tag reads 0.
    bool findrowfromname(qint64& id, QString& name) const;
    void DoConfirmInput();
    void TextChanged();
    bool handleKey(int code, bool shift);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
