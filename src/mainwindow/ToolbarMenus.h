#pragma once

#include <QList>
#include <QString>

#include <functional>

// The New (+) and Other (...) menus of the toolbar strip and the commands
// their tags run.
namespace ToolbarMenus {

struct Item {
    QString text;      // empty for a separator
    qint64 tag = -1;
    QString icon;      // resource names of the normal and double-size pictures
    QString icon2x;
    bool isSeparator() const { return text.isEmpty(); }
};

// "MenuTypeAdd" or "MenuTypeOther" (letter case ignored); any other kind
// gives no items.
QList<Item> itemsFor(const QString& kind);

// What the commands reach; each defaults to the program's own opener and is
// replaced by tests.
struct Commands {
    std::function<void(qint64 transaction, qint64 account)> EditTransaction;
    std::function<void(qint64 account, bool withinCompanySettings)> EditAccount;
    std::function<void(qint64 person, bool fromCompanySetup)> EditPerson;
    std::function<void(int accountType)> NewBillOrPayment;
    std::function<void(int accountType)> PayBillsOrPayments;
    std::function<void()> ShowCharts;
    std::function<void(const QString& mode)> DoBrannoscopeImport;
    std::function<void()> ShowPreferences;
};
Commands& commands();
void resetCommands();

// Runs the command of a tag; tags outside the table run nothing.
void PerformMenuAction(qint64 tag);

}  // namespace ToolbarMenus
