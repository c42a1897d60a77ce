#include "register/ui/LBTransactionViewer.h"

void LBTransactionViewer::MakeCellEditors(QWidget*) {}

bool LBTransactionViewer::SaveRecord(bool, bool) { return false; }

void LBTransactionViewer::HideInputs() {}
