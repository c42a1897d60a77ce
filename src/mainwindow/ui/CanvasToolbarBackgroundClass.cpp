/*
 * Draws the strip's background, the year button and its label, and reports presses on the button
 * through WantsPopup. Painting and input share the Popup fields: each paint records where the
 * button was drawn, and a press is tested against that record. IsPushed picks the picture and
 * stays set from the press until HasSelectedItem() is called.
 */
#include "mainwindow/ui/CanvasToolbarBackgroundClass.h"

#include "mainwindow/MainWindowFrame.h"
#include "mainwindow/ToolbarStrip.h"
#include "controls/ui/MainWindowPictures.h"
#include "mainwindow/ui/WinMain.h"

#include <QMouseEvent>
#include <QPainter>

CanvasToolbarBackgroundClass::CanvasToolbarBackgroundClass(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CanvasToolbarBackgroundClass::openEvent() {
    // The button's place follows the arrangement the strip sits in, not the
    // system version.
    IsOnYosemiteOrNewer = MainWindowFrame::kStripUnderTitleArea;
    // Runs after the arrangement flag is set, so the callback already sees the final value.
    if (Open)
        Open();
}

void CanvasToolbarBackgroundClass::showEvent(QShowEvent* event) {
    ensureOpened();
    QWidget::showEvent(event);
}

// Without a window assigned the strip counts as inactive and is filled with the flat grey.
bool CanvasToolbarBackgroundClass::windowHasFocus() const { return MyWindow && MyWindow->HasFocus; }

void CanvasToolbarBackgroundClass::HasSelectedItem() {
    IsPushed = false;
    repaint();
}

void CanvasToolbarBackgroundClass::paintEvent(QPaintEvent*) {
    QPainter g(this);
    const int W = width();
    const int H = height();
    if (windowHasFocus()) {
        for (int i = 1; i <= H; ++i) {
            const int grey = ToolbarStrip::activeRowGrey(i, H);
            g.setPen(QColor(grey, grey, grey));
            g.drawLine(0, i, W, i);
        }
    } else {
        g.fillRect(rect(), QColor(ToolbarStrip::kInactiveGrey, ToolbarStrip::kInactiveGrey, ToolbarStrip::kInactiveGrey));
    }
    const QPixmap picture = MainWindowPictures::picture(IsPushed ? QStringLiteral("IMGPopupDown2x")
                                                                 : QStringLiteral("IMGPopup2x"));
    const auto bounds = ToolbarStrip::popupBounds(IsOnYosemiteOrNewer, picture.size());
    // Kept for mousePressEvent. Until the first paint all four are zero.
    PopupLeft = bounds.left;
    PopupTop = bounds.top;
    PopupRight = bounds.right;
    PopupBottom = bounds.bottom;
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    // The pictures are drawn at half their pixel size: one of 120 by 40 pixels covers 60 by 20.
    g.drawPixmap(QRect(bounds.left, bounds.top, picture.width() / 2, picture.height() / 2), picture);
    const QString label = WantsText ? WantsText() : QString();
    g.setPen(QColor(ToolbarStrip::kLabelGrey, ToolbarStrip::kLabelGrey, ToolbarStrip::kLabelGrey));
    // drawText with a point takes the text's baseline, not its top, hence the baseline offset.
    g.drawText(bounds.left + ToolbarStrip::kLabelDx, bounds.top + ToolbarStrip::kLabelBaselineDy, label);
}

void CanvasToolbarBackgroundClass::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const ToolbarStrip::PopupBounds bounds{int(PopupLeft), int(PopupTop), int(PopupRight), int(PopupBottom)};
    if (!ToolbarStrip::hits(bounds, at.x(), at.y())) {
        // An ignored press is offered by Qt to the parent widget, so the strip outside the button
        // does not swallow it.
        event->ignore();
        return;
    }
    event->accept();
    IsPushed = true;
    // Painted at once rather than queued, so the pressed picture is drawn before WantsPopup is
    // called, however long that call takes.
    repaint();
    if (WantsPopup)
        WantsPopup();
}
