#include "checks/CheckDrawing.h"

#include "base/localizations.h"
#include "controls/LayoutFont.h"
#include "checks/CheckLayout.h"
#include "format/AmountsInWords.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/ModDataDoers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace CheckDrawing {

namespace {
const QColor kBand(180, 180, 180);
const QColor kFrame(80, 80, 80);
const QColor kGrey170(170, 170, 170);
const QColor kGrey128(128, 128, 128);
const QColor kFieldBox(150, 180, 225);

void setFont(QPainter& g, int size, bool bold) {
    g.setFont(LayoutFont::font(size, bold));
}

// The drawn width of a text in the painter's font, truncated.
int widthOf(const QPainter& g, const QString& text) {
    return static_cast<int>(QFontMetricsF(g.font()).horizontalAdvance(text));
}

void text(QPainter& g, const QString& s, int x, int y, const QColor& colour) {
    g.setPen(QPen(colour, 1));
    g.drawText(QPointF(x, y), s);
}

void line(QPainter& g, int x1, int y1, int x2, int y2, const QColor& colour = Qt::black, int width = 1) {
    g.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap));
    g.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

QString looked(const char* caption) { return localizations::getlocalstring(QString::fromLatin1(caption)); }
}  // namespace

void scaleToPoints(QPainter& g) {
    if (!g.device())
        return;
    const double factor = g.device()->logicalDpiX() / 72.0;
    g.scale(factor, factor);
}

namespace {
const QRegularExpression& lineEnds() {
    static const QRegularExpression ends(QStringLiteral("\r\n|\r|\n"));
    return ends;
}

// Fields are measured as printed: without hinting, so a width holds on
// paper as on the screen.
const QFontMetricsF& fieldMetrics() {
    static const QFontMetricsF metrics = [] {
        QFont font = LayoutFont::font(12);
        font.setHintingPreference(QFont::PreferNoHinting);
        return QFontMetricsF(font);
    }();
    return metrics;
}

double widest(const QStringList& lines) {
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, fieldMetrics().horizontalAdvance(line));
    return width;
}

// The lines broken to the width, at word boundaries where a word fits and
// anywhere inside one that does not.
QStringList wrapped(const QStringList& lines, double width) {
    QStringList out;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& line : lines) {
        if (fieldMetrics().horizontalAdvance(line) <= width) {
            out << line;
            continue;
        }
        QFont font = LayoutFont::font(12);
        font.setHintingPreference(QFont::PreferNoHinting);
        QTextLayout layout(line, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine part = layout.createLine(); part.isValid(); part = layout.createLine()) {
            part.setLineWidth(width);
            out << line.mid(part.textStart(), part.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return out;
}

constexpr double kSmallestScale = 0.5;
}  // namespace

PlacedField placeField(const QString& entry, const QString& shown, const QString& reserved, double pageWidth,
                       double pageHeight) {
    const CheckLayout::Numbers n = CheckLayout::entryNumbers(entry);
    PlacedField placed;
    placed.lines = shown.split(lineEnds());
    const QStringList kept = reserved.split(lineEnds());
    const double lineStep = fieldMetrics().lineSpacing();
    const double above = std::max<double>(CheckLayout::kReachAbove, fieldMetrics().ascent());
    const double below = std::max<double>(CheckLayout::kReachBelow, fieldMetrics().descent());
    const double room = std::max(pageWidth, 1.0);
    const double roomDown = std::max(pageHeight, 1.0);

    double width = std::max({n.width, widest(placed.lines), reserved.isEmpty() ? 0.0 : widest(kept)});
    double scale = 1;
    if (width > room) {
        scale = room / width;
        if (scale < kSmallestScale) {
            scale = kSmallestScale;
            placed.lines = wrapped(placed.lines, room / scale);
            width = std::min(width, room / scale);
        }
    }
    const auto heightOf = [&](qsizetype lineCount) { return above + double(lineCount - 1) * lineStep + below; };
    const double height = heightOf(std::max(placed.lines.size(), reserved.isEmpty() ? 1 : kept.size()));
    if (height * scale > roomDown)
        scale = roomDown / height;

    // Where the box fits, the field stays at its whole-unit position.
    double x = CheckLayout::wholeUnits(n.x);
    double y = CheckLayout::wholeUnits(n.y);
    x = std::max(0.0, std::min(x, room - width * scale));
    y = std::max(above * scale, std::min(y, roomDown - (height - above) * scale));
    placed.at = QPointF(x, y);
    placed.scale = scale;
    placed.box = QRectF(x, y - above * scale, width * scale, height * scale);
    return placed;
}

QList<PlacedField> placeFields(const PageSetupText::PagePoints& page, const QStringList& entries,
                               const QHash<QString, QString>& datas, const QHash<QString, QString>& reserved) {
    QList<PlacedField> placed;
    placed.reserve(entries.size());
    for (const QString& entry : entries)
        placed << placeField(entry, CheckLayout::shownText(entry, datas),
                             reserved.value(CheckLayout::entryName(entry)), page.width, page.height);
    return placed;
}

void drawPreprinted(QPainter& g, const PageSetupText::PagePoints& page, bool editing, const QStringList& entries,
                    const QHash<QString, QString>& datas, const QHash<QString, QString>& reserved) {
    g.save();
    if (editing) {
        const double w = page.width, h = page.height, l = page.left, t = page.top;
        // Right and bottom margins are shown as wide as the left and top ones.
        for (const QRectF& band : {QRectF(0, 0, w, t), QRectF(0, 0, l, h), QRectF(w - l, 0, l, h),
                                   QRectF(0, h - t, w, t)})
            g.fillRect(band, kBand);
        g.setPen(QPen(kFrame, 1));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(l, t, w - 2 * l, h - 2 * t));
    }
    const QList<PlacedField> placed = placeFields(page, entries, datas, reserved);
    if (editing) {
        g.setPen(QPen(kFieldBox, 1));
        g.setBrush(Qt::NoBrush);
        for (const PlacedField& field : placed)
            g.drawRect(field.box);
    }
    setFont(g, 12, false);
    g.setPen(QPen(Qt::black, 1));
    const double lineStep = QFontMetricsF(g.font()).lineSpacing();
    for (const PlacedField& field : placed) {
        if (field.scale == 1) {
            // A field with line ends (an address) continues below its first line.
            QPointF at = field.at;
            for (const QString& part : field.lines) {
                g.drawText(at, part);
                at.ry() += std::trunc(lineStep);
            }
            continue;
        }
        g.save();
        g.translate(field.at);
        g.scale(field.scale, field.scale);
        for (int i = 0; i < field.lines.size(); ++i)
            g.drawText(QPointF(0, i * lineStep), field.lines.at(i));
        g.restore();
    }
    g.restore();
}

QString checkNumberText(qint64 number) {
    const QString digits = QStringLiteral("%1").arg(number < 0 ? -number : number, 4, 10, QLatin1Char('0'));
    return number < 0 ? QLatin1Char('-') + digits : digits;
}

void drawFullCheck(QPainter& g, const FullCheck& check, const GlyphSource& glyphs) {
    const int W = kFullCheckWidth, H = kFullCheckHeight;
    g.save();
    g.setBrush(Qt::NoBrush);

    // 1: the frame
    line(g, 4, 4, W - 4, 4, kGrey170, 2);
    line(g, 4, 4, 4, H - 4, kGrey170, 2);
    line(g, 4, H - 4, W - 4, H - 4, kGrey170, 2);
    line(g, W - 4, 4, W - 4, H - 4, kGrey170, 2);

    // 2: the company name and address
    QStringList block = check.AddressIn.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    const bool named = !check.MyCompanyName.isEmpty();
    if (named)
        block.prepend(check.MyCompanyName);
    for (int j = 0; j < block.size(); ++j) {
        const bool companyLine = named && j == 0;
        setFont(g, companyLine ? 11 : 10, companyLine);
        text(g, block.at(j), 15, 27 + 14 * j, Qt::black);
    }

    // 3: the check number, right-aligned
    setFont(g, 14, true);
    const QString number = checkNumberText(check.CheckNumber);
    text(g, number, 530 - widthOf(g, number), 27, Qt::black);

    // 4-6: the date
    setFont(g, 12, false);
    const QString dateCaption = looked("DATE");
    text(g, dateCaption, 400 - widthOf(g, dateCaption), 56, kGrey128);
    line(g, 405, 60, 530, 60);
    text(g, DateHelper::shortDateText(check.DateIn.date()), 410, 56, Qt::black);

    // 7-11: pay to the order of
    const QString payTo = looked("PAY TO THE");
    const QString orderOf = looked("ORDER OF");
    text(g, payTo, 15, 115, kGrey128);
    text(g, orderOf, 15, 130, kGrey128);
    const int L = std::max(widthOf(g, payTo), widthOf(g, orderOf));
    line(g, L + 20, 130, 400, 130);
    text(g, check.Payee, L + 25, 126, Qt::black);
    line(g, 400, 115, 400, 130);

    // 12-13: the amount box
    g.setPen(QPen(Qt::black, 1));
    g.drawRect(QRectF(420, 105, 110, 26));
    text(g, Formatters::formatmoney(ModDataDoers::cstb(check.AmountIn, false), false, false, QString()), 425, 123,
         Qt::black);

    // 14-16: the amount in words and the currency word
    line(g, 15, 155, 530, 155);
    const int C = widthOf(g, check.CurrencyWord);
    text(g, check.CurrencyWord, 530 - C, 151, kGrey170);
    text(g, ModDataDoers::getwordsforNumber(check.AmountIn, &g, 485 - C), 20, 151, Qt::black);

    // 17-19: the memo
    const QString memoCaption = looked("MEMO");
    text(g, memoCaption, 15, 188, kGrey128);
    const int M = widthOf(g, memoCaption);
    line(g, M + 20, 192, 200, 192);
    text(g, Formatters::getstringthatfits(&g, 175 - M, check.Memo, false), M + 25, 188, Qt::black);

    // 20-21: the signature
    line(g, 230, 192, 530, 192);
    setFont(g, 10, false);
    text(g, looked("AUTHORIZED SIGNATURE"), 230, 205, kGrey128);

    // 22: the bank line. Only digits are printed: a blank or a dash in a
    // stored number would otherwise print as a 0 and change the number.
    int x = 15;
    const auto draw = [&](const QString& code) {
        const QImage picture = glyphs ? glyphs(code) : QImage();
        if (picture.isNull())
            return;
        const QSizeF size = picture.deviceIndependentSize();
        g.drawImage(QRectF(QPointF(x, H - 25), size), picture);
        x += static_cast<int>(size.width()) - 1;
    };
    const auto digits = [&](const QString& s) {
        for (const QChar c : s)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                draw(QString(c));
    };
    if (!check.RoutingNumber.isEmpty()) {
        draw(QStringLiteral("-1"));
        digits(check.RoutingNumber);
        draw(QStringLiteral("-1"));
        x += 14;
    }
    if (!check.AccountNumber.isEmpty()) {
        digits(check.AccountNumber);
        draw(QStringLiteral("-2"));
        x += 14;
    }
    digits(checkNumberText(check.CheckNumber));
    g.restore();
}

}  // namespace CheckDrawing
