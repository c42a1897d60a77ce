#include "data/AccountBalances.h"
#include "data/BalanceCache.h"
#include "data/ModYearSplit.h"
#include "settings/ModPrefs.h"

#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList* g_warnings = nullptr;

void collectBalanceWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_warnings && type == QtWarningMsg && qstrcmp(context.category, "tallymoor.data") == 0 &&
        text.startsWith(QLatin1String("AccountBalances::")))
        g_warnings->append(text);
}

// The balance code's warnings in the data category while it lives.
class BalanceWarnings {
public:
    BalanceWarnings() : previous_(qInstallMessageHandler(collectBalanceWarnings)) { g_warnings = &texts; }
    ~BalanceWarnings() {
        qInstallMessageHandler(previous_);
        g_warnings = nullptr;
    }
    BalanceWarnings(const BalanceWarnings&) = delete;
    BalanceWarnings& operator=(const BalanceWarnings&) = delete;
    QStringList texts;

private:
    QtMessageHandler previous_;
};

class BalanceFailuresTest : public ::testing::Test {
protected:
    BalanceFailuresTest() : clock(2025, 2, 15, 12), locale("en_US") {}
    ~BalanceFailuresTest() override { ModPrefs::IncludeSubAccountTotalsinTicker = true; }

    qint64 account(int type, double startingBalance, qint64 parent = -1) {
        db().execute(QStringLiteral("INSERT INTO Dorivori (Type, Name, AccountAttachedTo, StartingBalance, "
                                    "CurrentBalance) VALUES (?, ?, ?, ?, 0)"),
                     {type, QStringLiteral("Account %1").arg(++named), parent, startingBalance});
        return db().lastInsertRowId();
    }
    db::Database& db() { return file.db(); }

    PinnedClock clock;
    PinnedLocale locale;
    TempCompanyFile file;
    ScriptedUi ui;
    int named = 0;
};

}  // namespace

// A refused query still gives the value the callers have always had (what
// could be read is counted, nothing is stored from a half-read sum), and each
// refusal is logged once, naming the step that went on without it.
TEST_F(BalanceFailuresTest, ARefusedQueryKeepsItsPlainValueAndIsLogged) {
    const qint64 bank = account(0, 10);
    const qint64 income = account(3, 0);
    account(0, 1, bank);
    db().execute(QStringLiteral("INSERT INTO Transactions (TransactionAttachedTo, FiscalYear, AccountTo, AccountFrom, "
                                "DateCreated, Amount, ExchangeRate, Currency) VALUES (0, 2024, ?, ?, '2024-01-05', 20, 0, '')"),
                 {bank, income});
    const qint64 deposit = db().lastInsertRowId();
    db().execute(QStringLiteral("INSERT INTO HistoricalData (AccountFor, Amount, DateInfo) VALUES (?, 5, '2024-3')"),
                 {income});
    ModPrefs::IncludeSubAccountTotalsinTicker = true;

    BalanceCache::CollectingSink sink;
    auto balance = [&](qint64 id, bool subs) {
        return AccountBalances::CalculateMyBalance(db(), sink, id, 0, {}, {}, {}, subs, {}, ModYearSplit::EveryYear);
    };
    const struct {
        const char* refused;  // the table taken away
        std::function<QString()> run;
        const char* value;
        bool stores;  // whether the computation still hands its caches on
        QStringList where;
    } cases[] = {
        {"Transactions", [&] { return balance(bank, false); }, "10.00", false, {"sumRows"}},
        {"HistoricalData", [&] { return balance(income, false); }, "20.00", true, {"addHistoricalData"}},
        // An unreadable account is a Bank account with no opening balance.
        {"Dorivori", [&] { return balance(bank, true); }, "20.00", true, {"readAccount", "addSubAccounts"}},
        {"Dorivori", [&] { return QString::number(AccountBalances::GetStartingBalance(bank, {}, ModYearSplit::AllTime)); },
         "0", false, {"GetStartingBalance"}},
        {"Dorivori",
         [&] {
             bool include = true;
             QString other;
             const double value = AccountBalances::ValueForAccount(deposit, bank, include, other);
             return QStringLiteral("%1 %2").arg(value).arg(include ? 1 : 0);
         },
         "0 0", false, {"ValueForAccount"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where.join(u',').toStdString());
        db().execute(QStringLiteral("ALTER TABLE %1 RENAME TO Refused").arg(QLatin1String(c.refused)));
        BalanceWarnings warnings;
        EXPECT_EQ(c.run(), QLatin1String(c.value));
        EXPECT_EQ(sink.take().empty(), !c.stores);
        QStringList logged;
        for (const QString& text : warnings.texts) {
            EXPECT_TRUE(text.contains(QLatin1String(": SQLite error "))) << text.toStdString();
            logged << text.section(QLatin1String(": "), 0, 0).mid(int(qstrlen("AccountBalances::")));
        }
        EXPECT_EQ(logged.join(u',').toStdString(), c.where.join(u',').toStdString());
        db().execute(QStringLiteral("ALTER TABLE Refused RENAME TO %1").arg(QLatin1String(c.refused)));
    }
}
