/*
 * Paints a small button from one of three pictures and reports presses and clicks through
 * callbacks. The mouse handlers set medown and repaint at once; look() combines that flag with the
 * enabled state, and drawall() paints the picture it selects. The subclasses at the end differ
 * only in the picture names they pass.
 */
#include "controls/ui/CANVimagebutton.h"

#include "controls/ui/MainWindowPictures.h"

#include <QMouseEvent>
#include <QPainter>

CANVimagebutton::CANVimagebutton(const QString& normal, const QString& pressed, const QString& disabled,
                                 QWidget* parent)
    : QWidget(parent), normal_(normal), pressed_(pressed), disabled_(disabled) {
    setFixedSize(32, 24);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

CANVimagebutton::Look CANVimagebutton::look() const {
    // A listener that was never set or has been destroyed reads as null here, and then only the
    // button's own enabled state counts.
    const bool disabled = !isEnabled() || (enablelistener && !enablelistener->isEnabled());
    if (disabled)
        return Look::Disabled;
    return medown ? Look::Pressed : Look::Normal;
}

void CANVimagebutton::drawall(QPainter& g) {
    const QString& name = look() == Look::Disabled ? disabled_ : look() == Look::Pressed ? pressed_ : normal_;
    const QPixmap picture = MainWindowPictures::halfSize(name);
    g.drawPixmap(0, 0, picture);
    const int w = g.device()->width() / std::max<int>(1, int(g.device()->devicePixelRatio()));
    const int h = g.device()->height() / std::max<int>(1, int(g.device()->devicePixelRatio()));
    g.setPen(kBottomLine);
    g.drawLine(0, h - 1, w, h - 1);
}

void CANVimagebutton::paintEvent(QPaintEvent*) {
    QPainter g(this);
    drawall(g);
}

void CANVimagebutton::mousePressEvent(QMouseEvent* event) {
    medown = true;
    // repaint() draws before it returns, so the pressed picture is on screen before MouseDown
    // runs, however long that handler takes.
    repaint();
    const QPoint at = event->position().toPoint();
    if (MouseDown)
        MouseDown(at.x(), at.y());
    // Claimed in every case, so the release comes back here.
    event->accept();
}

void CANVimagebutton::mouseReleaseEvent(QMouseEvent* event) {
    medown = false;
    repaint();
    const QPoint at = event->position().toPoint();
    // Only the place of the release decides, not medown. The far edges count too: at 32 by 24, x =
    // 32 still clicks although the last pixel column is 31.
    if (at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height() && Clicked)
        Clicked();
}

void CANVimagebutton::leaveEvent(QEvent* event) {
    // Without this, a press whose release never arrives would keep the pressed picture after the
    // pointer has gone.
    medown = false;
    repaint();
    QWidget::leaveEvent(event);
}

CANVplusbutton::CANVplusbutton(QWidget* parent)
    : CANVimagebutton(QStringLiteral("PICTBIGplus"), QStringLiteral("PICTBIGplus_Pressed"),
                      QStringLiteral("PICTBIGplusdisabled"), parent) {}

CANVminusbutton::CANVminusbutton(QWidget* parent)
    : CANVimagebutton(QStringLiteral("PICTBIGminus"), QStringLiteral("PICTBIGminus_Pressed"),
                      QStringLiteral("PICTBIGminusdisabled"), parent) {}

CANVactions::CANVactions(QWidget* parent)
    : CANVimagebutton(QStringLiteral("PICTBIGAction"), QStringLiteral("PICTBIGAction_Pressed"),
                      QStringLiteral("PICTBIGActiondisabled"), parent) {}
