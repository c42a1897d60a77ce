#pragma once

#include "controls/ui/NewContMenu.h"

#include <QPointer>

class QLineEdit;

// A contextual menu that copies, cuts or pastes the text of one field
// through the clipboard. Its creator attaches the field and adds the rows
// "copy", "cut" and "Paste" (compared ignoring case).
class CMCopyPasteCut : public NewContMenu {
    Q_OBJECT
public:
    explicit CMCopyPasteCut(QObject* parent = nullptr);

    QPointer<QLineEdit> myeditfield;

protected:
    void raiseAction(const QString& text, const QString& tag) override;
};
