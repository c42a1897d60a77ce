#include "register/ui/LBTransactionViewer.h"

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
#include "format/ModDataDoers.h"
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
#include <QScopedValueRollback>
#include <QTextEdit>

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
    }
    if (column == 0)
        return;
    if (!keep && isTextColumn(column) && text) {
        QString value = Cell(row, column);
        if (column == 2 && record == -1 && value.isEmpty() && OpenCompany::instance().hasOpenCompany()) {
            AccountInfo info;
            info.AccountNumber = MyAccountFrom;
            const int next = info.GetNextCheckNumber();
            if (next != -1) {
                value = QString::number(next);
                setCell(row, 2, value);
            }
        }
        text->loadingme = true;
        text->setText(value);
        text->setAlignment(column == 5 || column == 7 ? Qt::AlignRight : Qt::AlignHCenter);
        text->loadingme = false;
    }
    if (!keep && isComboColumn(column) && combo) {
        combo->loadingme = true;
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
    if (isTextColumn(column) && text) {
        text->setFocus(Qt::OtherFocusReason);
        text->selectAll();
    } else if (isComboColumn(column) && combo) {
        combo->setFocus(Qt::OtherFocusReason);
        if (combo->lineEdit())
            combo->lineEdit()->selectAll();
    }
}

void LBTransactionViewer::placeEditors() {
    TRNSTextEditor* text = textEditor();
    TRNSComboEditor* combo = comboEditor();
    const int row = CurrentEditRow;
    const int column = CurrentEditColumn;
    if (row < 0 || row >= ListCount() || column <= 0)
        return;
    QWidget* shown = isTextColumn(column) ? static_cast<QWidget*>(text)
                     : isComboColumn(column) ? static_cast<QWidget*>(combo)
                                             : nullptr;
    QWidget* other = shown == text ? static_cast<QWidget*>(combo) : static_cast<QWidget*>(text);
    if (other)
        other->hide();
    if (!shown) {
        if (text)
            text->hide();
        if (combo)
            combo->hide();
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
    shown->setVisible(inView);
    if (inView)
        shown->raise();
}

// ---- typing ----------------------------------------------------------------------------

void LBTransactionViewer::UpdateFromInput(const QString& text, qint64 itemID) {
    const int row = CurrentEditRow;
    if (row < 0 || row >= ListCount())
        return;
    switch (CurrentEditColumn) {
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
        setCell(row, CurrentEditColumn, text);
        setCellTag(row, CurrentEditColumn, itemID);
        break;
    case 5:
    case 7:
        setCell(row, CurrentEditColumn, Formatters::formatmoney(text, false, false, QString()));
        setCell(row, CurrentEditColumn == 5 ? 7 : 5, QString());
        // The amount emptied on the other side is typed too.
        typedColumns_.insert(CurrentEditColumn == 5 ? 7 : 5);
        break;
    default: return;
    }
    typedColumns_.insert(CurrentEditColumn);
    ChangedCurrent = true;
    InvalidateCell(row, CurrentEditColumn);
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
    if (ChangedCurrent && !SaveRecord(true, true))
        return false;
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
    if (MyEditingField)
        MyEditingField->hide();
    if (MYComboField)
        MYComboField->hide();
    CurrentEditRow = -2;
    CurrentEditColumn = -2;
    updateallcells();
}

void LBTransactionViewer::LoadRecordBack(qint64 transactionID, bool withBalances) {
    const qint64 id = transactionID == -10 ? CurrentlyEditingRecord : transactionID;
    for (int row = 0; row < ListCount(); ++row) {
        if (CellTag(row, 0).isValid() && rowID(row) == id) {
            // The row being changed, written elsewhere meanwhile: what the
            // user sees in it stays, over what was stored, as through a
            // whole reload; the rest shows what is stored now.
            std::optional<TypedRow> typed;
            if (transactionID != -10 && row == CurrentEditRow)
                typed = TypedRowToKeep();
            DoActualAccountLoad(-1, id, row);
            if (typed && typed->record == id) {
                writeTypedCells(row, *typed);
                updateallcells();
            }
            if (withBalances)
                PutInBalances();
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
}

// ---- a typed row when the program quits, the company goes or the register is left -------

bool LBTransactionViewer::SettleTypedRow() {
    // A row kept through a reload still on its way is put back first.
    if (keptRow_ && !mythr->HasEnded()) {
        mythr->waitForAll();
        mythr->MoveQueuedRows();
    }
    // Keys typed before the step that settles the row are part of it.
    if (keysDeliveryPosted_)
        deliverKeysForKeptRow();
    if (!IsEditing || !ChangedCurrent)
        return true;
    const QScopedValueRollback leaving(leavingRow_, true);
    if (!SaveRecord(true, true) && IsEditing && ChangedCurrent) {
        // What took the user away (a click elsewhere) may have taken the
        // keys too; the row is theirs to go on with.
        QWidget* editor = isTextColumn(CurrentEditColumn)    ? static_cast<QWidget*>(textEditor())
                          : isComboColumn(CurrentEditColumn) ? static_cast<QWidget*>(comboEditor())
                                                             : nullptr;
        if (editor && editor->isVisible())
            editor->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Written, declined, or ended meanwhile: nothing typed is left to ask about.
    if (IsEditing) {
        resetEdit();
        HideInputs();
    }
    return true;
}

void LBTransactionViewer::focusMovedTo(QWidget* now) {
    if (!now || leavingRow_ || !HoldsTypedRow() || now->window() != window())
        return;
    const auto within = [now](const QWidget* w) { return w && (w == now || w->isAncestorOf(now)); };
    if (within(this) || within(MyEditingField) || within(MYComboField))
        return;
    const bool takesText = qobject_cast<QLineEdit*>(now) || qobject_cast<QAbstractSpinBox*>(now) ||
                           qobject_cast<QTextEdit*>(now) || qobject_cast<QPlainTextEdit*>(now);
    if (takesText)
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

std::optional<LBTransactionViewer::TypedRow> LBTransactionViewer::TypedRowToKeep() const {
    if (keptRow_)
        return keptRow_;
    const int row = CurrentEditRow;
    if (!IsEditing || !ChangedCurrent || row < 0 || row >= ListCount())
        return std::nullopt;
    if (rowWritten_)
        return std::nullopt;
    TypedRow typed;
    typed.account = MyAccountFrom;
    typed.record = CurrentlyEditingRecord;
    typed.column = CurrentEditColumn;
    typed.accountType = MYAccountType;
    // Every cell as shown, filled in by the register (the next check
    // number) or typed; the amounts only where typed.
    for (const int column : {1, 2, 3, 4})
        typed.cells.insert(column, {Cell(row, column), CellTag(row, column)});
    for (const int column : {5, 7})
        if (typedColumns_.contains(column))
            typed.cells.insert(column, {Cell(row, column), CellTag(row, column)});
    typed.previousFiscalYear = PreviousFiscalYear;
    typed.previousAccountFrom = PreviousAccountFrom;
    if (isTextColumn(typed.column)) {
        if (const TRNSTextEditor* text = textEditor()) {
            typed.editorText = text->text();
            typed.cursor = text->cursorPosition();
        }
    } else if (isComboColumn(typed.column)) {
        if (const TRNSComboEditor* combo = comboEditor(); combo && combo->lineEdit()) {
            typed.editorText = combo->currentText();
            typed.cursor = combo->lineEdit()->cursorPosition();
        }
    }
    return typed;
}

void LBTransactionViewer::KeepTypedRowThroughLoad(TypedRow typed) {
    keptRow_ = std::move(typed);
    // The reload hides the editor and leaves it the keys: what is typed into
    // it now waits for the row (eventFilter).
    for (QObject* watched : std::initializer_list<QObject*>{MyEditingField.data(), MYComboField.data(), this})
        if (watched)
            watched->installEventFilter(this);
    if (TRNSComboEditor* combo = comboEditor(); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
}

bool LBTransactionViewer::eventFilter(QObject* watched, QEvent* event) {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (!key || !holdsKeysForKeptRow())
        return alternatelistbox::eventFilter(watched, event);
    const auto* typed = static_cast<const QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress)
        keysForKeptRow_.append({typed->key(), typed->modifiers(), typed->text(), typed->isAutoRepeat(),
                                static_cast<quint16>(typed->count())});
    return true;
}

void LBTransactionViewer::deliverKeysForKeptRow() {
    keysDeliveryPosted_ = false;
    QList<TypedKey> keys = std::exchange(keysForKeptRow_, {});
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A key may have started another reload that keeps the row: the
        // keys after it wait for that one.
        if (keptRow_) {
            keysForKeptRow_ = keys.mid(i) + keysForKeptRow_;
            return;
        }
        // The keys go where the user's next key would: the focus of the
        // editors' window (a Tab typed meanwhile moves it on).
        QWidget* editor = isComboColumn(CurrentEditColumn) ? static_cast<QWidget*>(comboEditor())
                                                           : static_cast<QWidget*>(textEditor());
        QWidget* target = editor ? editor->window()->focusWidget() : nullptr;
        if (!target || !IsEditing)
            return;
        const TypedKey& k = keys.at(i);
        // A key may save the row and ask something first: the window may go
        // while that question is up.
        const QPointer<LBTransactionViewer> self(this);
        const QPointer<QWidget> into(target);
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text, k.autoRepeat, k.count);
        QCoreApplication::sendEvent(target, &press);
        if (!self || !into)
            return;
        QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text, k.autoRepeat, k.count);
        QCoreApplication::sendEvent(target, &release);
        if (!self)
            return;
    }
}

void LBTransactionViewer::ReloadKeepingTypedRow(const std::function<void()>& load) {
    std::optional<TypedRow> typed = TypedRowToKeep();
    // Keys still waiting for the row go with it (a load drops them).
    QList<TypedKey> keys = std::exchange(keysForKeptRow_, {});
    const quint64 loads = loadsStarted_;
    load();
    if (!typed)
        return;
    // A host that could not reload (its account could not be read) left the
    // rows and the typed row as they were.
    if (loadsStarted_ == loads && HoldsTypedRow() && MyAccountFrom == typed->account) {
        keysForKeptRow_ = keys;
        return;
    }
    AccountInfo account;
    account.AccountNumber = typed->account;
    // Only a read that found no row is a deletion; one refused keeps the row.
    const bool gone = OpenCompany::instance().hasOpenCompany() && account.Exists() == AccountInfo::Presence::Gone;
    if (!gone && loadsStarted_ != loads && MyAccountFrom == typed->account) {
        KeepTypedRowThroughLoad(std::move(*typed));
        keysForKeptRow_ = keys;
        return;
    }
    // The row belongs to an account this register no longer shows: saved
    // later, it would land where nobody typed it, or nowhere. The user is
    // told once the reload's caller is done: it may be a refresh of every
    // window, and the message's events may close this one.
    keptRow_.reset();
    Ui::tellLater(
        localizations::getlocalstring(gone ? QStringLiteral("The account a transaction was being typed for was deleted.")
                                           : QStringLiteral("The register no longer shows the account a transaction "
                                                            "was being typed for.")) +
        QStringLiteral("\r\r") + localizations::getlocalstring(QStringLiteral("The transaction was not saved.")));
}

void LBTransactionViewer::writeTypedCells(int row, const TypedRow& typed) {
    for (auto it = typed.cells.cbegin(); it != typed.cells.cend(); ++it) {
        setCell(row, it.key(), it->first);
        if (isComboColumn(it.key()))
            setCellTag(row, it.key(), it->second);
    }
}

void LBTransactionViewer::putBackTypedRow() {
    TypedRow typed = std::move(*keptRow_);
    keptRow_.reset();
    // The keys typed meanwhile go with the row: where it does not come back,
    // neither do they.
    QList<TypedKey> keys = std::exchange(keysForKeptRow_, {});
    // An edit begun while the rows were coming in is the user's later choice.
    if (IsEditing)
        return;
    int row = -1;
    for (int r = 0; r < ListCount() && row < 0; ++r)
        if (CellTag(r, 0).isValid() && rowID(r) == typed.record)
            row = r;
    if (row < 0) {
        // The transaction left the rows (deleted elsewhere, or now in another
        // fiscal year): there is no row to go on with, and the user is told
        // once the load that ended here is off the stack.
        Ui::tellLater(
            localizations::getlocalstring(
                QStringLiteral("The transaction being changed in the register is no longer listed in it.")) +
            QStringLiteral("\r\r") +
            localizations::getlocalstring(QStringLiteral("The changes typed in it were not saved.")));
        return;
    }
    bool editorKeepsText = true;
    if (typed.accountType != MYAccountType) {
        // The typed amount means a rise or fall of the account's figure; the
        // new type's columns may show that elsewhere, or with another sign,
        // and a column it hides would be saved as no amount at all.
        const bool amountTyped = typed.cells.contains(5) || typed.cells.contains(7);
        const std::optional<RegisterEditRules::CarriedAmount> carried = RegisterEditRules::carryTypedAmount(
            typed.accountType, MYAccountType, amountTyped ? typed.cells.value(5).first : QString(),
            amountTyped ? typed.cells.value(7).first : QString(), typed.column);
        if (!carried) {
            Ui::tellLater(
                localizations::getlocalstring(
                    QStringLiteral("The account's new type has no column for the amount typed in the open row.")) +
                QStringLiteral("\r\r") +
                localizations::getlocalstring(
                    QStringLiteral("The row stays as it was typed. Check its amount before you save it.")));
        } else {
            if (amountTyped) {
                typed.cells.insert(5, {carried->column5, QVariant()});
                typed.cells.insert(7, {carried->column7, QVariant()});
            }
            if (typed.column == 5 || typed.column == 7) {
                typed.column = carried->editColumn;
                editorKeepsText = carried->editorKeepsText;
            }
        }
    }
    writeTypedCells(row, typed);
    setListIndex(row);
    EditRecord(typed.record, row, typed.column, false);
    // The edit goes on where it was: the same row's edit, changed, with the
    // account and year it began with.
    ChangedCurrent = true;
    PreviousFiscalYear = typed.previousFiscalYear;
    PreviousAccountFrom = typed.previousAccountFrom;
    typedColumns_ = QSet<int>(typed.cells.keyBegin(), typed.cells.keyEnd());
    if (isTextColumn(typed.column) && editorKeepsText) {
        if (TRNSTextEditor* text = textEditor()) {
            text->loadingme = true;
            text->setText(typed.editorText);
            text->setCursorPosition(typed.cursor);
            text->loadingme = false;
        }
    } else if (isComboColumn(typed.column)) {
        if (TRNSComboEditor* combo = comboEditor(); combo && combo->lineEdit()) {
            combo->loadingme = true;
            combo->setEditText(typed.editorText);
            combo->lineEdit()->setCursorPosition(typed.cursor);
            combo->loadingme = false;
        }
    }
    placeEditors();
    updateallcells();
    if (keys.isEmpty())
        return;
    // They reach the row from the event loop, after the load that ended
    // here is done; keys typed until then queue behind them.
    keysForKeptRow_ = keys;
    keysDeliveryPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { deliverKeysForKeptRow(); }, Qt::QueuedConnection);
}

// ---- saving ----------------------------------------------------------------------------------

bool LBTransactionViewer::SaveRecord(bool askConfirmation, bool restoreOnDecline) {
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
    RegisterRowSave::Register hooks;
    hooks.stillEditing = [this, edit] { return IsEditing && editsEnded_ == edit; };
    hooks.PutPersonInfoIn = [this](qint64 id) { PutPersonInfoIn(id); };
    hooks.PutAccountInfoIn = [this](qint64 id) { PutAccountInfoIn(id); };
    hooks.restoreRow = [this] { LoadRecordBack(-10, false); };
    hooks.writing = [this] { rowWritten_ = true; };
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
        if (values.id == -1) {
            // The user left the row for somewhere else: the new blank row
            // waits for them instead of taking the keys.
            LoadAccount(MyAccountFrom, true, !leavingRow_);
            return true;
        }
        // The refresh after a write reloads every register it reaches and so
        // ends this edit; one it did not reach ends it here, the row saved.
        if (IsEditing && editsEnded_ == edit) {
            resetEdit();
            HideInputs();
        }
        PutInBalances();
        return true;
    case RegisterRowSave::Outcome::Refused: {
        // A date the save could not read: the editor goes back to it.
        QDateTime date;
        if (IsEditing && editsEnded_ == edit && CurrentEditRow == row && CurrentEditColumn != 1 &&
            !ModDataDoers::parsedateb(values.date, date, false))
            EditRecord(values.id, row, 1, false);
        return false;
    }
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
    Ui::service().message(localizations::getlocalstring(QStringLiteral("You cannot edit split transactions here!")) +
                          QStringLiteral("\r\r") +
                          localizations::getlocalstring(
                              QStringLiteral("Double click the transaction to edit it in a separate window.")));
    return true;
}
