#pragma once

// A small company for the ledger-operation tests: accounts, transactions and
// splits written straight into a temporary company file, and a recorder in
// place of the stored-balance worker.

#include "data/AfterChange.h"

#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <QStringList>

struct RecalcCall {
    qint64 account;
    qint64 fiscalYear;
    bool operator==(const RecalcCall& o) const { return account == o.account && fiscalYear == o.fiscalYear; }
};

// Records recalculation requests; with a main window it also notes when the
// refresh ran, so "only the last request refreshes" can be checked.
class RecordingRecalculator : public BalanceRecalculator {
public:
    void recalculate(qint64 accountID, qint64 fiscalYear) override {
        calls.push_back({accountID, fiscalYear});
        if (log)
            *log << QStringLiteral("recalc %1").arg(accountID);
    }
    std::vector<RecalcCall> calls;
    QStringList* log = nullptr;
};

// Counts the refreshes of the main window.
class CountingMainWindow : public MainWindowView, public RegisterView {
public:
    RegisterView& ListTransactions() override { return *this; }
    qint64 MyAccountFrom() const override { return account; }
    void LoadRecordBack(qint64 id, bool putBalances) override {
        log << QStringLiteral("main.LoadRecordBack %1 %2").arg(id).arg(putBalances);
    }
    void IRFLoadTransactions() override { log << QStringLiteral("main.IRFLoadTransactions"); }
    void UpdateListBalances() override { log << QStringLiteral("main.UpdateBalances"); }
    void RepaintList() override { log << QStringLiteral("main.RepaintList"); }
    void LoadTotals(bool force) override { log << QStringLiteral("main.LoadTotals %1").arg(force); }
    void RepaintTotals() override { log << QStringLiteral("main.RepaintTotals"); }
    qint64 account = -1;
    QStringList log;
};

class LedgerFixture : public ::testing::Test {
protected:
    LedgerFixture() : clock(2025, 3, 15, 12), locale("en_US") {
        recalc.log = &main.log;
        AfterChange::setRecalculator(&recalc);
        AfterChange::setMainWindow(&main);
    }
    ~LedgerFixture() override { AfterChange::reset(); }

    db::Database& db() { return file.db(); }

    qint64 account(int type, qint64 parent = -1, const QString& name = {}) {
        db().execute(QStringLiteral("INSERT INTO Dorivori (Type, Name, AccountAttachedTo, StartingBalance, "
                                    "CurrentBalance, Association) VALUES (?, ?, ?, 0, 0, 'None')"),
                     {type, name.isEmpty() ? QStringLiteral("Account %1").arg(++named) : name, parent});
        return db().lastInsertRowId();
    }
    qint64 row(qint64 from, qint64 to, double amount, const QString& date = QStringLiteral("2025-01-10 00:00:00"),
               qint64 attachedTo = 0, qint64 check = 0, qint64 payee = 0) {
        db().execute(QStringLiteral("INSERT INTO Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, "
                                    "AccountTo, Payee, DateCreated, Amount, ExchangeRate, Currency, Reconciled, "
                                    "CheckNumber, Memo) VALUES (?, ?, ?, ?, ?, ?, ?, 0, '', 0, ?, ?)"),
                     {attachedTo, date.left(4).toLongLong(), from, to, payee, date, amount, check,
                      QStringLiteral("memo %1").arg(++named)});
        return db().lastInsertRowId();
    }
    // A split: the head (From -> To) and its parts (each From -> the same To).
    qint64 split(qint64 headFrom, qint64 to, const std::vector<qint64>& partFroms, std::vector<qint64>* parts = nullptr) {
        const qint64 head = row(headFrom, to, 10, QStringLiteral("2025-01-10 00:00:00"), -2);
        for (qint64 f : partFroms) {
            const qint64 p = row(f, to, 5, QStringLiteral("2025-01-10 00:00:00"), head);
            if (parts)
                parts->push_back(p);
        }
        return head;
    }
    void commit() { ASSERT_TRUE(db().commit()); }
    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return db().scalar(sql, params).toLongLong();
    }
    qint64 transactions() { return count(QStringLiteral("SELECT COUNT(*) FROM Transactions")); }
    // A trigger that rejects a statement, as a failing disk or a locked file
    // would, committed so the action under test meets it.
    void inject(const QString& triggerSql) {
        db().execute(triggerSql);
        commit();
    }
    bool refreshed() const { return main.log.contains(QStringLiteral("main.IRFLoadTransactions")); }
    // The recalculation requests and refreshes in order, refreshes as "refresh".
    QStringList sequence() const {
        QStringList out;
        for (const QString& e : main.log) {
            if (e.startsWith(QLatin1String("recalc")))
                out << e;
            else if (e == QLatin1String("main.IRFLoadTransactions"))
                out << QStringLiteral("refresh");
        }
        return out;
    }

    PinnedClock clock;
    PinnedLocale locale;
    TempCompanyFile file;
    ScriptedUi ui;
    RecordingRecalculator recalc;
    CountingMainWindow main;
    int named = 0;
};
