/*
 * Draws the company settings window's small pictures in code and loads its two header pictures
 * from the resources. The page list asks named() for row icons and the selection strip as it
 * paints, and gets a newly drawn pixmap each time, while the header pictures are kept after their
 * first load. The banner passes its painter to the window's Canvas1_Paint; paintHeader clears a
 * canvas and draws the picture that fits the scale factor.
 */
#include "settings/ui/CompanySettingsPictures.h"

#include "settings/ui/WinCompanySettings.h"
#include "controls/LayoutFont.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// One pixel wide is enough, as the gradient runs only downwards and the page list stretches the
// strip across its row.
QPixmap strip(int height) {
    QPixmap pixmap(1, height);
    QPainter g(&pixmap);
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0, QColor(96, 140, 206));
    fill.setColorAt(1, QColor(40, 84, 160));
    g.fillRect(0, 0, 1, height, fill);
    return pixmap;
}

// A rounded tile in the page's colour with a short mark on it.
QPixmap tile(const QColor& colour, const QString& mark, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(colour.darker(140));
    g.setBrush(colour);
    // The one-pixel outline is centred on its path, so the half-pixel inset keeps it inside the
    // pixmap: at size 32 the path runs from 0.5 to 31.5.
    g.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    // The mark takes five eighths of the tile, 20 at size 32 and 10 at size 16, but never less
    // than 6.
    g.setFont(LayoutFont::font(qMax(6, size * 5 / 8), true));
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, size, size), Qt::AlignCenter, mark);
    return pixmap;
}

struct Icon {
    QColor colour;
    QString mark;
};

const QHash<QString, Icon>& icons() {
    static const QHash<QString, Icon> all{
        {QStringLiteral("A1INFO"), {QColor(70, 130, 200), QStringLiteral("i")}},
        {QStringLiteral("A1COMPANYSETTINGS"), {QColor(90, 110, 140), QStringLiteral("C")}},
        {QStringLiteral("A1DATES"), {QColor(200, 70, 60), QStringLiteral("D")}},
        {QStringLiteral("A1dorivori"), {QColor(60, 150, 90), QStringLiteral("A")}},
        {QStringLiteral("A1personother"), {QColor(150, 100, 60), QStringLiteral("P")}},
        {QStringLiteral("A1transaction"), {QColor(120, 80, 170), QStringLiteral("T")}},
        {QStringLiteral("I8MyInfo"), {QColor(90, 110, 140), QStringLiteral("C")}},
        {QStringLiteral("I8Calendars"), {QColor(200, 70, 60), QStringLiteral("31")}},
        {QStringLiteral("Cheque"), {QColor(60, 150, 90), QStringLiteral("#")}},
        {QStringLiteral("I8Currencies"), {QColor(210, 160, 40), QStringLiteral("$")}},
        {QStringLiteral("Brannoscope32"), {QColor(40, 120, 170), QStringLiteral("B")}},
        {QStringLiteral("Brannoscope64"), {QColor(40, 120, 170), QStringLiteral("B")}},
    };
    return all;
}

}  // namespace

QPixmap CompanySettingsPictures::named(const QString& name, int size) {
    if (name == QLatin1String("selectionbgTWENTY")) return strip(20);
    if (name == QLatin1String("selectionbg48")) return strip(48);
    const auto it = icons().constFind(name);
    if (it == icons().constEnd()) return {};
    // The 64 twin is drawn at twice the size and scaled down by the painter.
    const int own = name == QLatin1String("Brannoscope64") ? 64 : 32;
    // Brannoscope64 asked for at 32 is drawn at 64, and asked for at 0 also at 64; the other names
    // give 32 in both cases.
    return tile(it->colour, it->mark, size > 0 ? (own == 64 ? size * 2 : size) : own);
}

CompanySettingsBanner::CompanySettingsBanner(WinCompanySettings* window, QWidget* parent)
    : QWidget(parent), window_(window) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CompanySettingsBanner::paintEvent(QPaintEvent*) {
    QPainter g(this);
    // window_ is used without a check, so the window must still exist whenever its banner paints.
    window_->Canvas1_Paint(g, width(), height());
}

// Outside any namespace: the resource's initialiser is a global function.
static void initSettingsResources() {
    Q_INIT_RESOURCE(settings);
}

namespace {
const QPixmap& resourcePicture(QPixmap& kept, const char* name) {
    // A load that fails leaves the pixmap null, so the next call tries again.
    if (kept.isNull()) {
        initSettingsResources();
        kept.load(QStringLiteral(":/settings/") + QLatin1String(name));
    }
    return kept;
}
}  // namespace

const QPixmap& CompanySettingsPictures::IMGCompanyTop() {
    static QPixmap kept;
    return resourcePicture(kept, "IMGCompanyTop.png");
}

const QPixmap& CompanySettingsPictures::IMGCompanyTop2x() {
    static QPixmap kept;
    return resourcePicture(kept, "IMGCompanyTop2x.png");
}

void CompanySettingsPictures::paintHeader(QPainter& g, const QSize& canvas, double factor, const QPixmap& normal,
                                          const QPixmap& twice) {
    // Source mode writes the transparent pixels over the old ones; blended in the usual mode they
    // would change nothing.
    g.setCompositionMode(QPainter::CompositionMode_Source);
    g.fillRect(QRect(QPoint(0, 0), canvas), Qt::transparent);
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (factor > 1) {
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawPixmap(QRectF(0, 0, canvas.width(), canvas.height()), twice,
                     QRectF(0, 0, twice.width(), twice.height()));
    } else {
        g.drawPixmap(QPointF(0, 0), normal);
    }
}
