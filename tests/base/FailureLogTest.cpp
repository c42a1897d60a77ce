/*
 * Checks what is reported when a database call fails: first the text that describe builds, then
 * the sites that carry on after a refused query. For the second, each row of a table gets a fresh
 * company file, loses the database table its query needs, and has its returned value and single
 * captured log line compared with what the row expects.
 */
#include "base/FailureLog.h"

#include "base/Exceptions.h"
#include "base/OpenCompany.h"
#include "base/RunState.h"
#include "data/AccountInfo.h"
#include "data/CashTotal.h"
#include "data/CompanySettings.h"
#include "db/Database.h"
#include "support/LogCapture.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using Logged = LogCapture::Logged;

TEST(FailureLogTest, DescribeGivesTheSqliteCodeAndMessageOfADatabaseFailureAndTheTextOfAnyOther) {
    const db::DatabaseError refused(1, QStringLiteral("no such table: Dorivori"));
    const std::runtime_error plain("bad row");
    const NilObjectException ours(QStringLiteral("No company file is open."));
    // The failures are held as references to std::exception: describe has to tell a database
    // failure by its dynamic type, and a copy would be sliced down to the base class.
    const struct {
        const std::exception& failure;
        const char* expected;
    } cases[] = {
        {refused, "Place::step: SQLite error 1: no such table: Dorivori"},
        {plain, "Place::step: bad row"},
        {ours, "Place::step: No company file is open."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FailureLog::describe("Place::step", c.failure), QString::fromUtf8(c.expected));
}

// Each site goes on with the value it always gave, and says once, in its
// folder's category, what SQLite refused.
TEST(FailureLogTest, SitesThatGoOnAfterARefusedQueryKeepTheirValueAndLogTheRefusal) {
    const struct {
        const char* site;
        const char* dropped;
        const char* refusal;  // SQLite's message
        const char* category;
        std::function<QVariant()> run;
        std::function<QVariant()> expected;
    } cases[] = {
        {"cash total", "Dorivori", "no such table: Dorivori", "tallymoor.data",
         [] { return QVariant(Globals::GetCashTotalAtDate(QDateTime(QDate(2024, 5, 1), QTime(0, 0)))); },
         [] { return QVariant(0.0); }},
        {"company setting", "CompanySettings", "no such table: CompanySettings", "tallymoor.data",
         [] { return Globals::GetCompanySetting(QStringLiteral("RecurRemindTime"), QStringLiteral("number"), 3); },
         [] { return RunState::instance().CompanySettingDefaults.value(3); }},
        {"record handle", "Dorivori", "no such table: Dorivori", "tallymoor.data",
         [] {
             // Only the number is set, so the name has to come from the dropped table.
             AccountInfo account;
             account.AccountNumber = 1;
             return QVariant(account.GetMyName());
         },
         [] { return QVariant(QString()); }},
        {"index script", "Transactions", "no such table: main.Transactions", "tallymoor.db",
         [] {
             // IF NOT EXISTS excuses an index that is already there, not a missing table, so
             // SQLite still refuses this.
             return QVariant(OpenCompany::instance().db().executeScript(
                 QStringLiteral("CREATE INDEX IF NOT EXISTS Probe ON Transactions (ID)")));
         },
         [] { return QVariant(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        TempCompanyFile file;
        file.db().execute(QStringLiteral("DROP TABLE ") + QString::fromLatin1(c.dropped));
        // Asked for once the company file is open, so a default is read from the state the site
        // will see, and before the capture starts, so that only the site's own messages are
        // counted.
        const QVariant expected = c.expected();
        LogCapture log;
        EXPECT_EQ(c.run(), expected);
        EXPECT_EQ(log.logged.size(), 1);
        // The failed count above does not stop the round, and front() needs an entry. Going on,
        // where an ASSERT would end the test, lets the other rows run.
        if (log.logged.isEmpty()) continue;
        const Logged& line = log.logged.front();
        EXPECT_EQ(line.type, QtWarningMsg);
        EXPECT_EQ(line.category, QString::fromLatin1(c.category));
        // The text before the code is left open; the first row must end in ": SQLite error 1: no
        // such table: Dorivori".
        EXPECT_TRUE(line.text.endsWith(QStringLiteral(": SQLite error 1: ") + QString::fromLatin1(c.refusal)))
            << line.text.toStdString();
    }
}

}  // namespace
