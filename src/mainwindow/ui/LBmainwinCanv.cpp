/*
 * Paints the account list and translates Qt input into the events of AccountListRows, which owns
 * the rows, selection and geometry. Each paint first has the rows laid out, then draws them one by
 * one, and draws the scroll bar last so that it lies on top. Mouse and key handlers only convert
 * coordinates, buttons and keys before passing them on. Two pieces of input state live here: the
 * unused part of a wheel turn and the press count at the last release.
 */
#include "mainwindow/ui/LBmainwinCanv.h"

#include "controls/GraphicsExtras.h"
#include "controls/LayoutFont.h"
#include "format/Formatters.h"
#include "controls/ui/EventClock.h"
#include "controls/ui/MainWindowPictures.h"
#include "data/ModPrefs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {
// The last number is opacity: 85 of 255 lets about two thirds of the background show through.
const QColor kSelection(170, 170, 170, 255 - 170);
const QColor kText(50, 50, 50);
const QColor kThumb(84, 84, 84, 255 - 84);


// The picture scaled into 20 by 20 unless it is 20 wide already.
void drawPicture(QPainter& g, const QPixmap& picture, int x, int y) {
    if (picture.isNull())
        return;
    // Width in logical units: a 40 pixel picture with a device pixel ratio of 2 counts as 20 wide
    // and is drawn unscaled.
    const double ownWidth = picture.width() / picture.devicePixelRatio();
    if (std::abs(ownWidth - 20.0) < 0.01)
        g.drawPixmap(QPointF(x, y), picture);
    else
        g.drawPixmap(QRectF(x, y, 20, 20), picture, QRectF(picture.rect()));
}
}  // namespace

LBmainwinCanv::LBmainwinCanv(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Starts from the current count, so presses made before this list existed do not count against
    // its first click.
    lastClickPresses_ = EventClock::pressesRead();
}

void LBmainwinCanv::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    // Must come before the loop, which relies on each row's Y and Height. A row at -30 with height
    // 24 ends at -6 and is skipped; one at -10 ends at 14 and is still painted, cut off by the top
    // edge.
    const int drawn = layoutRows();
    for (int i = 0; i < drawn; ++i) {
        const CanvRow& row = MyRows[size_t(i)];
        // Rows above the top keep their recorded place; nothing of them shows.
        if (row.Y + row.Height < 0)
            continue;
        CellTextPaint(g, i, int(row.Y));
    }
    DrawScrollBar(g);
}

int LBmainwinCanv::CellTextPaint(QPainter& g, qint64 index, int y) {
    const CanvRow& row = MyRows[size_t(index)];
    const RowKind kind = kindOf(row);
    const int h = heightOf(kind);
    const int w = width();
    // Filled first, so that text, icon and badge are drawn over the highlight.
    if (index == ListIndex())
        g.fillRect(QRect(0, y, w, h), kSelection);
    // Set before anything is measured: the balance width and the shortening of the name both
    // depend on the painter's current font.
    g.setFont(LayoutFont::font(12, kind == RowKind::Association));
    if (kind == RowKind::Special) {
        // Special rows have no balance, so a balance width of 0 is passed.
        const Placement p = place(index, y, 0, false);
        g.setPen(kText);
        g.drawText(QPoint(p.nameX, p.nameBaseline), Formatters::getstringthatfits(&g, p.nameWidth, row.GetCell(0), false));
        QString picture;
        // Upper-cased so that the comparisons below ignore the tag's case.
        const QString tag = RowTags::asText(row.RowTag).toUpper();
        if (tag == QLatin1String("SEARCHROW"))
            picture = QStringLiteral("IMGSearch");
        else if (tag == QLatin1String("RECURRING"))
            picture = QStringLiteral("IMGReload");
        else if (tag == QLatin1String("PEOPLE"))
            picture = QStringLiteral("IMGPeople");
        else
            picture = QStringLiteral("icon_32x32");
        // Any ratio above 1, such as 1.25, takes the larger picture; the draw below fits it into
        // 20 by 20 either way.
        if (scalingFactor() > 1.0)
            picture += QStringLiteral("2x");
        const QPixmap pix = MainWindowPictures::picture(picture);
        if (!pix.isNull())
            g.drawPixmap(QRectF(p.iconX, p.iconY, 20, 20), pix, QRectF(pix.rect()));
        if (tag == QLatin1String("RECURRING")) {
            // Without the callback the count is 0, and a count below 1 draws no badge.
            const qint64 count = WantsRecurAmount ? WantsRecurAmount() : 0;
            if (count >= 1)
                GraphicsExtras::DrawCircleText(g, QString::number(count), p.badgeRight, p.badgeTop, index == ListIndex());
        }
        return h;
    }
    // A row with no entry in additionalrowinfo shows its highlight at most, and no text.
    if (index >= additionalrowinfo.size())
        return h;
    QString balance;
    int balanceWidth = 0;
    if (kind == RowKind::Account) {
        // An account with no cached balance gets an empty text of width 0. Once balances arrive,
        // balancesArrived() schedules the repaint that shows them.
        balance = CachedBalances.value(int(index));
        balanceWidth = int(std::trunc(g.fontMetrics().horizontalAdvance(balance)));
    }
    const bool icons = ModPrefs::ShowAccountIcons;
    // Placement needs the measured balance, so it can only be worked out here.
    const Placement p = place(index, y, balanceWidth, icons);
    if (kind == RowKind::Account) {
        if (!balance.isEmpty()) {
            g.setPen(ModPrefs::GetColor(isNegativeBalance(balance) ? "negativebalance" : "positivebalance"));
            g.drawText(QPoint(p.balanceX, p.balanceBaseline), balance);
        }
        // A negative iconX means the row has no place for an icon.
        if (icons && p.iconX >= 0)
            drawPicture(g, MainWindowPictures::picture(GetAccountIconName(index, scalingFactor())), p.iconX, p.iconY);
    }
    g.setPen(kText);
    g.drawText(QPoint(p.nameX, p.nameBaseline), Formatters::getstringthatfits(&g, p.nameWidth, row.GetCell(0), false));
    return h;
}

void LBmainwinCanv::DrawScrollBar(QPainter& g) {
    // Settles whether there is a thumb at all; scrollBarY and scrollBarHeight are read only after
    // it returns true.
    if (!layoutScrollBar())
        return;
    g.setPen(Qt::NoPen);
    g.setBrush(kThumb);
    // The thumb is 8 wide and keeps 2 clear of the right edge: in a list 200 wide it runs from 190
    // to 198.
    g.drawRoundedRect(QRectF(width() - 10, scrollBarY + 2, 8, scrollBarHeight - 4), 5, 5);
}

void LBmainwinCanv::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    Event_MouseDown(at.x(), at.y(), event->button() == Qt::RightButton);
    event->accept();
}

// The second press of a double click is a press like any other: the list
// times its double clicks itself, between releases.
void LBmainwinCanv::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void LBmainwinCanv::mouseMoveEvent(QMouseEvent* event) {
    // Only moves with a button held count as drags.
    if (event->buttons() == Qt::NoButton)
        return;
    const QPoint at = event->position().toPoint();
    Event_MouseDrag(at.x(), at.y());
}

void LBmainwinCanv::mouseReleaseEvent(QMouseEvent* event) {
    // Two clicks on a row with a press anywhere else between them (a
    // button, another window) are two clicks, however soon they come: the
    // second must not open the row's editor.
    const quint64 presses = EventClock::pressesRead();
    // The click's own press accounts for a difference of 1. With 7 stored, a second click here
    // reads 8 and may pair with the first; a press elsewhere in between makes it 9, and the
    // pairing is dropped.
    if (presses - lastClickPresses_ > 1)
        lastclickrow = -2;  // matches no row, not even the empty space
    lastClickPresses_ = presses;
    const QPoint at = event->position().toPoint();
    Event_MouseUp(at.x(), at.y());
}

void LBmainwinCanv::wheelEvent(QWheelEvent* event) {
    // One notch (120) down is one unit; a notch down shows rows further down.
    wheelRest_ += -event->angleDelta().y();
    // Division rounds toward zero and the rest is carried over, so fine-grained wheels add up in
    // both directions: three steps of 50 make 150, which gives one unit and leaves 30.
    const int units = wheelRest_ / 120;
    wheelRest_ -= units * 120;
    if (units != 0)
        Event_MouseWheel(units);
    event->ignore();
}

void LBmainwinCanv::keyPressEvent(QKeyEvent* event) {
    Key key = Key::Other;
    if (event->key() == Qt::Key_Down)
        key = Key::Down;
    else if (event->key() == Qt::Key_Up)
        key = Key::Up;
    // The list is told of other keys as well, but only those go on to QWidget; the arrows stop
    // here.
    Event_KeyDown(key);
    if (key == Key::Other)
        QWidget::keyPressEvent(event);
}
