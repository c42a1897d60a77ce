#pragma once

// The bill and payment windows as the bill commands reach them.
namespace BillWindowSeams {
// Fills the commands' seams with the shared WinNewBill and WinPayBills.
void install();
}  // namespace BillWindowSeams
