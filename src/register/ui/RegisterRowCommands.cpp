#include "register/ui/LBTransactionViewer.h"

#include "base/EditorOpeners.h"
#include "base/OpenCompany.h"
#include "data/LedgerDuplicate.h"
#include "data/LedgerRemovals.h"
#include "data/ShownTransaction.h"
#include "register/ReconciledMark.h"

#include <optional>

namespace {

// The transaction of the selected row (the blank entry row's -1), or nothing
// without a selection.
std::optional<qint64> selectedTransaction(const LBTransactionViewer& list) {
    const int row = list.ListIndex();
    if (row < 0 || row >= list.ListCount())
        return std::nullopt;
    return list.CellTag(row, 0).toLongLong();
}

}  // namespace

std::optional<qint64> LBTransactionViewer::chosenStoredTransaction() const {
    const std::optional<qint64> id = selectedTransaction(*this);
    if (!id || *id == -1)
        return std::nullopt;
    return id;
}

Globals::ShownTransaction LBTransactionViewer::showChosenRow() {
    const int row = ListIndex();
    // The question opens over the row it asks about, however far the wheel
    // took the view from it; a row already whole in view stays where it is.
    rows().flushPendingRows();
    updateGeometries();
    for (int column = 0; column < ColumnCount(); ++column) {
        if (!isColumnHidden(column)) {
            scrollTo(rows().index(row, column));
            break;
        }
    }
    // The amount stands in one of the two amount columns, by its direction.
    const QString amount = Cell(row, 5).isEmpty() ? Cell(row, 7) : Cell(row, 5);
    return {Cell(row, 1), Cell(row, 3), amount};
}

void LBTransactionViewer::DoSaveRec(qint64 transactionID, bool reconciled) {
    if (OpenCompany::instance().hasOpenCompany() && ReconciledMark::Write(transactionID, reconciled))
        return;
    // Nothing was stored: the box shows what the file holds.
    for (int row = 0; row < ListCount(); ++row)
        if (CellTag(row, 0).toLongLong() == transactionID)
            rows().setCellCheck(row, 6, !reconciled);
}

void LBTransactionViewer::EditSelectedTransactionInSeparateWindow() {
    bringInWholeLoad();
    // A refused save keeps the row in editing and opens nothing. A written
    // row has had the register emptied by the refresh that follows a save,
    // so no row is selected below.
    if (IsEditing && ChangedCurrent && !SaveRecord(true, false))
        return;
    HideInputs();
    IsEditing = false;
    ChangedCurrent = false;
    CurrentEditRow = -2;
    CurrentEditColumn = -2;
    CurrentlyEditingRecord = -2;
    const std::optional<qint64> id = selectedTransaction(*this);
    if (!id)
        return;
    Globals::EditTransaction(QVariant(*id), MyAccountFrom);
}

void LBTransactionViewer::TellDeleteTransaction() {
    bringInWholeLoad();
    const std::optional<qint64> id = chosenStoredTransaction();
    if (!id || !Globals::TryDeleteTransaction(*id, showChosenRow()))
        return;
    InputCancelled(false);
    // The refresh after the deletion has usually emptied the list already
    // and is refilling it; a row now selected may be another transaction,
    // which must stay.
    const int row = ListIndex();
    if (row >= 0 && row < ListCount() && CellTag(row, 0).toLongLong() == *id)
        RemoveRow(row);
    RefreshBalances();
}

void LBTransactionViewer::DoDuplicate() {
    bringInWholeLoad();
    const std::optional<qint64> id = chosenStoredTransaction();
    if (!id || !Globals::TryDuplicateTransaction(*id, showChosenRow()))
        return;
    InputCancelled(false);
    RefreshBalances();
}
