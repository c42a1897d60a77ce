#include "register/ui/LBTransactionViewer.h"
#include "controls/ui/TypingFocus.h"

#include "base/Clock.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/WindowService.h"
#include "base/localizations.h"
#include "controls/ControlKeys.h"
#include "data/AccountInfo.h"
#include "data/AfterChange.h"
#include "data/ModYearSplit.h"
#include "data/PayeeInfo.h"
#include "data/ui/ComboPickerTarget.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"
#include "register/RegisterEditRules.h"
#include "register/RegisterRowSave.h"
#include "controls/ui/CellEditorFrame.h"
#include "register/ui/TRNSComboEditor.h"
#include "register/ui/TRNSTextEditor.h"
#include "data/ModPrefs.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

namespace {

constexpr int kTextEditorHeight = 22;
constexpr int kComboEditorHeight = 20;
// An editor whose cell comes closer than this to the list's top or bottom
// edge is hidden until its row scrolls back.
constexpr int kVisibilityMargin = 10;

bool isTextColumn(int column) { return column == 1 || column == 2 || column == 5 || column == 7; }
bool isComboColumn(int column) { return column == 3 || column == 4; }

// The edit's row as the list reaches the ledger's refresh.
class ListRegisterView : public RegisterView {
public:
    explicit ListRegisterView(LBTransactionViewer& list) : list_(list) {}
    qint64 MyAccountFrom() const override { return list_.MyAccountFrom; }
    void LoadRecordBack(qint64 transactionID, bool putBalances) override {
        list_.LoadRecordBack(transactionID, putBalances);
    }

private:
    LBTransactionViewer& list_;
};

}  // namespace

void LBTransactionViewer::MakeCellEditors(QWidget* host) {
    auto* text = new TRNSTextEditor(host);
    auto* combo = new TRNSComboEditor(host);
    text->setObjectName(QStringLiteral("EditingField"));
    combo->setObjectName(QStringLiteral("ComboingField"));
    text->resize(80, kTextEditorHeight);
    combo->resize(80, kComboEditorHeight);
    text->hide();
    combo->hide();
    text->mylisttrns = this;
    combo->mylisttrns = this;
    MyEditingField = text;
    MYComboField = combo;
}

TRNSTextEditor* LBTransactionViewer::textEditor() const { return qobject_cast<TRNSTextEditor*>(MyEditingField.data()); }

TRNSComboEditor* LBTransactionViewer::comboEditor() const {
    return qobject_cast<TRNSComboEditor*>(MYComboField.data());
}

RegisterView& LBTransactionViewer::registerView() {
    if (!registerView_)
        registerView_ = std::make_unique<ListRegisterView>(*this);
    return *registerView_;
}

qint64 LBTransactionViewer::rowID(int row) const {
    const QVariant tag = CellTag(row, 0);
    return tag.isValid() ? tag.toLongLong() : 0;
}

// ---- placing an editor -------------------------------------------------------------

void LBTransactionViewer::EditRecord(qint64 record, int row, int column, bool keep) {
    if (auto& edit = seams().EditRecord) {
        if (row != -2)
            edit(*this, record, row, column, keep);
        return;
    }
    if (row < 0 || row > ListCount() - 1)
        return;
    CurrentlyEditingRecord = record;
    if (!ChangedCurrent) {
        typedColumns_.clear();
        QDateTime date;
        PreviousFiscalYear =
            ModDataDoers::parsedateb(Cell(row, 1), date, false) ? ModYearSplit::GetFiscalYearForDate(date) : 0;
        const QVariant other = CellTag(row, 4);
        PreviousAccountFrom = other.isValid() ? other.toLongLong() : 0;
    }
    IsEditing = true;
    CurrentEditColumn = column;
    CurrentEditRow = row;
    TRNSTextEditor* text = textEditor();
    TRNSComboEditor* combo = comboEditor();
    const qint64 now = Clock::ticks();
    const bool editable = CellTag(row, 1).toBool();
    if (text) {
        text->lastClickTicks = now;
        text->Editable = editable;
        text->setReadOnly(!editable);
    }
    if (combo) {
        combo->lastClickTicks = now;
        combo->Editable = editable;
        if (combo->lineEdit())
            combo->lineEdit()->setReadOnly(!editable);
    }
    if (column == 0)
        return;
    if (!keep && isTextColumn(column) && text) {
        QString value = Cell(row, column);
        if (column == 2 && record == -1 && value.isEmpty() && OpenCompany::instance().hasOpenCompany()) {
            AccountInfo info;
            info.AccountNumber = MyAccountFrom;
            const qint64 next = info.GetNextCheckNumber();
            if (next != -1) {
                value = QString::number(next);
                setCell(row, 2, value);
            }
        }
        text->loadingme = true;
        text->column = column;
        text->setText(value);
        text->setAlignment(column == 5 || column == 7 ? Qt::AlignRight : Qt::AlignHCenter);
        text->loadingme = false;
    }
    if (!keep && isComboColumn(column) && combo) {
        combo->loadingme = true;
        combo->column = column;
        combo->itemtype = column == 3 ? 1 : 0;
        const QVariant tag = CellTag(row, column);
        if (OpenCompany::instance().hasOpenCompany())
            Globals::LoadInfoToCombo(combo, combo->itemtype, tag.isValid() ? tag.toLongLong() : -1, Cell(row, column),
                                     MyAccountFrom, -1);
        combo->loadingme = false;
    }
    placeEditors();
    if (keep)
        return;
    if (isTextColumn(column) && text)
        TypingFocus::moveInto(text);
    else if (isComboColumn(column) && combo)
        TypingFocus::moveInto(combo);
}

void LBTransactionViewer::placeEditors() {
    TRNSTextEditor* text = textEditor();
    TRNSComboEditor* combo = comboEditor();
    const int row = CurrentEditRow;
    const int column = CurrentEditColumn;
    // While the loaded rows come in, the screen keeps the picture the user
    // saw, and the editor stays over it with its keys; it is placed again
    // once the list is whole.
    if (swapping_ || row < 0 || row >= ListCount() || column <= 0)
        return;
    QWidget* shown = isTextColumn(column) ? static_cast<QWidget*>(text)
                     : isComboColumn(column) ? static_cast<QWidget*>(combo)
                                             : nullptr;
    QWidget* other = shown == text ? static_cast<QWidget*>(combo) : static_cast<QWidget*>(text);
    hideEditor(other);
    if (!shown) {
        hideEditor(text);
        hideEditor(combo);
        return;
    }
    // The cell as the view lays it out, in the editor's parent.
    const QRect cell = visualRect(rows().index(row, column));
    const int height = shown == text ? kTextEditorHeight : kComboEditorHeight;
    const QRect frame = CellEditorFrame::over(shown, cell, height, viewport()->rect());
    QWidget* parent = shown->parentWidget();
    const QPoint at = parent ? parent->mapFromGlobal(viewport()->mapToGlobal(frame.topLeft())) : frame.topLeft();
    shown->setGeometry(QRect(at, frame.size()));
    const bool inView = cell.isValid() && cell.top() >= -kVisibilityMargin / 2 &&
                        cell.top() <= viewport()->height() - kVisibilityMargin && cell.width() > 0;
    if (!inView) {
        hideEditor(shown);
        return;
    }
    shown->show();
    shown->raise();
}

// ---- typing ----------------------------------------------------------------------------

void LBTransactionViewer::UpdateFromInput(int column, const QString& text, qint64 itemID) {
    const int row = CurrentEditRow;
    // A key or click that moved the edit on may still bring the text of the
    // editor it left (a combo box settles its text as it loses the focus):
    // that cell had every key as it was typed, and the cell edited now is
    // another editor's.
    if (row < 0 || row >= ListCount() || column != CurrentEditColumn)
        return;
    if (!CellTag(row, 1).toBool()) {
        // A split row is written only whole, by its editor: text that reached
        // the cell by any road (a paste, a cut, an undo, a drop, a choice in
        // the list) is refused, and the editor shows the cell again once the
        // field's own change is over.
        const quint64 edit = editsEnded_;
        QTimer::singleShot(0, this, [this, edit, row, column] {
            if (IsEditing && editsEnded_ == edit && CurrentEditRow == row && CurrentEditColumn == column)
                EditRecord(CurrentlyEditingRecord, row, column, false);
        });
        Ui::tellLater(RegisterEditRules::splitRowWord());
        return;
    }
    switch (column) {
    case 1: {
        // Text that reads as no date stays in the cell as typed, so the
        // row's save refuses it rather than keeping the old date unseen.
        QDateTime date;
        setCell(row, 1, ModDataDoers::parsedateb(text, date, true) ? DateHelper::shortDateText(date.date()) : text);
        break;
    }
    case 2: setCell(row, 2, text); break;
    case 3:
    case 4:
        setCell(row, column, text);
        setCellTag(row, column, itemID);
        if (column == 4)
            showTypedRowCurrency(row);
        break;
    case 5:
    case 7:
        // Text that reads as no amount the program takes stays as typed, so
        // the row's save refuses it rather than storing 0 or another number.
        setCell(row, column,
                LocaleNumber::readBounded(text, LocaleNumber::kLargestAmount).ok()
                    ? Formatters::formatmoney(text, false, false, QString())
                    : text);
        setCell(row, column == 5 ? 7 : 5, QString());
        // The amount emptied on the other side is typed too.
        typedColumns_.insert(column == 5 ? 7 : 5);
        break;
    default: return;
    }
    typedColumns_.insert(column);
    ChangedCurrent = true;
    InvalidateCell(row, column);
    viewport()->update();
    // What is typed may need a wider editor to show whole.
    placeEditors();
}

// ---- moving -------------------------------------------------------------------------------

bool LBTransactionViewer::MoveEdit(const QString& direction) {
    const int row = CurrentEditRow;
    if (row < 0 || row >= ListCount())
        return false;
    const int column =
        RegisterEditRules::columnAfterMove(direction, MYAccountType, CurrentEditColumn, Cell(row, 5), Cell(row, 7));
    if (column >= 0) {
        EditRecord(rowID(row), row, column, false);
        return true;
    }
    if (RegisterEditRules::rowAfterMove(direction, row, ListCount()) < 0)
        return false;
    if (rowsKeptUntilLoaded_ || swapping_) {
        bringInWholeLoad();
        return MoveEdit(direction);
    }
    const bool newRow = rowID(row) == -1;
    const quint64 loads = loadsStarted_;
    if (ChangedCurrent && !SaveRecord(true, true))
        return false;
    // A new row saved has the next blank entry row open in its place.
    if (newRow && loadsStarted_ != loads)
        return true;
    ChangedCurrent = false;
    if (CurrentEditRow == -2)
        return true;
    const int target = RegisterEditRules::rowAfterMove(direction, CurrentEditRow, ListCount());
    if (target < 0)
        return true;
    setListIndex(target);
    EditRecord(rowID(target), target, CurrentEditColumn, false);
    return true;
}

// ---- ending an edit -----------------------------------------------------------------------

void LBTransactionViewer::resetEdit() {
    // A row kept through a load and not yet in its place goes: the load
    // brings it as stored (the blank entry row anew).
    if (holding_) {
        const bool placed = holding_->placed;
        holding_.reset();
        if (!placed && CurrentEditRow >= 0 && CurrentEditRow < ListCount())
            rows().RemoveRow(CurrentEditRow);
    }
    CurrentlyEditingRecord = -2;
    IsEditing = false;
    ChangedCurrent = false;
    ++editsEnded_;
}

void LBTransactionViewer::InputConfirmed() {
    const qint64 record = CurrentlyEditingRecord;
    if (!ChangedCurrent) {
        HideInputs();
        resetEdit();
        return;
    }
    if (!SaveRecord(true, true) || record == -1)
        return;
    HideInputs();
    resetEdit();
}

void LBTransactionViewer::InputCancelled(bool reloadNot) {
    if (auto& cancel = seams().InputCancelled) {
        cancel(*this, reloadNot);
        return;
    }
    if (ChangedCurrent && !reloadNot)
        LoadRecordBack(-10, false);
    resetEdit();
    HideInputs();
}

void LBTransactionViewer::HideInputs() {
    hideEditor(MyEditingField);
    hideEditor(MYComboField);
    CurrentEditRow = -2;
    CurrentEditColumn = -2;
    updateallcells();
}

void LBTransactionViewer::LoadRecordBack(qint64 transactionID, bool withBalances) {
    bringInWholeLoad();
    const qint64 id = transactionID == -10 ? CurrentlyEditingRecord : transactionID;
    for (int row = 0; row < ListCount(); ++row) {
        if (CellTag(row, 0).isValid() && rowID(row) == id) {
            // The row being changed, written elsewhere meanwhile: the cells
            // the user typed into stay, over what was stored, as through a
            // whole reload; the others show what is stored now.
            QMap<int, std::pair<QString, QVariant>> typed;
            const bool keep = transactionID != -10 && row == CurrentEditRow && HoldsTypedRow() && !rowWritten_;
            if (keep)
                for (const int column : std::as_const(typedColumns_))
                    typed.insert(column, {Cell(row, column), CellTag(row, column)});
            const QString inEditor = keep && CurrentEditColumn >= 0 ? Cell(row, CurrentEditColumn) : QString();
            DoActualAccountLoad(-1, id, row);
            if (keep) {
                for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
                    setCell(row, it.key(), it->first);
                    if (isComboColumn(it.key()))
                        setCellTag(row, it.key(), it->second);
                }
                showUntypedCellInEditor(inEditor);
                updateallcells();
            }
            if (withBalances)
                RefreshBalances();
            return;
        }
    }
    // A list with no account (emptied by its host) has nothing to reload.
    if (MyAccountFrom <= 0)
        return;
    // The edited row asked back is the user's typing undone; a row written
    // elsewhere is a reload the typed row did not ask for.
    if (transactionID == -10)
        LoadAccount(MyAccountFrom, true, false);
    else
        ReloadKeepingTypedRow([this] { LoadAccount(MyAccountFrom, true, false); });
}

void LBTransactionViewer::PutPersonInfoIn(qint64 personID) {
    if (CurrentEditRow < 0 || CurrentEditRow >= ListCount())
        return;
    PayeeInfo person;
    person.PayeeNumber = personID;
    setCell(CurrentEditRow, 3, person.GetMyName());
    setCellTag(CurrentEditRow, 3, personID);
    typedColumns_.insert(3);
}

void LBTransactionViewer::PutAccountInfoIn(qint64 accountID) {
    if (CurrentEditRow < 0 || CurrentEditRow >= ListCount())
        return;
    AccountInfo account;
    account.AccountNumber = accountID;
    setCell(CurrentEditRow, 4, account.GetMyName());
    setCellTag(CurrentEditRow, 4, accountID);
    typedColumns_.insert(4);
    showTypedRowCurrency(CurrentEditRow);
}

void LBTransactionViewer::showTypedRowCurrency(int row) {
    // The Cur column says, before the row is saved, which currency its
    // amount will be in: the currency as loaded stays in the cell's tag.
    if (ColumnCount() <= kCurrencyColumn)
        return;
    RegisterRowSave::Row typed;
    typed.id = CurrentlyEditingRecord;
    typed.account = MyAccountFrom;
    typed.accountTag = CellTag(row, 4).toLongLong();
    const QString currency = RegisterRowSave::currencyOfTypedRow(typed, CellTag(row, kCurrencyColumn).toString());
    setCell(row, kCurrencyColumn, ModCurrency::getcurrencydescriptivestring(currency));
    InvalidateCell(row, kCurrencyColumn);
}

// ---- a typed row when the program quits, the company goes or the register is left -------

bool LBTransactionViewer::SettleTypedRow() {
    if (!IsEditing || !ChangedCurrent)
        return true;
    const QScopedValueRollback leaving(leavingRow_, true);
    if (!SaveRecord(true, true) && IsEditing && ChangedCurrent) {
        // What took the user away (a click elsewhere) may have taken the
        // keys too; the row is theirs to go on with.
        focusEditor();
        return false;
    }
    // Written, declined, or ended meanwhile: nothing typed is left to ask about.
    if (IsEditing) {
        resetEdit();
        HideInputs();
    }
    return true;
}

void LBTransactionViewer::focusEditor() {
    QWidget* editor = isTextColumn(CurrentEditColumn)    ? static_cast<QWidget*>(textEditor())
                      : isComboColumn(CurrentEditColumn) ? static_cast<QWidget*>(comboEditor())
                                                         : nullptr;
    if (editor && editor->isVisible())
        editor->setFocus(Qt::OtherFocusReason);
}

bool LBTransactionViewer::takesTextElsewhere(const QWidget* control) const {
    const auto within = [control](const QWidget* w) { return w && (w == control || w->isAncestorOf(control)); };
    if (!control || within(this) || within(MyEditingField) || within(MYComboField))
        return false;
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
           qobject_cast<const QTextEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control);
}

void LBTransactionViewer::keysToTypedRow() {
    // A control that takes typed text keeps them: going there has settled
    // the row, or asked about it.
    QWidget* holder = window()->focusWidget();
    if (HoldsTypedRow() && !(holder && holder->isVisible() && takesTextElsewhere(holder)))
        focusEditor();
}

void LBTransactionViewer::focusMovedTo(QWidget* now) {
    if (!now || leavingRow_ || !HoldsTypedRow() || now->window() != window())
        return;
    if (takesTextElsewhere(now))
        SettleTypedRow();
}

bool LBTransactionViewer::SettleTypedRows(const LBTransactionViewer* except) {
    QList<QWidget*> windows;
    for (QObject* window : Windows::service().frontToBack())
        if (auto* widget = qobject_cast<QWidget*>(window))
            windows << widget;
    // Hidden windows (the main window closed with its box) keep their rows.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!windows.contains(window))
            windows << window;
    QList<QPointer<LBTransactionViewer>> lists;
    for (QWidget* window : windows)
        for (LBTransactionViewer* list : window->findChildren<LBTransactionViewer*>())
            lists << list;
    for (const QPointer<LBTransactionViewer>& list : lists) {
        if (!list || list == except || !list->HoldsTypedRow())
            continue;
        Windows::service().show(list->window());
        if (!list->SettleTypedRow())
            return false;
    }
    return true;
}

// ---- a typed row kept through a reload -----------------------------------------------------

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
    Kept kept = takePlace();
    if (!keepPlace)
        kept.place.reset();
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
    } else if (loading_ && !(place_ && place_->reached)) {
        // Rows still coming, not yet brought to the user's place, are no
        // place of the user's: the place the load is looking for goes on to
        // the next load, and an opening goes on as one.
        if (!place_)
            return kept;
        place.anchors = place_->anchors;
        place.chosen = place_->chosen;
        place.below = place_->below;
        place.above = place_->above;
        if (place.chosen == 0 && ListIndex() >= 0 && ListIndex() < ListCount())
            chooseIn(place, ListIndex());
    } else {
        if (ListCount() == 0)
            return kept;
        const int top = std::max(0, rowAt(0));
        int bottom = rowAt(viewport()->height() - 1);
        if (bottom < 0)
            bottom = ListCount() - 1;
        for (int r = top; r <= bottom && r < ListCount(); ++r)
            if (rowID(r) != 0)
                place.anchors.append({rowID(r), viewY(r)});
        const int chosen = ListIndex();
        if (chosen >= 0 && chosen < ListCount())
            chooseIn(place, chosen);
    }
    kept.place = place;
    return kept;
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
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        bar->setValue(std::clamp(offset, 0, bar->maximum()));
        placeEditors();
        return bar->value() == offset;
    }
    // Scrolled by rows, the view starts at a row's top, or, at the end of
    // its range, shows the last row whole at the bottom with the top row cut.
    const int lastOffset = std::max(0, header.length() - viewport()->height());
    const int top = std::max(0, header.logicalIndexAt(std::max(0, offset) - header.offset()));
    const bool atRowTop = header.sectionPosition(top) == offset;
    int value = top;
    if (offset >= lastOffset)
        value = bar->maximum();
    else if (!atRowTop && offset - header.sectionPosition(top) > header.sectionSize(top) / 2)
        value = top + 1;
    bar->setValue(std::clamp(value, 0, bar->maximum()));
    // setValue leaves a view already at that value where it was, though
    // the rows below changed how far the end of the range reaches.
    const int shown = bar->value() == bar->maximum() && bar->maximum() > 0 ? lastOffset
                                                                           : header.sectionPosition(bar->value());
    if (header.offset() != shown) {
        header.setOffset(shown);
        viewport()->update();
    }
    placeEditors();
    // The rows below the place may still be coming; short of them the end
    // of the range is not yet where the user was.
    return offset >= lastOffset ? offset == lastOffset : bar->value() == value;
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
    // The saved row is no blank entry row now, and until the load brings it
    // with its ID no row to find the user's place by.
    setCellTag(saved, 0, qint64(0));
    const int row = saved + 1;
    rows().InsertRow(row, blank.cells);
    for (int column = 0; column < blank.tags.size(); ++column)
        setCellTag(row, column, blank.tags.at(column));
    CurrentEditRow = row;
    setListIndex(row);
    showRowAt(row, blank.viewY);
}

void LBTransactionViewer::RowsArriveWhole() {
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
    // The rows come in a bounded batch a pass; until the last is in, the
    // screen keeps the rows the user saw rather than paint a list still
    // filling from its first rows.
    swapping_ = true;
    viewport()->setUpdatesEnabled(false);
    alternatelistbox::DeleteAllRows();
    if (held)
        holdInPlace(*held);
}

void LBTransactionViewer::endSwap() {
    if (!swapping_)
        return;
    swapping_ = false;
    viewport()->setUpdatesEnabled(true);
    if (IsEditing)
        placeEditors();
}

void LBTransactionViewer::bringInWholeLoad() {
    // Input acts on the list: a click or a key must find every row where the
    // user sees it, not a list half filled behind a still picture.
    if (swapping_) {
        mythr->MoveQueuedRows(true);
        return;
    }
    if (!rowsKeptUntilLoaded_)
        return;
    mythr->MoveQueuedRows(true);
    if (!rowsKeptUntilLoaded_)
        return;
    // Still being read (a slow disk): the list never waits for it. The rows
    // read so far come in now and the rest as they come, around the row
    // being typed, the place brought back as far as they allow.
    RowsArriveWhole();
    endSwap();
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

void LBTransactionViewer::moveHeldRowToEnd(const ThreadedRow* loaded) {
    const int from = CurrentEditRow;
    if (from < 0 || from >= ListCount())
        return;
    HeldRow held = rowAsShown(from);
    const QString inEditor = held.cells.value(CurrentEditColumn);
    if (loaded) {
        // What is stored now, but in the cells the user typed into (and the
        // names chosen there with their tags).
        for (int column = 0; column < held.cells.size(); ++column) {
            if (!typedColumns_.contains(column)) {
                held.cells[column] = loaded->myColumns.value(column);
                held.checks[column] = loaded->myCellCheck.value(column);
            }
            if (!typedColumns_.contains(column) || !isComboColumn(column))
                held.tags[column] = loaded->myColumnTags.value(column);
        }
        held.rowTag = loaded->myRowTag;
    }
    const bool selected = Selected(from);
    if (from != ListCount() - 1 || loaded) {
        rows().RemoveRow(from);
        addRow(held);
        if (holding_)
            holding_->moved = true;
    }
    CurrentEditRow = ListCount() - 1;
    if (selected)
        setListIndex(CurrentEditRow);
    if (loaded)
        showUntypedCellInEditor(inEditor);
    placeEditors();
}

void LBTransactionViewer::keepHeldRowInView() {
    const int row = CurrentEditRow;
    if (!holding_ || row < 0 || row >= ListCount())
        return;
    showRowAt(row, holding_->viewY);
}

void LBTransactionViewer::carryTypedAmount(int typedType) {
    const int row = CurrentEditRow;
    // The typed amount means a rise or fall of the account's figure; the
    // new type's columns may show that elsewhere, or with another sign, and
    // a column it hides would be saved as no amount at all.
    const bool amountTyped = typedColumns_.contains(5) || typedColumns_.contains(7);
    const std::optional<RegisterEditRules::CarriedAmount> carried =
        RegisterEditRules::carryTypedAmount(typedType, MYAccountType, amountTyped ? Cell(row, 5) : QString(),
                                            amountTyped ? Cell(row, 7) : QString(), CurrentEditColumn);
    if (!carried) {
        Ui::tellLater(
            localizations::getlocalstring(
                QStringLiteral("The account's new type has no column for the amount typed in the open row.")) +
            QStringLiteral("\r\r") +
            localizations::getlocalstring(
                QStringLiteral("The row stays as it was typed. Check its amount before you save it.")));
        return;
    }
    if (amountTyped) {
        setCell(row, 5, carried->column5);
        setCell(row, 7, carried->column7);
    }
    if (CurrentEditColumn != 5 && CurrentEditColumn != 7)
        return;
    if (carried->editColumn == CurrentEditColumn && carried->editorKeepsText)
        return;
    TRNSTextEditor* text = textEditor();
    const QString typedText = text ? text->text() : QString();
    const int cursor = text ? text->cursorPosition() : 0;
    EditRecord(CurrentlyEditingRecord, row, carried->editColumn, false);
    if (carried->editorKeepsText && text) {
        text->loadingme = true;
        text->setText(typedText);
        text->setCursorPosition(cursor);
        text->loadingme = false;
    }
}

void LBTransactionViewer::showUntypedCellInEditor(const QString& before) {
    const int row = CurrentEditRow;
    if (!IsEditing || CurrentEditColumn <= 0 || typedColumns_.contains(CurrentEditColumn) || row < 0 || row >= ListCount() ||
        Cell(row, CurrentEditColumn) == before)
        return;
    EditRecord(CurrentlyEditingRecord, row, CurrentEditColumn, false);
}

// ---- saving ----------------------------------------------------------------------------------

bool LBTransactionViewer::SaveRecord(bool askConfirmation, bool restoreOnDecline) {
    bringInWholeLoad();
    const int row = CurrentEditRow;
    if (!IsEditing || row < 0 || row >= ListCount())
        return true;
    // The row as it stands now: a question below may let a reload empty the
    // list, and then nothing of this edit is written.
    RegisterRowSave::Row values;
    values.id = CurrentlyEditingRecord;
    values.account = MyAccountFrom;
    values.accountType = MYAccountType;
    values.date = Cell(row, 1);
    values.num = Cell(row, 2);
    values.payee = Cell(row, 3);
    values.payeeTag = CellTag(row, 3).toLongLong();
    values.accountText = Cell(row, 4);
    values.accountTag = CellTag(row, 4).toLongLong();
    values.column5 = Cell(row, 5);
    values.column7 = Cell(row, 7);
    values.reconciled = rows().CellCheck(row, 6);
    const quint64 edit = editsEnded_;
    const quint64 loads = loadsStarted_;
    RegisterRowSave::Register hooks;
    hooks.stillEditing = [this, edit] { return IsEditing && editsEnded_ == edit; };
    hooks.PutPersonInfoIn = [this](qint64 id) { PutPersonInfoIn(id); };
    hooks.PutAccountInfoIn = [this](qint64 id) { PutAccountInfoIn(id); };
    hooks.restoreRow = [this] { LoadRecordBack(-10, false); };
    hooks.writing = [this] { rowWritten_ = true; };
    int refusedColumn = -1;
    hooks.refused = [&refusedColumn](int column) { refusedColumn = column; };
    const auto outcome = [&] {
        const QScopedValueRollback written(rowWritten_, false);
        return RegisterRowSave::SaveRecord(values, askConfirmation, restoreOnDecline, PreviousAccountFrom,
                                           PreviousFiscalYear, hooks);
    }();
    switch (outcome) {
    case RegisterRowSave::Outcome::Declined: return true;
    case RegisterRowSave::Outcome::AccountGone:
        // Never saved: the edit ends with nothing written, as the message said.
        if (IsEditing && editsEnded_ == edit) {
            resetEdit();
            HideInputs();
        }
        return true;
    case RegisterRowSave::Outcome::Written:
        // The refresh after a write reloads every register it reaches, and
        // the reload opens the next blank entry row (unless the user left the
        // row for somewhere else: then it waits for them) or keeps the saved
        // row in view. One it did not reach reloads here, by the same rule.
        if (values.id == -1) {
            if (loadsStarted_ == loads && IsEditing && editsEnded_ == edit) {
                const QScopedValueRollback written(rowWritten_, true);
                ReloadKeepingTypedRow([this] { LoadAccount(MyAccountFrom, true, false); });
            }
            return true;
        }
        if (IsEditing && editsEnded_ == edit) {
            resetEdit();
            HideInputs();
        }
        RefreshBalances();
        return true;
    case RegisterRowSave::Outcome::Refused:
        // The cell refused takes the keys with its text selected: what is
        // typed next replaces it, never adds to it or lands in another cell.
        if (refusedColumn > 0 && IsEditing && editsEnded_ == edit && CurrentEditRow == row)
            EditRecord(values.id, row, refusedColumn, false);
        return false;
    case RegisterRowSave::Outcome::Failed:
    case RegisterRowSave::Outcome::Ended: return false;
    }
    return false;
}

// ---- keys of the cell editors -------------------------------------------------------------

bool LBTransactionViewer::CellEditorKey(int code, bool shift, bool command, bool comboEditor, bool editable) {
    if (command && (code == ControlKeys::Delete.unicode() || code == ControlKeys::Backspace.unicode())) {
        TellDeleteTransaction();
        return true;
    }
    if (code == ControlKeys::Enter.unicode() || code == ControlKeys::Return.unicode()) {
        InputConfirmed();
        return true;
    }
    if (code == ControlKeys::Escape.unicode()) {
        InputCancelled(false);
        return true;
    }
    const auto action = ControlKeys::keyAction(code, shift, ModPrefs::ArrowKeyFunction, comboEditor);
    if (action.kind == ControlKeys::KeyKind::Move)
        return MoveEdit(action.direction);
    const bool navigation = code == ControlKeys::Tab.unicode() || (code >= ControlKeys::LeftArrow.unicode() &&
                                                                    code <= ControlKeys::DownArrow.unicode());
    if (editable || navigation || code == 0)
        return false;
    Ui::service().message(RegisterEditRules::splitRowWord());
    return true;
}
