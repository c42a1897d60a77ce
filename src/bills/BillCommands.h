#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

// What the bill commands ask of the shared bill windows; the windows
// implement these and are found through the seams below.
class NewBillWindow {
public:
    virtual ~NewBillWindow() = default;
    virtual void PrepForType(int accountType, qint64 accountID) = 0;
    virtual void CreateSemiBlank() = 0;
};

class PayBillsWindow {
public:
    virtual ~PayBillsWindow() = default;
    virtual void PrepForType(int accountType) = 0;
};

namespace BillWindows {
// Each gives the one shared window, made on first use; filled by the bills
// windows. Until then the commands show disabled.
struct Seams {
    std::function<QObject*()> WinNewBill;
    std::function<QObject*()> WinPayBills;
};
Seams& seams();
}  // namespace BillWindows

namespace Globals {
// 6 for a payable bill, 5 for an expected receivable payment. With AR/AP
// turned off they offer the company settings instead of opening a window.
void NewBillOrPayment(int accountType);
void PayBillsOrPayments(int accountType);
}  // namespace Globals
