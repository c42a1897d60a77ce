/*
 * Shows the pointing hand while the mouse is over the widget and the arrow once it leaves, then
 * passes each event to QWidget's own handler.
 */
#include "controls/ui/CursorCanvas.h"

#include "base/OpenCompany.h"

CursorCanvas::CursorCanvas(QWidget* parent) : QWidget(parent) {}

void CursorCanvas::enterEvent(QEnterEvent* event) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001206"));
    setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

void CursorCanvas::leaveEvent(QEvent* event) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001207"));
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}
