#include "register/ui/LBTransactionViewer.h"

#include "base/Clock.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/AccountInfo.h"
#include "data/AfterChange.h"
#include "format/DateHelper.h"
#include "register/ui/CANVtotalsbar.h"
#include "controls/MenuBar1.h"
#include "controls/ui/EditUnderway.h"
#include "controls/ui/EventClock.h"
#include "register/RegisterColumns.h"
#include "register/RegisterEditRules.h"
#include "register/RegisterModel.h"
#include "register/RegisterRows.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

LBTransactionViewer::Seams& LBTransactionViewer::seams() {
    static Seams seams;
    return seams;
}

LBTransactionViewer::LBTransactionViewer(QWidget* parent) : alternatelistbox(parent) {
    setColumnCount(RegisterColumns::kColumnCount);
    // Its tags are IDs, amounts, marks and names.
    rows().setFreesRowsBehind(true);
    horizontalHeader()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolled by the pixel, a reload puts every row back where it was,
    // whatever rows it added or removed: scrolled by rows, a top row cut
    // could stay cut only at the end of the range.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The check box column reports its toggles here; the row's mark is saved
    // at once.
    CellAction = [this](int row, int column) { RegisterCellAction(row, column); };
    mythr = std::make_unique<MyTransLoadThread>(this);
    MBalThr = std::make_unique<THRLoadBalancesForListbox>(this);
    followingFocus_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { focusMovedTo(old, now); });
    for (QWidget* part : noRowParts()) part->installEventFilter(this);
    // A typed row is one edit of the user's, from cell to cell, and through
    // a question answered Cancel: a window opening by itself waits for it.
    // Held wherever the keys are in its window, and while they are nowhere
    // or with a question: on their way back to the row, they pass the list.
    EditUnderway::heldBy(this, [this](const QWidget* field) {
        // Not once the list is going (it stops following the keys first).
        if (!followingFocus_ || !HoldsTypedRow())
            return false;
        return !field || field->window() == window() || qobject_cast<const QMessageBox*>(field->window());
    });
    // Rows are added, removed and emptied only by the program (a load, a
    // save's reload, a delete or duplicate): what the user saw is kept
    // before the first such change after a paint.
    const ListBoxModel* model = &rows();
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { keepPicture(); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { keepPicture(); });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { keepPicture(); });
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { keepPicture(); });
    // A view left with fewer rows scrolls back within them only at its next
    // layout, which may come after a paint: it scrolls now, with the change.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { updateGeometries(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometries(); });
    // The pointer is read against the paints from the first input on.
    EventClock::follow();
}

QList<QWidget*> LBTransactionViewer::noRowParts() const {
    return {horizontalHeader(), horizontalHeader()->viewport(), verticalScrollBar(), horizontalScrollBar()};
}

bool LBTransactionViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::UpdateRequest && watched == paintedIn_ && picture_)
        return paintThenHandOut(watched, event);
    if (event->type() == QEvent::Expose && watched == paintedInHandle_ && picture_)
        return paintThenHandOut(watched, event);
    // The press has given the list the keys already; it chooses no row, so
    // a row being typed keeps them.
    if (event->type() == QEvent::MouseButtonPress && noRowParts().contains(qobject_cast<QWidget*>(watched)))
        keysToTypedRow();
    return alternatelistbox::eventFilter(watched, event);
}

LBTransactionViewer::~LBTransactionViewer() {
    // The base classes' destructors move the focus off the list: the handler
    // would run on a list already half gone.
    disconnect(followingFocus_);
    // The workers go first: nothing of theirs may reach a list being torn down.
    mythr.reset();
    MBalThr.reset();
}

void LBTransactionViewer::WindowGoing() {
    disconnect(followingFocus_);
    if (QWidget* focused = QApplication::focusWidget(); focused && window()->isAncestorOf(focused))
        focused->clearFocus();
}

void LBTransactionViewer::setColumnWidths(const QString& widths) {
    columnWidths_ = widths;
    applyColumnWidths();
}

void LBTransactionViewer::applyColumnWidths() {
    const QVector<int> widths = RegisterColumns::parseWidths(columnWidths_, ColumnCount());
    QHeaderView* header = horizontalHeader();
    for (int c = 0; c < widths.size(); ++c) {
        setColumnHidden(c, widths.at(c) == 0);
        header->setSectionResizeMode(c, QHeaderView::Fixed);
    }
    // The list fits them: "*" columns share what is left, and none is cut
    // while another has room to spare.
    LocalizedListBox::setColumnWidths(QList<int>(widths.begin(), widths.end()));
}

void LBTransactionViewer::resizeEvent(QResizeEvent* event) {
    // The columns were fitted to the new width as the list's inside took it.
    alternatelistbox::resizeEvent(event);
    // An open editor follows its cell.
    if (IsEditing)
        placeEditors();
}

void LBTransactionViewer::SetRegisterAlignments() {
    constexpr int centred = 2;
    constexpr int right = 3;
    const std::pair<int, int> alignments[] = {{1, centred}, {2, centred}, {5, right}, {6, centred},
                                              {7, right},   {8, centred}, {9, right}};
    for (const auto& [column, alignment] : alignments)
        setColumnAlignment(column, alignment);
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
    // The owner draws first; otherwise the list draws every cell in the
    // row's colour.
    if (alternatelistbox::Event_CellTextPaint(g, row, column, x, y))
        return true;
    QColor color = Qt::black;
    bool italic = false;
    if (CellTag(row, 0).isValid() && rowID(row) == -1) {
        italic = RegisterEditRules::untouchedBlankRow(Cell(row, 2), Cell(row, 3), Cell(row, 4), Cell(row, 5),
                                                     Cell(row, 7));
        if (italic)
            color = RegisterEditRules::kUntouchedBlankColor;
    } else if (column == 9) {
        color = RegisterEditRules::balanceColor(Cell(row, 9));
    } else {
        const QVariant tag = CellTag(row, 6);
        if (tag.canConvert<QColor>() && qvariant_cast<QColor>(tag).isValid())
            color = qvariant_cast<QColor>(tag);
    }
    const QString text = Cell(row, column);
    if (text.isEmpty())
        return true;
    QPainter& p = *g.painter;
    QFont font = p.font();
    font.setItalic(italic);
    p.setFont(font);
    p.setPen(color);
    const int alignment = ColumnAlignment(column);
    const QRect room(x, 0, std::max(0, g.Width - x - 2), g.Height);
    const Qt::Alignment flags = (alignment == 2   ? Qt::AlignHCenter
                                 : alignment == 3 ? Qt::AlignRight
                                                  : Qt::AlignLeft) |
                                Qt::AlignVCenter;
    p.drawText(room, int(flags), p.fontMetrics().elidedText(text, Qt::ElideRight, room.width()));
    return true;
}

bool LBTransactionViewer::raiseCellBackgroundPaint(ListCellGraphics& g, int row, int column) {
    static constexpr QColor kEdited{225, 225, 225};
    static constexpr QColor kSeparator{220, 220, 240};
    static constexpr QColor kSelectedDateLine{240, 0, 0};
    QPainter& p = *g.painter;
    const bool exists = row >= 0 && row < ListCount();
    const bool edited = exists && CurrentlyEditingRecord != -2 && CellTag(row, 0).isValid() &&
                        rowID(row) == CurrentlyEditingRecord;
    const bool marked = exists && (edited || Selected(row));
    if (marked)
        p.fillRect(QRect(0, 0, g.Width, g.Height), kEdited);
    if (column != ColumnCount() - 1) {
        p.setPen(kSeparator);
        p.drawLine(g.Width - 1, -2, g.Width - 1, g.Height + 2);
    }
    if (row == AddedFuturesLine) {
        const QColor line = marked ? kSelectedDateLine : ModPrefs::GetColor("currentdateline");
        if (marked || line != QColor(Qt::white))
            p.fillRect(QRect(0, g.Height - 3, g.Width, 3), line);
    }
    p.setPen(Qt::black);
    return true;
}

bool LBTransactionViewer::raiseHeaderPressed(int) { return true; }

bool LBTransactionViewer::raiseMouseDown(int x, int y) {
    // What is under the pointer is what the user saw there: the row drawn
    // under it in the last picture, found again by its transaction wherever
    // the load, a copy added or a row gone has put it since.
    bringInWholeLoad();
    rows().flushPendingRows();
    mouseDownTaken_ = false;
    releaseDropped_ = false;
    const QPoint at = viewport()->mapFrom(this, QPoint(x, y));
    if (at.y() < 0) {
        mouseDownTaken_ = true;
        return true;
    }
    const int column = columnAt(at.x());
    bool gone = false;
    const int row = rowDrawnAt(at.y(), gone);
    if (gone) {
        // The transaction drawn there is gone: the press acts on nothing,
        // and a row being typed keeps the keys.
        releaseDropped_ = true;
        keysToTypedRow();
        return true;
    }
    if (column == 6) {
        // The mark is stored by itself: the press gave the list the keys, but
        // a row being typed stays the user's to type into.
        keysToTypedRow();
        if (row < 0 ? !pictureAtInput() : row == rowAt(at.y()))
            return false;
        // The row drawn there has moved: its own mark changes, not the one of
        // the row the pointer is over now. Where none was drawn, none changes.
        releaseDropped_ = true;
        if (row >= 0 && rows().IsCheckable(row, 6))
            rows().setData(rows().index(row, 6), rows().CellCheck(row, 6) ? Qt::Unchecked : Qt::Checked,
                           Qt::CheckStateRole);
        return true;
    }
    if (row < 0) {
        if (IsEditing) {
            if (ChangedCurrent && !SaveRecord(true, true)) {
                // Kept typed (Cancel): the keys go on to it, not to the list.
                keysToTypedRow();
                mouseDownTaken_ = true;
                return true;
            }
            resetEdit();
            HideInputs();
        }
        // Rows that came where the picture showed none were never seen: the
        // view's own press would choose one.
        if (pictureAtInput()) {
            releaseDropped_ = true;
            return true;
        }
        return false;
    }
    mouseDownTaken_ = true;
    if (!(IsEditing && ChangedCurrent) || rowID(row) == CurrentlyEditingRecord) {
        setListIndex(row);
        EditRecord(rowID(row), row, column, false);
        return true;
    }
    // The row clicked is its transaction: the save, its question and the
    // reload after it may move the rows.
    const qint64 clicked = rowID(row);
    if (!SaveRecord(true, true)) {
        // The row stays typed: the keys go on to it, not to the list.
        if (IsEditing && ChangedCurrent)
            focusEditor();
        return true;
    }
    // The click goes on as one that saved nothing: the row clicked is chosen
    // and open, where the screen shows it now, so the next keys and commands
    // reach it and not the row saved (the reload's choice).
    bringInWholeLoad();
    const int now = rowOf(clicked, rowAt(at.y()));
    if (now < 0)
        return true;
    ChangedCurrent = false;
    setListIndex(now);
    EditRecord(clicked, now, column, false);
    return true;
}

void LBTransactionViewer::mouseReleaseEvent(QMouseEvent* event) {
    if (std::exchange(releaseDropped_, false)) {
        // The press acted on nothing, so no click ends here.
        event->accept();
        return;
    }
    if (mouseDownTaken_) {
        mouseDownTaken_ = false;
        // Two clicks are a double click by the times the user made them: a
        // reload may hold the first one until the second is made, or hand
        // on two made apart at one moment. The window system's stamps wrap:
        // the second is as far after the first as their difference says.
        const quint64 stamp = event->timestamp();
        const bool stamped = stamp != 0 && EventClock::related();
        qint64 now = Clock::ticks();
        if (stamped)
            now = lastClickStamp_ ? lastClickTicks + EventClock::msBetween(*lastClickStamp_, stamp) * 60 / 1000
                                  : qint64(quint32(stamp)) * 60 / 1000;
        const int column = columnAt(event->position().toPoint().x());
        const int row = ListIndex();
        // Two clicks on one transaction, wherever a reload between them put it,
        // with no press elsewhere between them (a button's, a menu's).
        const qint64 id = row >= 0 && row < ListCount() ? rowID(row) : 0;
        const quint64 presses = EventClock::pressesRead();
        if (RegisterEditRules::isDoubleClick(now, lastClickTicks) && now >= lastClickTicks && id == lastClickId_ &&
            (id != 0 || row == LastClickRow) && column == LastClickColumn &&
            RegisterEditRules::noPressBetween(presses, lastClickPresses_))
            EditSelectedTransactionInSeparateWindow();
        lastClickTicks = now;
        lastClickStamp_ = stamped ? std::optional(stamp) : std::nullopt;
        lastClickPresses_ = presses;
        LastClickRow = row;
        lastClickId_ = id;
        LastClickColumn = column;
    }
    alternatelistbox::mouseReleaseEvent(event);
}

void LBTransactionViewer::mouseMoveEvent(QMouseEvent* event) {
    // A drag chooses the row drawn under the pointer when the user moved it
    // there: found again by its transaction wherever it stands now, and none
    // where the picture showed none or its transaction is gone.
    const QPoint at = event->position().toPoint();
    if (event->buttons() == Qt::NoButton || !pictureAtInput()) {
        alternatelistbox::mouseMoveEvent(event);
        return;
    }
    bool gone = false;
    const int row = rowDrawnAt(at.y(), gone);
    if (row < 0) {
        event->accept();
        return;
    }
    if (row == rowAt(at.y())) {
        alternatelistbox::mouseMoveEvent(event);
        return;
    }
    const QPointF there(at.x(), rowViewportPosition(row) + rowHeight(row) / 2);
    QMouseEvent moved(event->type(), there, viewport()->mapToGlobal(there), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    moved.setTimestamp(event->timestamp());
    alternatelistbox::mouseMoveEvent(&moved);
    event->setAccepted(moved.isAccepted());
}

void LBTransactionViewer::wheelEvent(QWheelEvent* event) {
    bringInWholeLoad();
    if (const Picture* picture = pictureAtInput()) {
        // The wheel turns the rows the user saw, as far as the notches read
        // against them have turned them already: the row drawn under the
        // pointer goes back where that put it, then this notch moves it.
        const int y = event->position().toPoint().y() + picture->wheeled;
        std::optional<DrawnRow> under;
        for (const DrawnRow& drawn : picture->rows)
            if (y >= drawn.top && y < drawn.top + drawn.height && drawn.id != 0)
                under = drawn;
        const int top = under ? under->top - picture->wheeled : 0;
        // Placing it may paint, and the picture goes with that paint.
        if (under)
            if (const int row = rowOf(under->id, under->row); row >= 0)
                showRowAt(row, top);
    }
    if (IsEditing) {
        delete MyFixerTimerHere.data();
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(75);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            EditRecord(CurrentlyEditingRecord, CurrentEditRow, CurrentEditColumn, true);
            timer->deleteLater();
        });
        MyFixerTimerHere = timer;
        timer->start();
    }
    // The picture on the screen stays the one input is read against until
    // the scroll is painted; the next notch made on it turns on from here.
    const int before = verticalScrollBar()->value();
    alternatelistbox::wheelEvent(event);
    if (Picture* read = pictureAtInput())
        read->wheeled += verticalScrollBar()->value() - before;
}

void LBTransactionViewer::scrollContentsBy(int dx, int dy) {
    // Every scroll moves the rows here, before the view takes its new
    // offset: the wheel and the scroll bar, a key that moves the chosen row
    // out of view, a row shown to a question, a place found again. The
    // screen shows the rows where they were until the scroll is painted.
    if (dy != 0)
        keepPicture();
    alternatelistbox::scrollContentsBy(dx, dy);
    if (IsEditing)
        placeEditors();
}

void LBTransactionViewer::keyPressEvent(QKeyEvent* event) {
    bringInWholeLoad();
    if (event->modifiers().testFlag(Qt::ControlModifier) &&
        (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        TellDeleteTransaction();
        event->accept();
        return;
    }
    alternatelistbox::keyPressEvent(event);
}

void LBTransactionViewer::RegisterCellAction(int row, int column) {
    if (column != 6 || row < 0 || row >= ListCount())
        return;
    const bool checked = rows().CellCheck(row, 6);
    if (rowID(row) == -1) {
        if (checked)
            rows().setCellCheck(row, 6, false);
        return;
    }
    DoSaveRec(rowID(row), checked);
}

bool LBTransactionViewer::handlesMenuCommand(const QString& name) const {
    return name.compare(QLatin1String("EditDuplicate"), Qt::CaseInsensitive) == 0;
}

bool LBTransactionViewer::runMenuCommand(const QString& name) {
    if (!handlesMenuCommand(name))
        return false;
    DoDuplicate();
    return true;
}

void LBTransactionViewer::enableMenuItems(MenuBar1& bar) {
    if (MenuItem* duplicate = bar.find(QStringLiteral("EditDuplicate")))
        duplicate->Enabled = true;
}

bool LBTransactionViewer::AutoHideScrollbars() const {
    return verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn;
}

void LBTransactionViewer::setAutoHideScrollbars(bool hide) {
    setVerticalScrollBarPolicy(hide ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
}

void LBTransactionViewer::LoadAccount(qint64 accountID, bool loadblank, bool editthatblank) {
    if (!keptForNextLoad_)
        finishSwap();
    ++loadsStarted_;
    // The place as the host's reload found it, before it emptied the list;
    // a load called by itself takes it now.
    Kept kept = keptForNextLoad_ ? *std::exchange(keptForNextLoad_, std::nullopt) : takePlace();
    const bool emptyingAsked = std::exchange(emptyingAsked_, false);
    if (auto& load = seams().LoadAccount) {
        if (emptyingAsked)
            alternatelistbox::DeleteAllRows();
        load(*this, accountID, loadblank, editthatblank);
        return;
    }
    // The screen may still hold the pixels of the rows before the running
    // load: they, not that load's rows so far, are what it shows.
    const QPixmap shown = swapping_ ? heldPixels_ : QPixmap();
    // A new load supersedes the running one and its balances outright.
    CancelLoad();
    std::optional<HeldRow>& held = kept.held;
    // The row being typed stays through a reload of the same account that
    // nobody asked of it, and the blank entry row after a saved one opens
    // at once; any other load ends its edit.
    const bool editGoesOn = held && (held->fresh ? IsEditing && CurrentlyEditingRecord == -1 : HoldsTypedRow());
    if (held && (held->account != accountID || !loadblank || !editGoesOn || !OpenCompany::instance().hasOpenCompany()))
        held.reset();
    if (kept.place && (kept.place->account != accountID || !loadblank || held))
        kept.place.reset();
    // The rows in view stay until the load's own replace them when they are
    // the same account's, in the same layout.
    const int shownType = held ? held->accountType : kept.place ? kept.place->accountType : -1;
    const bool keepRows = loadblank && shownType == MYAccountType && accountID == MyAccountFrom && ListCount() > 0 &&
                          OpenCompany::instance().hasOpenCompany();
    if (loadblank && !held) {
        keysFromEditorsToList();
        InputCancelled(true);
    }
    // Rows of another account or layout go at once, but the screen keeps
    // showing them until the load has put the new ones at their place: no
    // frame shows an empty list or the first rows of a register opened at
    // its end. Input meanwhile reads that picture, by transaction.
    const bool freeze = !keepRows && loadblank && !held && (ListCount() > 0 || !shown.isNull()) &&
                        viewport()->isVisible() && OpenCompany::instance().hasOpenCompany();
    if (freeze)
        holdPicture(shown);
    if ((loadblank || emptyingAsked) && !keepRows)
        alternatelistbox::DeleteAllRows();
    if (held && held->fresh) {
        // The saved row's edit is over; the new row's begins in its Date cell.
        resetEdit();
        if (keepRows)
            openBelowSavedRow(*held);
        else
            holdInPlace(*held);
        ChangedCurrent = false;
        EditRecord(-1, CurrentEditRow, 1, false);
    } else if (held && !keepRows) {
        holdInPlace(*held);
    }
    // An account opened anew starts at its blank row, not at the place of
    // the rows it keeps on the screen meanwhile.
    opening_ = keepRows && kept.place && kept.place->opening;
    if (opening_)
        kept.place.reset();
    place_ = kept.place;
    if (!freeze)
        endSwap();
    rowsKeptUntilLoaded_ = keepRows;
    keptRowsUsed_ = false;
    if (myprogressWheel)
        myprogressWheel->setVisible(true);
    AddedFuturesLine = -1;
    MyAccountFrom = accountID;
    editBlankOnAdd_ = loadblank && editthatblank;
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
    thr.balances = RunningBalances::ReadForRun(accountID, MYAccountType);
    thr.balances.displayOrder = thr.inputs.displayOrder;
    loading_ = true;
    thr.Run();
}

void LBTransactionViewer::DeleteAllRows() {
    if (emptyingWaits_)
        emptyingAsked_ = true;
    else
        alternatelistbox::DeleteAllRows();
}

void LBTransactionViewer::CancelLoad() {
    // A row kept through the load stays where it is.
    holding_.reset();
    place_.reset();
    loading_ = false;
    rowsKeptUntilLoaded_ = false;
    keptRowsUsed_ = false;
    endSwap();
    mythr->Kill();
    MBalThr->Kill();
    // Only a finished load's totals would stop the wheel; a load that
    // follows shows it again.
    if (myprogressWheel)
        myprogressWheel->setVisible(false);
}

void LBTransactionViewer::AddBlankLine() {
    // The blank entry row being typed is the one the load brings.
    if (holding_ && !holding_->placed && CurrentlyEditingRecord == -1) {
        moveHeldRowToEnd(nullptr);
        holding_->placed = true;
        return;
    }
    ListBoxModel& model = rows();
    addRow(blankRow());
    const int row = model.ListCount() - 1;
    // The selection stays with a row being typed, and with the rows the
    // user had in view.
    if (place_) {
        findPlace();
    } else if (!holding_) {
        // An opening shows the row it chooses. The view learns of every row
        // first: it scrolls only as far as the rows it knows of, which left
        // a long register open at some row in its middle.
        model.flushPendingRows();
        updateGeometries();
        setListIndex(row);
        scrollTo(model.index(row, 1));
    }
    if (editBlankOnAdd_) {
        editBlankOnAdd_ = false;
        ChangedCurrent = false;
        // Its editor shows only over a row in view.
        scrollTo(model.index(row, 1));
        EditRecord(-1, row, 1, false);
    }
}

LBTransactionViewer::HeldRow LBTransactionViewer::blankRow() const {
    HeldRow blank;
    const int columns = std::max(1, ColumnCount());
    for (int column = 0; column < columns; ++column) {
        blank.cells << QString();
        blank.tags << QVariant();
        blank.checks << false;
    }
    if (columns > 4) {
        blank.cells[1] = DateHelper::shortDateText(Clock::now().date());
        blank.tags[0] = qint64(-1);
        blank.tags[1] = true;
        blank.cells[3] = localizations::getlocalstring(QStringLiteral("Payee..."));
        blank.cells[4] = localizations::getlocalstring(QStringLiteral("Account..."));
    }
    blank.account = MyAccountFrom;
    blank.accountType = MYAccountType;
    return blank;
}

void LBTransactionViewer::LoadEnded(int addedFuturesLine, std::shared_ptr<BalanceRows> balanceRows) {
    loading_ = false;
    endSwap();
    chooseWhatTookThePlace();
    place_.reset();
    AddedFuturesLine = addedFuturesLine;
    viewport()->update();
    if (holding_) {
        if (!holding_->placed) {
            // The transaction left the rows (deleted elsewhere, or now in
            // another fiscal year): there is no row to go on with, and the
            // user is told once the load that ended here is off the stack.
            resetEdit();
            HideInputs();
            Ui::tellLater(
                localizations::getlocalstring(
                    QStringLiteral("The transaction being changed in the register is no longer listed in it.")) +
                QStringLiteral("\r\r") +
                localizations::getlocalstring(QStringLiteral("The changes typed in it were not saved.")));
        } else {
            holding_.reset();
        }
    }
    // The ended load has no more use for its rows: they are handed over,
    // not copied.
    PutInBalancesThreaded(balanceRows ? std::move(*balanceRows) : BalanceRows());
}

void LBTransactionViewer::PutInBalancesThreaded(BalanceRows balanceRows) {
    MBalThr->Run(std::move(balanceRows), mythr->balances);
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

void LBTransactionViewer::RefreshBalances() {
    if (loading_ || !OpenCompany::instance().hasOpenCompany())
        return;
    AccountInfo info;
    info.AccountNumber = MyAccountFrom;
    MBalThr->RunOver(rows(), MyAccountFrom, info.GetMyType());
}

void LBTransactionViewer::DoActualAccountLoad(qint64, qint64 transactionID, int row) {
    if (row < 0 || row >= ListCount() || !OpenCompany::instance().hasOpenCompany())
        return;
    struct IntoRow : RegisterRows::RowSink {
        std::optional<RegisterRows::Row> row;
        void addRow(RegisterRows::Row&& r) override { row = std::move(r); }
        // A row read in part is not written over the one shown.
        void loadFailed() override { row.reset(); }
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
