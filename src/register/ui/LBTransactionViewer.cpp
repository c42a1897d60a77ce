#include "register/ui/LBTransactionViewer.h"

#include "base/Clock.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "data/AccountInfo.h"
#include "format/DateHelper.h"
#include "mainwindow/ui/CANVtotalsbar.h"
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
    mythr = std::make_unique<MyTransLoadThread>(this);
    MBalThr = std::make_unique<THRLoadBalancesForListbox>(this);
}

LBTransactionViewer::~LBTransactionViewer() {
    // The workers go first: nothing of theirs may reach a list being torn down.
    mythr.reset();
    MBalThr.reset();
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
    if (auto& load = seams().LoadAccount) {
        load(*this, accountID, loadblank, editthatblank);
        return;
    }
    // A new load supersedes the running one and its balances outright.
    CancelLoad();
    if (loadblank) {
        InputCancelled(true);
        DeleteAllRows();
    }
    if (myprogressWheel)
        myprogressWheel->setVisible(true);
    AddedFuturesLine = -1;
    MyAccountFrom = accountID;
    if (!OpenCompany::instance().hasOpenCompany())
        return;

    MyTransLoadThread& thr = *mythr;
    thr.MyAccountFrom = accountID;
    thr.loadblank = loadblank;
    thr.editthatblank = editthatblank;
    thr.MyAccountType = MYAccountType;
    thr.MyColumnCount = ColumnCount();
    // Everything the worker and the balances read is copied now, once, so
    // rows and balances agree.
    thr.inputs = RegisterRows::CurrentInputs(accountID, MYAccountType);
    if (CANVtotals) {
        CANVtotals->MyAccountFor = accountID;
        CANVtotals->LoadFieldsFromAccount();
    }
    thr.balances = RunningBalances::Read(accountID, MYAccountType);
    thr.balances.displayOrder = thr.inputs.displayOrder;
    thr.MyDorivorItartDate = thr.balances.startDate;
    thr.Run();
}

void LBTransactionViewer::CancelLoad() {
    mythr->Kill();
    MBalThr->Kill();
}

void LBTransactionViewer::AddBlankLine() {
    ListBoxModel& model = rows();
    model.AddRow(QStringList{QString()});
    const int row = model.ListCount() - 1;
    if (model.ColumnCount() > 4) {
        model.setCell(row, 1, DateHelper::shortDateText(Clock::now().date()));
        model.setCellTag(row, 0, qint64(-1));
        model.setCellTag(row, 1, true);
        model.setCell(row, 3, localizations::getlocalstring(QStringLiteral("Payee...")));
        model.setCell(row, 4, localizations::getlocalstring(QStringLiteral("Account...")));
    }
    setListIndex(row);
}

void LBTransactionViewer::LoadEnded(int addedFuturesLine, std::shared_ptr<BalanceRows> balanceRows) {
    AddedFuturesLine = addedFuturesLine;
    viewport()->update();
    PutInBalancesThreaded(balanceRows ? *balanceRows : BalanceRows());
}

void LBTransactionViewer::PutInBalancesThreaded(const BalanceRows& balanceRows) {
    MBalThr->Run(balanceRows, mythr->balances);
}

void LBTransactionViewer::BalancesLoaded() {
    if (CANVtotals)
        CANVtotals->LoadTotals(true);
}

void LBTransactionViewer::PutInBalances() {
    if (!OpenCompany::instance().hasOpenCompany())
        return;
    // A threaded run still copying would write balances older than these.
    const bool totalsPending = MBalThr->Kill();
    AccountInfo info;
    info.AccountNumber = MyAccountFrom;
    RunningBalances::PutInBalances(rows(), RunningBalances::Read(MyAccountFrom, info.GetMyType()));
    if (totalsPending)
        BalancesLoaded();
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
