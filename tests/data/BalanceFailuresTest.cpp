#include "data/AccountBalances.h"
#include "data/BalanceCache.h"
#include "data/ModYearSplit.h"
#include "data/ModPrefs.h"

#include "support/LedgerBuilder.h"
#include "support/LogCapture.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class BalanceFailuresTest : public ::testing::Test {
protected:
    BalanceFailuresTest() : clock(2025, 2, 15, 12), locale("en_US") {}
    ~BalanceFailuresTest() override { ModPrefs::IncludeSubAccountTotalsinTicker = true; }

    qint64 account(AccountType type, double startingBalance, qint64 parent = -1) {
        return ledger.account({.type = type, .parent = parent, .startingBalance = startingBalance});
    }
    db::Database& db() { return file.db(); }

    PinnedClock clock;
    PinnedLocale locale;
    TempCompanyFile file;
    ScriptedUi ui;
    LedgerBuilder ledger;
};

}  // namespace

// A balance whose reads were refused is no balance: it is the empty text,
// never the sum of what could be read. The other look-ups keep their plain
// values. Nothing is stored from a computation that could not read all its
// caches rest on (historical data are added after them), and each refusal is
// logged once, naming the step that went on without it.
TEST_F(BalanceFailuresTest, ARefusedQueryGivesNoBalanceOrAPlainValueAndIsLogged) {
    const qint64 bank = account(AccountType::Bank, 10);
    const qint64 income = account(AccountType::Income, 0);
    account(AccountType::Bank, 1, bank);
    const qint64 deposit =
        ledger.transaction({.from = income, .to = bank, .amount = 20, .date = QStringLiteral("2024-01-05")});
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
        {"Transactions", [&] { return balance(bank, false); }, "", false, {"sumRows"}},
        {"HistoricalData", [&] { return balance(income, false); }, "", true, {"addHistoricalData"}},
        // An unreadable account is never stored as a Bank account without an
        // opening balance.
        {"Dorivori", [&] { return balance(bank, true); }, "", false, {"readAccount", "addSubAccounts"}},
        // Without the list of years there are no year starts to store.
        {"FiscalYears", [&] { return balance(bank, false); }, "", false, {"fiscalYears"}},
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
        LogCapture log;
        EXPECT_EQ(c.run(), QLatin1String(c.value));
        EXPECT_EQ(sink.take().empty(), !c.stores);
        QStringList logged;
        for (const QString& text :
             log.warnings(QStringLiteral("tallymoor.data"), QStringLiteral("AccountBalances::"))) {
            EXPECT_TRUE(text.contains(QLatin1String(": SQLite error "))) << text.toStdString();
            logged << text.section(QLatin1String(": "), 0, 0).mid(int(qstrlen("AccountBalances::")));
        }
        EXPECT_EQ(logged.join(u',').toStdString(), c.where.join(u',').toStdString());
        db().execute(QStringLiteral("ALTER TABLE Refused RENAME TO %1").arg(QLatin1String(c.refused)));
    }
}
