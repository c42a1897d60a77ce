/*
 * Copies one built register row into a list model row, cell by cell, passing over what the builder
 * left unset.
 */
#include "register/RegisterModel.h"

#include "controls/ListBoxModel.h"

namespace RegisterModel {

void WriteRow(ListBoxModel& model, int row, const RegisterRows::Row& cells) {
    // Bounds tags too, which must hold at least this many entries.
    const int columns = std::min<int>(model.ColumnCount(), cells.texts.size());
    for (int c = 0; c < columns; ++c) {
        if (cells.texts.at(c))
            model.setCell(row, c, *cells.texts.at(c));
        if (cells.tags.at(c).isValid())
            model.setCellTag(row, c, cells.tags.at(c));
    }
    // Written even when false, so a reused row loses an old check.
    if (model.ColumnCount() > 6)
        model.setCellCheck(row, 6, cells.reconciled);
}

}  // namespace RegisterModel
