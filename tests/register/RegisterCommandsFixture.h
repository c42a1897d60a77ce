/*
 * Static hooks for balances, the transaction editor and cancelled input are pointed at recorders
 * held by the fixture, and the destructor clears them again. A test writes rows through ledger,
 * commits, loads a list and calls settle before it reads cells, since loading goes on behind. What
 * a command did is then judged from the file, from ids and from the recorded calls.
 */
#pragma once

// A bank, an expense and an income account in a temporary company file, the
// scripted UI, a recorder in place of the stored-balance worker and a fake
// transaction editor, for the register's row commands and its separate
// window.

#include "base/EditorOpeners.h"
#include "data/AfterChange.h"
#include "register/ui/LBTransactionViewer.h"
#include "data/ModPrefs.h"

#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Records what the opener asks of a transaction editor.
class FakeTransactionEditor : public QObject, public EditorOpeners::TransactionEditor {
public:
    explicit FakeTransactionEditor(QStringList& log) : log_(log) {}
    // Both fields are read at the moment of the call, so the log shows whether the opener had set
    // them beforehand.
    void loadintransaction() override {
        log_ << QStringLiteral("edit %1 for %2").arg(TransIDHere).arg(AccountToID);
    }
    void loadblanktransaction(bool) override { log_ << QStringLiteral("new"); }
    void LoadAccountToMenu(qint64 accountID) override { log_ << QStringLiteral("to %1").arg(accountID); }

private:
    QStringList& log_;
};

class RecordingBalances : public BalanceRecalculator {
public:
    void recalculate(qint64 accountID, qint64) override { accounts << accountID; }
    QList<qint64> accounts;
};

class RegisterCommandsFixture : public ::testing::Test {
protected:
    RegisterCommandsFixture() {
        ModPrefs::DisplayOrder = 0;
        AfterChange::setRecalculator(&balances);
        // The opener gets a bare pointer; editors owns the object, and through unique_ptr its
        // address holds when the vector grows.
        EditorOpeners::factories().newTransactionEditor = [this]() -> EditorOpeners::TransactionEditor* {
            editors.push_back(std::make_unique<FakeTransactionEditor>(editorLog));
            return editors.back().get();
        };
        LBTransactionViewer::seams().InputCancelled = [this](LBTransactionViewer&, bool reloadNot) {
            cancelled << reloadNot;
        };
        bank = ledger.account({.type = AccountType::Bank, .name = "Bank", .startingBalance = 100,
                               .startDate = "2020-01-01 00:00:00"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        fees = ledger.account({.type = AccountType::Income, .name = "Fees"});
    }
    // Runs before the members are destroyed, so the hooks let go of balances, editors and
    // cancelled while these still exist.
    ~RegisterCommandsFixture() override {
        EditorOpeners::factories().newTransactionEditor = nullptr;
        LBTransactionViewer::seams() = {};
        AfterChange::setRecalculator(nullptr);
        AfterChange::setMainWindow(nullptr);
    }

    void commit() { ASSERT_TRUE(file.db().commit()); }
    // Gives -1 when the query returns no row, so that cannot pass for a count of 0.
    qint64 count(const QString& where, const QVariantList& params = {}) {
        const auto rows = file.db().query(QStringLiteral("SELECT COUNT(*) AS n FROM Transactions WHERE ") + where, params);
        return rows.empty() ? -1 : rows.front().value(QStringLiteral("n")).toLongLong();
    }
    // Lets the list's load and its balances end and reach it.
    static void settle(LBTransactionViewer& list) {
        // Handling events can start more work, hence the loop. After 200 rounds it returns without
        // a failure and leaves the verdict to the caller's checks.
        for (int i = 0; i < 200 && !(list.mythr->HasEnded() && list.MBalThr->HasEnded()); ++i) {
            list.mythr->waitForAll();
            list.MBalThr->waitForAll();
            QCoreApplication::processEvents();
        }
    }
    static QList<qint64> ids(const LBTransactionViewer& list) {
        QList<qint64> out;
        for (int row = 0; row < list.ListCount(); ++row)
            out << list.CellTag(row, 0).toLongLong();
        return out;
    }
    // Passing -1 finds the blank entry row, whose tag is -1; a result of -1 means the ID is not
    // listed.
    static int rowOf(const LBTransactionViewer& list, qint64 id) { return int(ids(list).indexOf(id)); }
    // Makes every change to the Transactions table fail.
    void refuseWrites(const char* event) {
        // Only the statement kind named by event is refused: "UPDATE" leaves inserts and deletes
        // working. The trigger stays until it is dropped by name.
        file.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON Transactions "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                              .arg(QLatin1String(event)));
        commit();
    }

    // Declared first, so clock and locale are pinned before the file and ledger are built and
    // released after them.
    PinnedClock clock{2025, 3, 10, 9};
    PinnedLocale locale{"en_US"};
    TempCompanyFile file;
    LedgerBuilder ledger;
    ScriptedUi ui;
    RecordingBalances balances;
    QStringList editorLog;
    std::vector<std::unique_ptr<FakeTransactionEditor>> editors;
    QList<bool> cancelled;  // InputCancelled calls, by their reloadNot
    qint64 bank = 0, rent = 0, fees = 0;
};
