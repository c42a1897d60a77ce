/*
 * Tracks whether a search field has the keyboard focus and paints a picture of the rounded frame
 * around it. Gaining focus runs the base class first and then sets the flag; losing it arrives
 * through the base class's lost-focus handler, which calls the override here.
 */
#include "controls/ui/RoundedEditFieldField.h"

#include "controls/GraphicsExtras.h"
#include "controls/ui/RoundedEditFieldCanvas.h"
#include "controls/ui/DateEntryPictures.h"

#include <QFocusEvent>
#include <QPainter>

RoundedEditFieldField::RoundedEditFieldField(QWidget* parent) : SelectAllEditField(parent) {}

void RoundedEditFieldField::SetCanvas(RoundedEditFieldCanvas* canvas) { MyCanvas = canvas; }

void RoundedEditFieldField::DrawFocusInPicture(QPixmap& picture) {
    const int w = width();
    picture = GraphicsExtras::MakeNewPicture(nullptr, w + 20, 22, 32);
    if (picture.isNull())
        return;
    // The pieces' own transparency is the frame's shape.
    const QPixmap& left = DateEntryPictures::picture(QStringLiteral("REFLeftPic"));
    const QPixmap& middle = DateEntryPictures::picture(QStringLiteral("REFMiddlePic"));
    const QPixmap& right = DateEntryPictures::picture(QStringLiteral("REFRightPic"));
    QPainter g(&picture);
    // For a field 100 wide the picture is 120: left end at 0, middle stretched over 10 to 109,
    // right end at 110.
    g.drawPixmap(0, 0, left);
    g.drawPixmap(w + 10, 0, right);
    g.drawPixmap(QRect(10, 0, w, middle.height()), middle, middle.rect());
}

void RoundedEditFieldField::Event_GotFocus() {
    DrawFocus();
    HasFocus = true;
}

// Does not call the base version, so the LostFocus callback stays silent. HasFocus stays true
// while a context menu is up, as the base skips that focus loss.
void RoundedEditFieldField::raiseLostFocus() {
    EraseFocus();
    HasFocus = false;
}

void RoundedEditFieldField::focusInEvent(QFocusEvent* event) {
    SelectAllEditField::focusInEvent(event);
    Event_GotFocus();
}
