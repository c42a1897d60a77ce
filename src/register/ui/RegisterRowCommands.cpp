#include "register/ui/LBTransactionViewer.h"

void LBTransactionViewer::DoSaveRec(qint64, bool) {}

void LBTransactionViewer::EditSelectedTransactionInSeparateWindow() {}

void LBTransactionViewer::TellDeleteTransaction() {}

void LBTransactionViewer::DoDuplicate() {}
