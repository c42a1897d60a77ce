/*
 * Paints the account tree inside a list box. For each cell a delegate asks the list for the
 * background, then tries the check box, then the name column's own painting, and falls back to
 * plain elided text. The mode the host sets fixes the columns, and the selection mode also
 * shortens names to fit. Text and icon positions come from placeText, which both the painting and
 * cellTextLeft use, so the reported text start agrees with the drawn one.
 */
#include "controls/ui/LBmainwin.h"

#include "controls/GraphicsExtras.h"
#include "format/Formatters.h"
#include "controls/ui/MainWindowPictures.h"
#include "data/ModPrefs.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Background through the list, then the check box where the cell has one,
// then the name column through the list, the other cells as plain text.
class TreeDelegate : public QStyledItemDelegate {
public:
    explicit TreeDelegate(LBmainwin* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect rect = option.rect;
        painter->save();
        // The list's paint methods count from 0,0 at the cell's corner. The clip is set after the
        // move, so it is in the same coordinates; the restore gives the check box the view's
        // coordinates back.
        painter->translate(rect.topLeft());
        painter->setClipRect(QRect(0, 0, rect.width(), rect.height()));
        ListCellGraphics g{painter, rect.width(), rect.height()};
        list_->paintCellBackground(g, index.row(), index.column());
        painter->restore();

        if (LocalizedListBox::paintCheckBox(painter, option, index, list_))
            return;
        QFont font = option.font;
        font.setBold(index.data(ListBoxModel::CellBoldRole).toBool());
        painter->save();
        painter->translate(rect.topLeft());
        painter->setClipRect(QRect(0, 0, rect.width(), rect.height()));
        painter->setFont(font);
        // The answer is true even for a name cell with nothing to draw, so the plain text below
        // never lands on the name column.
        const bool drawn = list_->CellTextPaint(*painter, index.row(), index.column(), rect.width());
        painter->restore();
        if (drawn)
            return;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.trimmed().isEmpty())
            return;
        painter->save();
        painter->setFont(font);
        painter->setPen(QColor(25, 25, 26));
        // The 5 pixels are the margins, 3 left and 2 right: a cell 100 wide leaves 95 for the
        // text.
        painter->drawText(rect.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width() - 5));
        painter->restore();
    }

private:
    LBmainwin* list_;
};

}  // namespace

// LocalizedListBox is the first base, so rows() is ready when AccountTreeRows is built from it.
LBmainwin::LBmainwin(QWidget* parent) : LocalizedListBox(parent), AccountTreeRows(rows()) {
    setItemDelegate(new TreeDelegate(this));
    setDefaultRowHeight(20);
}

void LBmainwin::setSetupMode() {
    setColumnCount(2);
    isforsetup = true;
    isforselection = false;
}

void LBmainwin::setSelectionMode() {
    setColumnCount(2);
    rows().setColumnType(0, ListBoxModel::TypeCheckBox);
    isforselection = true;
    isforsetup = false;
}

QPixmap LBmainwin::GetAccountIcon(qint64 row) const {
    const QString name = GetAccountIconName(row);
    return name.isEmpty() ? QPixmap() : MainWindowPictures::picture(name);
}

bool LBmainwin::Event_CellBackgroundPaint(ListCellGraphics& g, int row, int) {
    g.painter->fillRect(QRect(0, 0, g.Width, g.Height), QColor(219, 223, 230));
    if (row == ListIndex()) {
        const QPixmap band = MainWindowPictures::picture(QStringLiteral("GraySelected20"));
        // A strip 1 pixel wide and 20 high is stretched across the cell; a null picture leaves the
        // plain fill.
        if (!band.isNull())
            g.painter->drawPixmap(QRectF(0, 0, g.Width, g.Height), band, QRectF(0, 0, 1, 20));
    }
    return true;
}

int LBmainwin::cellTextLeft(int row, int column) const {
    if (column != nameColumn())
        return LocalizedListBox::cellTextLeft(row, column);
    return placeText(row, ModPrefs::ShowAccountIcons).textX;
}

bool LBmainwin::CellTextPaint(QPainter& g, int row, int column, int width) {
    if (column != nameColumn())
        return false;
    const TextPlacement p = placeText(row, ModPrefs::ShowAccountIcons);
    if (!p.draws)
        return true;
    const bool selected = row == ListIndex();
    if (p.iconX >= 0) {
        const QPixmap icon = GetAccountIcon(row);
        // A picture 20 wide is drawn as it is; any other is read as 32 by 32 and scaled to 20 by
        // 20.
        if (icon.width() == 20)
            g.drawPixmap(QPoint(p.iconX, p.iconY), icon);
        else if (!icon.isNull())
            g.drawPixmap(QRectF(p.iconX, p.iconY, 20, 20), icon, QRectF(0, 0, 32, 32));
    }
    QString text = Cell(row, column);
    g.setPen(selected ? QColor(255, 255, 255) : QColor(25, 25, 26));
    if (!isforselection) {
        g.drawText(QPoint(p.textX, p.baseline), text);
        return true;
    }
    // With a width of 200 and a textX of 46, the name gets 154 pixels. Outside the selection mode
    // the delegate's clip cuts a long name instead.
    text = Formatters::getstringthatfits(&g, width - p.textX, text, false);
    if (selected) {
        QFont bold = g.font();
        bold.setBold(true);
        g.setFont(bold);
        GraphicsExtras::drawshadowedtext(g, text, p.textX, p.baseline, true);
        bold.setBold(false);
        g.setFont(bold);
    } else {
        g.drawText(QPoint(p.textX, p.baseline), text);
    }
    return true;
}
