#include "controls/ui/LocalizedListBox.h"

#include "base/OpenCompany.h"
#include "base/Exceptions.h"
#include "controls/LayoutFont.h"
#include "base/localizations.h"
#include "controls/ColumnFit.h"
#include "controls/ControlKeys.h"
#include "controls/ui/KeyEventText.h"
#include "controls/ui/AppMenuBar.h"
#include "controls/ui/RefusalHold.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/TypingFocus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// The list a press gave the focus to, ending a refused cell edit, while that
// press is still on its way to it: the list does not take it. Forgotten
// unless the press comes at once.
QPointer<QWidget> pressEndedRefusal;

// Paints a cell as the program's lists do: the background through the list's
// events, the selection band unless they answered true, then the text.
class ListBoxDelegate : public QStyledItemDelegate {
public:
    explicit ListBoxDelegate(LocalizedListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect rect = option.rect;
        painter->save();
        painter->translate(rect.topLeft());
        painter->setClipRect(QRect(0, 0, rect.width(), rect.height()));
        ListCellGraphics g{painter, rect.width(), rect.height()};
        const bool handled = list_->paintCellBackground(g, index.row(), index.column());
        painter->restore();

        const bool selected = option.state.testFlag(QStyle::State_Selected);
        if (!handled && selected)
            painter->fillRect(rect, option.palette.brush(QPalette::Active, QPalette::Highlight));

        if (LocalizedListBox::paintCheckBox(painter, option, index, list_))
            return;
        QFont font = option.font;
        font.setBold(list_->isCellBold(index.row(), index.column()));
        const QString text = index.data(Qt::DisplayRole).toString();
        const QColor textColor =
            option.palette.color(QPalette::Active, selected && !handled ? QPalette::HighlightedText : QPalette::Text);
        const int left = list_->cellTextLeft(index.row(), index.column());
        {
            painter->save();
            painter->translate(rect.topLeft());
            painter->setClipRect(QRect(0, 0, rect.width(), rect.height()));
            painter->setFont(font);
            painter->setPen(textColor);
            const QFontMetrics metrics(font);
            const int baseline = (rect.height() - metrics.height()) / 2 + metrics.ascent();
            ListCellGraphics g{painter, rect.width(), rect.height()};
            const bool drawn = list_->paintCellText(g, index.row(), index.column(), left, baseline);
            painter->restore();
            if (drawn)
                return;
        }
        if (text.isEmpty())
            return;
        painter->save();
        painter->setFont(font);
        painter->setPen(textColor);
        const QRect textRect = rect.adjusted(left, 0, -2, 0);
        painter->drawText(textRect, list_->ColumnAlignment(index.column()) | Qt::AlignVCenter,
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
        painter->restore();
    }

private:
    LocalizedListBox* list_;
};

}  // namespace

LocalizedListBox::LocalizedListBox(QWidget* parent) : QTableView(parent) {
    setModel(&model_);
    setItemDelegate(new ListBoxDelegate(this));
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    // Column widths are the layout's: a narrow check-box column keeps its
    // width instead of the header's font-based minimum.
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->hide();
    viewport()->setMouseTracking(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { headerClicked(column); });
    // An open editor stays over its cell when the columns are fitted again
    // (a refused text the cell held for a moment may have widened one).
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (cellEditor_ && editedCell_.isValid())
            cellEditor_->setGeometry(visualRect(editedCell_));
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { raiseDoubleClick(); });
    // What the columns need is kept as the rows change, so that a change
    // measures only what it touched and a resize measures nothing again.
    connect(&model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        cellNeeds_.insert(cellNeeds_.begin() + first, size_t(last - first + 1), QVector<int>());
        // Added rows are told of together when control returns to the event
        // loop: they are fitted then, before they are first drawn.
        fitColumnWidths();
    });
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        rowsGone(first, last);
        AppMenuBar::choiceChanged();
    });
    connect(&model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                cellsChanged(topLeft, bottomRight, roles);
                // What a command may do with the chosen row can hang on its
                // cells (a row saved gets its record).
                const int chosen = ListIndex();
                if (chosen >= topLeft.row() && chosen <= bottomRight.row())
                    AppMenuBar::choiceChanged();
            });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        cellNeeds_.assign(size_t(model_.rowCount()), QVector<int>());
        forgetMeasures();
        // A reset drops the selection without telling.
        AppMenuBar::choiceChanged();
    });
    // Sorted rows are measured again where they now stand.
    connect(&model_, &QAbstractItemModel::layoutChanged, this, [this] { forgetMeasures(); });
    connect(&model_, &QAbstractItemModel::columnsInserted, this, [this] { forgetMeasures(); });
    connect(&model_, &QAbstractItemModel::columnsRemoved, this, [this] { forgetMeasures(); });
    connect(&model_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation, int first, int last) {
        for (int c = first; c <= last && c < headingNeeds_.size(); ++c)
            headingNeeds_[c] = -1;
        fitColumnWidthsLater();
    });
    connect(&model_, &ListBoxModel::cellCheckToggled, this, [this](int row, int column) {
        if (CellAction)
            CellAction(row, column);
    });
    applyRowHeight();
}

bool LocalizedListBox::paintCheckBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                     const QWidget* widget) {
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!state.isValid())
        return false;
    QStyleOptionViewItem check(option);
    check.features |= QStyleOptionViewItem::HasCheckIndicator;
    check.checkState = state.toInt() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    check.rect = widget->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, widget);
    check.state = check.state & ~QStyle::State_HasFocus;
    check.state |= check.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    widget->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    return true;
}

bool LocalizedListBox::isCellBold(int row, int column) const {
    return model_.CellBold(row, column);
}

int LocalizedListBox::cellTextLeft(int, int column) const { return 3 + ColumnAlignmentOffset(column); }

bool LocalizedListBox::HasHeading() const { return !horizontalHeader()->isHidden(); }

void LocalizedListBox::setHasHeading(bool on) {
    horizontalHeader()->setVisible(on);
    model_.setHasHeading(on);
}

void LocalizedListBox::setColumnWidths(const QList<int>& widths) {
    designWidths_ = widths;
    // The layout is judged against the width the list has now, or, for a
    // list not yet placed, the width it first shows at.
    designRoom_ = testAttribute(Qt::WA_Resized) || isVisible() ? width() : -1;
    // The fit fills the list's width itself: a header stretching its last
    // section would squeeze that column when the list scrolls sideways.
    horizontalHeader()->setStretchLastSection(widths.isEmpty());
    for (int c = 0; c < widths.size() && c < ColumnCount(); ++c)
        if (widths.at(c) >= 0)
            setColumnWidth(c, widths.at(c));
    fitColumnWidths();
}

bool LocalizedListBox::ScrollsByLayout() const {
    // Columns past the end of the layout share what is left, as "*" do.
    if (designWidths_.isEmpty() || designWidths_.size() < ColumnCount())
        return false;
    return ColumnFit::scrolls(designWidths_.mid(0, ColumnCount()), designRoom_ < 0 ? width() : designRoom_);
}

// Where a heading's or a cell's text needs to be whole, as the header and
// the list's delegate draw it.
class LocalizedListBox::CellMeasure {
public:
    explicit CellMeasure(const LocalizedListBox& list) : list_(list), plain_(list.font()), heavy_(bolded(list.font())) {}

    int need(int row, int column) {
        const ListBoxModel& rows = list_.rows();
        if (rows.IsCheckable(row, column))
            return checkNeed();
        const QString text = rows.Cell(row, column);
        if (text.isEmpty())
            return 0;
        // Whole pixels up: a text whose advance rounds down is shortened.
        const QFontMetricsF& metrics = list_.isCellBold(row, column) ? heavy_ : plain_;
        return int(std::ceil(metrics.horizontalAdvance(text))) + list_.cellTextLeft(row, column) + 2;
    }

private:
    static QFont bolded(QFont font) {
        font.setBold(true);
        return font;
    }
    int checkNeed() {
        if (checkNeed_ < 0) {
            QStyleOptionViewItem check;
            check.initFrom(&list_);
            check.rect = QRect(0, 0, 1000, list_.verticalHeader()->defaultSectionSize());
            check.features |= QStyleOptionViewItem::HasCheckIndicator;
            checkNeed_ = list_.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, &list_).right() + 2;
        }
        return checkNeed_;
    }

    const LocalizedListBox& list_;
    const QFontMetricsF plain_;
    const QFontMetricsF heavy_;
    int checkNeed_ = -1;
};

int LocalizedListBox::headingNeed(int column) const {
    if (!HasHeading())
        return 0;
    if (headingNeeds_.size() != ColumnCount())
        headingNeeds_ = QVector<int>(ColumnCount(), -1);
    int& need = headingNeeds_[column];
    if (need < 0) {
        QStyleOptionHeader option;
        option.initFrom(horizontalHeader());
        option.section = column;
        option.text = model_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        option.fontMetrics = horizontalHeader()->fontMetrics();
        need = option.text.trimmed().isEmpty()
                   ? 0
                   : style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), horizontalHeader()).width();
    }
    return need;
}

int LocalizedListBox::columnNeed(int column) {
    if (column < widestStale_.size() && widestStale_.at(column)) {
        int widest = 0;
        for (const QVector<int>& needs : cellNeeds_)
            if (column < needs.size())
                widest = std::max(widest, needs.at(column));
        widestCell_[column] = widest;
        widestStale_[column] = false;
    }
    return std::max(headingNeed(column), widestCell_.value(column));
}

void LocalizedListBox::forgetMeasures() {
    for (QVector<int>& needs : cellNeeds_)
        needs.clear();
    widestCell_ = QVector<int>(ColumnCount(), 0);
    widestStale_ = QVector<bool>(ColumnCount(), false);
    headingNeeds_.clear();
    fitColumnWidthsLater();
}

bool LocalizedListBox::measureRow(int row, CellMeasure& measure) {
    const int columns = ColumnCount();
    if (widestCell_.size() != columns) {
        widestCell_.resize(columns);
        widestStale_.resize(columns);
    }
    QVector<int>& needs = cellNeeds_[size_t(row)];
    needs.resize(columns);
    bool grew = false;
    for (int c = 0; c < columns; ++c) {
        needs[c] = measure.need(row, c);
        if (needs.at(c) > widestCell_.at(c)) {
            widestCell_[c] = needs.at(c);
            grew = true;
        }
    }
    return grew;
}

bool LocalizedListBox::measureInSight() {
    // The rows a user sees first, and those in sight now: a row scrolled
    // into view is measured as it comes, a screenful at a time, and a long
    // list is never measured whole.
    constexpr int kFirstRows = 500;
    const int rows = int(cellNeeds_.size());
    if (rows == 0 || ColumnCount() == 0)
        return false;
    bool grew = false;
    std::optional<CellMeasure> measure;
    const auto measureOnce = [&](int row) {
        if (!cellNeeds_[size_t(row)].isEmpty())
            return;
        if (!measure)
            measure.emplace(*this);
        grew |= measureRow(row, *measure);
    };
    for (int row = 0; row < rows && row < kFirstRows; ++row)
        measureOnce(row);
    const int top = rowAt(0);
    if (top < 0)
        return grew;
    // Below the last row, or before the view has laid out rows just told of,
    // there is no row at the bottom edge: a screenful at most.
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = top + viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) + 1;
    for (int row = std::max(top, kFirstRows); row < rows && row <= bottom; ++row)
        measureOnce(row);
    return grew;
}

void LocalizedListBox::cellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::CheckStateRole) &&
        !roles.contains(int(ListBoxModel::CellBoldRole)))
        return;
    const int lastRow = std::min(bottomRight.row(), int(cellNeeds_.size()) - 1);
    std::optional<CellMeasure> measure;
    for (int row = std::max(0, topLeft.row()); row <= lastRow; ++row) {
        QVector<int>& needs = cellNeeds_[size_t(row)];
        // A row not measured yet is measured when it is in sight.
        if (needs.isEmpty())
            continue;
        if (!measure)
            measure.emplace(*this);
        for (int c = std::max(0, topLeft.column()); c <= bottomRight.column() && c < needs.size(); ++c) {
            const int was = needs.at(c);
            needs[c] = measure->need(row, c);
            if (needs.at(c) > widestCell_.value(c))
                widestCell_[c] = needs.at(c);
            else if (needs.at(c) < was && was >= widestCell_.value(c) && c < widestStale_.size())
                widestStale_[c] = true;
        }
    }
    fitColumnWidthsLater();
}

void LocalizedListBox::rowsGone(int first, int last) {
    last = std::min(last, int(cellNeeds_.size()) - 1);
    if (first > last)
        return;
    for (int row = first; row <= last; ++row) {
        const QVector<int>& needs = cellNeeds_[size_t(row)];
        for (int c = 0; c < needs.size() && c < widestCell_.size(); ++c)
            if (needs.at(c) >= widestCell_.at(c))
                widestStale_[c] = true;
    }
    cellNeeds_.erase(cellNeeds_.begin() + first, cellNeeds_.begin() + last + 1);
    fitColumnWidthsLater();
}

void LocalizedListBox::fitColumnWidths() {
    // Only shares out what was measured: the rows measured are those that
    // came into sight, and only those that changed are measured again.
    if (designWidths_.isEmpty() || !isVisible())
        return;
    const int room = viewport()->width();
    if (room <= 0)
        return;
    if (designRoom_ < 0)
        designRoom_ = width();
    measureInSight();
    // Columns the layout gives no width share what the others leave.
    QList<int> design = designWidths_.mid(0, ColumnCount());
    while (design.size() < ColumnCount())
        design << ColumnFit::kShared;
    QList<int> need(design.size(), 0);
    for (int c = 0; c < design.size(); ++c) {
        if (isColumnHidden(c))
            design[c] = 0;
        if (design.at(c) != 0)
            need[c] = columnNeed(c);
    }
    const QList<int> widths = ColumnFit::share(design, need, room, ScrollsByLayout(),
                                               horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
    for (int c = 0; c < widths.size(); ++c)
        if (design.at(c) != 0 && columnWidth(c) != widths.at(c))
            setColumnWidth(c, widths.at(c));
}

void LocalizedListBox::fitColumnWidthsLater() {
    if (fitPending_)
        return;
    fitPending_ = true;
    QTimer::singleShot(0, this, [this] {
        fitPending_ = false;
        fitColumnWidths();
    });
}

bool LocalizedListBox::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize)
        fitColumnWidths();
    return QTableView::viewportEvent(event);
}

void LocalizedListBox::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0 && !designWidths_.isEmpty() && measureInSight())
        fitColumnWidths();
}

void LocalizedListBox::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forgetMeasures();
}

int LocalizedListBox::ColumnAlignmentOffset(int column) const { return alignmentOffsets_.value(column, 0); }

void LocalizedListBox::setColumnAlignmentOffset(int column, int offset) {
    alignmentOffsets_.insert(column, offset);
    forgetMeasures();
    viewport()->update();
}

Qt::Alignment LocalizedListBox::ColumnAlignment(int column) const {
    return alignments_.value(column, Qt::AlignLeft) & Qt::AlignHorizontal_Mask;
}

void LocalizedListBox::setColumnAlignment(int column, Qt::Alignment alignment) {
    alignments_.insert(column, alignment);
    viewport()->update();
}

bool LocalizedListBox::EditCell(int row, int column) {
    if (!EndEdit())
        return false;
    if (row < 0 || row >= ListCount() || column < 0 || column >= ColumnCount())
        throw OutOfBoundsException(QStringLiteral("No cell %1, %2").arg(row).arg(column));
    setListIndex(row);
    const QModelIndex index = model_.index(row, column);
    scrollTo(index);
    auto* editor = new QLineEdit(viewport());
    holdWholeTexts(editor);
    editor->setFrame(false);
    editor->setAlignment(ColumnAlignment(column));
    editor->setGeometry(visualRect(index));
    editor->setText(Cell(row, column));
    editor->installEventFilter(this);
    cellEditor_ = editor;
    editedCell_ = QPersistentModelIndex(index);
    editor->show();
    TypingFocus::moveInto(editor);
    return true;
}

bool LocalizedListBox::isEditingCell() const { return !cellEditor_.isNull(); }

QLineEdit* LocalizedListBox::cellEditor() const { return cellEditor_; }

bool LocalizedListBox::EndEdit() { return finishEdit(true); }

void LocalizedListBox::RefuseEdit() { editRefused_ = true; }

bool LocalizedListBox::finishEdit(bool keep) {
    if (!cellEditor_)
        return true;
    // Forgotten first: hiding the editor takes its focus, which would end
    // the same edit a second time.
    QLineEdit* editor = cellEditor_;
    cellEditor_ = nullptr;
    const QPersistentModelIndex cell = editedCell_;
    editedCell_ = QPersistentModelIndex();
    const QString text = editor->text();
    editor->removeEventFilter(this);
    // The list takes the focus before the editor goes: a focused widget that
    // hides passes the focus on as a Tab press to the list, which its owner
    // would take for the user's key and move on a second time. Focus the
    // user moved to another control stays there.
    if (window()->focusWidget() == editor)
        setFocus(Qt::OtherFocusReason);
    editor->hide();
    editor->deleteLater();
    // The rows may have been rebuilt under an open editor.
    if (!keep || !cell.isValid())
        return true;
    setCell(cell.row(), cell.column(), text);
    editRefused_ = false;
    // What is told as the cell is confirmed is about it, in this window,
    // wherever the click that ended the edit went.
    const RefusalHold::Ending ending(this);
    if (CellAction)
        CellAction(cell.row(), cell.column());
    if (!std::exchange(editRefused_, false))
        return true;
    // Whatever ended the edit, the user stays on the refused cell with what
    // was typed: the rows may have gone under the message that told of it.
    if (cell.isValid() && !cellEditor_ && EditCell(cell.row(), cell.column())) {
        cellEditor_->setText(text);
        cellEditor_->selectAll();
    }
    // The click on its way (on any control, in any window) does nothing.
    RefusalHold::refused(cellEditor_ ? static_cast<QWidget*>(cellEditor_) : this);
    return false;
}

bool LocalizedListBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cellEditor_.data()) {
        if (event->type() == QEvent::FocusOut) {
            // A press takes the focus before it arrives: when that ended a
            // refused edit, a press on a list goes nowhere (the refused cell
            // is open again).
            QWidget* taker = QApplication::focusWidget();
            if (!finishEdit(true) && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason &&
                qobject_cast<LocalizedListBox*>(taker)) {
                pressEndedRefusal = taker;
                QTimer::singleShot(0, QCoreApplication::instance(), [] { pressEndedRefusal = nullptr; });
            }
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = ControlKeys::keyText(*key);
            const int code = ControlKeys::code(text);
            if (code == ControlKeys::Escape.unicode()) {
                finishEdit(false);
                return true;
            }
            if (code == ControlKeys::Return.unicode() || code == ControlKeys::Enter.unicode() ||
                code == ControlKeys::Tab.unicode() || code == ControlKeys::DownArrow.unicode()) {
                if (finishEdit(true))
                    Event_KeyDown(text);
                return true;
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

int LocalizedListBox::ListIndex() const {
    if (!selectionModel())
        return -1;
    int first = -1;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (first < 0 || index.row() < first)
            first = index.row();
    return first;
}

void LocalizedListBox::setListIndex(int row) {
    if (row < 0) {
        clearSelection();
        return;
    }
    if (row >= ListCount())
        throw OutOfBoundsException(QStringLiteral("No row %1").arg(row));
    // The current cell is one the keys can move from: a hidden column (the
    // register's first) gives the arrow keys nowhere to go.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (isColumnHidden(column)) {
        for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
            const int logical = horizontalHeader()->logicalIndex(visual);
            if (!isColumnHidden(logical)) {
                column = logical;
                break;
            }
        }
    }
    const QModelIndex index = model_.index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool LocalizedListBox::Selected(int row) const {
    return selectionModel() && selectionModel()->isRowSelected(row, {});
}

void LocalizedListBox::setDefaultRowHeight(int height) {
    defaultRowHeight_ = height;
    applyRowHeight();
}

double LocalizedListBox::TextSize() const { return textSize_ > 0 ? textSize_ : LayoutFont::pixelsOf(font()); }

void LocalizedListBox::setTextSize(double pixels) {
    textSize_ = pixels;
    if (pixels > 0)
        setFont(LayoutFont::resized(font(), int(pixels)));
    applyRowHeight();
}

void LocalizedListBox::applyRowHeight() {
    const int height = defaultRowHeight_ == -1 ? static_cast<int>(TextSize() + 2) : defaultRowHeight_;
    verticalHeader()->setDefaultSectionSize(std::max(height, 1));
}

void LocalizedListBox::InvalidateCell(int row, int column) {
    viewport()->update(visualRect(model_.index(row, column)));
}

void LocalizedListBox::Refresh() { viewport()->update(); }

void LocalizedListBox::Sort() {
    if (sortedColumn_ < 0 || sortedColumn_ >= ColumnCount())
        return;
    model_.sortRows(sortedColumn_, ascending_, [this](int row1, int row2, int column, int& result) {
        return Event_CompareRows(row1, row2, column, result);
    });
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(sortedColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void LocalizedListBox::headerClicked(int column) {
    if (Event_HeaderPressed(column))
        return;
    ascending_ = column == sortedColumn_ ? !ascending_ : true;
    sortedColumn_ = column;
    Sort();
}

bool LocalizedListBox::paintCellBackground(ListCellGraphics& g, int row, int column) {
    return Event_CellBackgroundPaint(g, row, column);
}

bool LocalizedListBox::paintCellText(ListCellGraphics& g, int row, int column, int x, int y) {
    return Event_CellTextPaint(g, row, column, x, y);
}

// ---- open ----------------------------------------------------------------------

void LocalizedListBox::openEvent() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001192"));
    Event_Open();
    if (domanual)
        return;
    for (int i = 0; i <= ColumnCount() - 1; ++i)
        setHeading(i, localizations::getlocalstring(Heading(i)));
}

void LocalizedListBox::showEvent(QShowEvent* event) {
    ensureOpened();
    QTableView::showEvent(event);
    fitColumnWidths();
}

// ---- events passed to the instance ---------------------------------------------

void LocalizedListBox::Event_Open() {
    if (Open)
        Open();
}

bool LocalizedListBox::Event_CompareRows(int row1, int row2, int column, int& result) {
    return CompareRows ? CompareRows(row1, row2, column, result) : false;
}

bool LocalizedListBox::Event_KeyDown(const QString& key) { return KeyDown ? KeyDown(key) : false; }

bool LocalizedListBox::Event_MouseDown(int x, int y, bool) { return MouseDown ? MouseDown(x, y) : false; }

bool LocalizedListBox::Event_HeaderPressed(int column) { return HeaderPressed ? HeaderPressed(column) : false; }

bool LocalizedListBox::Event_CellClick(int row, int column, int x, int y) {
    return CellClick ? CellClick(row, column, x, y) : false;
}

void LocalizedListBox::Event_MouseMove(int x, int y) {
    if (MouseMove)
        MouseMove(x, y);
}

bool LocalizedListBox::Event_CellBackgroundPaint(ListCellGraphics& g, int row, int column) {
    return CellBackgroundPaint ? CellBackgroundPaint(g, row, column) : false;
}

bool LocalizedListBox::Event_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int y) {
    return CellTextPaint ? CellTextPaint(g, row, column, x, y) : false;
}

void LocalizedListBox::raiseChange() {
    if (Change)
        Change();
}

void LocalizedListBox::raiseDoubleClick() {
    if (DoubleClick)
        DoubleClick();
}

// ---- Qt events -----------------------------------------------------------------

QPoint LocalizedListBox::toControl(const QPoint& viewportPos) const { return viewport()->mapTo(this, viewportPos); }

void LocalizedListBox::keyPressEvent(QKeyEvent* event) {
    if (Event_KeyDown(ControlKeys::keyText(*event))) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void LocalizedListBox::mousePressEvent(QMouseEvent* event) {
    if (pressEndedRefusal == this) {
        pressEndedRefusal = nullptr;
        event->accept();
        return;
    }
    const QPoint at = toControl(event->position().toPoint());
    if (Event_MouseDown(at.x(), at.y(), event->button() == Qt::RightButton)) {
        keysFromClickedCell(event->position().toPoint());
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        const QRect cell = visualRect(index);
        const QPoint inCell = event->position().toPoint() - cell.topLeft();
        if (Event_CellClick(index.row(), index.column(), inCell.x(), inCell.y())) {
            keysFromClickedCell(event->position().toPoint());
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void LocalizedListBox::keysFromClickedCell(const QPoint& viewportPos) {
    // A press the owner answered itself skips the view's own handling: the
    // row it chose gets the clicked cell as the place the keys go on from
    // (read again: answering the press may have changed the rows).
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid() || isColumnHidden(index.column()) || !Selected(index.row()) || !selectionModel())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void LocalizedListBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = toControl(event->position().toPoint());
    Event_MouseMove(at.x(), at.y());
    QTableView::mouseMoveEvent(event);
}

// The commands that act on the chosen row follow it however it was chosen
// (a click, the keys, a search, a load, a deletion).
void LocalizedListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    AppMenuBar::choiceChanged();
    raiseChange();
}

void LocalizedListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    AppMenuBar::choiceChanged();
}
