#pragma once

#include "controls/ui/SelectAllEditField.h"

#include <QPointer>

class LBSplitEditor;

// The split list's text cell editor (Amount, Num and Memo): every change of
// its text goes straight into the cell; Return, Enter and Escape end the
// edit, Tab and the arrow keys the preference allows move it.
class SPLTtexteditor : public SelectAllEditField {
    Q_OBJECT
public:
    explicit SPLTtexteditor(QWidget* parent = nullptr);

    QPointer<LBSplitEditor> mylisttrns;
    bool loadingme = false;
    int column = -1;  // the cell it was last opened for: it writes there only

    // Answers true when the key was dealt with here.
    bool handleKey(int code, bool shift);
    void TextChange();

protected:
    bool Event_KeyDown(const QString& key) override;
    bool event(QEvent* event) override;
};
