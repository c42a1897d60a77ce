#pragma once

// A small company for the people tests: a bank, an expense and an income
// account, a pinned clock and locale, the scripted UI, and helpers that read
// People and Transactions back.

#include "db/Database.h"
#include "format/ModCurrency.h"

#include "support/LedgerBuilder.h"
#include "support/Pictures.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

class PeopleFixture : public ::testing::Test {
protected:
    PeopleFixture() : clock(2027, 3, 20, 10, 30), locale("en_US") {
        bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
        commit();
    }
    ~PeopleFixture() override { ModCurrency::reset(); }

    db::Database& db() { return file.db(); }
    void commit() { ASSERT_TRUE(db().commit()); }

    // The rows of a query as "a|b|c" texts, NULL for a null.
    QStringList rows(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        for (const db::Row& r : db().query(sql, params)) {
            QStringList cells;
            for (const QVariant& v : r.values) cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList people() { return rows(QStringLiteral("SELECT * FROM People ORDER BY ID")); }
    QStringList payees() { return rows(QStringLiteral("SELECT ID, Payee FROM Transactions ORDER BY ID")); }
    qint64 count(const QString& table) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }
    // A refusal of one kind of statement, committed.
    void refuse(const QString& trigger) {
        db().execute(QStringLiteral("CREATE TRIGGER refuse ") + trigger);
        commit();
    }
    static QString picturePath(const QString& name) { return ::picturePath(name); }

    PinnedClock clock;
    PinnedLocale locale;
    ScriptedUi ui;
    TempCompanyFile file;
    LedgerBuilder ledger;
    qint64 bank = 0, rent = 0, sales = 0;
};
