/*
 * Draws a rounded frame from three pictures and seats a separate edit field on top of it.
 * SetEditField places and styles that field, and KillEditfield makes the canvas forget it. Each
 * paint draws the frame first, then lets a focused field draw its focus.
 */
#include "controls/ui/RoundedEditFieldCanvas.h"

#include "controls/ui/DateEntryPictures.h"
#include "controls/ui/EdgeLocks.h"
#include "controls/ui/RoundedEditFieldField.h"

#include <QMouseEvent>
#include <QPainter>

RoundedEditFieldCanvas::RoundedEditFieldCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void RoundedEditFieldCanvas::SetEditField(RoundedEditFieldField* field) {
    MyEditfield = field;
    if (!field)
        return;
    // x() and y() are in the parent's coordinates, so the field has to share the canvas's parent.
    // A canvas at x 100, 200 wide, puts it at 110, 160 wide, which leaves 30 free on the right.
    field->setGeometry(x() + 10, y() + 2, width() - 40, 17);
    field->setFrame(false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    field->setPalette(palette);
    field->setAutoFillBackground(true);
    resize(width(), 20);
    // Overlapping siblings stack in order; without this the canvas could cover the field.
    field->raise();
    EdgeLocks::apply(field, EdgeLocks::of(this));
}

void RoundedEditFieldCanvas::KillEditfield() { MyEditfield = nullptr; }

void RoundedEditFieldCanvas::DrawTheField(QPainter& g, bool raiseRefreshed) {
    // The pieces carry their own transparency, so no masks are applied.
    const QPixmap& left = DateEntryPictures::picture(QStringLiteral("REFLeftPic"));
    const QPixmap& middle = DateEntryPictures::picture(QStringLiteral("REFMiddlePic"));
    const QPixmap& right = DateEntryPictures::picture(QStringLiteral("REFRightPic"));
    g.drawPixmap(0, 0, left);
    g.drawPixmap(QRect(10, 0, width() - 20, middle.height()), middle, middle.rect());
    g.drawPixmap(width() - 10, 0, right);
    if (raiseRefreshed && hasrefreshed)
        hasrefreshed();
}

void RoundedEditFieldCanvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    // An ordinary repaint passes false, so hasrefreshed is not called from here.
    DrawTheField(g, false);
    if (MyEditfield && MyEditfield->HasFocus)
        MyEditfield->DrawFocus();
}

// Accepting the mouse events keeps them from passing on to the parent widget.
void RoundedEditFieldCanvas::mousePressEvent(QMouseEvent* event) { event->accept(); }
void RoundedEditFieldCanvas::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void RoundedEditFieldCanvas::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void RoundedEditFieldCanvas::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void RoundedEditFieldCanvas::enterEvent(QEnterEvent* event) { event->accept(); }
void RoundedEditFieldCanvas::leaveEvent(QEvent* event) { event->accept(); }
