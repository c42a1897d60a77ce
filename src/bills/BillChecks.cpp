#include "bills/BillChecks.h"

#include "base/EditorOpeners.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/AccountInfo.h"
#include "data/AccountPairing.h"
#include "data/NamedRecords.h"
#include "data/PayeeInfo.h"

#include <exception>
#include <functional>

namespace BillChecks {

namespace {

using localizations::getlocalstring;

QString lookup(const char* text) { return getlocalstring(QString::fromUtf8(text)); }

// 'The <what> named "X" does not exist?', the two parts around the name
// looked up apart.
QString missingNameQuestion(const char* before, const QString& name) {
    return lookup(before) + name + lookup("\" does not exist?");
}

void refuseType(CheckedBox& box) {
    Ui::refuse(lookup("This is not a compatible Account Type."));
    box.takeFocus();
}

// The row the box's text stands for, found in the file rather than in the
// box, which no deletion and no failed read refreshes: the ID, or 0 for a
// name that is not on file (nothing typed, or never there). A row deleted
// since it was listed, or a name the file could not give, is told and gives
// -1: the save stops there, and nothing is offered to create.
qint64 chosenOnFile(CheckedBox& box, NamedRecords::Kind kind) {
    const qint64 chosen = matchBoxText(box);
    const QString typed = box.text();
    if (chosen > 0) {
        const NamedRecords::Answer there = NamedRecords::inFile({{kind, chosen, typed}});
        if (there.present())
            return chosen;
        NamedRecords::tell(there, NamedRecords::nothingSaved());
        box.takeFocus();
        return -1;
    }
    qint64 found = 0;
    if (typed.isEmpty())
        return 0;
    if (!NamedRecords::findTyped(kind, typed, found, NamedRecords::nothingSaved())) {
        box.takeFocus();
        return -1;
    }
    if (found > 0) {
        // Listed before its name was made, or listed from a read that failed.
        box.appendRow(typed, found);
        box.selectRow(box.rowCount() - 1);
    }
    return found;
}

// The account check of both windows; they differ only in the type test.
bool checkAccount(CheckedBox& box, const std::function<bool(qint64 accountID)>& compatible) {
    const qint64 chosen = chosenOnFile(box, NamedRecords::Kind::Account);
    if (chosen == -1)
        return false;
    if (chosen > 0) {
        if (compatible(chosen))
            return true;
        refuseType(box);
        return false;
    }
    const QString typed = box.text();
    if (typed.isEmpty()) {
        Ui::refuse(lookup("You must select an Account for this item."));
        box.takeFocus();
        return false;
    }
    const int answer = Ui::service().ask(missingNameQuestion("The Account named \"", typed),
                                         lookup("Would you like to set up this account now?"),
                                         {lookup("Yes"), lookup("No")}, 0, 1);
    // Declined, or the account's window closed without a save: the window
    // stays open on the name.
    if (answer != 0) {
        box.takeFocus();
        return false;
    }
    const qint64 created = Globals::CreateAccountNamed(typed);
    if (created < 1) {
        box.takeFocus();
        return false;
    }
    if (!compatible(created)) {
        refuseType(box);
        return false;
    }
    AccountInfo account;
    account.AccountNumber = created;
    box.appendRow(account.GetMyName(), created);
    box.selectRow(box.rowCount() - 1);
    return true;
}

}  // namespace

qint64 matchBoxText(CheckedBox& box) {
    const QString typed = box.text();
    int match = -1;
    for (int row = 0; row < box.rowCount(); ++row)
        if (box.rowText(row).compare(typed, Qt::CaseInsensitive) == 0) {
            match = row;
            break;
        }
    if (match >= 0) {
        box.selectRow(match);
    } else {
        box.selectRow(-1);
        box.setText(typed);
    }
    const int selected = box.selectedRow();
    if (selected < 0)
        return 0;
    const qint64 tag = box.rowTag(selected);
    return tag >= 1 ? tag : 0;
}

bool CheckNewBillAccount(CheckedBox& box, qint64 aparAccount) {
    return checkAccount(box, [aparAccount](qint64 account) {
        return Globals::CheckAccountToAccount(account, aparAccount, -1);
    });
}

bool CheckPayBillsAccount(CheckedBox& box) {
    try {
        return checkAccount(box, [](qint64 account) {
            AccountInfo info;
            info.AccountNumber = account;
            return info.GetMyType() <= 3;
        });
    } catch (const std::exception&) {
        // This one message is shown as written, without the text lookup.
        Ui::service().message(QStringLiteral("Error checking Account."));
        box.takeFocus();
        return false;
    }
}

bool CheckNewBillPayee(CheckedBox& box) {
    const qint64 chosen = chosenOnFile(box, NamedRecords::Kind::Person);
    if (chosen != 0)
        return chosen > 0;
    const QString typed = box.text();
    if (typed.isEmpty())
        return true;
    const int answer = Ui::service().ask(missingNameQuestion("The Payee named \"", typed),
                                         lookup("Would you like to set up this person now?"),
                                         {lookup("Quick Add"), lookup("Cancel")}, 0, 1);
    if (answer != 0) {
        box.takeFocus();
        return false;
    }
    const qint64 added = Globals::QuickAddPerson(typed);
    if (added < 1) {
        box.takeFocus();
        return false;
    }
    PayeeInfo person;
    person.PayeeNumber = added;
    box.appendRow(person.GetMyName(), added);
    box.selectRow(box.rowCount() - 1);
    return true;
}

}  // namespace BillChecks
