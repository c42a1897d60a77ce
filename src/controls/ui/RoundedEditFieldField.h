#pragma once

#include "controls/ui/SelectAllEditField.h"

#include <QPixmap>
#include <QPointer>

class RoundedEditFieldCanvas;

// The text field inside a rounded search frame: a select-all field that
// remembers whether it has the keyboard focus. No focus ring is drawn.
class RoundedEditFieldField : public SelectAllEditField {
    Q_OBJECT
public:
    explicit RoundedEditFieldField(QWidget* parent = nullptr);

    QPointer<RoundedEditFieldCanvas> MyCanvas;
    bool UseRoundedFocusRing = false;  // set by owners; nothing reads it
    bool HasFocus = false;

    void SetCanvas(RoundedEditFieldCanvas* canvas);
    void DrawFocus() {}
    void EraseFocus() {}
    // A frame-shaped picture as wide as the field plus its ends, 22 high.
    void DrawFocusInPicture(QPixmap& picture);

protected:
    virtual void Event_GotFocus();
    // The lost focus the select-all field passes on; kept from the owner.
    void raiseLostFocus() override;
    void focusInEvent(QFocusEvent* event) override;
};
