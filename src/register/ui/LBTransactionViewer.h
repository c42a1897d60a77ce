#pragma once

#include "controls/CommandRouter.h"
#include "controls/ui/EventClock.h"
#include "controls/ui/alternatelistbox.h"
#include "register/RegisterLoad.h"
#include "register/RunningBalances.h"

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CANVtotalsbar;
class QTimer;
class QWindow;
namespace Globals {
struct ShownTransaction;
}
class RegisterView;
class TRNSComboEditor;
class TRNSTextEditor;

// The register list: one account's transactions under the ten register
// columns, with the blank entry row, its totals bar and its cell editors.
// The window that hosts it sets it up and calls LoadAccount for the account
// to show.
class LBTransactionViewer : public alternatelistbox, public RegisterListTarget, public CommandTarget {
    Q_OBJECT
public:
    explicit LBTransactionViewer(QWidget* parent = nullptr);
    ~LBTransactionViewer() override;

    // ---- state the host and the loader write
    qint64 MyAccountFrom = -1;  // the account shown, -1 for none
    int AddedFuturesLine = -1;  // the row of the current-date line, -1 for none
    int MYAccountType = 0;      // type code of the account shown
    // ---- the open cell edit, -2 while no cell is edited
    qint64 CurrentlyEditingRecord = -2;
    int CurrentEditRow = -2;
    int CurrentEditColumn = -2;
    bool IsEditing = false;       // a cell editor is open
    bool ChangedCurrent = false;  // the edited row holds unsaved changes

    // ---- links made once by the hosting window
    QPointer<QWidget> myprogressWheel;
    QPointer<QWidget> MyEditingField;
    QPointer<QWidget> MYComboField;
    CANVtotalsbar* CANVtotals = nullptr;

    // ---- the loader and the running-balance worker, made with the list
    std::unique_ptr<MyTransLoadThread> mythr;
    std::unique_ptr<THRLoadBalancesForListbox> MBalThr;

    // The comma-separated widths of the ten columns ("*" shares what is
    // left, 0 hides the column).
    QString ColumnWidths() const { return columnWidths_; }
    void setColumnWidths(const QString& widths);
    // Alignment codes: 0 default (left), 1 left, 2 centred, 3 right.
    int ColumnAlignment(int column) const { return alignments_.value(column, 0); }
    void setColumnAlignment(int column, int alignment);
    // The alignments every register window gives its columns: date, number,
    // check box and currency centred, the amounts and the balance right.
    void SetRegisterAlignments();
    int ColumnType(int column) const { return rows().ColumnType(column); }
    void setColumnType(int column, int type) { rows().setColumnType(column, type); }
    // False: the vertical scroll bar is always shown.
    bool AutoHideScrollbars() const;
    void setAutoHideScrollbars(bool hide);

    // Starts loading the account's rows in the background and returns at
    // once: a running load and its balances are cancelled, the open edit is
    // dropped and the rows go (loadblank), the totals bar is pointed at the
    // account, and the rows, the blank entry row and then the running
    // balances arrive over the following ticks.
    void LoadAccount(qint64 accountID, bool loadblank, bool editthatblank);
    // Stops a running load and its balances; nothing more of them reaches
    // the list.
    void CancelLoad();
    // The host empties the list on its way to a reload. While that reload
    // may keep the rows in view until its own come, the emptying waits for
    // the load to choose; by the reload's end the list is emptied either way.
    void DeleteAllRows();
    // Appends the blank entry row (today's date, "Payee...", "Account...")
    // and selects it.
    void AddBlankLine() override;
    // Starts the running-balance worker over a load's records.
    void PutInBalancesThreaded(BalanceRows balanceRows);
    // Recomputes column 9 at once from the rows; a threaded run still going
    // is cancelled, and the totals it had yet to reload are reloaded here.
    void PutInBalances();
    // Column 9 again after a write, summed behind the user: a load under
    // way brings its own balances; otherwise a threaded run over the rows as
    // they stand, its starting figure read off the main thread.
    void RefreshBalances();
    // Rewrites register row `row` from the transaction, on the main thread
    // (the account argument plays no part: the register's account is
    // MyAccountFrom). A transaction that gives no row leaves the row as it
    // was; no balance is computed and column 9 is never written.
    void DoActualAccountLoad(qint64 accountID, qint64 transactionID, int row);
    // Ends the open cell edit; reloadNot true drops it without reloading its
    // row from the company file.
    void InputCancelled(bool reloadNot);
    // Opens (or, with keep, places again) the cell editor over a cell; a row
    // of -2 does nothing.
    void EditRecord(qint64 record, int row, int column, bool keep);
    // Makes the two cell editors (a text field and a completing combo) as
    // children of `host`, the window holding the list, and links them in.
    void MakeCellEditors(QWidget* host);
    // Checks and writes the edited row; False keeps the edit open.
    bool SaveRecord(bool askConfirmation, bool restoreOnDecline);
    // Hides both cell editors without saving or reloading.
    void HideInputs();

    // ---- row commands
    // Writes only the Reconciled mark of one transaction.
    void DoSaveRec(qint64 transactionID, bool reconciled);
    // Opens the selected row in the transaction editor (the blank row: a new
    // transaction to this account), saving a changed row first.
    void EditSelectedTransactionInSeparateWindow();
    void TellDeleteTransaction();
    void DoDuplicate();

    // ---- in-place editing
    // The fiscal year of the row's date and its other account when its edit
    // began (0 for none), so a save that moves the row recalculates them too.
    qint64 PreviousFiscalYear = 0;
    qint64 PreviousAccountFrom = 0;
    // The last mouse-up in the list, for the double click.
    qint64 lastClickTicks = 0;
    int LastClickRow = -1;
    int LastClickColumn = -1;
    // The newest re-placing timer started by the wheel.
    QPointer<QTimer> MyFixerTimerHere;
    TRNSTextEditor* textEditor() const;
    TRNSComboEditor* comboEditor() const;
    // Typed text from the editor opened for `column` (itemID: the chosen
    // person or account, -1 for none). It reaches that cell of the edited
    // row while it is the cell edited; an editor left for another cell
    // writes nothing more.
    void UpdateFromInput(int column, const QString& text, qint64 itemID);
    // "right"/"left" within the row, "up"/"down" to the next row after
    // saving; false when nothing moved (the key then reaches the editor).
    bool MoveEdit(const QString& direction);
    // Return or Enter in an editor.
    void InputConfirmed();
    // The row of the transaction (-10: the one edited) again from the
    // company file; the whole register when no row holds it, a typed row
    // kept through it unless it is the edited row that was asked back.
    void LoadRecordBack(qint64 transactionID, bool withBalances);
    void PutPersonInfoIn(qint64 personID);
    void PutAccountInfoIn(qint64 accountID);
    // The Cur column of the typed row shows the currency it will be saved in.
    void showTypedRowCurrency(int row);
    static constexpr int kCurrencyColumn = 8;
    // A key pressed in a cell editor, by the program's key codes: whether it
    // is consumed.
    bool CellEditorKey(int code, bool shift, bool command, bool comboEditor, bool editable);
    // The list as the ledger's refresh reaches it.
    RegisterView& registerView();

    // ---- a typed row when the user steps away from it: the program quits, the
    // company goes, the window closes, the main window's account list, year
    // pop-up or filter is about to reload or hide the register
    // Settles the edited row as leaving it would: the row's save with its
    // questions. False while the row stays typed ("Cancel", a save the
    // row's checks refuse or that failed), its editor given the keys again.
    // The focus moving to another control of the register's window that
    // takes typed text (the search field) settles the row too, before a key
    // reaches that control, so no key meant for it answers a question.
    bool SettleTypedRow();
    // A row typed and not saved.
    bool HoldsTypedRow() const { return IsEditing && ChangedCurrent; }
    // SettleTypedRow in every open register (but `except`), front-most
    // window first, each brought to the front before it is asked about;
    // false at the first row that stays.
    static bool SettleTypedRows(const LBTransactionViewer* except = nullptr);
    // Its window's destructor calls this while the window is whole: focus
    // changes from then on (the window hiding, its controls deleted) are not
    // the user's and settle nothing, and the focus leaves the window now, so
    // every focus handler (the menu bar's enabling too) sees a window still
    // itself, never one its base classes are tearing down.
    void WindowGoing();

    // ---- the user's place kept through a reload of the whole register
    // Every reload of the whole register goes through here, with its host's
    // `load` (the account's widths, headings and type, then LoadAccount);
    // LoadAccount called by itself keeps the place the same way. Whatever
    // set it off, the reload of the account shown keeps the user's place:
    // after the blank entry row was saved, the new one stands at once where
    // the user was, open in its Date cell with the keyboard focus, so the
    // next keys land in it while the load runs; after a stored row was
    // saved, that row comes back where it was on the screen, chosen;
    // otherwise the rows that were in view come back where they were, to the
    // pixel (a deleted one leaves its place to the rows around it), and the
    // chosen row stays chosen. Until the load has every row, the rows it
    // replaces stay in view, and they go in one step: no frame shows another
    // place. A step the user takes on the list meanwhile (a click, a double
    // click, the wheel, a key, a command) acts on the rows on the screen:
    // while the loader still reads, on the kept rows, by their transactions,
    // and the loaded rows then come in where the step left the user; once
    // it has read them all, the loaded rows come in first, at the user's
    // place. An editor the reload closes hands the keys to the list, never
    // to another control of the window. A reload nobody asked of the row (a
    // save elsewhere, a refresh of the figures, the account changed) leaves
    // what the user typed theirs: when
    // the register shows the same account again, the row being typed, its
    // editor, the caret and the keyboard focus stay as they are, and the
    // reloaded rows come in around the row, which takes its place among them
    // by its date and order. A stored row shows what is stored now in the
    // cells the user did not type into. An amount typed under another type
    // of the account moves to the column of the new layout that shows the
    // same rise or fall of the account's figure. Steps the user takes away
    // from the row, during the reload too, settle it (SettleTypedRow). A row
    // whose account is gone (or no longer shown) is dropped, and the user is
    // told; so is a stored row the reload no longer lists. Without
    // keepPlace (the account opened anew) the rows start at the blank row,
    // as a register opened does; a typed row is still kept.
    void ReloadKeepingTypedRow(const std::function<void()>& load, bool keepPlace = true);

    // CommandTarget: Duplicate acts on the selected row.
    bool handlesMenuCommand(const QString& name) const override;
    bool runMenuCommand(const QString& name) override;
    void enableMenuItems(MenuBar1& bar) override;

    // Stand-ins tests put in to record the calls; while empty the list's own
    // loading and editing run.
    struct Seams {
        std::function<void(LBTransactionViewer&, qint64 accountID, bool loadblank, bool editthatblank)> LoadAccount;
        std::function<void(LBTransactionViewer&, bool reloadNot)> InputCancelled;
        std::function<void(LBTransactionViewer&, qint64 record, int row, int column, bool keep)> EditRecord;
    };
    static Seams& seams();

    // RegisterListTarget
    ListBoxModel& LoadedRows() override { return rows(); }
    void LoadEnded(int addedFuturesLine, std::shared_ptr<BalanceRows> balanceRows) override;
    void BalancesLoaded() override;
    bool TakeLoadedRow(ThreadedRow& row) override;
    void LoadedRowsAdded() override;
    void DropLoadedRows() override;
    bool TakesRowsWhole() const override { return rowsKeptUntilLoaded_; }
    void RowsArriveWhole() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool Event_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int y) override;
    bool raiseCellBackgroundPaint(ListCellGraphics& g, int row, int column) override;
    bool raiseMouseDown(int x, int y) override;
    bool raiseHeaderPressed(int column) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void applyColumnWidths();
    // ---- row commands
    // The chosen row's transaction; nothing without a chosen row or on the
    // blank entry row, which is no transaction to delete or duplicate.
    std::optional<qint64> chosenStoredTransaction() const;
    // The chosen row brought into view and named as it shows, for the
    // question a delete or duplicate asks about it.
    Globals::ShownTransaction showChosenRow();
    // ---- in-place editing
    void RegisterCellAction(int row, int column);
    // Ends the edit's state (the editors stay as they are).
    void resetEdit();
    // Places the editor of the edited column over its cell again.
    void placeEditors();
    qint64 rowID(int row) const;
    bool mouseDownTaken_ = false;
    // The press acted on nothing: its release is no click either.
    bool releaseDropped_ = false;
    // The transaction of the last mouse-up, for the double click.
    qint64 lastClickId_ = 0;
    // The window system's stamp of the last mouse-up, where it had one.
    std::optional<quint64> lastClickStamp_;
    // The presses the program had read by the last mouse-up.
    quint64 lastClickPresses_ = 0;
    // ---- the picture the pointer is read against
    // The rows the user last saw, each by its transaction where it was
    // drawn. The program moves rows between two paints (a reload bringing
    // its rows in, a copy added, a row gone, and every scroll: the wheel,
    // a key, a row shown to a question, a place found again): a click, a
    // double click, a drag or the wheel made meanwhile was aimed at the
    // picture on the screen, not at the rows as they stand.
    struct DrawnRow {
        qint64 id = 0;
        int row = 0;
        int top = 0;
        int height = 0;
    };
    struct Picture {
        QVector<DrawnRow> rows;
        // How far the wheel turned the rows (pixels, down) read against this
        // picture: the notches the user made on it add up.
        int wheeled = 0;
    };
    std::optional<Picture> picture_;
    // The rows as the screen shows them, kept before the program first moves
    // them after a paint; the next paint puts the picture among those
    // painted over.
    void keepPicture();
    // A click the window system already holds is handed to the program
    // after the paints that follow it: input is read against the picture
    // the screen showed when the user made it. Each picture painted over is
    // kept with the pixels that replaced it, until the window system tells
    // when those reached the window, and for as long as input made before
    // may still be unread.
    struct PaintedOver {
        Picture picture;
        std::shared_ptr<const EventClock::Pixels> replacedBy;
    };
    std::deque<PaintedOver> paintedOver_;
    static constexpr size_t kPaintedOverKept = 64;
    // The window whose updates and exposes hand the pixels out, where the
    // window system tells nothing of them by itself (a pinned clock): a
    // paint that came by neither is handed out as it is made.
    QPointer<QWidget> paintedIn_;
    QPointer<QWindow> paintedInHandle_;
    bool handingOutRoad_ = false;
    void watchPaintsOf(QWidget* top);
    bool paintThenHandOut(QObject* window, QEvent* update);
    // The moment the pointer input being read was made; none when its clock
    // is not the window system's one the paints were timed by.
    std::optional<EventClock::Moment> inputMade_;
    bool viewportEvent(QEvent* event) override;
    // The picture the input being read was aimed at: one painted over since
    // it was made (or whose replacement the window system has not shown
    // yet), else the rows kept since the last paint; none when the screen
    // shows the rows as they stand.
    Picture* pictureAtInput();
    // The row now of the transaction drawn at y in the view: -1 when it is
    // gone (`gone` true) or nothing was drawn there.
    int rowDrawnAt(int y, bool& gone);
    int rowOf(qint64 id, int near) const;
    // The load asked for its blank entry row to be edited once it arrives.
    bool editBlankOnAdd_ = false;
    // Counts ended edits, so a save can tell that its edit ended meanwhile.
    quint64 editsEnded_ = 0;
    // The cells typed into since the row's edit began.
    QSet<int> typedColumns_;
    // The row's save is writing it: the refresh that follows finds it saved.
    bool rowWritten_ = false;
    // The row is being settled on the way elsewhere: a saved blank entry row
    // does not take the keys back when the new one arrives.
    bool leavingRow_ = false;
    // Counts started loads, so a reload can tell whether its host loaded.
    quint64 loadsStarted_ = 0;
    // The editor of the edited cell takes the keys again.
    void focusEditor();
    // A control outside the list and its editors that takes typed text.
    bool takesTextElsewhere(const QWidget* control) const;
    // The editor of a row still typed takes the keys again, unless such a
    // control of the window holds them.
    void keysToTypedRow();
    // The list's parts where a press chooses no row: its headings and its
    // scroll bars.
    QList<QWidget*> noRowParts() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The keys left the typed row for another control of this window: one
    // that takes typed text, or one that acts (a button, a pop-up), or none
    // (a press on a button that takes no focus).
    void focusMovedTo(QWidget* old, QWidget* now);
    // Whether the keys went from the row's editor to a control of this
    // window that acts on what is typed, or to none while it stays active.
    bool leftForAControl(const QWidget* old, const QWidget* now) const;
    // Settles the row before the control pressed acts: refused or kept
    // typed, the press goes nowhere and the keys stay in the row; settled,
    // the keys stay in the register for when the control is done.
    void settleBeforePress(QWidget* now);
    // Counts the row's refusals, so a settling can tell one from a Cancel.
    quint64 refusals_ = 0;
    QMetaObject::Connection followingFocus_;
    // ---- the typed row kept in place through a reload
    // The typed row as shown, taken before the host's reload empties the
    // list, to stand in it again while the load brings the other rows.
    struct HeldRow {
        qint64 account = 0;
        int accountType = 0;
        QStringList cells;
        QVector<QVariant> tags;
        QVariant rowTag;
        QVector<bool> checks;
        int viewY = 0;  // where the row was in the list's view
        // The new blank entry row after the one just saved, opened for the
        // Date cell as it stands in: nothing in it is typed yet.
        bool fresh = false;
    };
    // The rows to find again as a load brings them, each with where it was
    // in the view: the first found goes back there.
    struct Place {
        qint64 account = 0;
        int accountType = 0;  // the layout the rows were shown in
        QVector<std::pair<qint64, int>> anchors;  // transaction, view y
        qint64 chosen = 0;                        // the chosen row's transaction, 0 for none
        // The rows around the chosen one (-1 the blank entry row, 0 none):
        // the one below is chosen in its place when it is gone, else the one
        // above.
        qint64 below = 0;
        qint64 above = 0;
        int belowRow = -1;
        int aboveRow = -1;
        int scanned = 0;                          // loaded rows looked at so far
        int anchoredRow = -1;
        int anchoredY = 0;
        bool reached = false;  // the anchored row stands at its y
        // The account opened anew: no place of the user's, only the rows
        // shown kept until the load's own stand at the blank row.
        bool opening = false;
    };
    struct Kept {
        std::optional<HeldRow> held;
        std::optional<Place> place;
    };
    // What a reload starting now keeps of the user's place.
    Kept takePlace() const;
    // The blank entry row as a load adds it.
    HeldRow blankRow() const;
    std::optional<Kept> keptForNextLoad_;
    std::optional<Place> place_;
    // Puts back what the rows loaded so far hold of place_.
    void findPlace();
    // Scrolls the row to y in the view, as far as the rows allow: whether
    // it got there.
    bool showRowAt(int row, int y);
    // The row chosen without scrolling to it.
    void chooseQuietly(int row);
    // The row as the place's chosen one, with the rows around it.
    void chooseIn(Place& place, int row) const;
    // At a load's end: a chosen row that did not come back (deleted) leaves
    // the choice to the row that took its place.
    void chooseWhatTookThePlace();
    // The editors hand the keys to the list before a reload hides them.
    void keysFromEditorsToList();
    void keysFromEditorToList(QWidget* editor);
    // Every road that hides a cell editor goes through here, so the keys it
    // held stay in the register.
    void hideEditor(QWidget* editor);
    // A load runs: its rows and balances are still coming.
    bool loading_ = false;
    // A reload that keeps the user's place leaves the rows it replaces in
    // view until its own are all built, then puts them in one step: no
    // frame shows the first rows while the rest come in.
    bool rowsKeptUntilLoaded_ = false;
    // The loaded rows replace the kept ones over a few passes, painted once whole.
    bool swapping_ = false;
    // The screen keeps the pixels it shows (`shown`, else taken now) until
    // the swap ends.
    void holdPicture(const QPixmap& shown = QPixmap());
    QPixmap heldPixels_;
    bool grabbing_ = false;
    void endSwap();
    // A reload's host is running: an emptying it asks for waits for the load.
    bool emptyingWaits_ = false;
    bool emptyingAsked_ = false;
    // A step the user takes on the list acts on what the screen shows: the
    // rows of such a reload come in now when the load has them all; while
    // they are still read, the kept rows take the step and the place is
    // taken from them when the loaded rows replace them.
    void bringInWholeLoad();
    // The user acted on the kept rows of the running load.
    bool keptRowsUsed_ = false;
    // The running load opens the account anew over the rows it keeps.
    bool opening_ = false;
    // The rows on the screen, not the place the load looks for, are the
    // user's place: the kept rows took input, or the load had no place.
    bool keptRowsAreThePlace() const;
    // The rows in view at their height, and the chosen row.
    void placeOnScreen(Place& place) const;
    // A swap under way ends now, whole, so what follows acts on the rows
    // the user sees at their place.
    void finishSwap();
    // The next blank entry row opened just below the saved one, among the
    // rows the reload replaces.
    void openBelowSavedRow(const HeldRow& blank);
    // The new row the running save wrote, 0 while none: from the write on,
    // the row is that transaction.
    qint64 savedNewRow_ = 0;
    HeldRow rowAsShown(int row) const;
    void addRow(const HeldRow& row);
    // A load is coming in around the edited row: `placed` once the row has
    // its place among the loaded rows (its own loaded row, or the blank
    // entry row's), until then it follows the rows loaded so far.
    struct Holding {
        bool placed = false;
        int viewY = 0;
        bool moved = false;  // rows went in above it since the last batch
    };
    std::optional<Holding> holding_;
    void holdInPlace(const HeldRow& held);
    // Moves the edited row to the end of the rows loaded so far; `loaded`:
    // its own row as loaded, whose cells it takes where nothing was typed.
    void moveHeldRowToEnd(const ThreadedRow* loaded);
    // The row stays where the user saw it on the screen, as far as the rows
    // above it allow.
    void keepHeldRowInView();
    // The amount typed under the account's former type, in the columns of
    // the type shown now.
    void carryTypedAmount(int typedType);
    // The editor over a cell nothing was typed into shows what the cell
    // holds now.
    void showUntypedCellInEditor(const QString& before);
    std::unique_ptr<RegisterView> registerView_;
    QString columnWidths_;
    QVector<int> alignments_;
};
