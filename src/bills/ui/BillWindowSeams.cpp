/*
 * Runs both windows' install steps from one call, WinNewBill first.
 */
#include "bills/ui/BillWindowSeams.h"

#include "bills/ui/WinNewBill.h"
#include "bills/ui/WinPayBills.h"

namespace BillWindowSeams {

void install() {
    WinNewBill::install();
    WinPayBills::install();
}

}  // namespace BillWindowSeams
