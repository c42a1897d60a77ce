#pragma once

#include "register/RegisterRows.h"

class ListBoxModel;

// Register rows into the register list's model.
namespace RegisterModel {

// Writes the row's cells into an existing model row: texts and tags the
// builder wrote, and column 6's check; every other cell keeps what it held.
void WriteRow(ListBoxModel& model, int row, const RegisterRows::Row& cells);

}  // namespace RegisterModel
