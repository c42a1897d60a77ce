#pragma once

// A company for saving transactions from the editor: a few accounts, the
// editor window with its real save, account and person creation answered by
// the test, and a main window that logs what reaches it after a save.

#include "checks/ui/CheckPrinting.h"
#include "base/EditorOpeners.h"
#include "base/OpenCompany.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/SelectAllEditField.h"
#include "data/AfterChange.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/TransactionSaveSteps.h"
#include "editors/ui/WinNewTransaction.h"
#include "format/DateHelper.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/ui/TopLevels.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QPointer>
#include <QQueue>

#include <gtest/gtest.h>

// Logs broadcasts, recalculation requests (with whether the file still had
// pending writes) and refreshes, in the order they come.
class SaveEffectsLog : public MainWindowView, public RegisterView, public BalanceRecalculator {
public:
    RegisterView& ListTransactions() override { return *this; }
    qint64 MyAccountFrom() const override { return shownAccount; }
    void LoadRecordBack(qint64 id, bool) override { log << QStringLiteral("broadcast %1").arg(id); }
    void IRFLoadTransactions() override { log << QStringLiteral("refresh"); }
    void UpdateListBalances() override {}
    void RepaintList() override {}
    void LoadTotals(bool) override {}
    void RepaintTotals() override {}
    void recalculate(qint64 account, qint64 year) override {
        log << QStringLiteral("recalc %1/%2").arg(account).arg(year);
        if (OpenCompany::instance().db().inTransaction())
            log << QStringLiteral("uncommitted");
    }
    qint64 shownAccount = -1;
    QStringList log;
};

class TransactionSaveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ModCurrency::setcurrencies({{"CU-1111", "$", "USD", ModDataDoers::FRMtostdblfromdouble(1)},
                                    {"EU-2", "\u20AC", "EUR", ModDataDoers::FRMtostdblfromdouble(1.1)}});
        ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
        bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
        file.db().commit();
        AfterChange::setMainWindow(&effects);
        AfterChange::setRecalculator(&effects);
        effects.shownAccount = bank;
        savedFactories = EditorOpeners::factories();
        savedPicker = CheckPrinting::splitPartPicker();
        savedSave = WinNewTransaction::seams().DoSave;
        TransactionSaveSteps::install();
        EditorOpeners::factories().newAccountModal = [this](const QString& name) {
            typedAccounts << name;
            return newAccounts.isEmpty() ? qint64(-1) : newAccounts.dequeue()();
        };
        EditorOpeners::factories().quickAddPerson = [this](const QString& name) {
            typedPeople << name;
            return newPeople.isEmpty() ? qint64(-1) : newPeople.dequeue()();
        };
    }
    void TearDown() override {
        closeTopLevels([](QWidget* w) { return qobject_cast<WinNewTransaction*>(w); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AfterChange::reset();
        // The application's own wiring, as the other tests expect it.
        WinNewTransaction::seams().DoSave = savedSave;
        EditorOpeners::factories() = savedFactories;
        CheckPrinting::splitPartPicker() = savedPicker;
        ModCurrency::reset();
    }

    // A new transaction to the typed To account, dated 03/10/2025, holding
    // only the blank line the editor adds.
    WinNewTransaction* blank(const QString& toText) {
        auto* w = new WinNewTransaction;
        w->loadblanktransaction(false);
        typeTo(w, toText);
        w->DateField->setText(DateHelper::shortDateText(QDate(2025, 3, 10)));
        w->show();
        return w;
    }
    // The To text as typed, without the box completing it to a longer name.
    static void typeTo(WinNewTransaction* w, const QString& text) {
        QSignalBlocker quiet(w->CombAccountTo->lineEdit());
        w->CombAccountTo->lineEdit()->setText(text);
    }
    WinNewTransaction* stored(qint64 id, int account) {
        auto* w = new WinNewTransaction;
        w->TransIDHere = w->LoadedTransaction = static_cast<int>(id);
        w->AccountToID = w->LoadedAccount = account;
        w->loadintransaction();
        w->show();
        return w;
    }
    struct LineText {
        QString payee = QStringLiteral("Payee...");
        qint64 payeeTag = 0;
        QString amount = QStringLiteral("10.00");
        QString account;
        qint64 accountTag = 0;
        QString num{};
        QString memo{};
    };
    // A line as the cell editors leave it once the user has typed it.
    static int addLine(WinNewTransaction* w, const LineText& l) {
        LBSplitEditor* list = w->ListBox1;
        list->AddRow(QStringList{l.payee, l.amount, l.account, l.num, l.memo, QString(), QStringLiteral("change")});
        const int row = list->LastIndex();
        if (l.payeeTag != 0)
            list->setCellTag(row, LBSplitEditor::Payee, l.payeeTag);
        list->setCellTag(row, LBSplitEditor::FromAccount, l.accountTag);
        list->setCellTag(row, LBSplitEditor::State, qint64(-1));
        return row;
    }
    // The user removing line `row`, as the delete column does.
    static void removeLine(WinNewTransaction* w, int row) {
        w->ListBox1->CheckDelete(row);
        w->ListBox1->RemoveRow(row);
    }

    db::Row row(qint64 id) {
        auto rows = file.db().query(QStringLiteral("SELECT * FROM Transactions WHERE ID = ?"), {id});
        return rows.empty() ? db::Row{} : rows.front();
    }
    qint64 count(const QString& where = QStringLiteral("1")) {
        return file.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE ") + where).toLongLong();
    }
    void inject(const QString& trigger) {
        file.db().execute(trigger);
        ASSERT_TRUE(file.db().commit());
    }
    qint64 tagOf(WinNewTransaction* w, int row) {
        return w->ListBox1->CellTag(row, LBSplitEditor::State).toLongLong();
    }

    PinnedLocale locale{"en_US"};
    PinnedClock clock{2025, 3, 14};
    TempCompanyFile file;
    ScriptedUi ui;
    LedgerBuilder ledger;
    SaveEffectsLog effects;
    qint64 bank = 0, rent = 0, sales = 0;
    // What the account editor and Quick Add answer, one call each; none left
    // answers -1 as a window closed without saving.
    QQueue<std::function<qint64()>> newAccounts;
    QQueue<std::function<qint64()>> newPeople;
    QStringList typedAccounts;
    QStringList typedPeople;
    EditorOpeners::Factories savedFactories;
    CheckForTransaction::PartPicker savedPicker;
    std::function<bool(WinNewTransaction&, bool)> savedSave;
};
