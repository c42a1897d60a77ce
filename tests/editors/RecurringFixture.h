/*
 * Builds a fresh company in a temporary file for each test and offers helpers that add recurring
 * items and read tables back as text. The constructor also sets two pieces of state that outlive a
 * test, the recalculator held by AfterChange and the time of the last recurrence check, and the
 * destructor puts both back. Rows added by the constructor and by item() are committed at once, so
 * a rollback in the code under test cannot remove them.
 */
#pragma once

// A small company for the recurring item tests: a bank, an expense and an
// income account, one person, a pinned clock and locale, the scripted UI
// and a recorder in place of the stored-balance worker.

#include "data/AfterChange.h"
#include "data/RecordIds.h"
#include "data/RecurringDue.h"
#include "db/Database.h"

#include "support/LedgerBuilder.h"
#include "support/Pictures.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

// Notes each request as "account/year" and computes nothing, so no balance work runs during a
// test.
class RecalcRecorder : public BalanceRecalculator {
public:
    void recalculate(qint64 accountID, qint64 fiscalYear) override {
        calls << QStringLiteral("%1/%2").arg(accountID).arg(fiscalYear);
    }
    QStringList calls;
};

class RecurringFixture : public ::testing::Test {
protected:
    RecurringFixture() : clock(2027, 3, 20, 10, 30), locale("en_US") {
        AfterChange::setRecalculator(&recalc);
        // A null time, so that a check made by an earlier test has no effect on this one.
        ModDataDoers::LastRecurCheckTime = QDateTime();
        bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
        person = ledger.person({.first = "Ann", .last = "Lee"});
        commit();
    }
    ~RecurringFixture() override {
        // AfterChange holds a bare pointer to recalc. The destructor body runs before the members
        // are destroyed, so the pointer is dropped while recalc still exists.
        AfterChange::reset();
        ModDataDoers::LastRecurCheckTime = QDateTime();
    }

    db::Database& db() { return file.db(); }
    void commit() { ASSERT_TRUE(db().commit()); }

    // One recurring item, as the save would store it; committed.
    qint64 item(const QVariant& lastRecur, int interval = 1, int value = 1, double amount = 25,
                const QVariant& payee = QVariant(), qint64 from = 0, qint64 to = 0, const QString& memo = "Lease") {
        // A default argument cannot name a member, so 0 for from or to stands for the fixture's
        // bank or rent. A null payee is stored as NULL, while a payee of 0 is stored as 0.
        db().execute(QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, Payee, LastRecur, "
                                    "RecurInterval, RecurValue, Amount, Memo, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {from ? from : bank, to ? to : rent, payee, lastRecur, interval, value, amount, memo,
                      RecordIds::Next(db(), RecordIds::Table::RecurringItems)});
        const qint64 id = db().lastInsertRowId();
        commit();
        return id;
    }
    // The rows of a query as "a|b|c" texts.
    QStringList rows(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        for (const db::Row& r : db().query(sql, params)) {
            QStringList cells;
            for (const QVariant& v : r.values)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QString lastRecur(qint64 id) {
        return db().scalar(QStringLiteral("SELECT LastRecur FROM RecurringTransactions WHERE ID = ?"), {id}).toString();
    }
    qint64 count(const QString& table) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }
    // Where the offscreen pictures go.
    static QString picturePath(const QString& name) { return ::picturePath(name); }

    TempCompanyFile file;
    PinnedClock clock;
    PinnedLocale locale;
    ScriptedUi ui;
    RecalcRecorder recalc;
    LedgerBuilder ledger;
    qint64 bank = 0;
    qint64 rent = 0;
    qint64 sales = 0;
    qint64 person = 0;
};
