#include "editors/ui/TransactionSaveSteps.h"

#include "checks/CheckForTransaction.h"
#include "base/EditorOpeners.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/moneyfield.h"
#include "controls/ui/TypingFocus.h"
#include "data/AccountInfo.h"
#include "data/AfterChange.h"
#include "data/CheckNumbers.h"
#include "data/LedgerAction.h"
#include "data/ModYearSplit.h"
#include "data/NamedRecords.h"
#include "editors/TransactionEditorRules.h"
#include "editors/TransactionSave.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/WinNewTransaction.h"
#include "editors/ui/WinSelectSplitPart.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTextEdit>

namespace {

QString lookup(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

const QString kTwoLineEnds = QStringLiteral("\r\r");

qint64 tagOf(const LBSplitEditor* list, int row, int column) {
    const QVariant tag = list->CellTag(row, column);
    return tag.isValid() ? tag.toLongLong() : 0;
}

// The message of an account field left empty or at its placeholder.
void tellAccountMissing() {
    Ui::refuse(lookup("You must select an account for this transaction.") + kTwoLineEnds +
               lookup("A transaction must move money from from one account to another. Please select an "
                      "account for this transaction."));
}

// "The Account named "X" does not exist?" with Yes and No: true on Yes.
bool offerNewAccount(const QString& name) {
    return Ui::service().ask(lookup("The Account named \"") + name + lookup("\" does not exist?"),
                             lookup("Would you like to set up this account now?"), {lookup("Yes"), lookup("No")}, 0,
                             1) == 0;
}

bool isPlaceholder(const QString& text, const char* placeholder) {
    return text.isEmpty() || text.compare(lookup(placeholder), Qt::CaseInsensitive) == 0;
}

// A typed name no picker row holds, looked up in the file before anything is
// offered to create: the picker may have been filled before the name was
// made, or from a read that failed. The ID when the name is on file, 0 when
// it is not; -1 when the names could not be read (told: the save stops).
qint64 onFile(NamedRecords::Kind kind, const QString& name) {
    qint64 id = 0;
    return NamedRecords::findTyped(kind, name, id, NamedRecords::transactionNotSaved()) ? id : -1;
}

// A line's cell refused, or asked about with the window left open: its
// editor takes the keys with the cell's text selected, so what is typed
// next replaces it. Always false, the answer of a stopped save.
bool handBack(LBSplitEditor* list, int row, int column) {
    if (row >= 0 && row < list->ListCount())
        list->EditSpot(row, column, false);
    return false;
}

// The amount, payee, account and check-number checks of one line; false
// stops the save. The list is read again after every prompt, which may change it.
bool checkLine(WinNewTransaction& w, int r, qint64 toAccount) {
    LBSplitEditor* list = w.ListBox1;
    // An amount that does not read, or is too large, is refused before
    // anything is asked: saved, it would be 0 or another number.
    if (!Globals::TypedAmountTaken(list->Cell(r, LBSplitEditor::Amount), lookup("The amount")))
        return handBack(list, r, LBSplitEditor::Amount);
    const QString payee = list->Cell(r, LBSplitEditor::Payee);
    if (tagOf(list, r, LBSplitEditor::Payee) < 1 && !isPlaceholder(payee, "Payee...")) {
        const qint64 known = onFile(NamedRecords::Kind::Person, payee);
        if (known == -1)
            return handBack(list, r, LBSplitEditor::Payee);
        if (known > 0)
            list->putpersoninfoin(known, r);
    }
    if (tagOf(list, r, LBSplitEditor::Payee) < 1 && !isPlaceholder(payee, "Payee...")) {
        if (Ui::service().ask(lookup("The Payee named \"") + payee + lookup("\" does not exist?"),
                              lookup("Would you like to set up this person now?"),
                              {lookup("Quick Add"), lookup("Cancel")}, 0, 1) != 0)
            return handBack(list, r, LBSplitEditor::Payee);
        const qint64 person = Globals::QuickAddPerson(payee);
        if (person == -1 || r >= list->ListCount())
            return handBack(list, r, LBSplitEditor::Payee);
        list->putpersoninfoin(person, r);
        // Later lines that name the same new payee mean this person: one
        // question and one person, not one of each per line.
        for (int later = r + 1; later < list->ListCount(); ++later)
            if (tagOf(list, later, LBSplitEditor::Payee) < 1 &&
                list->Cell(later, LBSplitEditor::Payee).compare(payee, Qt::CaseInsensitive) == 0)
                list->putpersoninfoin(person, later);
    }

    if (tagOf(list, r, LBSplitEditor::FromAccount) < 1) {
        const QString name = list->Cell(r, LBSplitEditor::FromAccount);
        if (isPlaceholder(name, "Account...")) {
            tellAccountMissing();
            return handBack(list, r, LBSplitEditor::FromAccount);
        }
        qint64 account = onFile(NamedRecords::Kind::Account, name);
        if (account == -1)
            return handBack(list, r, LBSplitEditor::FromAccount);
        if (account == 0) {
            if (!offerNewAccount(name))
                return handBack(list, r, LBSplitEditor::FromAccount);
            account = Globals::CreateAccountNamed(name);
        }
        if (account == -1 || r >= list->ListCount())
            return handBack(list, r, LBSplitEditor::FromAccount);
        AccountInfo info;
        info.AccountNumber = account;
        list->setCellTag(r, LBSplitEditor::FromAccount, account);
        list->setCell(r, LBSplitEditor::FromAccount, info.GetMyName());
        if (!w.ClearBlanksAndCheckDorivori(r))
            return false;
    }

    // A number that does not read as a whole one the column holds is
    // refused, never stored as another.
    const QString typed = list->Cell(r, LBSplitEditor::Num);
    const LocaleNumber::WholeReading reading = Globals::ReadCheckNumber(typed);
    if (!reading.ok()) {
        Globals::TellCheckNumberRefused(reading, typed);
        return handBack(list, r, LBSplitEditor::Num);
    }
    // 0 is no check number: testing it would match every row stored without
    // one.
    const qint64 number = reading.value;
    if (number != 0) {
        const double amount = TransactionEditorRules::readAmount(list->Cell(r, LBSplitEditor::Amount));
        const qint64 paying =
            TransactionSave::checkNumberAccount(amount, tagOf(list, r, LBSplitEditor::FromAccount), toAccount);
        if (paying != 0 &&
            !Globals::ConfirmCheckNumber(number, paying, list->CellTag(r, LBSplitEditor::State).toLongLong()))
            return handBack(list, r, LBSplitEditor::Num);
    }
    return true;
}

// The transaction as the window holds it, ready to be written but for its
// picture.
TransactionSave::Entry entryOf(const WinNewTransaction& w, const QDateTime& date, qint64 toAccount) {
    TransactionSave::Entry entry;
    entry.date = date;
    entry.accountTo = toAccount;
    entry.accountToName = w.CombAccountTo->currentText();
    const int currency = w.PopCurrency->currentIndex();
    entry.currency =
        currency >= 0 ? w.PopCurrency->itemData(currency).toString() : ModCurrency::defaultcurrency();
    entry.rate = TransactionEditorRules::readAmount(w.EDexchangerate->text());
    entry.notes = w.EDnotes->toPlainText();
    const LBSplitEditor* list = w.ListBox1;
    for (int r = 0; r < list->ListCount(); ++r) {
        const QVariant id = list->CellTag(r, LBSplitEditor::State);
        entry.lines << TransactionSave::Line{
            .id = id.isValid() ? id.toLongLong() : -1,
            .payee = tagOf(list, r, LBSplitEditor::Payee),
            .amount = TransactionEditorRules::readAmount(list->Cell(r, LBSplitEditor::Amount)),
            .account = tagOf(list, r, LBSplitEditor::FromAccount),
            .checkNumber = Globals::ReadCheckNumber(list->Cell(r, LBSplitEditor::Num)).value,
            .memo = list->Cell(r, LBSplitEditor::Memo),
            .paymentMethod = list->Cell(r, LBSplitEditor::PmtMeth),
            .payeeName = list->Cell(r, LBSplitEditor::Payee),
            .accountName = list->Cell(r, LBSplitEditor::FromAccount)};
    }
    entry.removed = w.DeletedTransactions;
    return entry;
}

}  // namespace

// ---- the To account ---------------------------------------------------------------------

qint64 WinNewTransaction::chosenAccountTo() const {
    const int row = CombAccountTo->currentIndex();
    if (row < 0)
        return -1;
    const QVariant tag = CombAccountTo->itemData(row);
    return tag.isValid() ? tag.toLongLong() : -1;
}

bool WinNewTransaction::checkaccountforto() {
    const QString typed = CombAccountTo->currentText();
    int match = -1;
    for (int i = 0; i < CombAccountTo->count(); ++i) {
        if (CombAccountTo->itemText(i).compare(typed, Qt::CaseInsensitive) == 0) {
            match = i;
            break;
        }
    }
    {
        // Choosing here completes nothing: the typed text stays as typed
        // when no row equals it.
        QSignalBlocker quiet(CombAccountTo);
        QSignalBlocker quietText(CombAccountTo->lineEdit());
        CombAccountTo->setCurrentIndex(match);
        if (match == -1)
            CombAccountTo->setEditText(typed);
    }
    if (match >= 0 && chosenAccountTo() >= 1)
        return true;
    if (isPlaceholder(typed, "Account...")) {
        tellAccountMissing();
        TypingFocus::moveInto(CombAccountTo);
        return false;
    }
    qint64 account = onFile(NamedRecords::Kind::Account, typed);
    if (account == -1) {
        TypingFocus::moveInto(CombAccountTo);
        return false;
    }
    if (account == 0) {
        if (!offerNewAccount(typed)) {
            TypingFocus::moveInto(CombAccountTo);
            return false;
        }
        account = Globals::CreateAccountNamed(typed);
    }
    if (account == -1) {
        TypingFocus::moveInto(CombAccountTo);
        return false;
    }
    AccountInfo info;
    info.AccountNumber = account;
    {
        QSignalBlocker quiet(CombAccountTo);
        QSignalBlocker quietText(CombAccountTo->lineEdit());
        CombAccountTo->addItem(info.GetMyName(), account);
        CombAccountTo->setCurrentIndex(CombAccountTo->count() - 1);
    }
    return true;
}

// ---- blank lines and pairing ------------------------------------------------------------

bool WinNewTransaction::ClearBlanksAndCheckDorivori(int row) {
    for (int r = ListBox1->ListCount() - 1; r >= 0; --r)
        if (ListBox1->Cell(r, LBSplitEditor::State).compare(QLatin1String("nochange"), Qt::CaseInsensitive) == 0)
            ListBox1->RemoveRow(r);
    const qint64 toAccount = chosenAccountTo();
    int first = 0;
    int last = ListBox1->ListCount() - 1;
    if (row != -1) {
        first = row;
        last = row < ListBox1->ListCount() ? row : -1;
    }
    int unpaired = -1;
    for (int r = first; r <= last; ++r) {
        const bool pairs = TransactionSave::linePairs(tagOf(ListBox1, r, LBSplitEditor::FromAccount), toAccount);
        ListBox1->setCell(r, LBSplitEditor::State, pairs ? QStringLiteral("change") : QStringLiteral("error"));
        if (!pairs && unpaired == -1)
            unpaired = r;
    }
    if (unpaired == -1)
        return true;
    Ui::refuse(lookup("This transaction cannot be saved!") + kTwoLineEnds +
               lookup("You must select Dorivori for all parts of this transaction that are compatible "
                      "with \"") +
               CombAccountTo->currentText() + QStringLiteral(".\""));
    ListBox1->updateallcells();
    return handBack(ListBox1, unpaired, LBSplitEditor::FromAccount);
}

// ---- the save ----------------------------------------------------------------------------

namespace TransactionSaveSteps {

bool DoSave(WinNewTransaction& w, bool) {
    if (w.ListBox1->IsEditing)
        w.ListBox1->HideInputs();
    if (!w.checkaccountforto())
        return false;
    const qint64 toAccount = w.chosenAccountTo();
    // The pickers may still offer what was deleted since they were filled:
    // every name the lines hold is looked for in the file before any other
    // check reads its type or asks about it. The write looks again.
    const NamedRecords::Answer named = NamedRecords::inFile(TransactionSave::namedIn(entryOf(w, QDateTime(), toAccount)));
    if (!named.present()) {
        NamedRecords::tell(named, NamedRecords::transactionNotSaved());
        return false;
    }
    if (!w.ClearBlanksAndCheckDorivori(-1))
        return false;
    for (int r = 0; r < w.ListBox1->ListCount(); ++r)
        if (!checkLine(w, r, toAccount))
            return false;

    // One date for every row and for the recalculation.
    QDateTime date;
    if (!ModDataDoers::parsedateb(w.DateField->text(), date, true) || !date.isValid()) {
        Ui::refuse(lookup(ModDataDoers::UnreadableDateMessage));
        TypingFocus::moveInto(w.DateField);
        return false;
    }

    TransactionSave::Entry entry = entryOf(w, date, toAccount);
    // A picture loaded and kept is stored again as it was read, not encoded
    // afresh, so it loses nothing at each save.
    if (!w.TempImage.isNull())
        entry.imageData = w.TempImageData.isEmpty() ? ModDataDoers::ImageToString(w.TempImage) : w.TempImageData;
    entry.formerAccounts = w.accountnumberstoupdatebalances;
    entry.previousFiscalYear = w.PreviousFiscalYear;
    const TransactionSave::Written written = TransactionSave::write(entry);
    if (!written.ok)
        return false;

    for (int r = 0; r < written.ids.size() && r < w.ListBox1->ListCount(); ++r)
        w.ListBox1->setCellTag(r, LBSplitEditor::State, written.ids.at(r));
    if (!entry.imageData.isEmpty())
        w.TempImageData = entry.imageData;
    w.DeletedTransactions.clear();

    QList<qint64>& accounts = w.accountnumberstoupdatebalances;
    accounts << toAccount;
    for (const TransactionSave::Line& line : entry.lines)
        if (!accounts.contains(line.account))
            accounts << line.account;
    for (qint64 account : written.removedAccounts)
        if (!accounts.contains(account))
            accounts << account;

    for (qint64 id : written.ids)
        Globals::BroadCastTransaction(id);
    return true;
}

void install() {
    WinNewTransaction::seams().DoSave = DoSave;
    EditorOpeners::factories().newTransactionEditor = []() -> EditorOpeners::TransactionEditor* {
        return new WinNewTransaction;
    };
    CheckForTransaction::splitPartPicker() = [](qint64 headID) {
        WinSelectSplitPart chooser;
        return chooser.DoShowModal(headID);
    };
}

}  // namespace TransactionSaveSteps
