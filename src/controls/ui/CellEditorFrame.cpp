/*
 * Computes where an editor goes over a list cell, without moving or resizing the editor. over()
 * compares the width of the editor's text with the room textRoom() finds for it under the current
 * style, and widens the frame by the shortfall. A combo box is measured through its inner line
 * edit.
 */
#include "controls/ui/CellEditorFrame.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {

// A line edit keeps this much clear on each side of its text, inside its
// contents and text margins.
constexpr int kLineEditSideMargin = 2;

int lineEditRoom(const QLineEdit* edit, const QRect& rect) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    // initFrom() fills in the editor's present rectangle, so the proposed one has to be set after
    // it.
    option.rect = rect;
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    return contents.marginsRemoved(edit->textMargins()).width() - 2 * kLineEditSideMargin;
}

const QLineEdit* textFieldOf(const QWidget* editor) {
    // A combo box that is not editable has no line edit and gives null, so over() leaves it at the
    // cell's width.
    if (auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->lineEdit();
    return qobject_cast<const QLineEdit*>(editor);
}

}  // namespace

int CellEditorFrame::textRoom(const QWidget* editor, int width, int height) {
    const QRect rect(0, 0, width, height);
    if (auto* combo = qobject_cast<const QComboBox*>(editor)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.rect = rect;
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const QLineEdit* edit = combo->lineEdit();
        return edit ? lineEditRoom(edit, QRect(QPoint(0, 0), field.size())) : field.width();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(editor))
        return lineEditRoom(edit, rect);
    return width;
}

QRect CellEditorFrame::over(const QWidget* editor, const QRect& cell, int height, const QRect& area) {
    // An editor taller than its cell sticks out evenly: height 24 over a cell 18 high at top 100
    // gives 100 - 3 = 97.
    QRect frame(cell.left(), cell.top() + (cell.height() - height) / 2, cell.width(), height);
    const QLineEdit* field = textFieldOf(editor);
    if (!field)
        return frame;
    const int need = QFontMetrics(field->font()).horizontalAdvance(field->text());
    const int room = textRoom(editor, cell.width(), height);
    if (need <= room)
        return frame;
    // With a cell 80 wide, room 70 and a text of 100, the width becomes 110. The area caps it, but
    // never below the cell's own width.
    const int width = std::min(cell.width() + need - room, std::max(area.width(), cell.width()));
    const Qt::Alignment alignment = QStyle::visualAlignment(field->layoutDirection(), field->alignment());
    int left = cell.left();
    // QRect::right() is the last pixel inside, hence the + 1: a cell at 50, 80 wide, ends at 129,
    // so a width of 110 starts at 20.
    if (alignment & Qt::AlignRight)
        left = cell.right() + 1 - width;
    else if (alignment & Qt::AlignHCenter)
        left = cell.left() - (width - cell.width()) / 2;
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires;
    // a frame wider than the area starts at its left edge.
    left = std::clamp(left, area.left(), std::max(area.left(), area.right() + 1 - width));
    // setLeft() keeps the right edge and so alters the width, which is why setWidth() must follow.
    frame.setLeft(left);
    frame.setWidth(width);
    return frame;
}
