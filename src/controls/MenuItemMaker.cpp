/*
 * Makes a QAction with no parent from a caption, an icon, a tag and an enabled state. The caption
 * is looked up unless kept, then passed through menuText; one of two helpers fits the icon, and a
 * null picture sets none.
 */
#include "controls/MenuItemMaker.h"

#include "controls/AccountReportMenu.h"
#include "base/localizations.h"
#include "controls/GraphicsExtras.h"

#include <QAction>
#include <QIcon>
#include <QPainter>

namespace {

constexpr int kIconSide = 20;

QPixmap plainIcon(const QPixmap& icon) {
    // Only height counts: a 300 x 16 icon is returned unchanged.
    if (icon.isNull() || icon.height() <= kIconSide)
        return icon;
    // The whole icon is stretched into the square, so a wide one is distorted.
    QPixmap picture = GraphicsExtras::MakeNewPicture(nullptr, kIconSide, kIconSide, 32);
    QPainter g(&picture);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawPixmap(QRect(0, 0, kIconSide, kIconSide), icon, icon.rect());
    return picture;
}

QPixmap nativeIcon(const QPixmap& icon, const QPixmap& icon2x) {
    const bool doubleSize = !icon2x.isNull() && Globals::ScalingFactor() > 1.0f;
    QPixmap picture = doubleSize ? icon2x : icon;
    if (picture.isNull())
        return picture;
    // At ratio 2 the picture gets 40 x 40 pixels but still measures 20 x 20 in the menu. Smaller
    // icons are enlarged too.
    const qreal ratio = doubleSize ? 2.0 : 1.0;
    picture = picture.scaled(QSize(kIconSide, kIconSide) * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

}  // namespace

QAction* Globals::QuickMakeMenuItem(const QString& text, const QPixmap& icon, const QPixmap& icon2x, qint64 tag,
                                    bool enabled, bool keepText, bool plain) {
    const QString caption = keepText ? text : localizations::getlocalstring(text);
    auto* item = new QAction(menuText(caption));
    const QPixmap picture = plain ? plainIcon(icon) : nativeIcon(icon, icon2x);
    if (!picture.isNull())
        item->setIcon(QIcon(picture));
    item->setData(tag);
    item->setEnabled(enabled);
    return item;
}
