/*
 * Draws a link arrow and hands presses to callbacks its owner sets. A click opens no page by
 * itself: the owner calls Gotointernetpage. An accepted press is remembered until its release.
 */
#include "app/ui/GoInternet.h"

#include "app/ui/AppPictures.h"
#include "base/OpenCompany.h"
#include "platform/PlatformServices.h"

#include <QMouseEvent>
#include <QPainter>

GoInternet::GoInternet(QWidget* parent) : CursorCanvas(parent) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003051"));
    setToolTip(QString::fromLatin1(kHelpTag));
    setFocusPolicy(Qt::NoFocus);
}

void GoInternet::Gotointernetpage(const QUrl& url) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003052"));
    Platform::services().openUrl(url);
}

void GoInternet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, AppPictures::picture(QStringLiteral("I8Arrow.png")));
}

void GoInternet::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Without a MouseDown callback the press is ignored, so Qt offers it to the parent widget.
    pressed_ = MouseDown && MouseDown(at.x(), at.y());
    event->setAccepted(pressed_);
}

void GoInternet::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    // Cleared before MouseUp runs, so a release arriving during that call is not reported again.
    pressed_ = false;
    const QPoint at = event->position().toPoint();
    if (MouseUp)
        MouseUp(at.x(), at.y());
}
