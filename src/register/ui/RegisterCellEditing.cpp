#include "register/ui/LBTransactionViewer.h"

#include "controls/ui/AskingWindow.h"
#include "controls/ui/CANVimagebutton.h"
#include "controls/ui/EditUnderway.h"
#include "controls/ui/RefusalHold.h"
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

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QTabBar>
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
    const quint64 presses = EventClock::pressesRead();
    const bool editable = CellTag(row, 1).toBool();
    if (text) {
        text->lastClickTicks = now;
        text->lastClickPresses = presses;
        text->Editable = editable;
        text->setReadOnly(!editable);
    }
    if (combo) {
        combo->lastClickTicks = now;
        combo->lastClickPresses = presses;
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
        // The loaded rows came in: the move starts again from where the
        // edited row stands among them. Still being read, the rows on the
        // screen take it.
        if (!rowsKeptUntilLoaded_)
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

void LBTransactionViewer::focusMovedTo(QWidget* old, QWidget* now) {
    if (leavingRow_ || !HoldsTypedRow() || (now && now->window() != window()))
        return;
    if (now && takesTextElsewhere(now))
        SettleTypedRow();
    else if (leftForAControl(old, now))
        settleBeforePress(now);
}

bool LBTransactionViewer::leftForAControl(const QWidget* old, const QWidget* now) const {
    const auto within = [](const QWidget* outer, const QWidget* w) { return outer && w && (w == outer || outer->isAncestorOf(w)); };
    // An editor hidden by the register itself hands the keys on without
    // the user going anywhere.
    if (!old || !old->isVisible() || !(within(MyEditingField, old) || within(MYComboField, old)))
        return false;
    // A pop-up of the row's own (the names' list), a message or another
    // window gives the keys back to the same edit.
    if (QApplication::activePopupWidget() || QApplication::activeWindow() != window())
        return false;
    if (!now)
        return true;
    if (within(this, now) || within(MyEditingField, now) || within(MYComboField, now))
        return false;
    return qobject_cast<const QAbstractButton*>(now) || qobject_cast<const CANVimagebutton*>(now) ||
           qobject_cast<const QComboBox*>(now) || qobject_cast<const QTabBar*>(now);
}

void LBTransactionViewer::settleBeforePress(QWidget* now) {
    const QPointer<QWidget> control = now;
    const QPointer<QWidget> editor = isTextColumn(CurrentEditColumn) ? static_cast<QWidget*>(textEditor())
                                                                    : static_cast<QWidget*>(comboEditor());
    const quint64 refusals = refusals_;
    bool settled = false;
    {
        // The press on its way is the one the row's settling is about.
        const RefusalHold::Ending ending(editor);
        settled = SettleTypedRow();
        if (!settled && HoldsTypedRow()) {
            QWidget* field = QApplication::focusWidget();
            if (!field || field->window() != window())
                field = editor;
            if (refusals_ != refusals)
                RefusalHold::refused(field);
            else
                RefusalHold::kept(field);
        }
    }
    if (!settled)
        return;
    // The keys stay in the register, not with the control: once the window
    // it opens closes, they come back to where the user was typing.
    QWidget* keys = window()->focusWidget();
    if (keys && keys != control)
        return;
    focusEditor();
    if (window()->focusWidget() == keys)
        setFocus(Qt::OtherFocusReason);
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
    if (isTextColumn(CurrentEditColumn) || isComboColumn(CurrentEditColumn))
        values.typedColumn = CurrentEditColumn;
    const quint64 edit = editsEnded_;
    const quint64 loads = loadsStarted_;
    RegisterRowSave::Register hooks;
    hooks.stillEditing = [this, edit] { return IsEditing && editsEnded_ == edit; };
    hooks.PutPersonInfoIn = [this](qint64 id) { PutPersonInfoIn(id); };
    hooks.PutAccountInfoIn = [this](qint64 id) { PutAccountInfoIn(id); };
    hooks.restoreRow = [this] { LoadRecordBack(-10, false); };
    hooks.writing = [this] { rowWritten_ = true; };
    qint64 storedId = 0;
    hooks.stored = [this, &storedId](qint64 id) { savedNewRow_ = storedId = id; };
    int refusedColumn = -1;
    hooks.refused = [&refusedColumn](int column) { refusedColumn = column; };
    const auto outcome = [&] {
        const QScopedValueRollback written(rowWritten_, false);
        // Asked over this register's window, whatever window's command
        // settles the row: the user answers where the row is, and goes on
        // typing there.
        const AskingWindow::About about(this);
        const QScopedValueRollback stored(savedNewRow_, qint64(0));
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
                const QScopedValueRollback stored(savedNewRow_, storedId);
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
        ++refusals_;
        // Once answered, what is typed next is the correction.
        EditUnderway::ended();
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
