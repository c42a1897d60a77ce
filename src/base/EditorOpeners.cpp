/*
 * Opens the program's editor windows for callers that know only the functions in Globals. Those
 * functions build a window with a callback from the shared Factories, set its public ID fields,
 * call one of its load methods and hand it to Windows::service() to be shown. While a callback is
 * not installed, the call does nothing, or returns -1 where an ID is expected. For transactions,
 * people and accounts an ID of -1 asks for a blank record, while 0 is what an unreadable ID turns
 * into.
 */
#include "base/EditorOpeners.h"

#include "base/AppServices.h"
#include "base/WindowService.h"

namespace EditorOpeners {

// Built on the first call, so a subsystem can install its callbacks at any point of start-up. The
// reference leads to the one shared instance: a callback replaced here takes effect from the next
// call on.
Factories& factories() {
    static Factories f;
    return f;
}

bool canEditTransaction() { return static_cast<bool>(factories().newTransactionEditor); }
bool canEditPerson() { return static_cast<bool>(factories().newPersonEditor); }
bool canEditAccount() { return static_cast<bool>(factories().newAccountEditor); }

// Goes through text, so numbers and strings read alike: " 42 " gives 42, while "abc", "4.5" and a
// value too large for 64 bits give 0. A stored -1 comes back as -1, which keeps "new record" apart
// from "no ID".
qint64 readID(const QVariant& id) {
    if (!id.isValid() || id.isNull())
        return 0;
    bool ok = false;
    const qint64 value = id.toString().trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

namespace {

// The first open window, front to back, of interface T whose key matches.
template <typename T, typename Key>
T* findOpen(Key T::*member, qint64 wanted) {
    // A match is also brought up here, so callers just return when they get a non-null result.
    // Windows that do not implement T cast to null and are passed over.
    for (QObject* window : Windows::service().frontToBack()) {
        T* editor = dynamic_cast<T*>(window);
        if (editor && editor->*member == wanted) {
            Windows::service().show(window);
            return editor;
        }
    }
    return nullptr;
}

// The interfaces do not derive from QObject, so this casts across to the window's other base. It
// works only while the concrete class has both, and gives null otherwise.
template <typename T>
QObject* asWindow(T* editor) {
    return dynamic_cast<QObject*>(editor);
}

}  // namespace

}  // namespace EditorOpeners

namespace Globals {

using namespace EditorOpeners;

void EditTransaction(const QVariant& idValue, qint64 accountID) {
    if (!factories().newTransactionEditor)
        return;
    const qint64 id = readID(idValue);
    if (id != -1) {
        if (findOpen(&TransactionEditor::TransIDHere, id))
            return;
        TransactionEditor* editor = factories().newTransactionEditor();
        // The load method takes no arguments, so the fields must be filled before it runs.
        // TransIDHere is also what findOpen compares, which lets a second request for this
        // transaction bring up the same window.
        editor->TransIDHere = id;
        editor->LoadedTransaction = id;
        editor->AccountToID = accountID;
        editor->LoadedAccount = accountID;
        editor->loadintransaction();
        Windows::service().show(asWindow(editor));
        return;
    }
    TransactionEditor* editor = factories().newTransactionEditor();
    editor->loadblanktransaction(false);
    if (accountID != -1) {
        // An account given by the caller wins; only with -1 does the row selected in the main
        // window's list decide. With no list or no selected row, no account is loaded.
        editor->LoadAccountToMenu(accountID);
    } else if (AccountListSelection* list = factories().mainAccountList ? factories().mainAccountList() : nullptr) {
        const int row = list->ListIndex();
        if (row != -1) {
            const QVariant tag = list->CellTag(row, 0);
            // Rows tagged "association" carry no account ID; readID would turn that word into 0.
            if (tag.toString().compare(QLatin1String("association"), Qt::CaseInsensitive) != 0)
                editor->LoadAccountToMenu(readID(tag));
        }
    }
    Windows::service().show(asWindow(editor));
}

void EditPerson(const QVariant& idValue, bool fromCompanySetup) {
    if (!factories().newPersonEditor)
        return;
    // People IDs are 64-bit: read the whole value.
    bool ok = false;
    const qint64 read = idValue.isValid() && !idValue.isNull() ? idValue.toString().trimmed().toLongLong(&ok) : 0;
    const qint64 id = ok ? read : 0;
    PersonEditor* editor = factories().newPersonEditor();
    editor->IsFromCompanySetup = fromCompanySetup;
    // Text that cannot be read has become 0 by now and takes the loading branch; only a real -1
    // gives a blank person.
    if (id == -1) {
        editor->loadblankperson();
    } else {
        editor->mypersonid = id;
        editor->loadinperson();
    }
    Windows::service().show(asWindow(editor));
}

void EditRecurringTransaction(const QVariant& idValue) {
    if (!factories().newRecurringEditor)
        return;
    RecurringEditor* editor = factories().newRecurringEditor();
    editor->myrecurID = readID(idValue);
    editor->loadinitem();
    Windows::service().showAsSheet(asWindow(editor), Windows::service().mainWindow());
}

void ViewAccountInNewWindow(qint64 accountID) {
    if (!factories().newAccountWindow)
        return;
    if (findOpen(&AccountWindow::myaccountviewing, accountID))
        return;
    AccountWindow* window = factories().newAccountWindow();
    // Set before the window is shown, as findOpen recognises an account's window by this field.
    window->myaccountviewing = accountID;
    const auto& services = AppServices::instance();
    Windows::service().setTitle(asWindow(window), services.AccountName ? services.AccountName(accountID) : QString());
    Windows::service().show(asWindow(window));
    window->IRFLoadTransactions();
}

void EditAccount(const QVariant& idValue, bool inCompanySetup) {
    // Account lists also hold association rows, whose tag is this word instead of an ID; there is
    // no account to edit for them.
    if (idValue.toString().compare(QLatin1String("association"), Qt::CaseInsensitive) == 0)
        return;
    if (!factories().newAccountEditor)
        return;
    AccountEditor* editor = factories().newAccountEditor();
    editor->IsInCompanySetup = inCompanySetup;
    editor->LoadAccountTypes();
    const qint64 id = readID(idValue);
    if (id == -1) {
        editor->loadblankaccount();
    } else {
        editor->myaccountid = id;
        editor->loadinaccount();
    }
    // The sheet belongs to the window the request came from: company settings during set-up,
    // otherwise the main window.
    QObject* parent = inCompanySetup ? Windows::service().companySettingsWindow() : Windows::service().mainWindow();
    Windows::service().showAsSheet(asWindow(editor), parent);
}

void EditAssociation(const QString& name) {
    if (!factories().sharedAssociationEditor)
        return;
    // Unlike the other editors this one is shared, so each call loads the named association into
    // the same window.
    AssociationEditor* editor = factories().sharedAssociationEditor();
    Windows::service().showAsSheet(asWindow(editor), Windows::service().mainWindow());
    editor->loadassociation(name);
}

qint64 CreateAccountNamed(const QString& name) {
    if (!factories().newAccountModal)
        return -1;
    return factories().newAccountModal(name);
}

qint64 QuickAddPerson(const QString& typedName) {
    if (!factories().quickAddPerson)
        return -1;
    return factories().quickAddPerson(typedName);
}

void MergePeople(const QList<qint64>& people) {
    if (factories().mergePeople)
        factories().mergePeople(people);
}

}  // namespace Globals
