#include "controls/ui/CursorCanvas.h"

#include "app/AppCore.h"

CursorCanvas::CursorCanvas(QWidget* parent) : QWidget(parent) {}

void CursorCanvas::enterEvent(QEnterEvent* event) {
    AppCore::instance().addcurrentmethod(QStringLiteral("0001206"));
    setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

void CursorCanvas::leaveEvent(QEvent* event) {
    AppCore::instance().addcurrentmethod(QStringLiteral("0001207"));
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}
