/*
 * Paints the overview page from figures computed elsewhere: a chart of income and expense bars
 * above, a chart of balance changes below, then the hover label, a veil and the header. Paint
 * works out the geometry from the canvas size, and the two bar methods draw each bar and record
 * its region in the same step. The hover label then looks up the caller's region ID among the
 * regions just recorded, so it has to come after all bars. The account lists must arrive sorted by
 * amount ascending, since both charts read them from either end.
 */
#include "mainwindow/OverviewDrawing.h"

#include "base/FileFailureTexts.h"
#include "base/localizations.h"
#include "controls/LayoutFont.h"
#include "controls/GraphicsExtras.h"
#include "format/Formatters.h"
#include "format/ModDataDoers.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const QColor kLines(190, 190, 190);
const QColor kLabel(100, 100, 100);
const QColor kRed(206, 47, 47);
const QColor kGreen(158, 206, 47);

QString word(const char* text) { return localizations::getlocalstring(QString::fromLatin1(text)); }

// The locale's own number text goes to the formatter, which reads it in the
// same locale.
QString money(double value, bool plus, const QString& symbol) {
    return Formatters::formatmoney(ModDataDoers::cstb(value, false), false, plus, symbol);
}

// Measures in the painter's current font and rounds down to whole pixels, so the font must be set
// before the call.
int textWidth(const QPainter& g, const QString& text) {
    return int(QFontMetricsF(g.font()).horizontalAdvance(text));
}

// A transparency byte: 0 opaque, 255 invisible.
QColor veiled(const QColor& c, int transparency) {
    // Qt's alpha runs the other way, 255 being opaque: a transparency of 100 becomes alpha 155.
    QColor out(c);
    out.setAlpha(255 - transparency);
    return out;
}

// One vertical bar as placed: the account's name (or "Other") and magnitude.
struct Bar {
    QString label;
    double value = 0;
};

// The bars of one side: the accounts of the side's sign met from its end of
// the list, the N - 1 largest and "Other" when more than N.
QVector<Bar> sideBars(const OverviewCanvasData& data, bool expenses, int N, double& otherSum) {
    // Relies on ascending amounts. Expenses are read from the front, where the most negative
    // stand, and income from the back, so bars are met largest first and the first amount of zero
    // or of the other sign ends the side. An ID without a balance entry is passed over.
    otherSum = 0;
    QVector<Bar> met;
    const QVector<qint64>& ids = data.SortedExpenseDorivori;
    for (int k = 0; k < ids.size(); ++k) {
        const qint64 id = expenses ? ids.at(k) : ids.at(ids.size() - 1 - k);
        if (!data.MyAccountBalances)
            break;
        auto it = data.MyAccountBalances->constFind(id);
        if (it == data.MyAccountBalances->constEnd())
            continue;
        const double amount = it->balance;
        if (expenses ? !(amount < 0) : !(amount > 0))
            break;
        met.push_back({it->name, std::fabs(amount)});
    }
    // No room for even one bar, which includes the slot count of -1 for a very narrow canvas.
    if (N <= 0)
        return {};
    if (met.size() <= N)
        return met;
    // "Other" takes one of the N places. With N = 3 and amounts 100, 60, 50, 40, the first two
    // stay and otherSum becomes 90.
    QVector<Bar> shown = met.mid(0, N - 1);
    for (int i = N - 1; i < met.size(); ++i)
        otherSum += met.at(i).value;
    // Keeps the bars in descending order: 90 goes between 100 and 60. On a tie "Other" comes after
    // its equal.
    int at = 0;
    while (at < shown.size() && !(shown.at(at).value < otherSum))
        ++at;
    shown.insert(at, Bar{word("Other"), otherSum});
    return shown;
}

}  // namespace

// The width is the text plus 6 px on each side. With W = 600, a box 100 wide and the pointer at x
// 550, the right edge would reach 650, so x becomes 490. The box sits above the pointer unless the
// pointer is higher than y 50.
QRect OverviewDrawing::HoverBox(const QFont& font, const QString& text, QPoint pointer, int W) {
    const int w = int(QFontMetricsF(font).horizontalAdvance(text) + 12);
    int x = pointer.x();
    if (x + w > W - 10)
        x = W - 10 - w;
    return QRect(x, std::max(pointer.y() - 25, 25), w, 25);
}

QString OverviewDrawing::Title(const QString& companyName) {
    return companyName.isEmpty() ? word("Company Overview") : companyName + QLatin1Char(' ') + word("Overview");
}

QString OverviewDrawing::CouldNotBeReadText() {
    return FileFailureTexts::figuresNotReadText();
}

QString OverviewDrawing::Subtitle(qint64 transactions) {
    return word("Past 30 Days") + QStringLiteral(" - ") + QString::number(transactions) + QLatin1Char(' ') +
           (transactions == 1 ? word("Transaction") : word("Transactions"));
}

// Scales the bar to the share value / max of the full height and lets it grow up from bottom. The
// value must be a magnitude and max above zero. With 181 px of height, a value of 50 and a max of
// 200, h is 45.
void OverviewDrawing::DrawBar(QPainter& g, QVector<ChartRegion>& regions, const QString& symbol, int x, int top,
                              int width, int bottom, double value, double max, const QString& colour,
                              const QString& label) {
    const bool red = colour == QLatin1String("red");
    int h = int((bottom - top) * (value / max));
    // A tiny amount still gets 4 px, so it can be seen and pointed at.
    h = std::max(h, 4);
    g.fillRect(x, bottom - h, width, h, red ? kRed : kGreen);
    // The ID has to come out the same on the next paint, because the hover label is found by it.
    // The left edge tells apart bars of equal name and value; it also means that a bar moved by a
    // resize gets a new ID.
    regions.push_back({x, bottom - h, bottom, x + width, label, money(value, false, symbol),
                       label + QString::number(value) + QString::number(x)});
    g.setPen(kLabel);
    // The label is anchored 3 px outside the bar, left of a red one and right of a green one.
    if (red)
        GraphicsExtras::DrawRotatedTextMBS(g, 90, label, x - 3, bottom);
    else
        GraphicsExtras::DrawRotatedTextMBS(g, 270, label, x + width + 3, bottom - textWidth(g, label));
}

// Draws away from the centre line, to the right for a gain and to the left for a loss, leaving gap
// free on each side. With span 520, gap 5 and max 200, a value of -50 gives 255 * 0.25, cut to 63
// px; with the centre at 300 the bar covers 232 to 295.
void OverviewDrawing::DrawHorizontalBar(QPainter& g, QVector<ChartRegion>& regions, const QString& symbol,
                                        int span, int centre, int gap, int top, int height, double value, double max,
                                        const QString& label) {
    int length = int((span / 2.0 - gap) * (std::fabs(value) / max));
    length = std::max(length, 4);
    const int x = value > 0 ? centre + gap : centre - gap - length;
    g.fillRect(x, top, length, height, value < 0 ? kRed : kGreen);
    regions.push_back({x, top, top + height, x + length, label, money(value, true, symbol),
                       label + QString::number(value) + QString::number(x)});
    g.setPen(kLabel);
    // The label goes under the bar, starting or ending at the bar's inner edge.
    const int baseline = top + height + 11;
    if (value > 0)
        g.drawText(centre + gap, baseline, label);
    else
        g.drawText(centre - gap - textWidth(g, label), baseline, label);
}

void OverviewDrawing::Paint(QPainter& g, const Context& c, OverviewCanvasData& data, QVector<ChartRegion>& regions) {
    // Regions belong to one layout only. Clearing them first also leaves none behind when the page
    // returns early with unread figures.
    regions.clear();
    const int W = c.W;
    const int H = c.H;
    const int mid = half(W);
    const int S = section(H);
    const int N = slotCount(W);

    // Starts at x 1, leaving column 0 to the grey border line.
    g.fillRect(1, 0, W, H, Qt::white);
    g.setPen(QColor(210, 210, 210));
    g.drawLine(0, 0, 0, H);
    if (data.CouldNotBeRead) {
        // Empty figures would draw as a count of none and totals of .00.
        DrawHeader(g, c, CouldNotBeReadText());
        return;
    }
    g.setPen(kLines);
    g.drawLine(40, S + 71, W - 40, S + 71);
    g.drawLine(mid, 85, mid, S + 85);

    // Both captions are measured and drawn in this font; the expense text is placed so that it
    // ends 5 px left of the middle.
    g.setFont(LayoutFont::font(11));
    const QString expense = money(std::fabs(data.TotalExpense), false, c.currencySymbol) + QStringLiteral(" - ") +
                            word("Expense");
    g.drawText(mid - 5 - textWidth(g, expense), S + 85, expense);
    g.drawText(mid + 5, S + 85,
               word("Income") + QStringLiteral(" - ") + money(std::fabs(data.TotalIncome), false, c.currencySymbol));

    // Both sides' "Other" sums raise the one scale before any bar is drawn.
    double leftOther = 0;
    double rightOther = 0;
    const QVector<Bar> left = sideBars(data, true, N, leftOther);
    const QVector<Bar> right = sideBars(data, false, N, rightOther);
    // Several small accounts can add up to more than the largest single one: 60 and 50 in "Other"
    // exceed a top account of 100, so the scale becomes 110 and no bar outgrows the chart. The
    // raised value stays in data after the paint.
    data.MyMaxExpenseAmount = std::max({data.MyMaxExpenseAmount, leftOther, rightOther});
    // Bars are 35 wide at a pitch of 53. The first and largest stands outermost and the last ends
    // 5 px from the middle. For W = 600, mid is 300 and N is 4, so four bars start at 101, 154,
    // 207 and 260.
    for (int i = 0; i < left.size(); ++i)
        DrawBar(g, regions, c.currencySymbol, mid - 53 * int(left.size()) + 13 + 53 * i, 85, 35, S + 66,
                left.at(i).value, data.MyMaxExpenseAmount, QStringLiteral("red"), left.at(i).label);
    // The mirror image of the left side: four bars at W = 600 start at 464, 411, 358 and 305.
    for (int i = 0; i < right.size(); ++i)
        DrawBar(g, regions, c.currencySymbol, mid + 53 * int(right.size()) - 48 - 53 * i, 85, 35, S + 66,
                right.at(i).value, data.MyMaxExpenseAmount, QStringLiteral("green"), right.at(i).label);

    g.setPen(kLines);
    g.setFont(LayoutFont::font(11));
    g.drawLine(40, S + 134, W - 40, S + 134);
    g.drawLine(mid, S + 134, mid, 2 * S + 105);

    if (data.MyAccountBalances) {
        const QVector<qint64>& ids = data.SortedBalanceDorivori;
        int top = S + 139;
        // Gains are read from the end of the ascending list and losses below from its front, so
        // both columns have their largest change on top. Rows are 32 apart: 18 for the bar, the
        // rest for its label.
        for (int k = int(ids.size()) - 1; k >= 0; --k) {
            auto it = data.MyAccountBalances->constFind(ids.at(k));
            if (it == data.MyAccountBalances->constEnd() || !(it->balance > 0))
                continue;
            DrawHorizontalBar(g, regions, c.currencySymbol, W - 80, mid, 5, top, 18, it->balance,
                              data.MyMaxAccountChange, it->name);
            top += 32;
        }
        // The losses start again at the top, beside the gains. Zero balances get a bar in neither
        // column.
        top = S + 139;
        for (qint64 id : ids) {
            auto it = data.MyAccountBalances->constFind(id);
            if (it == data.MyAccountBalances->constEnd() || !(it->balance < 0))
                continue;
            DrawHorizontalBar(g, regions, c.currencySymbol, W - 80, mid, 5, top, 18, it->balance,
                              data.MyMaxAccountChange, it->name);
            top += 32;
        }
    }

    // An ID that matches no region of this paint, as after new figures or a resize, draws no
    // label.
    if (!c.WithinRegionID.isEmpty()) {
        for (const ChartRegion& r : regions) {
            if (r.ID != c.WithinRegionID)
                continue;
            const QString text = r.name + QStringLiteral(": ") + r.amount;
            g.setFont(LayoutFont::font(13));
            const QRect box = HoverBox(g.font(), text, c.pointer, W);
            // The saved state keeps antialiasing, the missing pen and the brush from reaching the
            // drawing that follows.
            g.save();
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(Qt::NoPen);
            g.setBrush(veiled(QColor(94, 94, 94), 100));
            // Corner arcs 15 wide and high.
            g.drawRoundedRect(QRectF(box), 7.5, 7.5);
            g.restore();
            g.setPen(Qt::white);
            g.drawText(box.x() + 6, box.y() + 18, text);
            break;
        }
    }

    // Comes after the bars and before the header, so anything reaching into the top 85 px is faded
    // while the title keeps its full strength.
    g.fillRect(1, 0, W, 85, veiled(Qt::white, 100));
    DrawHeader(g, c, Subtitle(data.NumberOfTransactions));
}

void OverviewDrawing::DrawHeader(QPainter& g, const Context& c, const QString& subtitle) {
    const QString title = Title(c.companyName);
    g.setFont(LayoutFont::font(18));
    g.setPen(QColor(170, 170, 170));
    // The measured height sets the baseline: a height of 22 puts the title at y 47 and the line
    // under it at 65.
    const int titleHeight =
        QFontMetrics(g.font()).boundingRect(QRect(0, 0, 2000, 100000), Qt::TextWordWrap, title).height();
    const int titleY = titleHeight + 25;
    g.drawText(c.W - 40 - textWidth(g, title), titleY, title);
    g.setFont(LayoutFont::font(14));
    g.setPen(QColor(120, 120, 120));
    g.drawText(c.W - 40 - textWidth(g, subtitle), titleY + 18, subtitle);
}
