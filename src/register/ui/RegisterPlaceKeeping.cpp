#include "register/ui/LBTransactionViewer.h"

#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/WindowService.h"
#include "base/localizations.h"
#include "controls/ListBoxModel.h"
#include "controls/ui/EventClock.h"
#include "controls/ui/TypingFocus.h"
#include "data/AccountInfo.h"
#include "data/ModPrefs.h"
#include "format/ModDataDoers.h"
#include "register/RegisterLoad.h"
#include "register/ui/TRNSComboEditor.h"
#include "register/ui/TRNSTextEditor.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWindow>

// The user's place in the register kept through a reload: the rows in view at
// their height, the row being typed held where it is, the keys with it.

LBTransactionViewer::HeldRow LBTransactionViewer::rowAsShown(int row) const {
    HeldRow held;
    const ListBoxModel& model = rows();
    for (int column = 0; column < ColumnCount(); ++column) {
        held.cells << model.Cell(row, column);
        held.tags << model.CellTag(row, column);
        held.checks << model.CellCheck(row, column);
    }
    held.rowTag = model.RowTag(row);
    return held;
}

void LBTransactionViewer::addRow(const HeldRow& row) { rows().AddRow(row.cells, row.tags, row.rowTag, row.checks); }

void LBTransactionViewer::ReloadKeepingTypedRow(const std::function<void()>& load, bool keepPlace) {
    finishSwap();
    Kept kept = takePlace();
    if (!keepPlace && kept.place) {
        // The account opened anew: only the rows on the screen are kept,
        // until the load's own stand at its blank row.
        Place opening;
        opening.account = kept.place->account;
        opening.accountType = kept.place->accountType;
        opening.opening = true;
        kept.place = opening;
    }
    const std::optional<HeldRow>& held = kept.held;
    const quint64 loads = loadsStarted_;
    keptForNextLoad_ = kept;
    {
        const QScopedValueRollback waits(emptyingWaits_, true);
        load();
    }
    keptForNextLoad_.reset();
    if (std::exchange(emptyingAsked_, false))
        alternatelistbox::DeleteAllRows();
    // Nothing typed is at stake in a blank entry row opened anew.
    if (!held || held->fresh)
        return;
    // A host that could not reload (its account could not be read) left the
    // rows and the typed row as they were.
    if (loadsStarted_ == loads && HoldsTypedRow()) {
        keysToTypedRow();
        return;
    }
    AccountInfo account;
    account.AccountNumber = held->account;
    // Only a read that found no row is a deletion; one refused keeps the row.
    const bool gone = OpenCompany::instance().hasOpenCompany() && account.Exists() == AccountInfo::Presence::Gone;
    if (HoldsTypedRow()) {
        if (!gone) {
            // What set off the reload (a click or a command in this window)
            // may have taken the keys; the row is still the user's to type.
            keysToTypedRow();
            return;
        }
        resetEdit();
        HideInputs();
    }
    // The row belongs to an account this register no longer shows: saved
    // later, it would land where nobody typed it, or nowhere. The user is
    // told once the reload's caller is done: it may be a refresh of every
    // window, and the message's events may close this one.
    Ui::tellLater(
        localizations::getlocalstring(gone ? QStringLiteral("The account a transaction was being typed for was deleted.")
                                           : QStringLiteral("The register no longer shows the account a transaction "
                                                            "was being typed for.")) +
        QStringLiteral("\r\r") + localizations::getlocalstring(QStringLiteral("The transaction was not saved.")));
}

LBTransactionViewer::Kept LBTransactionViewer::takePlace() const {
    Kept kept;
    const int row = CurrentEditRow;
    const bool editShown = IsEditing && row >= 0 && row < ListCount();
    const auto viewY = [this](int r) { return rowViewportPosition(r); };
    if (editShown && HoldsTypedRow() && !rowWritten_) {
        // A row its save is writing is found saved by the reload that follows.
        kept.held = rowAsShown(row);
        kept.held->account = MyAccountFrom;
        kept.held->accountType = MYAccountType;
        kept.held->viewY = viewY(row);
        return kept;
    }
    if (editShown && rowWritten_ && CurrentlyEditingRecord == -1 && !leavingRow_) {
        // The next row is typed where the saved one was: its blank entry row
        // stands just below, open at once.
        kept.held = blankRow();
        kept.held->fresh = true;
        kept.held->viewY = viewY(row) + rowHeight(row);
        return kept;
    }
    if (MyAccountFrom <= 0)
        return kept;
    Place place;
    place.account = MyAccountFrom;
    place.accountType = MYAccountType;
    if (editShown && rowWritten_ && CurrentlyEditingRecord > 0) {
        // The stored row just saved, wherever its new date puts it.
        place.anchors.append({CurrentlyEditingRecord, viewY(row)});
        place.chosen = CurrentlyEditingRecord;
    } else if (loading_ && !(place_ && place_->reached) && !keptRowsAreThePlace()) {
        // Rows still coming, not yet brought to the user's place, are no
        // place of the user's: the place the load is looking for goes on to
        // the next load, and an opening goes on as one.
        if (!place_) {
            // An opening still reading goes on as one, over the same rows.
            if (opening_ && rowsKeptUntilLoaded_ && ListCount() > 0) {
                place.opening = true;
                kept.place = place;
            }
            return kept;
        }
        place.anchors = place_->anchors;
        place.chosen = place_->chosen;
        place.below = place_->below;
        place.above = place_->above;
        if (place.chosen == 0 && ListIndex() >= 0 && ListIndex() < ListCount())
            chooseIn(place, ListIndex());
    } else {
        if (ListCount() == 0)
            return kept;
        placeOnScreen(place);
    }
    kept.place = place;
    return kept;
}

void LBTransactionViewer::placeOnScreen(Place& place) const {
    const int top = std::max(0, rowAt(0));
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = ListCount() - 1;
    for (int r = top; r <= bottom && r < ListCount(); ++r)
        if (rowID(r) != 0)
            place.anchors.append({rowID(r), rowViewportPosition(r)});
    const int chosen = ListIndex();
    if (chosen >= 0 && chosen < ListCount())
        chooseIn(place, chosen);
}

bool LBTransactionViewer::keptRowsAreThePlace() const {
    // The rows a load replaces stay on the screen and take the input until
    // its own come: where the user clicked, scrolled or chose among them is
    // the place; left alone, they stand where the load's place puts them.
    return rowsKeptUntilLoaded_ && (keptRowsUsed_ || (!place_ && !opening_));
}

void LBTransactionViewer::chooseIn(Place& place, int row) const {
    place.chosen = rowID(row);
    place.below = row + 1 < ListCount() ? rowID(row + 1) : 0;
    place.above = row > 0 ? rowID(row - 1) : 0;
}

void LBTransactionViewer::chooseWhatTookThePlace() {
    findPlace();
    if (!place_ || place_->chosen == 0)
        return;
    const int row = place_->belowRow >= 0 ? place_->belowRow : place_->aboveRow;
    if (row >= 0 && row < ListCount())
        chooseQuietly(row);
}

void LBTransactionViewer::findPlace() {
    if (!place_ || holding_)
        return;
    rows().flushPendingRows();
    Place& place = *place_;
    const int count = ListCount();
    for (int r = place.scanned; r < count; ++r) {
        const qint64 id = rowID(r);
        if (place.anchoredRow < 0) {
            for (const auto& [anchor, y] : std::as_const(place.anchors)) {
                if (anchor == id) {
                    place.anchoredRow = r;
                    place.anchoredY = y;
                    break;
                }
            }
        }
        if (place.chosen != 0 && place.chosen == id) {
            chooseQuietly(r);
            place.chosen = 0;
        }
        if (place.below != 0 && place.below == id && place.belowRow < 0)
            place.belowRow = r;
        if (place.above != 0 && place.above == id && place.aboveRow < 0)
            place.aboveRow = r;
    }
    place.scanned = count;
    // The rows below it may still be coming: until they fill the view, the
    // row is brought as near its place as they allow.
    if (place.anchoredRow >= 0 && !place.reached)
        place.reached = showRowAt(place.anchoredRow, place.anchoredY);
}

bool LBTransactionViewer::showRowAt(int row, int y) {
    rows().flushPendingRows();
    // The scroll bar's range takes the rows just added.
    updateGeometries();
    const int height = std::max(1, rowHeight(row));
    // A row cut at the top stays cut by as much: putting it whole moves
    // every row below it, and a click after lands on the row above.
    y = std::min(y, std::max(0, viewport()->height() - height));
    QHeaderView& header = *verticalHeader();
    QScrollBar* bar = verticalScrollBar();
    const int offset = header.sectionPosition(row) - y;
    // The list scrolls by the pixel: the rows below the place may still be
    // coming, and short of them the view cannot yet reach it.
    bar->setValue(std::clamp(offset, 0, bar->maximum()));
    placeEditors();
    return bar->value() == offset;
}

void LBTransactionViewer::chooseQuietly(int row) {
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    setListIndex(row);
    setAutoScroll(scrolls);
}

void LBTransactionViewer::keysFromEditorsToList() {
    for (QWidget* editor : {MyEditingField.data(), MYComboField.data()})
        keysFromEditorToList(editor);
}

void LBTransactionViewer::keysFromEditorToList(QWidget* editor) {
    // Hidden with the keys, an editor would pass them on to the window's
    // next control (a toolbar button a space presses); the list keeps them.
    // The window's own focus counts too: while a question has the keys (or
    // no window has them) it is where they come back to.
    if (!editor)
        return;
    for (const QWidget* focused : {QApplication::focusWidget(), window()->focusWidget()}) {
        if (focused && (editor == focused || editor->isAncestorOf(focused))) {
            setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void LBTransactionViewer::hideEditor(QWidget* editor) {
    if (!editor || editor->isHidden())
        return;
    keysFromEditorToList(editor);
    editor->hide();
}

void LBTransactionViewer::openBelowSavedRow(const HeldRow& blank) {
    const int saved = CurrentEditRow;
    // The saved row is its transaction from the write on: drawn where the
    // user typed it, a click, the keys and every command reach it while the
    // load still reads, and the load's own row takes its place.
    keepPicture();
    setCellTag(saved, 0, savedNewRow_);
    const auto nowSaved = [this](Picture& picture) {
        for (DrawnRow& drawn : picture.rows)
            if (drawn.id == -1)
                drawn.id = savedNewRow_;
    };
    if (picture_)
        nowSaved(*picture_);
    // A click made on an earlier picture of the row, still unread, reaches it too.
    for (PaintedOver& painted : paintedOver_)
        nowSaved(painted.picture);
    if (savedNewRow_ > 0)
        DoActualAccountLoad(MyAccountFrom, savedNewRow_, saved);
    const int row = saved + 1;
    rows().InsertRow(row, blank.cells);
    for (int column = 0; column < blank.tags.size(); ++column)
        setCellTag(row, column, blank.tags.at(column));
    CurrentEditRow = row;
    setListIndex(row);
    showRowAt(row, blank.viewY);
}

void LBTransactionViewer::RowsArriveWhole() {
    const bool placeOnTheScreen = keptRowsAreThePlace();
    rowsKeptUntilLoaded_ = false;
    // The row being typed (the new blank entry row too) goes on among the
    // loaded rows where the user sees it now.
    std::optional<HeldRow> held;
    const int row = CurrentEditRow;
    if (IsEditing && row >= 0 && row < ListCount()) {
        held = rowAsShown(row);
        held->account = MyAccountFrom;
        held->accountType = MYAccountType;
        held->viewY = rowViewportPosition(row);
    }
    // Input taken by the kept rows moved the place the load looks for.
    if (!held && placeOnTheScreen && ListCount() > 0) {
        Place place;
        place.account = MyAccountFrom;
        place.accountType = MYAccountType;
        placeOnScreen(place);
        place_ = place;
    }
    keptRowsUsed_ = false;
    // The rows come in a bounded batch a pass; until the last is in, the
    // screen keeps the rows the user saw rather than paint a list still
    // filling from its first rows.
    holdPicture();
    alternatelistbox::DeleteAllRows();
    if (held)
        holdInPlace(*held);
}

void LBTransactionViewer::holdPicture(const QPixmap& shown) {
    if (swapping_)
        return;
    swapping_ = true;
    // The pixels as the user sees them: a paint the window asks for while
    // the rows are swapped (a neighbour repainted at once, a scroll range
    // changed) shows them, never a list half filled from its first rows.
    if (!shown.isNull()) {
        heldPixels_ = shown;
    } else if (viewport()->isVisible()) {
        const QScopedValueRollback grabbing(grabbing_, true);
        heldPixels_ = viewport()->grab();
    }
    viewport()->setUpdatesEnabled(false);
}

void LBTransactionViewer::endSwap() {
    if (!swapping_)
        return;
    swapping_ = false;
    heldPixels_ = QPixmap();
    viewport()->setUpdatesEnabled(true);
    if (IsEditing)
        placeEditors();
}

void LBTransactionViewer::bringInWholeLoad() {
    // Input acts on the list: a click or a key must find every row where the
    // user sees it, not a list half filled behind a still picture.
    if (swapping_) {
        finishSwap();
        return;
    }
    if (!rowsKeptUntilLoaded_)
        return;
    // Read whole: the rows come in now, at the user's place.
    mythr->MoveQueuedRows(true);
    if (!rowsKeptUntilLoaded_)
        return;
    // Still being read: the list never waits for it, and shows no row the
    // reading has reached so far. The rows on the screen take the input, by
    // their transactions; the loaded ones replace them where the input left
    // the user.
    keptRowsUsed_ = true;
}

void LBTransactionViewer::finishSwap() {
    if (swapping_)
        mythr->MoveQueuedRows(true);
}

void LBTransactionViewer::holdInPlace(const HeldRow& held) {
    // The list is empty: the row stands alone until the loaded rows come in
    // before it. Its editor was never hidden, so it keeps its text, caret
    // and the keys.
    addRow(held);
    // The view must know the row before it is chosen: laid out against rows
    // it has not heard of, the editor counted as out of view and was hidden,
    // its keys going to the list.
    rows().flushPendingRows();
    CurrentEditRow = ListCount() - 1;
    holding_ = Holding{false, held.viewY};
    setListIndex(CurrentEditRow);
    if (held.accountType != MYAccountType)
        carryTypedAmount(held.accountType);
    placeEditors();
}

bool LBTransactionViewer::TakeLoadedRow(ThreadedRow& row) {
    if (!holding_ || holding_->placed || CurrentlyEditingRecord == -1 || row.myColumnTags.isEmpty() ||
        row.myColumnTags.at(0).toLongLong() != CurrentlyEditingRecord)
        return false;
    moveHeldRowToEnd(&row);
    holding_->placed = true;
    return true;
}

void LBTransactionViewer::LoadedRowsAdded() {
    findPlace();
    if (!holding_)
        return;
    if (!holding_->placed && CurrentEditRow != ListCount() - 1)
        moveHeldRowToEnd(nullptr);
    rows().flushPendingRows();
    // Rows added below a row in its place leave it where it is on the
    // screen, and the user's own scrolling with it.
    if (std::exchange(holding_->moved, false))
        keepHeldRowInView();
}

void LBTransactionViewer::DropLoadedRows() {
    const int row = CurrentEditRow;
    if (!holding_ || row < 0 || row >= ListCount()) {
        alternatelistbox::DeleteAllRows();
        return;
    }
    // The rows that could not all be read go; the typed row stays, the
    // edit going on in it.
    const HeldRow held = rowAsShown(row);
    alternatelistbox::DeleteAllRows();
    addRow(held);
    CurrentEditRow = ListCount() - 1;
    holding_->placed = true;
    setListIndex(CurrentEditRow);
    placeEditors();
}


// ---- the picture the pointer is read against

void LBTransactionViewer::keepPicture() {
    // A list nobody sees showed nothing to aim at.
    if (picture_ || !viewport()->isVisible())
        return;
    picture_.emplace();
    const int last = verticalHeader()->count() - 1;
    if (last < 0)
        return;
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = last;
    for (int r = std::max(0, rowAt(0)); r <= bottom && r <= last; ++r)
        if (!isRowHidden(r))
            picture_->rows.append({rowID(r), r, rowViewportPosition(r), rowHeight(r)});
}

int LBTransactionViewer::rowOf(qint64 id, int near) const {
    // Rows move by a few at a time: the search starts where the row was.
    const int count = ListCount();
    near = std::clamp(near, 0, std::max(0, count - 1));
    for (int step = 0; near - step >= 0 || near + step < count; ++step) {
        if (near + step < count && rowID(near + step) == id)
            return near + step;
        if (step > 0 && near - step >= 0 && rowID(near - step) == id)
            return near - step;
    }
    return -1;
}

LBTransactionViewer::Picture* LBTransactionViewer::pictureAtInput() {
    if (inputMade_) {
        // Input comes in the order it was made: a picture whose replacement
        // was on the window before this input was made was gone for every
        // input after it too. Pixels the window system has not reported yet
        // came after every input read so far.
        while (!paintedOver_.empty()) {
            const EventClock::Pixels& replacedBy = *paintedOver_.front().replacedBy;
            const std::optional<EventClock::Moment>& replaced = replacedBy.shown();
            if (!replaced || (EventClock::madeBefore(*inputMade_, *replaced) && !replacedBy.shownLongAgo()))
                return &paintedOver_.front().picture;
            paintedOver_.pop_front();
        }
    }
    return picture_ ? &*picture_ : nullptr;
}

int LBTransactionViewer::rowDrawnAt(int y, bool& gone) {
    gone = false;
    const Picture* picture = pictureAtInput();
    if (!picture)
        return rowAt(y);
    for (const DrawnRow& drawn : picture->rows) {
        if (y < drawn.top || y >= drawn.top + drawn.height)
            continue;
        // A row that stands for no transaction (0) is none to act on.
        const int now = drawn.id != 0 ? rowOf(drawn.id, drawn.row) : -1;
        gone = now < 0;
        return now;
    }
    // No row was drawn there: rows that came since were never seen.
    return -1;
}

void LBTransactionViewer::paintEvent(QPaintEvent* event) {
    if (swapping_ && !heldPixels_.isNull()) {
        QPainter(viewport()).drawPixmap(0, 0, heldPixels_);
        return;
    }
    alternatelistbox::paintEvent(event);
    // A picture taken for the screen is no paint the user saw.
    if (!picture_ || grabbing_)
        return;
    // The picture painted over is still what the user sees until these
    // pixels are on the window, whenever the window hands them out and
    // however long the window system takes to draw them. Where it never
    // tells, the rows as they stand are read from this paint on.
    QWidget* top = window();
    std::shared_ptr<const EventClock::Pixels> pixels =
        EventClock::pixelsAhead(top, QRect(viewport()->mapTo(top, QPoint()), viewport()->size()));
    if (!pixels) {
        picture_.reset();
        return;
    }
    paintedOver_.push_back({std::move(*picture_), std::move(pixels)});
    picture_.reset();
    while (paintedOver_.size() > kPaintedOverKept)
        paintedOver_.pop_front();
    // Where the program itself must say when the pixels went out: a paint
    // by the window's update or the window system's expose hands them out
    // once every widget of the window has painted (paintThenHandOut); any
    // other road within this pass, counted from now, since a click read
    // later may well have been made before them.
    watchPaintsOf(top);
    if (!handingOutRoad_)
        EventClock::pixelsHandedOut(top);
}

void LBTransactionViewer::watchPaintsOf(QWidget* top) {
    if (top != paintedIn_) {
        if (paintedIn_)
            paintedIn_->removeEventFilter(this);
        paintedIn_ = top;
        top->installEventFilter(this);
    }
    // A window manager's unmapping of a question over the list exposes it,
    // and the expose paints what changed under it and hands it out at once,
    // ahead of any update the change asked for.
    if (QWindow* handle = top->windowHandle(); handle != paintedInHandle_) {
        if (paintedInHandle_)
            paintedInHandle_->removeEventFilter(this);
        paintedInHandle_ = handle;
        if (handle)
            handle->installEventFilter(this);
    }
}

bool LBTransactionViewer::paintThenHandOut(QObject* window, QEvent* update) {
    // The window's own handling paints its widgets and hands the pixels to
    // the window system.
    bool handled = false;
    {
        const QScopedValueRollback<bool> road(handingOutRoad_, true);
        handled = window->event(update);
    }
    EventClock::pixelsHandedOut(paintedIn_);
    return handled;
}

bool LBTransactionViewer::viewportEvent(QEvent* event) {
    std::optional<EventClock::Pointer> pointer;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: pointer = EventClock::Pointer::Press; break;
    case QEvent::MouseButtonRelease: pointer = EventClock::Pointer::Release; break;
    case QEvent::MouseMove: pointer = EventClock::Pointer::Move; break;
    case QEvent::Wheel: pointer = EventClock::Pointer::Wheel; break;
    default: break;
    }
    if (pointer) {
        // Every road of the pointer reads the row under it from here on; a
        // stamp of 0 is an event the program made itself, read as it comes.
        const quint64 stamp = static_cast<QInputEvent*>(event)->timestamp();
        inputMade_ = stamp != 0 ? std::optional(EventClock::input(stamp, *pointer)) : std::nullopt;
    }
    return alternatelistbox::viewportEvent(event);
}
