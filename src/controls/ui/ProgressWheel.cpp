/*
 * Paints a ring of fading spokes whose brightest one a timer moves on; the timer runs only between
 * show and hide, so a wheel shown again goes on from the step it had reached.
 */
#include "controls/ui/ProgressWheel.h"

#include <QPainter>

#include <algorithm>

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Twelve steps of 80 ms make one turn in just under a second.
    turn_.setInterval(80);
    connect(&turn_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    const double outer = side / 2.0;
    g.translate(width() / 2.0, height() / 2.0);
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.5, side / 10.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The bright spoke is the current step; the ones behind it fade.
        const int behind = (step_ - i + kSpokes) % kSpokes;
        QColor color(80, 80, 80);
        // Each spoke behind loses 0.8/12 of opacity: the current one has 1.0, the one eleven
        // behind about 0.27, so none vanishes.
        color.setAlphaF(1.0 - behind * (0.8 / kSpokes));
        pen.setColor(color);
        g.setPen(pen);
        g.save();
        g.rotate(i * 360.0 / kSpokes);
        g.drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer * 0.9));
        g.restore();
    }
}

void ProgressWheel::showEvent(QShowEvent* event) {
    turn_.start();
    QWidget::showEvent(event);
}

void ProgressWheel::hideEvent(QHideEvent* event) {
    turn_.stop();
    QWidget::hideEvent(event);
}
