#pragma once

// A small company for the ledger-operation tests: accounts, transactions and
// splits written straight into a temporary company file, and a recorder in
// place of the stored-balance worker.

#include "data/AfterChange.h"

#include "support/LedgerBuilder.h"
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

    // A split: the head (From -> To) and its parts (each From -> the same To),
    // each row with a memo of its own.
    qint64 split(qint64 headFrom, qint64 to, const std::vector<qint64>& partFroms, std::vector<qint64>* parts = nullptr) {
        const qint64 head = ledger.transaction(
            {.from = headFrom, .to = to, .amount = 10, .attachedTo = LedgerBuilder::SplitHead, .memo = nextMemo()});
        for (qint64 f : partFroms) {
            const qint64 p =
                ledger.transaction({.from = f, .to = to, .amount = 5, .attachedTo = head, .memo = nextMemo()});
            if (parts)
                parts->push_back(p);
        }
        return head;
    }
    QString nextMemo() { return QStringLiteral("memo %1").arg(++memos); }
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
    LedgerBuilder ledger;
    int memos = 0;
};
