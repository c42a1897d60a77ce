#pragma once

// A small company for the account editor tests: a pinned clock and locale,
// the scripted UI, and helpers that read Dorivori rows back.

#include "base/OpenCompany.h"
#include "db/Database.h"

#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <QStringList>

class AccountEditorFixture : public ::testing::Test {
protected:
    AccountEditorFixture() : clock(2026, 5, 14, 9, 30), locale("en_US") {}

    db::Database& db() { return file.db(); }
    void commit() { ASSERT_TRUE(db().commit()); }

    // The columns of one row as "a|b|c", NULL written out.
    QString row(qint64 id, const QString& columns) {
        QStringList cells;
        for (const db::Row& r : db().query(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM Dorivori WHERE ID = ?"), {id}))
            for (const QVariant& v : r.values)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        return cells.join(QLatin1Char('|'));
    }
    // Every row of Dorivori, so a test can say nothing changed.
    QStringList everything() {
        QStringList out;
        for (const db::Row& r : db().query(QStringLiteral("SELECT * FROM Dorivori ORDER BY ID"))) {
            QStringList cells;
            for (const QVariant& v : r.values)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    qint64 accounts() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori")).toLongLong(); }
    void refuse(const QString& when) {
        db().execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON Dorivori BEGIN SELECT RAISE(ABORT, 'refused'); END")
                         .arg(when));
        commit();
    }

    PinnedClock clock;
    PinnedLocale locale;
    TempCompanyFile file;
    ScriptedUi ui;
    LedgerBuilder ledger;
};
