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
#include <QPicture>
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

double widest(const QFontMetricsF& metrics, const QStringList& lines) {
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

// The lines broken to the width, at word boundaries where a word fits and
// anywhere inside one that does not.
QStringList wrapped(const QStringList& lines, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    QStringList out;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& line : lines) {
        if (metrics.horizontalAdvance(line) <= width) {
            out << line;
            continue;
        }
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
// The size a preprinted check's fields are drawn at.
constexpr int kFieldSize = 12;
}  // namespace

QFont fittedFont(int size, bool bold) {
    QFont font = LayoutFont::font(size, bold);
    // Measured as printed: without hinting, so a width holds on paper as on
    // the screen.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

PlacedField fitText(const TextToFit& text) {
    const QFontMetricsF metrics(text.font);
    PlacedField placed;
    placed.lines = text.text.split(lineEnds());
    const QStringList kept = text.reserved.split(lineEnds());
    placed.lineStep = text.lineStep > 0 ? text.lineStep : metrics.lineSpacing();
    const double above = std::max(text.above, metrics.ascent());
    const double below = std::max(text.below, metrics.descent());
    const QRectF& room = text.room;
    const double across = std::max(room.width(), 1.0);
    const double down = std::max(room.height(), 1.0);

    double width = std::max({text.minWidth, widest(metrics, placed.lines),
                             text.reserved.isEmpty() ? 0.0 : widest(metrics, kept)});
    double scale = 1;
    if (width > across) {
        scale = across / width;
        if (scale < kSmallestScale) {
            scale = kSmallestScale;
            placed.lines = wrapped(placed.lines, text.font, across / scale);
            width = std::min(width, across / scale);
            // A room narrower than one character at half size: the lines
            // broken between characters still pass it, so the text shrinks
            // until the widest of them fits.
            const double drawn = widest(metrics, placed.lines);
            if (drawn * scale > across) {
                scale = across / drawn;
                width = drawn;
            }
        }
    }
    const auto heightOf = [&](qsizetype lineCount) {
        return above + double(lineCount - 1) * placed.lineStep + below;
    };
    const double height = heightOf(std::max(placed.lines.size(), text.reserved.isEmpty() ? 1 : kept.size()));
    if (height * scale > down)
        scale = down / height;

    // Where the box fits, the text stays where it was asked to be.
    // A right-aligned text ends at its place less the fraction of its width.
    double x = text.rightAligned ? text.at.x() - std::trunc(width) * scale : text.at.x();
    double y = text.at.y();
    x = std::max(room.left(), std::min(x, room.left() + across - width * scale));
    y = std::max(room.top() + above * scale, std::min(y, room.top() + down - (height - above) * scale));
    placed.at = QPointF(x, y);
    placed.scale = scale;
    placed.box = QRectF(x, y - above * scale, width * scale, height * scale);
    return placed;
}

void drawFitted(QPainter& g, const PlacedField& field, const QFont& font, const QColor& colour) {
    g.setFont(font);
    g.setPen(QPen(colour, 1));
    if (field.scale == 1) {
        // A whole line step from one baseline to the next, as the box was
        // measured: a step cut to whole units would let a line's descent
        // touch the next line's ascent.
        for (int i = 0; i < field.lines.size(); ++i)
            g.drawText(field.at + QPointF(0, i * field.lineStep), field.lines.at(i));
        return;
    }
    g.save();
    g.translate(field.at);
    g.scale(field.scale, field.scale);
    for (int i = 0; i < field.lines.size(); ++i)
        g.drawText(QPointF(0, i * field.lineStep), field.lines.at(i));
    g.restore();
}

PlacedField placeField(const QString& entry, const QString& shown, const QString& reserved, const QRectF& area) {
    const CheckLayout::Numbers n = CheckLayout::entryNumbers(entry);
    TextToFit text;
    text.text = shown;
    text.reserved = reserved;
    text.minWidth = n.width;
    text.font = fittedFont(kFieldSize);
    text.above = CheckLayout::kReachAbove;
    text.below = CheckLayout::kReachBelow;
    text.at = QPointF(CheckLayout::wholeUnits(n.x), CheckLayout::wholeUnits(n.y));
    text.room = area;
    return fitText(text);
}

QList<PlacedField> fieldFrames(const PageSetupText::PagePoints& page, const QStringList& entries,
                               const QHash<QString, QString>& reserved) {
    const QRectF area = PageSetupText::printableArea(page);
    QList<PlacedField> frames;
    frames.reserve(entries.size());
    for (const QString& entry : entries) {
        const QString name = CheckLayout::entryName(entry);
        frames << placeField(entry, name, reserved.value(name), area);
    }
    return frames;
}

namespace {
constexpr double kGap = 6;

// How much a frame shrinks to be held by a room: 1 where the room holds it.
double heldBy(const QRectF& frame, const QRectF& room) {
    if (room.width() <= 0 || room.height() <= 0)
        return 0;
    return std::min({1.0, room.width() / std::max(frame.width(), 1.0), room.height() / std::max(frame.height(), 1.0)});
}

// Two rooms whose frames overlap (a layout that cannot hold both apart):
// the room that starts further left or higher up ends where the other
// begins, unless another way leaves the more squeezed of the two frames more
// room: the other room ending first, or one room ending with its frame and
// the other starting beyond it. Either way the rooms no longer overlap, and
// side by side they keep the gap a plain cut keeps, so their texts never
// run together into one.
void forceApart(QRectF& a, const QRectF& frameA, QRectF& b, const QRectF& frameB) {
    using Change = std::function<void(QRectF&, QRectF&)>;
    QList<Change> ways;
    if (frameA.left() != frameB.left())
        ways << (frameA.left() < frameB.left() ? Change([](QRectF& ra, QRectF& rb) { ra.setRight(rb.left() - kGap); })
                                               : Change([](QRectF& ra, QRectF& rb) { rb.setRight(ra.left() - kGap); }));
    else if (frameA.top() != frameB.top())
        ways << (frameA.top() < frameB.top() ? Change([](QRectF& ra, QRectF& rb) { ra.setBottom(rb.top()); })
                                             : Change([](QRectF& ra, QRectF& rb) { rb.setBottom(ra.top()); }));
    else
        // At the same corner: the earlier keeps the upper half.
        ways << [](QRectF& ra, QRectF& rb) {
            const double middle = ra.top() + std::min(ra.height(), rb.height()) / 2;
            ra.setBottom(middle);
            rb.setTop(middle);
        };
    ways << [](QRectF& ra, QRectF& rb) { ra.setRight(rb.left() - kGap); }
         << [](QRectF& ra, QRectF& rb) { rb.setRight(ra.left() - kGap); }
         << [](QRectF& ra, QRectF& rb) { ra.setBottom(rb.top()); }
         << [](QRectF& ra, QRectF& rb) { rb.setBottom(ra.top()); };
    const auto after = [](const QRectF& first, QRectF& ends, QRectF& starts, bool right) {
        if (right) {
            const double edge = std::max(first.right(), starts.left());
            ends.setRight(std::min(ends.right(), edge));
            starts.setLeft(edge + kGap);
        } else {
            const double edge = std::max(first.bottom(), starts.top());
            ends.setBottom(std::min(ends.bottom(), edge));
            starts.setTop(edge);
        }
    };
    for (const bool right : {false, true}) {
        ways << [&, right](QRectF& ra, QRectF& rb) { after(frameA, ra, rb, right); }
             << [&, right](QRectF& ra, QRectF& rb) { after(frameB, rb, ra, right); };
    }
    QRectF bestA = a, bestB = b;
    double best = -1;
    for (const Change& change : ways) {
        QRectF ra = a, rb = b;
        change(ra, rb);
        const double held = std::min(heldBy(frameA, ra), heldBy(frameB, rb));
        if (held > best) {
            best = held;
            bestA = ra;
            bestB = rb;
        }
    }
    // A room cut to nothing keeps its corner.
    for (QRectF* room : {&bestA, &bestB}) {
        room->setRight(std::max(room->left(), room->right()));
        room->setBottom(std::max(room->top(), room->bottom()));
    }
    a = bestA;
    b = bestB;
}

// Two rooms made apart by the cut that takes the least from them and leaves
// each its own frame; where no cut can, they are forced apart (forceApart).
void separate(QRectF& a, const QRectF& frameA, QRectF& b, const QRectF& frameB) {
    struct Cut {
        QRectF* room;
        bool right;  // else the bottom
        double to;
        bool keepsFrame;
    };
    // A room that ends beside another keeps a little space from it where
    // its frame leaves that space, so texts do not touch.
    const auto gapped = [](double edge, double frameEnd) { return std::max(frameEnd, edge - kGap); };
    const Cut cuts[] = {{&a, true, gapped(b.left(), frameA.right()), frameA.right() <= b.left()},
                        {&a, false, b.top(), frameA.bottom() <= b.top()},
                        {&b, true, gapped(a.left(), frameB.right()), frameB.right() <= a.left()},
                        {&b, false, a.top(), frameB.bottom() <= a.top()}};
    const auto lost = [](const Cut& cut) {
        const QRectF& r = *cut.room;
        return cut.right ? (r.right() - cut.to) * r.height() : (r.bottom() - cut.to) * r.width();
    };
    const Cut* best = nullptr;
    for (const Cut& cut : cuts)
        if (cut.keepsFrame && (!best || lost(cut) < lost(*best)))
            best = &cut;
    if (!best) {
        forceApart(a, frameA, b, frameB);
        return;
    }
    if (best->right)
        best->room->setRight(std::max(best->room->left(), best->to));
    else
        best->room->setBottom(std::max(best->room->top(), best->to));
}
}  // namespace

QList<QRectF> fieldRooms(const QList<QRectF>& frames, const QRectF& area) {
    QList<QRectF> rooms;
    rooms.reserve(frames.size());
    for (const QRectF& frame : frames)
        rooms << QRectF(frame.topLeft(), QPointF(std::max(frame.right(), area.right()),
                                                 std::max(frame.bottom(), area.bottom())));
    for (qsizetype i = 0; i < rooms.size(); ++i)
        for (qsizetype j = i + 1; j < rooms.size(); ++j)
            if (rooms[i].intersects(rooms[j]))
                separate(rooms[i], frames[i], rooms[j], frames[j]);
    return rooms;
}

namespace {
// A text wider than its room, broken at the frame's width onto the lines
// the frame keeps for it (the amount in words keeps two), so it prints at
// its size in the frame the editor shows; as it was where that takes more
// lines, or more height than the room has, to be shrunk instead.
QString onFramedLines(const QString& shown, const QFont& font, const QRectF& frame, const QString& reserved,
                      const QRectF& room) {
    const QFontMetricsF metrics(font);
    const qsizetype kept = reserved.split(lineEnds()).size();
    const QStringList lines = shown.split(lineEnds());
    if (kept < 2 || widest(metrics, lines) <= room.width())
        return shown;
    const double across = std::min(frame.width(), room.width());
    const QStringList framed = wrapped(lines, font, across);
    const double height = std::max<double>(CheckLayout::kReachAbove, metrics.ascent()) +
                          double(framed.size() - 1) * metrics.lineSpacing() +
                          std::max<double>(CheckLayout::kReachBelow, metrics.descent());
    if (framed.size() > kept || widest(metrics, framed) > across || height > room.height())
        return shown;
    return framed.join(QLatin1Char('\n'));
}
}  // namespace

QList<PlacedField> placeFields(const PageSetupText::PagePoints& page, const QStringList& entries,
                               const QHash<QString, QString>& datas, const QHash<QString, QString>& reserved) {
    const QList<PlacedField> frames = fieldFrames(page, entries, reserved);
    QList<QRectF> boxes;
    for (const PlacedField& frame : frames)
        boxes << frame.box;
    const QList<QRectF> rooms = fieldRooms(boxes, PageSetupText::printableArea(page));
    const QFont font = fittedFont(kFieldSize);
    QList<PlacedField> placed;
    placed.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        TextToFit text;
        text.text = onFramedLines(CheckLayout::shownText(entries.at(i), datas), font, frames.at(i).box,
                                  reserved.value(CheckLayout::entryName(entries.at(i))), rooms.at(i));
        text.font = font;
        text.above = CheckLayout::kReachAbove;
        text.below = CheckLayout::kReachBelow;
        text.at = frames.at(i).at;
        text.room = rooms.at(i);
        placed << fitText(text);
    }
    return placed;
}

QStringList unreadableFields(const PageSetupText::PagePoints& page, const QStringList& entries,
                             const QHash<QString, QString>& datas, const QHash<QString, QString>& reserved) {
    const QList<PlacedField> placed = placeFields(page, entries, datas, reserved);
    QStringList names;
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const QString name = CheckLayout::entryName(entries.at(i));
        if (placed.at(i).scale * kFieldSize < kSmallestReadableSize && !names.contains(name))
            names << name;
    }
    return names;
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
        g.setPen(QPen(kFieldBox, 1));
        for (const PlacedField& frame : fieldFrames(page, entries, reserved))
            g.drawRect(frame.box);
    }
    const QFont font = fittedFont(kFieldSize);
    for (const PlacedField& field : placeFields(page, entries, datas, reserved))
        drawFitted(g, field, font, Qt::black);
    g.restore();
}

QString checkNumberText(qint64 number) {
    // The magnitude is taken unsigned: the smallest number has no positive
    // counterpart of its own type.
    const quint64 magnitude = number < 0 ? 0 - static_cast<quint64>(number) : static_cast<quint64>(number);
    const QString digits = QStringLiteral("%1").arg(magnitude, 4, 10, QLatin1Char('0'));
    return number < 0 ? QLatin1Char('-') + digits : digits;
}

namespace {
// The inside of the full check's frame that texts may take.
constexpr double kInsideLeft = 8;
constexpr double kInsideRight = kFullCheckWidth - 8;
constexpr double kInsideTop = 8;

// Draws the full check's texts, each fitted into its part of the check,
// and notes by name each that would print smaller than can be read, at the
// scale the whole check takes on paper.
struct FullCheckPen {
    QPainter& g;
    double onPaper = 1;
    QStringList* unreadable = nullptr;

    void note(const char* name, double printedSize) {
        const QString shown = looked(name);
        if (unreadable && printedSize * onPaper < kSmallestReadableSize && !unreadable->contains(shown))
            *unreadable << shown;
    }

    QRectF fitted(const char* name, const QString& shown, int size, bool bold, QPointF at, const QRectF& room,
                  const QColor& colour, bool rightAligned = false, double lineStep = 0) {
        TextToFit text;
        text.text = shown;
        text.font = fittedFont(size, bold);
        text.lineStep = lineStep;
        text.at = at;
        text.rightAligned = rightAligned;
        text.room = room;
        const PlacedField placed = fitText(text);
        note(name, placed.scale * size);
        drawFitted(g, placed, text.font, colour);
        return placed.box;
    }
};

// The bank line from x 15 at its top y: each picture at its size, advanced
// by its width less one, a gap of 14 after the routing and the account
// numbers; shrunk as a whole where it would pass the check's frame.
void drawBankLine(FullCheckPen& pen, const FullCheck& check, const GlyphSource& glyphs, double top) {
    struct Placed {
        QImage picture;
        double x;
    };
    QList<Placed> line;
    double x = 15;
    double end = x;
    // Only digits are printed: a blank or a dash in a stored number would
    // otherwise print as a 0 and change the number.
    const auto add = [&](const QString& code) {
        const QImage picture = glyphs ? glyphs(code) : QImage();
        if (picture.isNull())
            return;
        line.append({picture, x});
        end = std::max(end, x + picture.deviceIndependentSize().width());
        x += static_cast<int>(picture.deviceIndependentSize().width()) - 1;
    };
    const auto digits = [&](const QString& s) {
        for (const QChar c : s)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                add(QString(c));
    };
    if (!check.RoutingNumber.isEmpty()) {
        add(QStringLiteral("-1"));
        digits(check.RoutingNumber);
        add(QStringLiteral("-1"));
        x += 14;
    }
    if (!check.AccountNumber.isEmpty()) {
        digits(check.AccountNumber);
        add(QStringLiteral("-2"));
        x += 14;
    }
    digits(checkNumberText(check.CheckNumber));
    const double scale = end > kInsideRight ? (kInsideRight - 15) / (end - 15) : 1;
    // Read by people too: its pictures' height is its size.
    double height = 0;
    for (const Placed& p : line)
        height = std::max(height, p.picture.deviceIndependentSize().height());
    pen.note("Bank Line", height * scale);
    for (const Placed& p : line)
        pen.g.drawImage(QRectF(QPointF(15 + (p.x - 15) * scale, top), p.picture.deviceIndependentSize() * scale),
                        p.picture);
}
}  // namespace

namespace {
void drawFullCheck(FullCheckPen& pen, const FullCheck& check, const GlyphSource& glyphs) {
    QPainter& g = pen.g;
    const int W = kFullCheckWidth, H = kFullCheckHeight;
    g.save();
    g.setBrush(Qt::NoBrush);

    // 1: the frame
    line(g, 4, 4, W - 4, 4, kGrey170, 2);
    line(g, 4, 4, 4, H - 4, kGrey170, 2);
    line(g, 4, H - 4, W - 4, H - 4, kGrey170, 2);
    line(g, W - 4, 4, W - 4, H - 4, kGrey170, 2);

    // Each text has its part of the check: the number the top right, the
    // address the top left down to the pay-to line, the payee its line, the
    // amount its box, the words their line left of the currency word.
    // 3: the check number, right-aligned
    const QRectF number = pen.fitted("Check Number", checkNumberText(check.CheckNumber), 14, true, QPointF(530, 27),
                                     QRectF(QPointF(200, kInsideTop), QPointF(kInsideRight, 42)), Qt::black, true);

    // 4-6: the date
    setFont(g, 12, false);
    const QString dateCaption = looked("DATE");
    const int dateCaptionLeft = 400 - widthOf(g, dateCaption);
    text(g, dateCaption, dateCaptionLeft, 56, kGrey128);
    line(g, 405, 60, 530, 60);
    pen.fitted("Date", DateHelper::shortDateText(check.DateIn.date()), 12, false, QPointF(410, 56),
               QRectF(QPointF(406, number.bottom()), QPointF(kInsideRight, 59)), Qt::black);

    // 2: the company name and address, left of the number and the date
    const double addressRight = std::min<double>(number.left(), dateCaptionLeft) - 6;
    // Down to the pay-to caption, whose top is its ascent above its baseline.
    const double addressBottom = 115 - QFontMetricsF(g.font()).ascent() - 1;
    double addressTop = kInsideTop;
    const bool named = !check.MyCompanyName.isEmpty();
    if (named)
        addressTop = pen.fitted("Company Name", check.MyCompanyName, 11, true, QPointF(15, 27),
                                QRectF(QPointF(kInsideLeft, addressTop), QPointF(addressRight, 32)), Qt::black)
                         .bottom();
    if (!check.AddressIn.isEmpty())
        pen.fitted("My Address", check.AddressIn, 10, false, QPointF(15, named ? 41 : 27),
                   QRectF(QPointF(kInsideLeft, addressTop), QPointF(addressRight, addressBottom)), Qt::black, false,
                   14);

    // 7-11: pay to the order of
    setFont(g, 12, false);
    const QString payTo = looked("PAY TO THE");
    const QString orderOf = looked("ORDER OF");
    text(g, payTo, 15, 115, kGrey128);
    text(g, orderOf, 15, 130, kGrey128);
    const int L = std::max(widthOf(g, payTo), widthOf(g, orderOf));
    line(g, L + 20, 130, 400, 130);
    line(g, 400, 115, 400, 130);
    pen.fitted("Payee", check.Payee, 12, false, QPointF(L + 25, 126),
               QRectF(QPointF(L + 25, addressBottom), QPointF(398, 129)), Qt::black);

    // 12-13: the amount box
    g.setPen(QPen(Qt::black, 1));
    g.drawRect(QRectF(420, 105, 110, 26));
    pen.fitted("Amount", Formatters::formatmoney(ModDataDoers::cstb(check.AmountIn, false), false, false, QString()),
               12, false, QPointF(425, 123), QRectF(QPointF(422, 107), QPointF(528, 129)), Qt::black);

    // 14-16: the amount in words and the currency word
    line(g, 15, 155, 530, 155);
    const QRectF currency = pen.fitted("Currency", check.CurrencyWord, 12, false, QPointF(530, 151),
                                       QRectF(QPointF(300, 134), QPointF(kInsideRight, 154)), kGrey170, true);
    // Padded with stars as far as the words' own width allows.
    g.setFont(fittedFont(12));
    const int C = static_cast<int>(currency.width());
    pen.fitted("Amount Text", ModDataDoers::getwordsforNumber(check.AmountIn, &g, 485 - C), 12, false, QPointF(20, 151),
               QRectF(QPointF(15, 134), QPointF(std::max(currency.left() - 5, 20.0), 154)), Qt::black);

    // 17-19: the memo
    setFont(g, 12, false);
    const QString memoCaption = looked("MEMO");
    text(g, memoCaption, 15, 188, kGrey128);
    const int M = widthOf(g, memoCaption);
    line(g, M + 20, 192, 200, 192);
    // Shortened to its line, never shrunk.
    text(g, Formatters::getstringthatfits(&g, 175 - M, check.Memo, false), M + 25, 188, Qt::black);
    pen.note("Memo", 12);

    // 20-21: the signature
    line(g, 230, 192, 530, 192);
    setFont(g, 10, false);
    text(g, looked("AUTHORIZED SIGNATURE"), 230, 205, kGrey128);

    // 22: the bank line
    drawBankLine(pen, check, glyphs, H - 25);
    g.restore();
}
}  // namespace

void drawFullCheck(QPainter& g, const FullCheck& check, const GlyphSource& glyphs) {
    FullCheckPen pen{g};
    drawFullCheck(pen, check, glyphs);
}

double fullCheckScale(const QSizeF& room) {
    return std::clamp(std::min(room.width() / kFullCheckWidth, room.height() / kFullCheckHeight), 0.0, 1.0);
}

QStringList unreadableFullCheckFields(const FullCheck& check, const GlyphSource& glyphs, double scale) {
    // Drawn into a recording that is never shown, to measure every text as
    // printing places it.
    QPicture measured;
    QPainter g(&measured);
    QStringList names;
    FullCheckPen pen{g, scale, &names};
    drawFullCheck(pen, check, glyphs);
    return names;
}

}  // namespace CheckDrawing
