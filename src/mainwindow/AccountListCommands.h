#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class AccountListRows;

// What the main window does with its account list: the rebuild of its rows,
// the page a selection shows, what a double click opens, the context menu's
// rows and commands, and the filter word. The window carries them out.
namespace AccountListCommands {

// The filter word of the AccountFilter members (0..3), the lowest pressed
// member winning: "", "bank", "expense", "bankinc"; none pressed gives "".
QString filterWord(const QList<bool>& pressed);

// The row steps of the rebuild on the open company file: remembers the
// selected account's ID, forgets the old selection with the old rows (no
// Change), lays out the special rows, every association of the company and
// the ungrouped accounts last, computes the balances, and selects the
// remembered account again when it is still listed (with Change). With
// forgetSelection nothing is remembered (another company file is open).
void rebuildRows(AccountListRows& list, const QString& filter, bool forgetSelection);

// Page of PagePanel1 a selection shows, and the reload that comes first.
enum class Reload { None, RecurringItems, Overview, People, Register };
struct Route {
    int page = 0;
    Reload reload = Reload::Register;
};
Route routeFor(const AccountListRows& list);

// What a double click on the selected row opens.
struct Opening {
    enum Kind { Nothing, EditAssociation, EditAccount } kind = Nothing;
    QString association;  // EditAssociation: the stored name ("Dorivori" for the ungrouped)
    qint64 accountID = 0;
};
Opening doubleClickFor(const AccountListRows& list);

// An account row: selected, no special row tag, no association cell tag.
bool isAccountRow(const AccountListRows& list, qint64 row);
// The selected row's account ID, 0 for any other row or none.
qint64 selectedAccount(const AccountListRows& list);
// The first row holding that account, -1 for none.
qint64 rowOfAccount(const AccountListRows& list, qint64 accountID);

// A row as the user chose it, to find it again after the rows may have been
// rebuilt: its row tag, column-0 cell tag and shown text.
struct RowKey {
    QVariant rowTag;
    QVariant cellTag;
    QString text;
};
RowKey keyOf(const AccountListRows& list, qint64 row);
// The row that matches the key, the row at `hint` first; -1 for none.
qint64 rowOf(const AccountListRows& list, const RowKey& key, qint64 hint);

// The context menu's rows for the selection, "-" for a separator, before the
// text lookup.
QStringList menuRows(const AccountListRows& list);

enum class Command { None, ViewInNewWindow, EditAccount, DeleteAccount, FilterAll, FilterBank, FilterIncomeExpense };
// The command of a chosen menu text, compared ignoring case with the looked-up
// texts.
Command commandFor(const QString& text);

}  // namespace AccountListCommands
