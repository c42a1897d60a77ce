#include "data/LedgerAction.h"

#include "support/LoudRules.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

// An action is all or nothing, whatever its statements and what they call
// do: nothing ends its transaction but the action itself, and a failure or a
// lost transaction anywhere inside it fails the whole action.

namespace {

class LedgerActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        db().execute(QStringLiteral("CREATE TABLE Notes (Text TEXT)"));
        ASSERT_TRUE(db().commit());
        db::Database::setMisuseHandler([this](const QString& what) { refused << what; });
    }
    void TearDown() override {
        db().plantFailure(std::nullopt);
        makeRefusedEndsFailTests();
    }
    db::Database& db() const { return file.db(); }
    void note(const QString& text) const { db().execute(QStringLiteral("INSERT INTO Notes (Text) VALUES (?)"), {text}); }
    // What another connection sees: only what was committed.
    QStringList committed() const {
        db::Database other;
        EXPECT_TRUE(other.open(file.path(), db::Database::Mode::ReadOnly));
        QStringList texts;
        for (const db::Row& row : other.query(QStringLiteral("SELECT Text FROM Notes ORDER BY rowid")))
            texts << row.values.value(0).toString();
        return texts;
    }

    TempCompanyFile file;
    ScriptedUi ui;
    QStringList refused;
};

TEST_F(LedgerActionTest, NothingInsideAnActionEndsItsTransaction) {
    const bool done = LedgerAction::Run([&](db::Database& db) {
        note(QStringLiteral("first"));
        // A store made by a timer, a report or a helper in the middle of it.
        EXPECT_FALSE(db.commit());
        EXPECT_TRUE(committed().isEmpty());
        note(QStringLiteral("second"));
        EXPECT_FALSE(db.rollback());
        EXPECT_TRUE(db.inTransaction());
        return true;
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(refused.size(), 2);
    EXPECT_EQ(committed(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_FALSE(db().inTransaction());
    // Outside an action the connection ends its transactions as before.
    note(QStringLiteral("third"));
    EXPECT_TRUE(db().commit());
    EXPECT_EQ(refused.size(), 2);
}

TEST_F(LedgerActionTest, AnActionInsideAnotherJoinsIt) {
    struct Case {
        const char* what;
        bool innerStops;       // the inner action's statements give up
        bool outerFailsAfter;  // a statement of the outer action fails after the inner one
        QStringList kept;
    };
    const Case cases[] = {
        {"both go through", false, false, {"outer", "inner", "after"}},
        {"the inner one stops", true, false, {"outer", "after"}},
        {"the outer one fails afterwards", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute(QStringLiteral("DELETE FROM Notes"));
        ASSERT_TRUE(db().commit());
        ui.shown.clear();
        bool inner = true;
        const bool done = LedgerAction::Run([&](db::Database&) {
            note(QStringLiteral("outer"));
            inner = LedgerAction::Run([&](db::Database&) {
                note(QStringLiteral("inner"));
                return !c.innerStops;
            });
            EXPECT_TRUE(committed().isEmpty());
            if (c.outerFailsAfter)
                db().plantFailure(db::Database::PlantedFailure{QStringLiteral("INSERT INTO Notes")});
            note(QStringLiteral("after"));
            return true;
        });
        EXPECT_EQ(inner, !c.innerStops);
        EXPECT_EQ(done, !c.outerFailsAfter);
        EXPECT_EQ(committed(), c.kept);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(ui.messages().size(), c.outerFailsAfter ? 1 : 0);
    }
    EXPECT_TRUE(refused.isEmpty());
}

// A statement whose failure was swallowed on the way, while SQLite had rolled
// the whole transaction back (as it may on a full disk): the statements after
// it run in a fresh transaction, which must not be committed as the action.
TEST_F(LedgerActionTest, AnActionThatLostItsTransactionOrStoppedKeepsNothing) {
    struct Case {
        const char* what;
        std::function<bool()> statements;
        bool said;  // the database error is shown
    };
    const Case cases[] = {
        {"a swallowed failure that ended the transaction",
         [this] {
             note(QStringLiteral("before"));
             db().plantFailure(db::Database::PlantedFailure{QStringLiteral("CREATE INDEX"), 13, true});
             EXPECT_FALSE(db().executeScript(QStringLiteral("CREATE INDEX NotesText ON Notes (Text)")));
             note(QStringLiteral("after"));
             return true;
         },
         true},
        {"the lost transaction is the last thing that happened",
         [this] {
             note(QStringLiteral("before"));
             db().plantFailure(db::Database::PlantedFailure{QStringLiteral("CREATE INDEX"), 13, true});
             EXPECT_FALSE(db().executeScript(QStringLiteral("CREATE INDEX NotesText ON Notes (Text)")));
             return true;
         },
         true},
        {"statements that stop after writing",
         [this] {
             note(QStringLiteral("written"));
             return false;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.shown.clear();
        EXPECT_FALSE(LedgerAction::Run([&](db::Database&) { return c.statements(); }));
        EXPECT_FALSE(db().inTransaction());
        EXPECT_TRUE(committed().isEmpty());
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Notes")).toLongLong(), 0);
        // Statements that stop have said why themselves.
        ASSERT_EQ(ui.messages().size(), c.said ? 1 : 0);
        if (c.said) {
            EXPECT_TRUE(ui.messages().first().startsWith(QStringLiteral("Database Error: 13"))) << ui.messages().first().toStdString();
        }
    }
}

}  // namespace
