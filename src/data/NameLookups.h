#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace db {
class Database;
}

// Turning names into rows, and two small questions about accounts.
namespace Globals {
// The account of that name: an exact match first, then one that differs only
// in the case of the letters A-Z. Nothing found: 0 when `ask` is false, else
// the account the user picks instead (-1 on Cancel). Any failure gives 0.
qint64 FindAccountFromName(const QString& name, bool ask);

// The person the name stands for (first name, last name, "first last" or
// the name's own first/last split, case ignored); when none matches, a new
// person of type Other is inserted without a commit. An empty name (or one
// of spaces) is no person: 0, and nothing is added. Any failure gives 0.
qint64 FindPayeeFromName(const QString& name);

// FindPayeeFromName for a run of many names on one connection: the people
// are read once, a name is looked up once (case ignored), and a person the
// run adds is found again by the names that follow.
class PayeeFinder {
public:
    explicit PayeeFinder(db::Database& db) : db_(db) {}
    qint64 find(const QString& name);

private:
    void load();
    void remember(qint64 id, const QString& first, const QString& last);
    db::Database& db_;
    bool loaded_ = false;
    // Case-folded text to the lowest ID of a person it matches: by first
    // name, last name, "first last", and first and last together.
    QHash<QString, qint64> byFirst_, byLast_, byFull_, byBoth_;
    QHash<QString, qint64> answered_;
};

// "A, B" and "A B" give first A and last B; any other text is all first name.
// `part` "first" (any case) asks for the first name, anything else the last.
QString SplitNameFromString(const QString& name, const QString& part);

// True when the name may be saved for the account `id` (-1 for a new one):
// no other account has exactly that name. With `showMessage` a taken name is
// reported to the user, and so is a name that could not be looked up (false
// then); without, such a failure passes on as db::DatabaseError, for the
// caller's action to give up.
bool CheckSaveAccount(const QString& name, qint64 id, bool showMessage);

// Whether an account type passes an account-list filter: "" passes every
// type, "bank" Bank, Cash and Credit Card, "expense" Income and Expense,
// "bankinc" Bank to Income (filter case ignored).
bool checkAccountMatchTypeFilter(int type, const QString& filter);

// The account picker with the prompt its `modein` chooses: -1 names the
// account `name` that FindAccountFromName did not find (when asking is
// allowed); 1, 2 and 3 ask for an import's From, To or default account.
// Returns the chosen account's ID or -1 on Cancel. The account dialogs
// install the one the application shows for every mode; until then asking
// cancels. Gives back the picker it replaces, for a caller that lends the
// seam for a while and puts it back.
using AccountPromptPicker = std::function<qint64(const QString& name, int modein)>;
AccountPromptPicker setSelectAccountByNamePrompt(AccountPromptPicker picker);  // empty: asking cancels
qint64 SelectAccountByName(const QString& name, int modein);
}  // namespace Globals
