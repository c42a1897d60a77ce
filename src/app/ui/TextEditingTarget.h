#pragma once

#include "controls/CommandRouter.h"

#include <QWidget>

// The platform's text editing for the focused text control: Undo, Cut,
// Copy, Paste, Delete (the selected text) and Select All.
class TextEditingTarget : public CommandTarget {
public:
    // Null when the focus is not in a text control.
    static TextEditingTarget* forFocus(QWidget* focus);

    bool handlesMenuCommand(const QString& name) const override;
    bool runMenuCommand(const QString& name) override;

private:
    QWidget* widget_ = nullptr;
};
