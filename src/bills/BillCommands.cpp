#include "bills/BillCommands.h"

#include "base/AppServices.h"
#include "base/UiService.h"
#include "base/WindowService.h"
#include "base/localizations.h"
#include "companyfile/APARAccounts.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"

#include <QObject>

namespace {

// True when the company works with receivable and payable accounts; else
// explains and, on OK, opens the company settings in settings mode.
bool arapTurnedOn() {
    if (Globals::GetCompanySetting(QStringLiteral("UseDorivoriPayable"), QStringLiteral("boolean"), 2).toBool())
        return true;
    using localizations::getlocalstring;
    const int answer = Ui::service().ask(
        getlocalstring(QStringLiteral("This company has Dorivori Receivable/Payable turned off!")),
        getlocalstring(QStringLiteral("With AR/AP turned off, you simply enter Bills or Payments when they are actually "
                                      "paid. Press OK to edit your company's settings for AR/AP.")),
        {getlocalstring(QStringLiteral("OK")), getlocalstring(QStringLiteral("Cancel"))}, 0, 1);
    if (answer == 0)
        if (auto& show = AppServices::instance().ShowCompanySettings)
            show();
    return false;
}

// Makes the missing receivable and payable accounts and commits them before
// a window holds their ID, so that no later rollback can take them away.
// 0 when that failed (the error has been shown).
qint64 ensureAPARAccounts(int accountType) {
    qint64 id = 0;
    const bool committed = LedgerAction::Run([&](db::Database&) {
        id = APARAccounts::CheckForAndCreateAPAR(accountType);
        return true;
    });
    if (!committed)
        return 0;
    if (auto& reload = AppServices::instance().IRFLoadDorivori)
        reload();
    return id ? id : -1;
}

}  // namespace

namespace BillWindows {
Seams& seams() {
    static Seams s;
    return s;
}
}  // namespace BillWindows

void Globals::NewBillOrPayment(int accountType) {
    if (!arapTurnedOn())
        return;
    const auto& open = BillWindows::seams().WinNewBill;
    if (!open)
        return;
    const qint64 account = ensureAPARAccounts(accountType);
    if (!account)
        return;
    QObject* window = open();
    auto* bill = dynamic_cast<NewBillWindow*>(window);
    if (!bill)
        return;
    bill->PrepForType(accountType, account);
    bill->CreateSemiBlank();
    Windows::service().show(window);
}

void Globals::PayBillsOrPayments(int accountType) {
    if (!arapTurnedOn())
        return;
    const auto& open = BillWindows::seams().WinPayBills;
    if (!open)
        return;
    if (!ensureAPARAccounts(accountType))
        return;
    QObject* window = open();
    auto* pay = dynamic_cast<PayBillsWindow*>(window);
    if (!pay)
        return;
    pay->PrepForType(accountType);
    Windows::service().show(window);
}
