#include "TextFit.h"

#include "controls/ui/LocalizedListBox.h"
#include "support/Pictures.h"
#include "support/Waits.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace {

// What a painter put down as text: the text, its font and where its
// baseline starts, in the device's coordinates.
struct DrawnText {
    QString text;
    QFont font;
    QRectF ink;  // the glyphs' box, turned as the painter was
};

class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QRectF glyphs = QFontMetricsF(item.font()).tightBoundingRect(item.text()).translated(at);
        texts << DrawnText{item.text(), item.font(), transform_.mapRect(glyphs)};
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    Type type() const override { return QPaintEngine::User; }

    QList<DrawnText> texts;

private:
    QTransform transform_;
};

// A paint device that keeps the texts painted on it, at the source
// control's size and resolution so its texts are laid out as on screen.
class TextRecorder : public QPaintDevice {
public:
    TextRecorder(const QSize& size, const QWidget* like) : size_(size), dpiX_(like->logicalDpiX()), dpiY_(like->logicalDpiY()) {}
    ~TextRecorder() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QList<DrawnText>& texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return size_.width();
            case PdmHeight: return size_.height();
            case PdmWidthMM: return int(size_.width() * 25.4 / dpiX_);
            case PdmHeightMM: return int(size_.height() * 25.4 / dpiY_);
            case PdmNumColors: return INT_MAX;
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmPhysicalDpiX: return dpiX_;
            case PdmDpiY:
            case PdmPhysicalDpiY: return dpiY_;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
            default: return 0;
        }
    }

private:
    QSize size_;
    int dpiX_;
    int dpiY_;
    mutable RecordingEngine engine_;
};

const QChar kEllipsis(0x2026);

QString describe(const QWidget* w) {
    const QString name = w->objectName();
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    return name.isEmpty() ? cls : cls + QLatin1Char(' ') + name;
}

// The part of the control its parents leave visible, in its own coordinates.
QRect unclipped(const QWidget* w) {
    QRect visible = w->rect();
    const QWidget* child = w;
    for (const QWidget* parent = w->parentWidget(); parent && !child->isWindow(); parent = parent->parentWidget()) {
        visible &= QRect(w->mapFrom(parent, QPoint(0, 0)), parent->size());
        child = parent;
    }
    return visible;
}

bool shownIn(const QWidget* w, const QWidget* window) {
    return w->isVisibleTo(window) && !unclipped(w).isEmpty();
}

// The texts a control means to show, to tell an ellipsis of its own from one
// that stands for a cut.
QStringList ownTexts(const QWidget* w) {
    QStringList out;
    if (auto* label = qobject_cast<const QLabel*>(w))
        out << label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        out << button->text();
    else if (auto* box = qobject_cast<const QGroupBox*>(w))
        out << box->title();
    else if (auto* combo = qobject_cast<const QComboBox*>(w))
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
    else if (auto* bar = qobject_cast<const QTabBar*>(w))
        for (int i = 0; i < bar->count(); ++i)
            out << bar->tabText(i);
    return out;
}

bool meantEllipsis(const QStringList& own) {
    return std::any_of(own.begin(), own.end(), [](const QString& t) { return t.contains(kEllipsis); });
}

// Draws into a recorder of the control's size and reports every text whose
// glyphs leave the room it is shown in, or that came out shortened.
void checkDrawn(TextFit& fit, const QString& where, const QWidget* like, const QSize& size, const QRect& room,
                const QStringList& own, const std::function<void(QPaintDevice&)>& draw,
                QList<QRectF>* inks = nullptr) {
    TextRecorder recorder(size.expandedTo(QSize(1, 1)), like);
    draw(recorder);
    // A glyph's ink may overhang its frame by a fraction of a pixel at the
    // edges (anti-aliasing, side bearings) without anything being cut.
    constexpr double slack = 1.0;
    const QRectF inside = QRectF(room).adjusted(-slack, -slack, slack, slack);
    for (const DrawnText& drawn : recorder.texts()) {
        const QString text = drawn.text;
        if (text.trimmed().isEmpty())
            continue;
        if (text.contains(kEllipsis) && !meantEllipsis(own)) {
            fit.fail(QStringLiteral("%1: \"%2\" is shortened (%3 px room)").arg(where, text).arg(room.width()));
            continue;
        }
        const QRectF ink = drawn.ink;
        if (inks)
            *inks << ink;
        if (ink.left() < inside.left() || ink.right() > inside.right() || ink.top() < inside.top() ||
            ink.bottom() > inside.bottom())
            fit.fail(QStringLiteral("%1: \"%2\" drawn over %3,%4 to %5,%6, shown %7,%8 to %9,%10")
                         .arg(where, text)
                         .arg(ink.left(), 0, 'f', 1)
                         .arg(ink.top(), 0, 'f', 1)
                         .arg(ink.right(), 0, 'f', 1)
                         .arg(ink.bottom(), 0, 'f', 1)
                         .arg(room.left())
                         .arg(room.top())
                         .arg(room.right() + 1)
                         .arg(room.bottom() + 1));
    }
}

void renderAlone(QWidget* w, QPaintDevice& device) { w->render(&device, QPoint(), QRegion(), QWidget::RenderFlags()); }

// How a view hands a cell of that size to its delegate.
QStyleOptionViewItem cellOption(QAbstractItemView* view, const QSize& size) {
    QStyle* style = view->style();
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.rect = QRect(QPoint(0, 0), size);
    option.widget = view;
    option.textElideMode = view->textElideMode();
    option.decorationSize = view->iconSize().isValid()
                                ? view->iconSize()
                                : QSize(style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view),
                                        style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view));
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.decorationAlignment = Qt::AlignCenter;
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.showDecorationSelected = style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, view);
    return option;
}

// Columns that would all be whole side by side are all in sight: a list
// scrolls sideways only when its texts need more than its width, or when its
// layout means it to.
void checkInSight(TextFit& fit, const QString& where, QAbstractItemView* view, QHeaderView* header,
                  const QList<int>& needs) {
    int total = 0;
    for (int need : needs)
        total += need;
    const int shown = view->viewport()->width();
    if (total <= shown && header->length() > shown)
        fit.fail(QStringLiteral("%1: the columns take %2 px and scroll sideways, though their texts need %3 of the %4 shown")
                     .arg(where)
                     .arg(header->length())
                     .arg(total)
                     .arg(shown));
}

// Every column of a list as wide as its heading and the widest cell of the
// rows in sight need, scrolled into view or not: a column squeezed to a
// pixel draws no text that could be found cut.
void checkColumns(TextFit& fit, const QString& where, LocalizedListBox* list) {
    QHeaderView* header = list->horizontalHeader();
    QAbstractItemModel* model = list->model();
    const int top = std::max(0, list->rowAt(0));
    const int bottom = list->rowAt(list->viewport()->height() - 1);
    const int last = bottom < 0 ? model->rowCount() - 1 : bottom;
    QList<int> needs;
    for (int column = 0; column < model->columnCount(); ++column) {
        // A column of no width is one the layout hides.
        const int width = list->columnWidth(column);
        if (list->isColumnHidden(column) || width == 0)
            continue;
        int columnNeed = 0;
        const QString heading = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        if (!header->isHidden() && !heading.trimmed().isEmpty()) {
            QStyleOptionHeader option;
            option.initFrom(header);
            option.text = heading;
            const int need =
                header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
            columnNeed = need;
            if (width < need)
                fit.fail(QStringLiteral("%1 column %2: %3 px wide, its heading \"%4\" needs %5")
                             .arg(where)
                             .arg(column)
                             .arg(width)
                             .arg(heading)
                             .arg(need));
        }
        // Each cell drawn by the list's own delegate in a room wider than any
        // text: what it draws must fit the column less the delegate's text
        // margins (3 px and the column's offset on the left, 2 px on the
        // right); an overhang of a pixel is slack.
        for (int row = top; row <= last && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            const QSize wide(4000, std::max(1, list->rowHeight(row)));
            TextRecorder recorder(wide, list);
            {
                QPainter painter(&recorder);
                painter.setFont(list->font());
                list->itemDelegateForIndex(index)->paint(&painter, cellOption(list, wide), index);
            }
            for (const DrawnText& drawn : recorder.texts()) {
                if (drawn.text.trimmed().isEmpty())
                    continue;
                const int need = int(std::ceil(drawn.ink.width())) + 3 + list->ColumnAlignmentOffset(column) + 2;
                columnNeed = std::max(columnNeed, need - 1);
                if (width + 1 < need)
                    fit.fail(QStringLiteral("%1 column %2: %3 px wide, \"%4\" in row %5 needs %6")
                                 .arg(where)
                                 .arg(column)
                                 .arg(width)
                                 .arg(drawn.text)
                                 .arg(row)
                                 .arg(need));
            }
        }
        needs << columnNeed;
    }
    if (!list->ScrollsByLayout())
        checkInSight(fit, where, list, header, needs);
    // With no sideways scroll bar, a column past the right edge could never
    // be seen at all.
    if (list->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && header->length() > list->viewport()->width() + 1)
        fit.fail(QStringLiteral("%1: no sideways scroll bar, yet its columns take %2 px of the %3 shown")
                     .arg(where)
                     .arg(header->length())
                     .arg(list->viewport()->width()));
}

// The columns of a list of Qt's own: each as wide as its heading and the
// cells in sight ask for, wherever they would all fit side by side.
void checkQtColumns(TextFit& fit, const QString& where, QAbstractItemView* view) {
    QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<QTableView*>(view))
        header = table->horizontalHeader();
    else if (auto* tree = qobject_cast<QTreeView*>(view))
        header = tree->header();
    if (!header || !view->model() || view->model()->rowCount() == 0)
        return;
    QList<int> needs;
    QList<int> columns;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column) || header->sectionSize(column) == 0)
            continue;
        int need = view->sizeHintForColumn(column);
        if (!header->isHidden())
            need = std::max(need, header->sectionSizeHint(column));
        needs << need;
        columns << column;
    }
    int total = 0;
    for (int need : needs)
        total += need;
    if (total > view->viewport()->width())
        return;
    for (int i = 0; i < columns.size(); ++i)
        if (header->sectionSize(columns.at(i)) < needs.at(i))
            fit.fail(QStringLiteral("%1 column %2: %3 px wide, its heading and cells ask for %4")
                         .arg(where)
                         .arg(columns.at(i))
                         .arg(header->sectionSize(columns.at(i)))
                         .arg(needs.at(i)));
    checkInSight(fit, where, view, header, needs);
}

// The cells a list shows, each painted by the list's own delegate into its
// cell: the room a cell's text has is the cell.
void checkCells(TextFit& fit, const QString& where, QAbstractItemView* view) {
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    auto* table = qobject_cast<QTableView*>(view);
    if (auto* list = qobject_cast<LocalizedListBox*>(view))
        checkColumns(fit, where, list);
    else
        checkQtColumns(fit, where, view);
    const QRect shown = view->viewport()->rect();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (table && (table->isColumnHidden(column) || table->isRowHidden(row)))
                continue;
            const QModelIndex index = model->index(row, column);
            const QRect cell = view->visualRect(index);
            if (cell.isEmpty() || !cell.intersects(shown))
                continue;
            const QStyleOptionViewItem option = cellOption(view, cell.size());
            const QString text = index.data(Qt::DisplayRole).toString();
            checkDrawn(fit, QStringLiteral("%1 row %2 column %3").arg(where).arg(row).arg(column), view, cell.size(),
                       QRect(QPoint(0, 0), cell.size()), {text}, [&](QPaintDevice& device) {
                           QPainter painter(&device);
                           painter.setFont(view->font());
                           view->itemDelegateForIndex(index)->paint(&painter, option, index);
                       });
        }
    }
}

// Every item of a pop-up menu in the field that shows the chosen one.
void checkComboItems(TextFit& fit, const QString& where, QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    QStyle* style = combo->style();
    const QRect field = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics metrics(combo->font());
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        if (text.trimmed().isEmpty())
            continue;
        int need = metrics.horizontalAdvance(text);
        if (!combo->itemIcon(i).isNull())
            need += combo->iconSize().width() + 4;
        if (need > field.width())
            fit.fail(QStringLiteral("%1: item \"%2\" needs %3 px, the field has %4")
                         .arg(where, text)
                         .arg(need)
                         .arg(field.width()));
    }
}

// An edit field scrolls a text longer than its room: its start goes out of sight.
void checkEditField(TextFit& fit, const QString& where, QLineEdit* edit, const QString& text) {
    if (text.isEmpty())
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    room = room.marginsRemoved(margins).adjusted(2, 0, -2, 0);  // the control's own side margin
    const int need = QFontMetrics(edit->font()).horizontalAdvance(text);
    if (need > room.width())
        fit.fail(QStringLiteral("%1: \"%2\" needs %3 px, the field shows %4").arg(where, text).arg(need).arg(room.width()));
}

bool isViewportOfAList(const QWidget* w) {
    auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w;
}

// A control's frame in the window, less what its parents below the window
// cut off: the part of it that can be seen and clicked. Or, for where it
// reaches, less only what a list or scroll area scrolls out of sight.
QRect frameIn(const QWidget* w, const QWidget* window, bool onlyScrolled = false) {
    QRect frame(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* parent = w->parentWidget(); parent && parent != window; parent = parent->parentWidget())
        if (!onlyScrolled || isViewportOfAList(parent))
            frame &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    return frame;
}

// What a user clicks or types into.
bool takesInput(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

QString frameText(const QRect& r) {
    return QStringLiteral("%1,%2 to %3,%4").arg(r.left()).arg(r.top()).arg(r.right() + 1).arg(r.bottom() + 1);
}

// Every label the window shows lies inside the window and over no button,
// box or field: one laid over a control hides it and takes its clicks.
void checkLabelsClear(TextFit& fit, QWidget* window, const QString& windowName, const QList<QWidget*>& shown) {
    const QRect inside = window->rect();
    for (QWidget* w : shown) {
        auto* label = qobject_cast<QLabel*>(w);
        if (!label)
            continue;
        const QRect frame = frameIn(label, window);
        const QString where = windowName + QStringLiteral(": ") + describe(label);
        // A label shortened to its frame shows the whole of its text in its
        // tooltip, as file names are shown.
        const qsizetype cut = label->text().indexOf(kEllipsis);
        if (cut >= 0 && !label->toolTip().remove(QLatin1Char('\n')).startsWith(label->text().left(cut)))
            fit.fail(QStringLiteral("%1 is shortened without its whole text in a tooltip").arg(where));
        const QRect reach = frameIn(label, window, true);
        if (!inside.contains(reach))
            fit.fail(QStringLiteral("%1 reaches past the window's edge: %2 in a window of %3 by %4")
                         .arg(where, frameText(reach))
                         .arg(inside.width())
                         .arg(inside.height()));
        for (QWidget* control : shown) {
            // A label that is part of a control (its caption) is the control's own.
            if (!takesInput(control) || control->isAncestorOf(label) || label->isAncestorOf(control))
                continue;
            const QRect both = frame & frameIn(control, window);
            if (!both.isEmpty())
                fit.fail(QStringLiteral("%1 lies over %2 at %3").arg(where, describe(control), frameText(both)));
        }
    }
}

}  // namespace

void TextFit::fail(const QString& line) {
    if (!failures_.contains(line))
        failures_ << line;
}

void TextFit::checkEditField(const QString& where, QLineEdit* edit, const QString& text) {
    ::checkEditField(*this, where, edit, text);
}

void TextFit::checkCanvas(const QString& where, const QWidget* like, const QSize& size,
                          const std::function<void(QPainter&)>& draw) {
    QList<QRectF> inks;
    QStringList texts;
    TextRecorder recorder(size.expandedTo(QSize(1, 1)), like);
    {
        QPainter painter(&recorder);
        draw(painter);
    }
    for (const DrawnText& drawn : recorder.texts())
        if (!drawn.text.trimmed().isEmpty()) {
            texts << drawn.text;
            inks << drawn.ink;
        }
    const QRectF inside = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(-1, -1, 1, 1);
    for (int i = 0; i < inks.size(); ++i) {
        const QRectF& ink = inks.at(i);
        if (texts.at(i).contains(kEllipsis))
            fail(QStringLiteral("%1: \"%2\" is shortened").arg(where, texts.at(i)));
        if (!inside.contains(ink))
            fail(QStringLiteral("%1: \"%2\" drawn over %3,%4 to %5,%6, the canvas is %7 by %8")
                     .arg(where, texts.at(i))
                     .arg(ink.left(), 0, 'f', 1)
                     .arg(ink.top(), 0, 'f', 1)
                     .arg(ink.right(), 0, 'f', 1)
                     .arg(ink.bottom(), 0, 'f', 1)
                     .arg(size.width())
                     .arg(size.height()));
        for (int j = i + 1; j < inks.size(); ++j) {
            // A text drawn again a pixel or two off itself is its shadow.
            const QPointF offset = inks.at(j).topLeft() - ink.topLeft();
            if (texts.at(i) == texts.at(j) && std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2)
                continue;
            const QRectF both = ink.intersected(inks.at(j));
            if (both.width() > 1 && both.height() > 1)
                fail(QStringLiteral("%1: \"%2\" and \"%3\" are drawn over each other").arg(where, texts.at(i), texts.at(j)));
        }
    }
}

void TextFit::checkRoom(const QString& where, const QString& text, const QFont& font, int roomWidth, int roomHeight) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    if (width > roomWidth)
        fail(QStringLiteral("%1: \"%2\" needs %3 px wide, has %4").arg(where, text).arg(width).arg(roomWidth));
    if (roomHeight > 0 && metrics.height() > roomHeight)
        fail(QStringLiteral("%1: \"%2\" needs %3 px high, has %4").arg(where, text).arg(metrics.height()).arg(roomHeight));
}

void TextFit::checkWidget(QWidget* w, const QString& where, QList<QRectF>* inks) {
    if (auto* header = qobject_cast<QHeaderView*>(w)) {
        if (header->orientation() != Qt::Horizontal || !header->model())
            return;
        QStringList headings;
        for (int i = 0; i < header->count(); ++i)
            headings << header->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        QWidget* viewport = header->viewport();
        checkDrawn(*this, where, viewport, viewport->size(), unclipped(viewport), headings,
                   [&](QPaintDevice& device) { renderAlone(viewport, device); });
        return;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        checkCells(*this, where, view);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        ::checkEditField(*this, where, edit, edit->displayText());
        return;
    }
    if (isViewportOfAList(w))
        return;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        checkComboItems(*this, where, combo);
    checkDrawn(*this, where, w, w->size(), unclipped(w), ownTexts(w),
               [&](QPaintDevice& device) { renderAlone(w, device); }, inks);
}

void TextFit::checkControls(QWidget* window, const QString& windowName) {
    QCoreApplication::processEvents();
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    // Where each label's and button's text went, in the window: two of them
    // drawn over each other leave neither readable.
    struct Placed {
        QWidget* control;
        QString where;
        QRectF ink;
    };
    QList<Placed> placed;
    QList<QWidget*> shown;
    for (QWidget* w : all) {
        if (!shownIn(w, window) || w->window() != window)
            continue;
        shown << w;
        const QString where = windowName + QStringLiteral(": ") + describe(w);
        const bool plainText = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w);
        QList<QRectF> inks;
        checkWidget(w, where, plainText ? &inks : nullptr);
        const QPointF offset = w->mapTo(window, QPoint(0, 0));
        for (const QRectF& ink : inks)
            placed << Placed{w, where, ink.translated(offset)};
    }
    // Inks that only touch (a pixel of anti-aliasing) are not drawn over each other.
    constexpr double touch = 1.0;
    for (int i = 0; i < placed.size(); ++i) {
        for (int j = i + 1; j < placed.size(); ++j) {
            const Placed& a = placed.at(i);
            const Placed& b = placed.at(j);
            if (a.control == b.control || a.control->isAncestorOf(b.control) || b.control->isAncestorOf(a.control))
                continue;
            const QRectF both = a.ink.intersected(b.ink);
            if (both.width() > touch && both.height() > touch)
                fail(QStringLiteral("%1 and %2: their texts are drawn over each other at %3,%4 (%5 by %6 px)")
                         .arg(a.where, describe(b.control))
                         .arg(both.left(), 0, 'f', 0)
                         .arg(both.top(), 0, 'f', 0)
                         .arg(both.width(), 0, 'f', 0)
                         .arg(both.height(), 0, 'f', 0));
        }
    }
    checkLabelsClear(*this, window, windowName, shown);
}

void TextFit::look(QWidget* window, const QString& name) {
    checkControls(window, name);
    window->grab().save(picturePath(name + QStringLiteral(".png")));
}

void TextFit::lookNarrowed(QWidget* window, const QString& name) {
    const QSize before = window->size();
    const int narrower = std::max(window->minimumWidth(), before.width() - 200);
    if (narrower >= before.width())
        return;
    window->resize(narrower, before.height());
    QCoreApplication::processEvents();
    const QString where = name + QStringLiteral(" narrowed");
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
        if (shownIn(view, window) && view->window() == window)
            checkCells(*this, where + QStringLiteral(": ") + describe(view), view);
    window->grab().save(picturePath(name + QStringLiteral("-narrowed.png")));
    window->resize(before);
    QCoreApplication::processEvents();
}

void TextFit::sweep(QWidget* window, const QString& name) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window, kWorkDeadlineMs))
        fail(name + QStringLiteral(": the window was never shown"));
    QCoreApplication::processEvents();
    look(window, name);
    lookNarrowed(window, name);
    int stackNumber = 0;
    for (QStackedWidget* stack : window->findChildren<QStackedWidget*>()) {
        ++stackNumber;
        // A tab panel's pages are walked through the panel, so its titles show.
        auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
        if (stack->count() < 2 || stack->window() != window)
            continue;
        const int before = stack->currentIndex();
        const QString stackName = !stack->objectName().isEmpty()               ? stack->objectName()
                                  : tabs && !tabs->objectName().isEmpty()      ? tabs->objectName()
                                                                               : QStringLiteral("stack%1").arg(stackNumber);
        for (int page = 0; page < stack->count(); ++page) {
            if (page == before)
                continue;
            if (tabs)
                tabs->setCurrentIndex(page);
            else
                stack->setCurrentIndex(page);
            if (!stack->isVisibleTo(window))
                continue;
            const QString pageName = QStringLiteral("%1-%2-%3").arg(name, stackName).arg(page);
            look(window, pageName);
            lookNarrowed(window, pageName);
        }
        if (tabs)
            tabs->setCurrentIndex(before);
        else
            stack->setCurrentIndex(before);
    }
}
