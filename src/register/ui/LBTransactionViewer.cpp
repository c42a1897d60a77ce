#include "register/ui/LBTransactionViewer.h"

#include "base/OpenCompany.h"
#include "register/RegisterColumns.h"
#include "register/RegisterModel.h"
#include "register/RegisterRows.h"

#include <QHeaderView>
#include <QPainter>

LBTransactionViewer::Seams& LBTransactionViewer::seams() {
    static Seams seams;
    return seams;
}

LBTransactionViewer::LBTransactionViewer(QWidget* parent) : alternatelistbox(parent) {
    setColumnCount(RegisterColumns::kColumnCount);
    horizontalHeader()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void LBTransactionViewer::setColumnWidths(const QString& widths) {
    columnWidths_ = widths;
    applyColumnWidths();
}

void LBTransactionViewer::applyColumnWidths() {
    const QVector<int> widths = RegisterColumns::parseWidths(columnWidths_, ColumnCount());
    QHeaderView* header = horizontalHeader();
    int fixed = 0;
    int shared = 0;
    for (const int w : widths) {
        if (w == RegisterColumns::kShared)
            ++shared;
        else
            fixed += w;
    }
    const int room = viewport()->width();
    const int share = shared > 0 ? std::max(0, room - fixed) / shared : 0;
    for (int c = 0; c < widths.size(); ++c) {
        const int w = widths.at(c);
        setColumnHidden(c, w == 0);
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        if (w != 0)
            setColumnWidth(c, w == RegisterColumns::kShared ? share : w);
    }
}

void LBTransactionViewer::resizeEvent(QResizeEvent* event) {
    alternatelistbox::resizeEvent(event);
    if (!columnWidths_.isEmpty())
        applyColumnWidths();
}

void LBTransactionViewer::setColumnAlignment(int column, int alignment) {
    if (column < 0)
        return;
    if (alignments_.size() <= column)
        alignments_.resize(column + 1);
    alignments_[column] = alignment;
    viewport()->update();
}

bool LBTransactionViewer::Event_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int y) {
    // The owner draws first; otherwise centred and right-aligned columns are
    // drawn here and the rest is left to the list.
    if (alternatelistbox::Event_CellTextPaint(g, row, column, x, y))
        return true;
    const int alignment = ColumnAlignment(column);
    if (alignment != 2 && alignment != 3)
        return false;
    const QString text = Cell(row, column);
    if (text.isEmpty())
        return true;
    const QRect room(x, 0, std::max(0, g.Width - x - 2), g.Height);
    const Qt::Alignment flags = (alignment == 2 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter;
    g.painter->drawText(room, int(flags), g.painter->fontMetrics().elidedText(text, Qt::ElideRight, room.width()));
    return true;
}

bool LBTransactionViewer::AutoHideScrollbars() const {
    return verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn;
}

void LBTransactionViewer::setAutoHideScrollbars(bool hide) {
    setVerticalScrollBarPolicy(hide ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
}

void LBTransactionViewer::LoadAccount(qint64 accountID, bool loadblank, bool editthatblank) {
    if (auto& load = seams().LoadAccount)
        load(*this, accountID, loadblank, editthatblank);
}

void LBTransactionViewer::DoActualAccountLoad(qint64, qint64 transactionID, int row) {
    if (row < 0 || row >= ListCount() || !OpenCompany::instance().hasOpenCompany())
        return;
    struct IntoRow : RegisterRows::RowSink {
        std::optional<RegisterRows::Row> row;
        void addRow(RegisterRows::Row&& r) override { row = std::move(r); }
    } sink;
    const RegisterRows::LoadInputs inputs = RegisterRows::CurrentInputs(MyAccountFrom, MYAccountType);
    RegisterRows::DoActualAccountLoad(OpenCompany::instance().db(), inputs, transactionID, sink);
    if (!sink.row)
        return;
    RegisterRows::Row& cells = *sink.row;
    // A number that was removed must go from the row.
    if (!cells.texts.at(2))
        cells.texts[2] = QString();
    RegisterModel::WriteRow(rows(), row, cells);
    // Only oldest first can one row place the current-date line: it then
    // follows the row above.
    const QDateTime todayAtOne(inputs.now.date(), QTime(1, 0, 0));
    if (AddedFuturesLine == -1 && inputs.displayOrder == 0 && row > 0 && cells.tags.at(2).toDateTime() > todayAtOne)
        AddedFuturesLine = row - 1;
}

void LBTransactionViewer::InputCancelled(bool reloadNot) {
    if (auto& cancel = seams().InputCancelled)
        cancel(*this, reloadNot);
}

void LBTransactionViewer::EditRecord(qint64 record, int row, int column, bool keep) {
    if (row == -2)
        return;
    if (auto& edit = seams().EditRecord)
        edit(*this, record, row, column, keep);
}
