#include "mainwindow/ui/PlaceholderControl.h"

#include <QPainter>

PlaceholderControl::PlaceholderControl(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
}

void PlaceholderControl::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter g(this);
    g.fillRect(rect(), QColor(250, 250, 250));
    g.setPen(QColor(225, 225, 225));
    g.drawRect(rect().adjusted(0, 0, -1, -1));
    g.setPen(QColor(180, 180, 180));
    g.drawText(rect(), Qt::AlignCenter, objectName());
}
