/*
 * Supplies the items of two toolbar menus and runs the command behind a chosen item. The tag links
 * the two halves: itemsFor gives it to an item, and PerformMenuAction maps it to an entry of the
 * shared Commands table. That table is filled with the program's own openers on first use and can
 * be changed through commands() or restored by resetCommands().
 */
#include "mainwindow/ToolbarMenus.h"

#include "base/AppServices.h"
#include "base/EditorOpeners.h"
#include "data/AccountType.h"

namespace ToolbarMenus {

// Every tag here needs its case in PerformMenuAction, or choosing the item does nothing. An empty
// pair of braces has no text and so becomes a separator.
QList<Item> itemsFor(const QString& kind) {
    if (kind.compare(QLatin1String("MenuTypeAdd"), Qt::CaseInsensitive) == 0)
        return {
            {"New Transaction", 0, "IMGPayable", "IMGPayable2x"},
            {"New Account", 1, "IMGBankAccount", "IMGBankAccount2x"},
            {"New Person", 2, "IMGPeople", "IMGPeople2x"},
            {},
            {"New Payable Bill", 3, "IMGDorivoriPayable", "IMGDorivoriPayable2x"},
            {"New Receivable Payment", 4, "IMGDorivoriReceivable", "IMGDorivoriReceivable2x"},
        };
    if (kind.compare(QLatin1String("MenuTypeOther"), Qt::CaseInsensitive) == 0)
        return {
            {"Charts", 6, "IMGCharts", "IMGCharts2x"},
            {},
            {"Pay Bills", 8, "IMGDorivoriPayable", "IMGDorivoriPayable2x"},
            {"Receive Payments", 9, "IMGDorivoriReceivable", "IMGDorivoriReceivable2x"},
            {"Import Brannoscope Transactions", 10, "Brannoscope32", "Brannoscope64"},
            {},
            {"Preferences", 11, "ICNPrefs20", "ICNPrefs40"},
        };
    return {};
}

namespace {

Commands defaults() {
    Commands c;
    c.EditTransaction = [](qint64 t, qint64 a) { Globals::EditTransaction(QVariant(t), a); };
    c.EditAccount = [](qint64 a, bool within) { Globals::EditAccount(QVariant(a), within); };
    c.EditPerson = [](qint64 p, bool setup) { Globals::EditPerson(QVariant(p), setup); };
    // The services of other subsystems: a command whose window does not
    // exist yet does nothing.
    c.NewBillOrPayment = [](int type) {
        // The service is looked up at each call, not when the table is built, so one registered
        // later is still found.
        if (auto& f = AppServices::instance().NewBillOrPayment)
            f(type);
    };
    c.PayBillsOrPayments = [](int type) {
        if (auto& f = AppServices::instance().PayBillsOrPayments)
            f(type);
    };
    c.ShowCharts = [] {
        if (auto& f = AppServices::instance().ShowCharts)
            f();
    };
    c.DoBrannoscopeImport = [](const QString& mode) {
        if (auto& f = AppServices::instance().DoBrannoscopeImport)
            f(mode);
    };
    c.ShowPreferences = [] {
        if (auto& f = AppServices::instance().ShowPreferences)
            f();
    };
    return c;
}

}  // namespace

// Returns the one table itself, not a copy: a replaced entry stays in force until resetCommands.
Commands& commands() {
    static Commands c = defaults();
    return c;
}

void resetCommands() { commands() = defaults(); }

void PerformMenuAction(qint64 tag) {
    Commands& c = commands();
    constexpr int payable = AccountTypes::code(AccountType::DorivoriPayable);
    constexpr int receivable = AccountTypes::code(AccountType::DorivoriReceivable);
    switch (tag) {
    // The items for new records pass -1 where an existing record's ID would go.
    case 0: c.EditTransaction(-1, -1); break;
    case 1: c.EditAccount(-1, false); break;
    case 2: c.EditPerson(-1, false); break;
    case 3: c.NewBillOrPayment(payable); break;
    // Bills and payments share one command, and the account type tells them apart; tags 8 and 9
    // work the same way.
    case 4: c.NewBillOrPayment(receivable); break;
    case 6: c.ShowCharts(); break;
    case 8: c.PayBillsOrPayments(payable); break;
    case 9: c.PayBillsOrPayments(receivable); break;
    case 10: c.DoBrannoscopeImport(QString()); break;
    case 11: c.ShowPreferences(); break;
    default: break;
    }
}

}  // namespace ToolbarMenus
