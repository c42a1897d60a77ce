/*
 * Shows the split lines of a transaction and lets the user edit them in place. Clicks, keyboard
 * focus and direction commands lead to EditSpot, which lays one of two reused editors, a text
 * field or a combo box, over the chosen cell. Input comes back through UpdateFromInput, which
 * writes the cell and its tag and rebuilds the sentence under the list. The current row, current
 * column and IsEditing tie these steps together, so they must be set before an editor is loaded.
 * Tags carry the IDs behind the visible names, and the tag of the State column carries the ID of
 * the stored row.
 */
#include "editors/ui/LBSplitEditor.h"

#include "base/RunState.h"
#include "base/localizations.h"
#include "controls/ColumnFit.h"
#include "controls/ComboCompletion.h"
#include "controls/ui/CellEditorFrame.h"
#include "controls/ui/TypingFocus.h"
#include "data/PayeeInfo.h"
#include "data/ui/ComboPickerTarget.h"
#include "editors/TransactionEditorRules.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "format/NumberMask.h"
#include "data/ModPrefs.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace {

QString lookup(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

constexpr int kRowHeight = 20;
constexpr int kTextEditorHeight = 22;
constexpr int kComboEditorHeight = 20;
// An editor this close to the list's top or bottom edge is hidden.
constexpr int kHideMargin = 10;

}  // namespace

// Num takes a six-digit check number and Pmt Meth. the longest default
// payment method, both in the bold of the first line.
const QString LBSplitEditor::ColumnWidthsText = QStringLiteral("*,90,*,50,*,85,24");

LBSplitEditor::LBSplitEditor(QWidget* parent) : alternatelistbox(parent) {
    setColumnCount(7);
    // The order here is the column order: Payee is column 0, and the last one, with a blank
    // heading, is State, where the delete mark is drawn.
    const char* headings[] = {"Payee", "Amount", "From Account", "Num", "Memo", "Pmt Meth.", " "};
    for (int c = 0; c < 7; ++c)
        setHeading(c, QString::fromUtf8(headings[c]));
    setHasHeading(true);
    setTextSize(12);
    setDefaultRowHeight(kRowHeight);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Sections are fixed so that the user cannot drag them away from the widths applyColumnWidths
    // works out.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(false);
    dofillall = false;
    docolumnhighlighting = false;
    applyColumnWidths();
}

const QPixmap& LBSplitEditor::closepict() {
    // Drawn on the first call and kept, because a QPixmap may only be created once the application
    // object exists; a plain global would be built too early.
    static const QPixmap picture = [] {
        QPixmap p(14, 14);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(160, 160, 160));
        g.drawEllipse(QRectF(0.5, 0.5, 13, 13));
        g.setPen(QPen(Qt::white, 2));
        g.drawLine(QPointF(4.5, 4.5), QPointF(9.5, 9.5));
        g.drawLine(QPointF(9.5, 4.5), QPointF(4.5, 9.5));
        return p;
    }();
    return picture;
}

void LBSplitEditor::applyColumnWidths() {
    // The list fits them: the "*" columns share what is left, and none is
    // cut while another has room to spare.
    QList<int> widths;
    // The numbered columns take 90 + 50 + 85 + 24 = 249 pixels, so a list 849 pixels wide inside
    // leaves 600 to the three "*" columns.
    for (const QString& field : ColumnWidthsText.split(QLatin1Char(',')))
        widths << (field.trimmed() == QLatin1String("*") ? ColumnFit::kShared : field.trimmed().toInt());
    setColumnWidths(widths);
}

void LBSplitEditor::resizeEvent(QResizeEvent* event) {
    // The columns were fitted to the new width as the list's inside took it.
    alternatelistbox::resizeEvent(event);
    // Moves an open editor along with its cell. Passing true keeps the typed text and the focus as
    // they are, and does nothing when no cell is being edited.
    EditSpot(CurrentEditRow, CurrentEditColumn, true);
}

// ---- lines -----------------------------------------------------------------------------

void LBSplitEditor::AddBlank() {
    // The payee and account cells get placeholder text but no tag, which the totals sentence reads
    // as never set.
    AddRow(QStringList{lookup("Payee..."), TransactionEditorRules::moneyText(0), lookup("Account..."), QString(),
                       QString(), QString(), QStringLiteral("nochange")});
    // The tag -1 marks a line with no stored row yet; isBlankLine depends on it.
    setCellTag(LastIndex(), State, qint64(-1));
    UpdateTotalField();
}

// A line is blank while it has no stored row and each cell still holds what AddBlank put there.
// The State text is not compared, so a line that was typed in and then put back to its
// placeholders counts as blank again.
bool LBSplitEditor::isBlankLine(int row) const {
    if (row < 0 || row >= ListCount())
        return false;
    const QVariant tag = CellTag(row, State);
    return tag.isValid() && tag.toLongLong() == -1 && Cell(row, Amount) == TransactionEditorRules::moneyText(0) &&
           Cell(row, Payee) == lookup("Payee...") && Cell(row, FromAccount) == lookup("Account...") &&
           Cell(row, Num).isEmpty() && Cell(row, Memo).isEmpty() && Cell(row, PmtMeth).isEmpty();
}

// Only reports the line's stored ID, or -1 for one never written, to the DeletedRow callback. The
// caller removes the row afterwards, since the tag is gone once the row is.
bool LBSplitEditor::CheckDelete(int row) {
    if (row < 0 || row >= ListCount())
        return false;
    if (DeletedRow)
        DeletedRow(CellTag(row, State).toLongLong());
    return true;
}

void LBSplitEditor::putpersoninfoin(qint64 personID, int row) {
    if (row < 0 || row >= ListCount())
        return;
    // Name and tag are set as a pair, because the cell text is what shows and the tag is what
    // identifies the person.
    setCell(row, Payee, Globals::GetPersonName(personID));
    setCellTag(row, Payee, personID);
}

// ---- the cell editors --------------------------------------------------------------------

void LBSplitEditor::placeEditor(QWidget* editor, int row, int column, int height) {
    QWidget* host = editor->parentWidget();
    if (!host)
        return;
    // The cell rectangle is in viewport coordinates, while the editor belongs to another parent,
    // so the position goes through global coordinates before it is applied.
    const QRect cell = visualRect(rows().index(row, column));
    QRect frame = CellEditorFrame::over(editor, cell, height, viewport()->rect());
    // The editor's top always lines up with the cell's, whatever top the frame came with; a 22
    // pixel text editor on a 20 pixel row reaches 2 pixels below it.
    frame.moveTop(cell.top());
    const QPoint at = host->mapFromGlobal(viewport()->mapToGlobal(frame.topLeft()));
    editor->setGeometry(QRect(at, frame.size()));
    editor->show();
}

// Opens the editor for a cell, or with onlyIfEditing just puts the open one back over its cell. In
// that second mode neither text nor focus is touched, so half-typed input survives a resize.
void LBSplitEditor::EditSpot(int row, int column, bool onlyIfEditing) {
    if (onlyIfEditing && !IsEditing)
        return;
    if (row < 0 || row >= ListCount() || column < 0)
        return;
    // Recorded before any editor is hidden or loaded: UpdateFromInput compares against
    // CurrentEditColumn, so late text from an editor of another column is dropped instead of
    // landing in the new cell.
    IsEditing = true;
    CurrentEditColumn = column;
    CurrentEditRow = row;
    if (ListIndex() != row)
        setListIndex(row);
    Refresh();

    QWidget* shown = nullptr;
    if (column == Amount || column == Num || column == Memo) {
        if (!MyEditingField)
            return;
        hideEditor(MYComboField);
        placeEditor(MyEditingField, row, column, kTextEditorHeight);
        if (!onlyIfEditing) {
            // Column, text and alignment are loaded while loadingme is set, and the focus moves in
            // only after it is cleared.
            MyEditingField->loadingme = true;
            MyEditingField->column = column;
            MyEditingField->setText(Cell(row, column));
            MyEditingField->setAlignment(column == Amount ? Qt::AlignRight : column == Num ? Qt::AlignHCenter
                                                                                           : Qt::AlignLeft);
            MyEditingField->loadingme = false;
            TypingFocus::moveInto(MyEditingField);
        }
        shown = MyEditingField;
    } else if (column == Payee || column == FromAccount || column == PmtMeth) {
        if (!MYComboField)
            return;
        hideEditor(MyEditingField);
        placeEditor(MYComboField, row, column, kComboEditorHeight);
        if (!onlyIfEditing) {
            MYComboField->loadingme = true;
            MYComboField->column = column;
            if (column == PmtMeth) {
                MYComboField->itemtype = 3;
                // Clearing and refilling the box would send change signals as if the user had
                // picked something.
                QSignalBlocker quiet(MYComboField);
                MYComboField->clear();
                MYComboField->addItems(RunState::instance().DefaultPaymentMethods);
                // Must follow addItems: filling an empty combo box selects its first item, which
                // would replace the cell's own payment method. It also keeps a method that is not
                // among the defaults.
                MYComboField->setEditText(Cell(row, column));
            } else {
                const int kind = column == Payee ? 1 : 0;
                MYComboField->itemtype = kind;
                // The cell's tag and text are both passed on, along with the current To account,
                // so the picker is loaded for this line and this transaction.
                Globals::LoadInfoToCombo(MYComboField, kind, CellTag(row, column).toLongLong(), Cell(row, column),
                                         MyAccountTo(), -1);
            }
            MYComboField->loadingme = false;
            TypingFocus::moveInto(MYComboField);
        }
        shown = MYComboField;
    }
    if (!shown)
        return;
    // Placed again for the text just loaded, which may need a wider editor.
    if (!onlyIfEditing)
        placeEditor(shown, row, column, shown->height());
    // With the list's top at 100 and a height of 200, the editor shows only while its top lies
    // from 110 to 290. IsEditing stays true when it is hidden, so a later placement can show it
    // again.
    QWidget* host = shown->parentWidget();
    const int listTop = host ? host->mapFromGlobal(mapToGlobal(QPoint(0, 0))).y() : 0;
    const int top = shown->y();
    if (top < listTop + kHideMargin || top > listTop + height() - kHideMargin)
        shown->hide();
}

void LBSplitEditor::UpdateFromInput(int column, const QString& text, qint64 id) {
    const int row = CurrentEditRow;
    // A key that moved the edit on may still bring the text of the editor
    // it left (a combo box settles its text as it loses the focus).
    if (row < 0 || row >= ListCount() || column != CurrentEditColumn)
        return;
    // This also replaces an "error" state, so the red background of a refused line goes away as
    // soon as it is edited.
    setCell(row, State, QStringLiteral("change"));
    switch (column) {
    case Payee:
        setCell(row, Payee, text);
        setCellTag(row, Payee, id);
        break;
    case Amount: {
        // Text that reads as no amount the program takes stays as typed, so
        // the save refuses it rather than storing 0 or another number.
        const LocaleNumber::AmountReading typed = LocaleNumber::readBounded(text, LocaleNumber::kLargestAmount);
        setCell(row, Amount, typed.ok() ? TransactionEditorRules::moneyText(typed.value) : text);
        break;
    }
    case FromAccount: {
        // Compared before the tag is overwritten. The callback runs only for a real change of
        // account and finds the new text and tag already in place.
        const bool moved = CellTag(row, FromAccount).toLongLong() != id;
        setCell(row, FromAccount, text);
        setCellTag(row, FromAccount, id);
        if (moved && LineAccountChanged)
            LineAccountChanged();
        break;
    }
    case Num:
    case Memo:
    case PmtMeth: setCell(row, column, text); break;
    default: break;
    }
    UpdateTotalField();
    // What is typed may need a wider editor to show whole.
    const bool typedInText = column == Amount || column == Num || column == Memo;
    // The editor keeps its present height here; only its width and position are worked out again.
    QWidget* editor = typedInText ? static_cast<QWidget*>(MyEditingField) : static_cast<QWidget*>(MYComboField);
    if (editor && editor->isVisible())
        placeEditor(editor, row, column, editor->height());
}

void LBSplitEditor::hideEditor(QWidget* editor) {
    if (!editor)
        return;
    // The focus may sit in a child widget of the editor, so descendants are checked as well.
    if (editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget())) {
        // Hiding a focused editor would hand the focus on along the chain;
        // it comes back to the list instead, without opening its first cell.
        QScopedValueRollback<bool> quiet(quietFocus_, true);
        setFocus(Qt::OtherFocusReason);
    }
    editor->hide();
}

void LBSplitEditor::HideInputs() {
    hideEditor(MyEditingField);
    hideEditor(MYComboField);
    // The current row and column are kept, but with IsEditing off a resize no longer brings an
    // editor back.
    IsEditing = false;
    updateallcells();
}

// The rules decide the move and this method carries it out. The result is true for every known
// direction, even one that moves nothing; false means the text was no direction at all.
bool LBSplitEditor::MoveEdit(const QString& direction) {
    if (!TransactionEditorRules::isDirection(direction))
        return false;
    const auto move = TransactionEditorRules::moveEdit(direction, CurrentEditRow, CurrentEditColumn, ListCount(),
                                                       ModPrefs::SplitTabEndofLineBehavior);
    switch (move.kind) {
    case TransactionEditorRules::MoveKind::Open:
        CurrentEditRow = move.row;
        EditSpot(move.row, move.column, false);
        break;
    case TransactionEditorRules::MoveKind::AppendOnly: AddBlank(); break;
    case TransactionEditorRules::MoveKind::AppendAndOpen:
        // The line must exist before EditSpot, which ignores rows past the end. With three lines
        // the new one is row 3, and its Payee cell opens.
        AddBlank();
        EditSpot(LastIndex(), 0, false);
        break;
    case TransactionEditorRules::MoveKind::ToDateField:
        // Hiding a focused editor hands the focus to the list, so this comes before the callback,
        // which can then send the focus on to the date field.
        HideInputs();
        if (TellingToGoToDateInputs)
            TellingToGoToDateInputs();
        break;
    case TransactionEditorRules::MoveKind::None: break;
    }
    return true;
}

// Gives the ID behind the text in the To box, -1 with no box or no text, and -2 when the text
// completes to no entry. It is more than a getter: a box whose index lags behind its text is moved
// to the matching row.
qint64 LBSplitEditor::MyAccountTo() {
    QComboBox* box = MyAccountToBox;
    if (!box)
        return -1;
    const QString typed = box->currentText();
    if (typed.isEmpty())
        return -1;
    QStringList entries;
    entries.reserve(box->count());
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    const int row = ComboCompletion::completionRow(entries, typed, box->currentIndex());
    if (row < 0)
        return -2;
    if (box->currentIndex() != row) {
        // The totals refresh comes through here, so correcting the index must not set off the
        // box's change handlers.
        QSignalBlocker quiet(box);
        box->setCurrentIndex(row);
    }
    return box->itemData(row).toLongLong();
}

// Rebuilds the sentence from all lines each time instead of adjusting it, so it has to be called
// after a cell has its new value or a row is gone.
void LBSplitEditor::UpdateTotalField() {
    if (!MyTotalField)
        return;
    try {
        const qint64 to = MyAccountTo();
        const QString toText = MyAccountToBox ? MyAccountToBox->currentText() : QString();
        QList<TransactionEditorRules::TotalsLine> lines;
        for (int row = 0; row < ListCount(); ++row) {
            // A missing tag becomes empty text, which stays distinct from a tag of 0, passed on as
            // "0".
            const QVariant tag = CellTag(row, FromAccount);
            lines << TransactionEditorRules::TotalsLine{Cell(row, Amount), tag.isValid() ? tag.toString() : QString(),
                                                        Cell(row, FromAccount)};
        }
        MyTotalField->setText(TransactionEditorRules::totalsSentence(to, toText, lines));
    } catch (const std::exception&) {
        // If the sentence cannot be built, the field is emptied so that no outdated total stays
        // visible.
        MyTotalField->setText(QString());
    }
}

// ---- events ---------------------------------------------------------------------------

bool LBSplitEditor::raiseMouseDown(int x, int y) {
    // Saved first, because HideInputs clears IsEditing and the click below the last line still
    // needs to know.
    const bool wasEditing = IsEditing;
    HideInputs();
    const QPoint at = viewport()->mapFrom(this, QPoint(x, y));
    if (at.y() < 0)
        return true;  // the heading row
    // The scroll bar is a control of its own: its presses never come here.
    const int row = rowAt(at.y());
    if (row < 0) {
        // A click in the empty area adds a line only if no cell was being edited; otherwise it
        // merely closes the editor.
        if (!wasEditing)
            AddBlank();
        return true;
    }
    const int column = columnAt(at.x());
    // The first line has no close mark and cannot be removed this way.
    if (column == State && row > 0) {
        setListIndex(row);
        Refresh();
        if (CheckDelete(row)) {
            // Read before RemoveRow, after which this row number would mean the following line.
            const bool hadAccount = CellTag(row, FromAccount).toLongLong() > 0;
            RemoveRow(row);
            UpdateTotalField();
            // A line's account gone is an account change as much as one chosen.
            if (hadAccount && LineAccountChanged)
                LineAccountChanged();
        }
        return true;
    }
    EditSpot(row, column, false);
    return true;
}

bool LBSplitEditor::raiseHeaderPressed(int column) {
    // The editor is closed before the list handles the press, so it does not stay open over the
    // cells.
    HideInputs();
    alternatelistbox::raiseHeaderPressed(column);
    return true;
}

bool LBSplitEditor::raiseCellBackgroundPaint(ListCellGraphics& g, int row, int column) {
    // The State text is read for the whole row, so every cell of a line in error gets the red fill
    // before the usual background painting runs.
    if (Cell(row, State) == QLatin1String("error"))
        g.painter->fillRect(QRect(0, 0, g.Width + 2, g.Height + 2), QColor(255, 200, 200));
    return alternatelistbox::raiseCellBackgroundPaint(g, row, column);
}

bool LBSplitEditor::isCellBold(int row, int) const { return row == 0; }

bool LBSplitEditor::Event_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int) {
    QPainter& p = *g.painter;
    if (column == State) {
        // The 14 pixel mark drawn 3 pixels down sits centred in a 20 pixel row. The State text
        // itself is never drawn.
        if (row > 0)
            p.drawPixmap(0, 3, closepict());
        return true;
    }
    const bool blank = isBlankLine(row);
    const QString text = Cell(row, column);
    // Once any other part of the line is filled, the payee placeholder is left out; on a blank
    // line it shows in grey italics.
    if (!blank && column == Payee && text == lookup("Payee..."))
        return true;
    QFont font = p.font();
    font.setBold(isCellBold(row, column));
    font.setItalic(blank);
    p.setFont(font);
    p.setPen(blank ? QColor(150, 150, 150) : QColor(Qt::black));
    // A cell 90 wide with x at 4 leaves 84 pixels for text. The lower bound of 0 keeps a very
    // narrow column from giving a negative width.
    const QRect area(x, 0, std::max(0, g.Width - x - 2), g.Height);
    p.drawText(area, ColumnAlignment(column) | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()));
    return true;
}

void LBSplitEditor::focusInEvent(QFocusEvent* event) {
    alternatelistbox::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // A click places its own editor; coming back to the window reopens nothing.
    if (quietFocus_ || reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason ||
        reason == Qt::PopupFocusReason)
        return;
    // Reached when the focus comes by keyboard, for example with Tab: the Payee cell of the first
    // line opens. An empty list opens nothing, as EditSpot rejects the row.
    EditSpot(0, 0, false);
}
