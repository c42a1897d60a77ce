#include "OpeningFixture.h"

#include "data/RowCurrencies.h"
#include "format/ModCurrency.h"
#include "support/LedgerBuilder.h"

#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kElsewhereRows = 3000;

// What the opening did, in order, whatever thread did it: the waiting
// window shown, a step of it or hidden, and every statement that ended on
// any connection, with the rows of Transactions it stepped over in a full
// scan of the table or of one of its indexes.
struct OpeningHappening {
    QString what;  // "shown", "step", "hidden" or "statement"
    QString sql;
    qint64 fullScanSteps = 0;
};

class OpeningLog {
public:
    void add(OpeningHappening happened) {
        const std::lock_guard lock(mutex_);
        log_.push_back(std::move(happened));
    }
    std::vector<OpeningHappening> taken() {
        const std::lock_guard lock(mutex_);
        return std::exchange(log_, {});
    }

private:
    std::mutex mutex_;
    std::vector<OpeningHappening> log_;
};

// Workers' connections keep reporting after a test: they find no log then.
std::atomic<OpeningLog*> s_openingLog{nullptr};

int openingStatementEnded(unsigned, void*, void* stmt, void*) {
    auto* statement = static_cast<sqlite3_stmt*>(stmt);
    const char* sql = sqlite3_sql(statement);
    if (OpeningLog* log = s_openingLog.load())
        log->add({QStringLiteral("statement"), QString::fromUtf8(sql ? sql : ""),
                    sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0)});
    return 0;
}

// Every connection the process opens from now on reports its statements.
int openingConnectionOpened(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &openingStatementEnded, nullptr);
    return SQLITE_OK;
}

// The scripted seam, its windows written into the same log.
class OpeningLoggingUi : public ScriptedUi {
public:
    explicit OpeningLoggingUi(OpeningLog& log) : log_(log) {}
    void showProgress(const QString& caption, const QString& label) override {
        log_.add({QStringLiteral("shown"), label});
        ScriptedUi::showProgress(caption, label);
    }
    void progressStep(const QString& label) override {
        log_.add({QStringLiteral("step"), label});
        ScriptedUi::progressStep(label);
    }
    void hideProgress() override {
        log_.add({QStringLiteral("hidden"), {}});
        ScriptedUi::hideProgress();
    }

private:
    OpeningLog& log_;
};

class FirstOpeningWindowTest : public OpeningFixture {
protected:
    static db::Database& db() { return core().db(); }

    // A company of kElsewhereRows transactions as another program leaves it: none of
    // the indexes, ID marks or one-time settings this program adds.
    QString writtenElsewhere(const QString& name, bool foreignAccount, bool olderVersion) {
        const QString file = makeCompany(name);
        EXPECT_TRUE(core().LoadDataBase(file, false, false));
        ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1"}, {"CU-2222", "C$", "CAD", "0.72"}});
        ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
        ModCurrency::savecurrenciestodb();
        LedgerBuilder ledger;
        const qint64 bank = ledger.account(AccountType::Bank);
        const qint64 rent = ledger.account(AccountType::Expense);
        const qint64 canadian =
            foreignAccount ? ledger.account({.type = AccountType::Bank, .currency = "CU-2222"}) : rent;
        db().execute(QStringLiteral(
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) INSERT INTO "
                         "Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, DateCreated, "
                         "Amount) SELECT 0, 2023, ?2, CASE WHEN i % 2 = 0 THEN ?3 ELSE ?4 END, '2023-06-30 "
                         "00:00:00', 5 FROM n"),
                     {kElsewhereRows, bank, rent, canadian});
        db().execute(QStringLiteral("DELETE FROM CompanySettings WHERE SettingName = ?"), {RowCurrencies::kWrittenName});
        if (olderVersion)
            db().execute(QStringLiteral("DELETE FROM DatabaseVersion"));
        EXPECT_TRUE(db().commit());
        for (const char* kind : {"index", "trigger"}) {
            QStringList names;
            for (const auto& row : db().query(
                     QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND sql IS NOT NULL"),
                     {QString::fromLatin1(kind)}))
                names << row.values.value(0).toString();
            for (const QString& name : names)
                db().executeScript(QStringLiteral("DROP %1 \"%2\"").arg(QString::fromLatin1(kind), name));
        }
        db().executeScript(QStringLiteral("DROP TABLE RecordIDs"));
        EXPECT_TRUE(db().commit());
        core().OrdersDB.reset();
        ModCurrency::reset();
        return file;
    }
};

}  // namespace

// The first opening of a file written elsewhere shows one waiting window
// before any statement that reads every row of the ledger, keeps it up,
// going from step to step, until the last of them has ended, and hides it
// once. The one-time currency step has no row to give a currency where no
// account is kept in another, and reads none: the rows already in one are
// read from the index over them.
TEST_F(FirstOpeningWindowTest, TheWaitingWindowIsUpBeforeAnyReadOfEveryRowAndShownOnce) {
    struct Case {
        const char* name;
        bool foreignAccount;
        bool olderVersion;
    };
    const Case cases[] = {
        {"no account in another currency", false, false},
        {"an account in another currency", true, false},
        {"an older version", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file =
            writtenElsewhere(QStringLiteral("Elsewhere %1.rudo").arg(++n), c.foreignAccount, c.olderVersion);
        ASSERT_FALSE(HasFatalFailure());

        // Outlives whatever a worker's connection still reports.
        static OpeningLog log;
        log.taken();
        OpeningLoggingUi logging(log);
        s_openingLog = &log;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&openingConnectionOpened));
        const bool opened = core().LoadDataBase(file, false, false);
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&openingConnectionOpened));
        s_openingLog = nullptr;
        ASSERT_TRUE(opened);
        const std::vector<OpeningHappening> happened = log.taken();

        QStringList windows;
        qsizetype shownAt = -1, hiddenAt = -1;
        for (qsizetype i = 0; i < qsizetype(happened.size()); ++i) {
            if (happened[i].what == QLatin1String("statement"))
                continue;
            windows << happened[i].what;
            if (happened[i].what == QLatin1String("shown") && shownAt < 0)
                shownAt = i;
            if (happened[i].what == QLatin1String("hidden"))
                hiddenAt = i;
        }
        ASSERT_GE(shownAt, 0);
        EXPECT_EQ(windows.count(QStringLiteral("shown")), 1) << windows.join(u' ').toStdString();
        EXPECT_EQ(windows.count(QStringLiteral("hidden")), 1) << windows.join(u' ').toStdString();
        EXPECT_EQ(windows.back(), QStringLiteral("hidden"));

        int wholeReads = 0;
        for (qsizetype i = 0; i < qsizetype(happened.size()); ++i) {
            const OpeningHappening& h = happened[i];
            if (h.what != QLatin1String("statement"))
                continue;
            const bool readsEveryRow =
                h.fullScanSteps >= kElsewhereRows || h.sql.trimmed().startsWith(QStringLiteral("CREATE INDEX"), Qt::CaseInsensitive);
            if (!readsEveryRow)
                continue;
            ++wholeReads;
            EXPECT_GT(i, shownAt) << "before the window: " << h.sql.toStdString();
            EXPECT_LT(i, hiddenAt) << "after the window: " << h.sql.toStdString();
            EXPECT_FALSE(h.sql.contains(QStringLiteral("AccountFrom, AccountTo, Currency")))
                << "the converted rows read from the table: " << h.sql.toStdString();
        }
        EXPECT_GT(wholeReads, 0) << "the indexes' builds";
        EXPECT_EQ(readFrom(file, QStringLiteral("SELECT SettingBooleanValue FROM CompanySettings WHERE SettingName = ?"),
                           {RowCurrencies::kWrittenName})
                      .toInt(),
                  1);
        EXPECT_EQ(readFrom(file, QStringLiteral("SELECT count(*) FROM Transactions WHERE Currency = 'CU-2222'"))
                      .toLongLong(),
                  c.foreignAccount ? kElsewhereRows / 2 : 0);
        EXPECT_TRUE(logging.messages().isEmpty());
        EXPECT_EQ(logging.progressShown, 1);
        core().OrdersDB.reset();
        ModCurrency::reset();
    }
}
