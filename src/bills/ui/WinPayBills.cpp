/*
 * Runs the window where open bills or expected payments are listed, ticked, edited in place and
 * paid. PrepForType loads items from PayBills into the list, and each row carries its item's ID
 * and group key as cell tags. Edits pass through editCell, ListBox1_CellAction and take into
 * typed_, which is keyed by item ID beside listed_, the items as they were loaded. OK ends an open
 * edit, hands the ticked rows to PayBills::PayItems and closes the window only if that succeeds.
 * Items changed by the payment are rebuilt in place by showAsNow. The balance line is worked out
 * afresh from the ticked rows after loads, ticks and amount edits.
 */
#include "bills/ui/WinPayBills.h"

#include "base/AppServices.h"
#include "base/RunState.h"
#include "bills/ui/BillComboChecks.h"
#include "controls/LayoutFont.h"
#include "controls/ControlKeys.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/EdgeLocks.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/SplitCellKeys.h"
#include "controls/ui/alternatelistbox.h"
#include "controls/ui/TypingFocus.h"
#include "data/ui/ComboPickerTarget.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QSignalBlocker>

namespace {

// QPointer goes null by itself when the window is deleted on close, so existing() then gives null
// and the next instance() builds a new window instead of returning a dangling pointer.
QPointer<WinPayBills>& shared() {
    static QPointer<WinPayBills> window;
    return window;
}

// The four flags stand for left, top, right and bottom, in that order.
constexpr EdgeLocks kLeftTop{true, true, false, false};
constexpr EdgeLocks kLeftTopRight{true, true, true, false};
constexpr EdgeLocks kTopRight{false, true, true, false};
constexpr EdgeLocks kAllEdges{true, true, true, true};
constexpr EdgeLocks kLeftBottom{true, false, false, true};
constexpr EdgeLocks kRightBottom{false, false, true, true};

}  // namespace

WinPayBills* WinPayBills::instance() {
    if (!shared())
        shared() = new WinPayBills(AppServices::instance().mainWindow());
    return shared();
}

WinPayBills* WinPayBills::existing() { return shared(); }

// The lambda is only stored here; the window is not built until the seam is called.
void WinPayBills::install() {
    BillWindows::seams().WinPayBills = []() -> QObject* { return instance(); };
}

// Builds the controls and wires their handlers. Nothing is loaded yet: texts, accounts and rows
// come with PrepForType.
WinPayBills::WinPayBills(QWidget* parent) : LocalizedWindow(parent, Document) {
    setObjectName(QStringLiteral("WinPayBills"));
    // Closing deletes the object, so ticks and typed cells do not survive to the next opening, and
    // nothing may use the window after its deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Pay Bills"));
    setMinimumSize(600, 413);
    setMaximumSize(900, 32000);
    resize(705, 413);
    setFont(LayoutFont::font(12));

    StaticText1 = new LocalizedStaticText(this);
    StaticText1->setGeometry(20, 14, 665, 48);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StaticText1->setFont(LayoutFont::font(11));
    EdgeLocks::apply(StaticText1, kLeftTopRight);

    StaticText2 = new QLabel(QStringLiteral("To Account:"), this);
    StaticText2->setGeometry(20, 74, 121, 20);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdgeLocks::apply(StaticText2, kLeftTop);
    CombAccountTo = new B11ComboBox(this);
    CombAccountTo->setGeometry(150, 74, 228, 20);
    CombAccountTo->setInsertPolicy(QComboBox::NoInsert);
    CombAccountTo->Change = [this] { CombAccountTo_Change(); };
    EdgeLocks::apply(CombAccountTo, kLeftTop);

    StaticText3 = new QLabel(QStringLiteral("Payment Method:"), this);
    StaticText3->setGeometry(20, 104, 121, 20);
    StaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdgeLocks::apply(StaticText3, kLeftTop);
    MyComboField = new QComboBox(this);
    MyComboField->setEditable(true);
    holdWholeTexts(MyComboField->lineEdit());
    MyComboField->setInsertPolicy(QComboBox::NoInsert);
    MyComboField->setGeometry(150, 104, 123, 20);
    EdgeLocks::apply(MyComboField, kLeftTop);

    STbalance = new QLabel(this);
    STbalance->setGeometry(368, 106, 317, 31);
    STbalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    STbalance->setStyleSheet(QStringLiteral("color: rgb(130, 130, 130);"));
    // Stays hidden until CalcBalanceFromPayments gets a line marked visible.
    STbalance->hide();
    EdgeLocks::apply(STbalance, kTopRight);

    ListBox1 = new alternatelistbox(this);
    ListBox1->setGeometry(20, 143, 665, 218);
    ListBox1->setColumnCount(8);
    ListBox1->setHasHeading(true);
    // The column order is relied on by number elsewhere: 0 tick, 1 date, 4 number, 5 memo and 6
    // amount in take, the painting and the balance. Moving a column means changing those places
    // too. Heading 3 is replaced in PrepForType to suit the account type.
    const QStringList headings = {QStringLiteral(" "),    QStringLiteral("Date"),          QStringLiteral("Payee"),
                                  QStringLiteral("Expense Acct."), QStringLiteral("Num"), QStringLiteral("Memo"),
                                  QStringLiteral("Amount"), QStringLiteral("Cur")};
    for (int c = 0; c < headings.size(); ++c)
        ListBox1->setHeading(c, headings.at(c));
    ListBox1->setDefaultRowHeight(20);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setColumnWidths({20, 80, -1, -1, 40, 100, 80, 40});
    ListBox1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The handlers are assigned before ensureOpened() is called near the end of the constructor,
    // so the list already has its Open handler by then.
    ListBox1->Open = [this] { ListBox1_Open(); };
    ListBox1->CellClick = [this](int row, int column, int, int) { return ListBox1_CellClick(row, column); };
    ListBox1->CellAction = [this](int row, int column) { ListBox1_CellAction(row, column); };
    ListBox1->KeyDown = [this](const QString& key) { return ListBox1_KeyDown(key); };
    ListBox1->CellTextPaint = [this](ListCellGraphics& g, int row, int column, int x, int y) {
        return ListBox1_CellTextPaint(g, row, column, x, y);
    };
    EdgeLocks::apply(ListBox1, kAllEdges);

    CheckBox1 = new LocalizedCheckBox(QStringLiteral("Select/Deselect All"), this);
    CheckBox1->setGeometry(20, 373, 208, 20);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1_Action(); });
    EdgeLocks::apply(CheckBox1, kLeftBottom);

    PushButton2 = new LocalizedPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setGeometry(513, 373, 80, 20);
    PushButton2->setAutoDefault(false);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    EdgeLocks::apply(PushButton2, kRightBottom);
    PushButton1 = new LocalizedPushButton(QStringLiteral("OK"), this);
    PushButton1->setGeometry(605, 373, 80, 20);
    PushButton1->setAutoDefault(false);
    // In a Qt dialog an auto-default button takes over Enter when it gets the focus. With that
    // switched off on both buttons, OK remains the default.
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    EdgeLocks::apply(PushButton1, kRightBottom);

    // OK comes before Cancel in the tab order, although Cancel stands to its left.
    setTabOrder(CombAccountTo, MyComboField);
    setTabOrder(MyComboField, ListBox1);
    setTabOrder(ListBox1, CheckBox1);
    setTabOrder(CheckBox1, PushButton1);
    setTabOrder(PushButton1, PushButton2);

    ListBox1->ensureOpened();
    Open = [this] { centerme(); };
    KeyDown = [this](const QString& key) { return Window_KeyDown(key); };
    // Registers the window for DrawAnew; the destructor takes the registration back.
    AfterChange::addDrawnView(this);
}

// The window is destroyed on each close, so its registration has to end here, or AfterChange would
// keep a pointer to a deleted view.
WinPayBills::~WinPayBills() { AfterChange::removeDrawnView(this); }

// Tells the list what the columns hold: tick boxes in column 0, dates in 1 for sorting, and
// numbers in 4 and 6.
void WinPayBills::ListBox1_Open() {
    ListBox1->rows().setColumnType(0, ListBoxModel::TypeCheckBox);
    ListBox1->sorting.datearray[1] = true;
    ListBox1->setColumnAlignment(1, Qt::AlignHCenter);
    ListBox1->sorting.numberarray[4] = true;
    ListBox1->sorting.numberarray[6] = true;
    ListBox1->setColumnAlignment(6, Qt::AlignRight);
    ListBox1->setColumnAlignment(7, Qt::AlignHCenter);
}

// Also called on a window already open, so everything is refilled from scratch. An unknown type,
// for which textsFor gives an empty title, leaves the captions and account list as they were, but
// the payment methods and rows are still loaded anew.
void WinPayBills::PrepForType(int accountType) {
    AccountTypeHere = accountType;
    const PayBills::TypeTexts texts = PayBills::textsFor(accountType);
    if (!texts.title.isEmpty()) {
        StaticText1->SetText(texts.explanation);
        setWindowTitle(texts.title);
        StaticText2->setText(texts.accountCaption);
        ListBox1->setHeading(3, texts.otherAccountHeading);
        Globals::LoadInfoToCombo(CombAccountTo, 0, 0, QString(), 0, accountType == BillEntry::Receivable ? 3 : 4);
        // Set after the fill, so that the remembered row is the one the fill left chosen.
        CombAccountTo->LastListIndex = CombAccountTo->currentIndex();
    }
    {
        // Keeps the refill from sending change signals; the block ends the silence before the rows
        // are loaded.
        QSignalBlocker quiet(MyComboField);
        MyComboField->clear();
        MyComboField->setEditText(QString());
        MyComboField->addItems(RunState::instance().DefaultPaymentMethods);
        // Qt selects the first item when an empty combo box is filled. Undoing that and blanking
        // the text leaves the method for the user to choose or type.
        MyComboField->setCurrentIndex(-1);
        MyComboField->setEditText(QString());
    }
    IRFloadtransactions();
    TypingFocus::moveInto(CombAccountTo);
    // Comes last because the balance needs both the chosen account and the loaded rows.
    CalcBalanceFromPayments();
}

// Drops the rows, both hashes and any refused cell together: the hashes are keyed by the IDs in
// the rows, and a refused cell is remembered by row number, which means nothing in a new list.
void WinPayBills::IRFloadtransactions() {
    refused_.reset();
    ListBox1->DeleteAllRows();
    listed_.clear();
    typed_.clear();
    for (const PayBills::OpenItem& item : PayBills::IRFloadtransactions(AccountTypeHere)) {
        ListBox1->AddRow(item.cells());
        showItem(ListBox1->LastIndex(), item);
    }
}

// Starts at column 1, leaving the tick in column 0 to the callers. The tags are 0 item ID, 1 group
// key, 2 split part, 3 other ID; later code finds the item through them, not through the row
// number, which shifts as rows come and go.
void WinPayBills::showItem(int row, const PayBills::OpenItem& item) {
    const QStringList cells = item.cells();
    for (int c = 1; c < cells.size(); ++c) ListBox1->setCell(row, c, cells.at(c));
    ListBox1->setCellTag(row, 0, item.id);
    ListBox1->setCellTag(row, 1, item.groupKey);
    ListBox1->setCellTag(row, 2, item.part);
    ListBox1->setCellTag(row, 3, item.otherID);
    listed_.insert(item.id, item.listed);
}

// Uses value(), so a row the user never edited gives empty typed cells and adds no entry to
// typed_. The save works from these values, not from the cell texts.
PayBills::TickedRow WinPayBills::rowAsTyped(int row) const {
    const qint64 id = ListBox1->CellTag(row, 0).toLongLong();
    return {id, ListBox1->CellTag(row, 3).toLongLong(), typed_.value(id), listed_.value(id)};
}

// Removes the rows of the affected groups, then inserts their present items in the same place. Say
// the rows are items 11 and 12 of group 5 and item 20 of group 7, and 11 has changed: 12 and 11
// are removed, leaving row 0 as the place. If group 5 now holds 11 and 13, they go in at rows 0
// and 1, and 20 ends at row 2.
void WinPayBills::showAsNow(const PayBills::Paid& paid) {
    const QVector<PayBills::OpenItem> now = PayBills::IRFloadtransactions(AccountTypeHere);
    // Each changed item is shown whole: every row of its split, those added
    // since included, those removed or deleted gone.
    const QSet<qint64> ids(paid.changed.begin(), paid.changed.end());
    // Groups are gathered both from the rows on screen and from the fresh items, so an item whose
    // group key has changed brings in its old group as well as its new one.
    QSet<qint64> groups;
    for (int row = 0; row < ListBox1->ListCount(); ++row)
        if (ids.contains(ListBox1->CellTag(row, 0).toLongLong())) groups.insert(ListBox1->CellTag(row, 1).toLongLong());
    for (const PayBills::OpenItem& item : now)
        if (ids.contains(item.id)) groups.insert(item.groupKey);
    const auto shownAfresh = [&](qint64 id, qint64 group) { return ids.contains(id) || groups.contains(group); };
    refused_.reset();
    // The ticks they had, by row and by item, and what was typed in them;
    // the rows they stood on.
    QHash<qint64, bool> rowTicked;
    QHash<qint64, bool> groupTicked;
    QHash<qint64, PayBills::TypedCells> typed;
    // The date typed for an item, for every line of it: one added since
    // (in the transaction editor) is paid on it too, and shows it.
    QHash<qint64, QDateTime> groupDate;
    int at = -1;
    // Goes from the bottom up, so removing a row does not shift those still to be visited, and the
    // last one removed, the topmost, is left as the place to insert.
    for (int row = ListBox1->ListCount() - 1; row >= 0; --row) {
        const qint64 id = ListBox1->CellTag(row, 0).toLongLong();
        const qint64 group = ListBox1->CellTag(row, 1).toLongLong();
        if (!shownAfresh(id, group)) continue;
        const bool ticked = ListBox1->rows().CellCheck(row, 0);
        rowTicked[id] = rowTicked.value(id) || ticked;
        groupTicked[group] = groupTicked.value(group) || ticked;
        typed.insert(id, typed_.value(id));
        if (const auto date = typed_.value(id).date) groupDate.insert(group, *date);
        listed_.remove(id);
        ListBox1->RemoveRow(row);
        at = row;
    }
    // With no row removed, any fresh items go at the end of the list.
    if (at == -1) at = ListBox1->ListCount();
    for (PayBills::OpenItem item : now) {
        if (!shownAfresh(item.id, item.groupKey)) continue;
        // A line that was not in the list before gets an entry of its own, so that the group's
        // date can be set in it below.
        if (!typed.contains(item.id) && groupDate.contains(item.groupKey))
            typed.insert(item.id, PayBills::TypedCells{});
        if (typed.contains(item.id)) {
            PayBills::TypedCells kept = typed.value(item.id);
            if (groupDate.contains(item.groupKey)) kept.date = groupDate.value(item.groupKey);
            // An amount the payment dropped must not be put back over the fresh one; the other
            // typed cells are kept.
            if (paid.amountsDropped.contains(item.id)) kept.amount.reset();
            item = PayBills::withTyped(item, kept, true);
            typed_.insert(item.id, kept);
        } else {
            typed_.remove(item.id);
        }
        ListBox1->InsertRow(at, item.cells());
        showItem(at, item);
        // The item's own tick or one on any line of its group is enough, so a line added to a
        // ticked split comes in ticked. A group the payment left unticked overrides both.
        const bool ticked = rowTicked.value(item.id) || groupTicked.value(item.groupKey);
        ListBox1->rows().setCellCheck(at, 0, ticked && !paid.untickedGroups.contains(item.groupKey));
        ++at;
    }
    CalcBalanceFromPayments();
}

// Gives 0 when no account is chosen.
qint64 WinPayBills::chosenAccount() const {
    const int row = CombAccountTo->currentIndex();
    return row >= 0 ? ComboPickerTarget::rowTag(CombAccountTo, row) : 0;
}

// Takes the amount from the cell text, so an edited amount counts before it is saved, while
// currency and rate come from the item as it was loaded.
void WinPayBills::CalcBalanceFromPayments() {
    QVector<PayBills::TickedAmount> ticked;
    for (int row = 0; row < ListBox1->ListCount(); ++row)
        if (ListBox1->rows().CellCheck(row, 0)) {
            const PayBills::Listed listed = listed_.value(ListBox1->CellTag(row, 0).toLongLong());
            ticked.append({ListBox1->Cell(row, 6), PayBills::itemCurrency(listed.currency, listed.rate)});
        }
    const PayBills::BalanceLine line =
        PayBills::CalcBalanceFromPayments(AccountTypeHere, chosenAccount(), ticked);
    STbalance->setText(line.text);
    STbalance->setVisible(line.visible);
}

// Returns true only for a valid row and an editable column; other clicks are left to the list.
bool WinPayBills::ListBox1_CellClick(int row, int column) {
    if (row < 0 || row >= ListBox1->ListCount())
        return false;
    if (!PayBills::isEditable(column))
        return false;
    editCell(row, column);
    return true;
}

void WinPayBills::editCell(int row, int column) {
    // The cell open before is taken (or refused) first, against the text
    // it held itself; a refused one stays open, and no other opens.
    if (ListBox1->isEditingCell() && !ListBox1->EndEdit()) return;
    if (row >= ListBox1->ListCount()) return;
    // Read only after the earlier edit has ended, since ListBox1_CellAction puts this same text
    // back when that edit is refused or unchanged.
    PrevStringForEdit = ListBox1->Cell(row, column);
    ListBox1->EditCell(row, column);
    editing_ = {row, column};
    lastColumn_ = column;
    cellTyped_ = false;
    toldOpen_ = false;
    // Seen before the list's own handling, which knows no Shift+Tab.
    ListBox1->cellEditor()->installEventFilter(this);
    // Qt sends textEdited for the user's typing but not for setText, so filling the editor from
    // code does not count as a change. Typing also clears toldOpen_, so a mended text is judged
    // again.
    connect(ListBox1->cellEditor(), &QLineEdit::textEdited, this, [this] {
        cellTyped_ = true;
        toldOpen_ = false;
    });
}

void WinPayBills::reopenRefused() {
    if (!refused_) return;
    // Copied and cleared first, so a refused text is reopened once only; if its row has gone
    // meanwhile, the text is dropped.
    const RefusedCell refused = *refused_;
    refused_.reset();
    if (refused.spot.row >= ListBox1->ListCount()) return;
    editCell(refused.spot.row, refused.spot.column);
    QLineEdit* editor = ListBox1->cellEditor();
    editor->setText(refused.typed);
    // Selected, as the focus the program gives leaves a field: the next keys
    // replace the refused text, the arrows go into it to mend it.
    editor->selectAll();
    // setText does not set this flag. Without it, leaving the cell untouched would pass as
    // unchanged, and the refused text would vanish without being judged.
    cellTyped_ = true;
    toldOpen_ = true;
}

bool WinPayBills::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1->cellEditor())
        if (const auto backwards = SplitCellKeys::tabPress(event)) {
            // The target is worked out from editing_ before the edit ends, as ending it can open a
            // cell again and set editing_ anew.
            const PayBills::CellSpot next =
                PayBills::nextEditableCell(editing_.row, editing_.column, ListBox1->ListCount(), *backwards);
            ListBox1->EndEdit();
            // A refused cell is open again: the keys stay in it.
            if (ListBox1->isEditingCell()) return true;
            // When there is no further cell in that direction, the edit just ends and the key is
            // still consumed.
            if (next.row >= 0 && next.row < ListBox1->ListCount()) editCell(next.row, next.column);
            return true;
        }
    return LocalizedWindow::eventFilter(watched, event);
}

// Control characters, Space, Delete and keys of more than one character are left to the list, as
// is everything while a cell is open or no row is selected.
bool WinPayBills::ListBox1_KeyDown(const QString& key) {
    const int code = ControlKeys::code(key);
    if (ListBox1->isEditingCell() || code <= ' ' || code == ControlKeys::Delete.unicode() || key.size() != 1)
        return false;
    const int row = ListBox1->ListIndex();
    if (row < 0) return false;
    editCell(row, lastColumn_);
    ListBox1->cellEditor()->insert(key);
    cellTyped_ = true;
    return true;
}

// Handles a changed tick or a finished edit. A tick is copied to the linked lines of the same
// item, so a split is paid whole or not at all; an edit is taken, put back or reopened.
void WinPayBills::ListBox1_CellAction(int row, int column) {
    if (row < 0 || row >= ListBox1->ListCount())
        return;
    if (column == 0) {
        QVector<qint64> keys;
        for (int r = 0; r < ListBox1->ListCount(); ++r)
            keys << ListBox1->CellTag(r, 1).toLongLong();
        const bool ticked = ListBox1->rows().CellCheck(row, 0);
        for (int linked : PayBills::linkedRows(keys, row))
            ListBox1->rows().setCellCheck(linked, 0, ticked);
        CalcBalanceFromPayments();
        return;
    }
    if (PayBills::isEditable(column)) {
        const QString typed = ListBox1->Cell(row, column);
        // A cell opened and left as it was sets nothing.
        const PayBills::CellEdit edit =
            cellTyped_ ? PayBills::cellAfterEdit(column, typed) : PayBills::CellEdit{PayBills::CellEdit::Unchanged};
        // Cleared before the outcome is handled, because reopenRefused sets it to true again for
        // the cell it opens.
        cellTyped_ = false;
        if (edit.outcome == PayBills::CellEdit::Taken) {
            take(row, column, edit);
        } else {
            // Must come before the reopening, which reads the cell into PrevStringForEdit. If the
            // cell held 12.50 and the typed text is refused, the cell shows 12.50 again, the
            // editor opens with the refused text, and 12.50 is still there to go back to.
            ListBox1->setCell(row, column, PrevStringForEdit);
            // Refused text stays the user's: the cell opens again with it
            // once the word about it is gone, whatever ended the edit, before
            // the next key arrives.
            if (edit.outcome == PayBills::CellEdit::Refused) {
                refused_ = RefusedCell{{row, column}, typed};
                reopenRefused();
                ListBox1->RefuseEdit();
            }
        }
    }
    if (column == 6)
        CalcBalanceFromPayments();
}

// Writes the text into the cell and the value into typed_, so that the save need not read the text
// again.
void WinPayBills::take(int row, int column, const PayBills::CellEdit& edit) {
    QVector<int> rows{row};
    // An item is paid on one date: a date typed on a line of a split is
    // the date of all of them.
    if (column == 1) {
        QVector<qint64> keys;
        for (int r = 0; r < ListBox1->ListCount(); ++r) keys << ListBox1->CellTag(r, 1).toLongLong();
        // The edited row may come up twice here, which does no harm: it is given the same text and
        // value both times.
        rows << PayBills::linkedRows(keys, row);
    }
    for (const int r : rows) {
        ListBox1->setCell(r, column, edit.text);
        // The [] operator makes an empty entry on an item's first edit; later edits of other
        // columns add to it.
        PayBills::TypedCells& typed = typed_[ListBox1->CellTag(r, 0).toLongLong()];
        switch (column) {
        case 1: typed.date = edit.value.toDateTime(); break;
        case 4: typed.num = edit.value.toLongLong(); break;
        case 5: typed.memo = edit.value.toString(); break;
        case 6: typed.amount = edit.value.toDouble(); break;
        default: break;
        }
    }
}

// Returning false leaves the drawing to the list, as for lines that are not split parts, empty
// cells and tick boxes.
bool WinPayBills::ListBox1_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int) {
    if (row < 0 || row >= ListBox1->ListCount() || !ListBox1->CellTag(row, 2).toBool())
        return false;
    // A split part is drawn in italic; otherwise as the list draws it.
    const QString text = ListBox1->Cell(row, column);
    if (text.isEmpty() || ListBox1->rows().IsCheckable(row, column))
        return false;
    QFont italic = g.painter->font();
    italic.setItalic(true);
    g.painter->setFont(italic);
    // Leaves 2 pixels free on the right: in a cell 80 wide with x at 4, the text area is 74 wide
    // and ends at 78. Longer text is cut with an ellipsis.
    const QRect area(x, 0, g.Width - x - 2, g.Height);
    g.painter->drawText(area, ListBox1->ColumnAlignment(column) | Qt::AlignVCenter,
                        QFontMetrics(italic).elidedText(text, Qt::ElideRight, area.width()));
    return true;
}

// Sets every row, so linked lines agree without a search for them, and works out the balance once
// at the end.
void WinPayBills::CheckBox1_Action() {
    const bool ticked = CheckBox1->isChecked();
    for (int row = 0; row < ListBox1->ListCount(); ++row)
        ListBox1->rows().setCellCheck(row, 0, ticked);
    CalcBalanceFromPayments();
}

bool WinPayBills::CheckAccount() {
    BillComboChecks box(CombAccountTo);
    return BillChecks::CheckPayBillsAccount(box);
}

// An empty list counts as success before the account is checked, so OK can close the window with
// no account chosen. Otherwise a failed account check stops everything before any item is paid.
bool WinPayBills::DoSave() {
    if (ListBox1->ListCount() == 0)
        return true;
    if (!CheckAccount())
        return false;
    QVector<PayBills::TickedRow> ticked;
    for (int row = 0; row < ListBox1->ListCount(); ++row)
        if (ListBox1->rows().CellCheck(row, 0)) ticked.append(rowAsTyped(row));
    const PayBills::Paid paid = PayBills::PayItems(AccountTypeHere, chosenAccount(), CombAccountTo->currentText(),
                                                   MyComboField->currentText(), ticked);
    // Done even when the payment failed as a whole: items already changed must be shown as they
    // now are, or a second OK would work from outdated rows.
    if (!paid.changed.isEmpty()) showAsNow(paid);
    return paid.ok;
}

// Ends an open edit before saving, so text still in the editor is part of the payment. After a
// refusal the first OK only returns the focus; once the user has typed again, the next OK judges
// the new text.
void WinPayBills::PushButton1_Action() {
    if (ListBox1->isEditingCell()) {
        // A refused text already told of is not told again: the keys go
        // back to it.
        if (toldOpen_) {
            TypingFocus::moveInto(ListBox1->cellEditor());
            return;
        }
        ListBox1->EndEdit();
    }
    // A cell left with text it could not take is open again with that text:
    // OK saves nothing without what the user typed.
    if (ListBox1->isEditingCell() || refused_) {
        reopenRefused();
        return;
    }
    // On failure the window stays open with its rows, for another try.
    if (DoSave())
        close();
}

// Character 27 is Escape, which closes the window without saving; other keys are passed on.
bool WinPayBills::Window_KeyDown(const QString& key) {
    if (key == QString(QChar(27))) {
        close();
        return true;
    }
    return false;
}
