/*
 * Shows one picture unscaled: ViewImage hands it to the canvas as a pixmap, which schedules a
 * repaint, and then resizes the window to the picture.
 */
#include "controls/ui/winviewImage.h"

#include "controls/ui/EdgeLocks.h"

#include <QPainter>

ImageCanvas::ImageCanvas(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void ImageCanvas::setBackdrop(const QPixmap& picture) {
    backdrop_ = picture;
    update();
}

void ImageCanvas::paintEvent(QPaintEvent*) {
    if (backdrop_.isNull())
        return;
    QPainter g(this);
    g.drawPixmap(0, 0, backdrop_);
}

winviewImage::winviewImage(QWidget* parent) : LocalizedWindow(parent, Document) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    // Closing frees the window, so it must be created with new and its pointer not used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("View Image"));
    // These limits also bound the resize in ViewImage: a 20 by 20 picture still gets a 64 by 64
    // window.
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(600, 400);
    canvas_ = new ImageCanvas(this);
    canvas_->setObjectName(QStringLiteral("Canvas1"));
    canvas_->setGeometry(0, 0, 600, 400);
    EdgeLocks::apply(canvas_, EdgeLocks{true, true, true, true});
}

void winviewImage::ViewImage(const QImage& p) {
    if (p.isNull())
        return;
    canvas_->setBackdrop(QPixmap::fromImage(p));
    resize(p.width(), p.height());
}
