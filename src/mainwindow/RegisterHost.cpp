/*
 * Tests a selected register row's values to decide whether check printing is offered.
 */
#include "mainwindow/RegisterHost.h"

namespace RegisterHost {

bool printAsCheckEnabled(int selectedRow, const QString& checkNumber, const QVariant& transactionTag) {
    return selectedRow != -1 && !checkNumber.isEmpty() && transactionTag.toLongLong() != -1;
}

}  // namespace RegisterHost
