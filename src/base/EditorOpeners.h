#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// What the editor openers need of the editor windows. Each editor window
// implements its interface next to its QWidget base; the openers find open
// ones among the application's windows by dynamic_cast.
namespace EditorOpeners {

class TransactionEditor {  // WinNewTransaction
public:
    virtual ~TransactionEditor() = default;
    // A new transaction keeps TransIDHere 0, so it takes its To account's
    // currency; AccountToID -1 orients to no account.
    qint64 TransIDHere = 0;
    qint64 LoadedTransaction = 0;
    qint64 AccountToID = -1;
    qint64 LoadedAccount = 0;
    virtual void loadintransaction() = 0;
    virtual void loadblanktransaction(bool keepValues) = 0;
    virtual void LoadAccountToMenu(qint64 accountID) = 0;
};

class PersonEditor {  // WinNewPerson
public:
    virtual ~PersonEditor() = default;
    bool IsFromCompanySetup = false;
    qint64 mypersonid = -1;
    virtual void loadblankperson() = 0;
    virtual void loadinperson() = 0;
};

class RecurringEditor {  // WinEditRecurringItem
public:
    virtual ~RecurringEditor() = default;
    qint64 myrecurID = -1;
    virtual void loadinitem() = 0;
};

class AccountWindow {  // WinViewDorivorIeparate
public:
    virtual ~AccountWindow() = default;
    qint64 myaccountviewing = -1;
    virtual void IRFLoadTransactions() = 0;
};

class AccountEditor {  // WinNewAccount
public:
    virtual ~AccountEditor() = default;
    bool IsInCompanySetup = false;
    qint64 myaccountid = -1;
    virtual void LoadAccountTypes() = 0;
    virtual void loadblankaccount() = 0;
    virtual void loadinaccount() = 0;
};

class AssociationEditor {  // WinEditAssociation
public:
    virtual ~AssociationEditor() = default;
    virtual void loadassociation(const QString& name) = 0;
};

// The selection of the main window's account list (WinMain.ListDorivori).
class AccountListSelection {
public:
    virtual ~AccountListSelection() = default;
    virtual int ListIndex() const = 0;
    virtual QVariant CellTag(int row, int column) const = 0;
};

// Filled by the subsystems that build these windows: each makes a new
// window (a QObject that also implements the interface) owned by the
// application's window list.
struct Factories {
    std::function<TransactionEditor*()> newTransactionEditor;
    std::function<PersonEditor*()> newPersonEditor;
    std::function<RecurringEditor*()> newRecurringEditor;
    std::function<AccountWindow*()> newAccountWindow;
    std::function<AccountEditor*()> newAccountEditor;
    std::function<AssociationEditor*()> sharedAssociationEditor;  // one shared window
    std::function<AccountListSelection*()> mainAccountList;       // null when no main window
    // A new account editor holding `name`, run modally (WinNewAccount.ShowModal):
    // the saved account's ID, or -1 when none was saved.
    std::function<qint64(const QString& name)> newAccountModal;
    // WinQuickAddPerson.ShowModal on a new dialog: the new person's ID, or -1.
    std::function<qint64(const QString& typedName)> quickAddPerson;
    // A new WinMergePeople given the people (PeopleToMerge), loaded and shown.
    std::function<void(const QList<qint64>& people)> mergePeople;
};
Factories& factories();

bool canEditTransaction();
bool canEditPerson();
bool canEditAccount();

// A row ID from a list's cell tag: text is converted, a missing tag reads 0.
qint64 readID(const QVariant& id);

}  // namespace EditorOpeners

namespace Globals {
void EditTransaction(const QVariant& id, qint64 accountID);
void EditPerson(const QVariant& id, bool fromCompanySetup);
void EditRecurringTransaction(const QVariant& id);
void ViewAccountInNewWindow(qint64 accountID);
void EditAccount(const QVariant& id, bool inCompanySetup);
void EditAssociation(const QString& name);
// Where a typed account name matches no account and the user agrees to
// create it: the new account's ID, or -1 (also while no editor is installed).
qint64 CreateAccountNamed(const QString& name);
// The Add Person dialog on a typed payee name: the new ID, or -1 when no
// person was created (also while no dialog is installed).
qint64 QuickAddPerson(const QString& typedName);
void MergePeople(const QList<qint64>& people);
}  // namespace Globals
