/*
 * Exercises the currency table and its options: loading them from a company file, editing, saving,
 * taking over downloaded rates, and converting amounts with them. ModCurrency holds one table for
 * the whole process, so every test starts from reset() and leaves through it. Settings travel as
 * text between that table and the company file, and rates inside them use the locale-free stdbl
 * form. The last test needs no file and checks that worker threads can read while the main thread
 * replaces the table.
 */
#include "format/ModCurrency.h"

#include "app/AppCore.h"
#include "base/AppServices.h"
#include "data/CompanySettings.h"
#include "db/Database.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"
#include "FormatTestPrinters.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace {

QString setting(const char* name, int defaultIndex) {
    return Globals::GetCompanySetting(QString::fromLatin1(name), QStringLiteral("string"), defaultIndex).toString();
}

// Opening a company file loads the currencies this way.
void loadFromCompanyFile() {
    ModCurrency::toorfromstring(setting("CURRENCIESSTRING", 13));
    ModCurrency::loadsettings(setting("CURRENCYSETTINGS", 14));
}

// The table and the save hook are both process-wide, so they are set up and taken down here for
// each test. The pinned locale writes decimals with ",", and the temporary company file, a member,
// stays there until TearDown has run.
class ModCurrencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModCurrency::reset();
        AppServices::instance().SaveCompanySetting = Globals::SaveCompanySetting;
    }
    void TearDown() override {
        ModCurrency::reset();
        // The hook must not outlive this test's company file, or a later save could go through it.
        AppServices::instance().SaveCompanySetting = nullptr;
    }
    PinnedLocale locale{"de_DE"};
    TempCompanyFile file;
};

TEST_F(ModCurrencyTest, ANewCompanyHasOneDollarCurrencyAndSavedEditsReadBack) {
    loadFromCompanyFile();
    EXPECT_EQ(ModCurrency::currencies(),
              QList<QStringList>({{"CU-1111", "$", "USD", "1", "", "", ""}}));
    EXPECT_EQ(ModCurrency::defaultcurrency(), QStringLiteral("CU-1111"));
    EXPECT_EQ(ModCurrency::updatecurrenciesfrom(), 2);
    EXPECT_TRUE(ModCurrency::useindividualexchangerates());
    EXPECT_TRUE(ModCurrency::enablecurrencies());

    QList<QStringList> rows = ModCurrency::currencies();
    // The rate is typed the de_DE way here. setcurrencyrate then replaces it with 1.1, which ends
    // up stored as stdbl/\1/\10.
    rows.append({"482913", "\u20AC", "EUR", "1,00", "0", "", ""});
    ModCurrency::setcurrencies(rows);
    ASSERT_TRUE(ModCurrency::setcurrencyrate(1, 1.1));
    ModCurrency::setupdatecurrenciesfrom(0);
    ModCurrency::setenablecurrencies(false);
    ModCurrency::savecurrenciestodb();

    // Committed: a second connection sees both settings.
    db::Database other;
    ASSERT_TRUE(other.open(file.path(), db::Database::Mode::ReadOnly));
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT COUNT(*) FROM CompanySettings WHERE SettingName IN (?, ?)"),
                           {QStringLiteral("CURRENCIESSTRING"), QStringLiteral("CURRENCYSETTINGS")})
                  .toInt(),
              2);
    // Copied before the reset, so the equality below can hold only if the rows really came back
    // from the file.
    const QList<QStringList> saved = ModCurrency::currencies();
    ModCurrency::reset();
    loadFromCompanyFile();
    EXPECT_EQ(ModCurrency::currencies(), saved);
    EXPECT_EQ(ModCurrency::currencies()[1][3], QStringLiteral("stdbl/\\1/\\10"));
    // Four options joined by "////": the default currency, the rate source set to 0, the
    // individual rates left on, and the currencies switched off.
    EXPECT_EQ(setting("CURRENCYSETTINGS", 14), QStringLiteral("CU-1111////0////true////false"));
    // Currencies switched off: amounts are used as entered.
    EXPECT_DOUBLE_EQ(ModCurrency::totalincurrency(100, QStringLiteral("482913"), QStringLiteral("CU-1111"), 0), 100);
    ModCurrency::setenablecurrencies(true);
    // 100 at a rate of 1.1, into a currency whose rate is 1, gives 110.
    EXPECT_DOUBLE_EQ(ModCurrency::totalincurrency(100, QStringLiteral("482913"), QStringLiteral("CU-1111"), 0), 110);
}

TEST_F(ModCurrencyTest, DownloadedRatesAreSavedOnlyFromTheCurrencyService) {
    loadFromCompanyFile();
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1"}, {"482913", "\u20AC", "EUR", "stdbl/\\2/\\00"}});
    // Parsing leaves the table alone. The rate waits until updateallexchangerates is called, which
    // takes it over just when the source allows it.
    ModCurrency::parsepageintocurrencies(QStringLiteral("EUR::Euro::1.1\n"));
    ModCurrency::updateallexchangerates();  // source 2: nothing
    EXPECT_EQ(file.db()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM CompanySettings WHERE SettingName = ?"),
                          {QStringLiteral("CURRENCIESSTRING")})
                  .toInt(),
              0);
    EXPECT_EQ(ModCurrency::currencies()[1][3], QStringLiteral("stdbl/\\2/\\00"));

    ModCurrency::setupdatecurrenciesfrom(0);
    ModCurrency::updateallexchangerates();
    EXPECT_EQ(ModCurrency::currencies()[0][3], QStringLiteral("stdbl/\\1/\\00"));
    EXPECT_EQ(ModCurrency::currencies()[1][3], QStringLiteral("stdbl/\\1/\\10"));
    // With empty text toorfromstring hands back the current table as text, so this compares what
    // was saved with what is in memory.
    EXPECT_EQ(setting("CURRENCIESSTRING", 13), ModCurrency::toorfromstring(QString()));
    EXPECT_EQ(AppCore::instance().traceTrail().contains(QStringLiteral("0000809")), true);
}

TEST_F(ModCurrencyTest, AZeroNegativeOrUnreadableRateIsNeverStored) {
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1"}, {"482913", "\u20AC", "EUR", "stdbl/\\1/\\10"}});
    ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
    // NaN compares false with everything, so a test for "zero or less" would let it through, and
    // infinity is greater than zero. Both need a check of their own.
    for (double bad : {0.0, -1.5, std::nan(""), double(INFINITY)})
        EXPECT_FALSE(ModCurrency::setcurrencyrate(1, bad)) << bad;
    EXPECT_FALSE(ModCurrency::setcurrencyrate(5, 1.2));
    // A replaced table keeps the old rate of a currency whose new rate is unusable.
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1"}, {"482913", "\u20AC", "EUR", "0"}});
    EXPECT_EQ(ModCurrency::currencies()[1][3], QStringLiteral("stdbl/\\1/\\10"));
    // The row was given with four columns and is filled up to seven.
    EXPECT_EQ(ModCurrency::currencies()[1].size(), 7);
}

// Workers convert while the main thread replaces the table and the options.
TEST(ModCurrencySharingTest, WorkersReadWhileTheMainThreadEdits) {
    ModCurrency::reset();
    ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1"}, {"482913", "\u20AC", "EUR", "stdbl/\\2/\\00"}});
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<QThread*> workers;
    for (int t = 0; t < 3; ++t) {
        workers.push_back(QThread::create([&] {
            while (!stop) {
                const double v = ModCurrency::totalincurrency(10, QStringLiteral("482913"), QStringLiteral("CU-1111"), 0);
                // 10 at a rate of 2 or 3 gives 20 or 30, and the option toggled below does not
                // change that. Another result would mean a worker saw a half-replaced table.
                if (v != 20 && v != 30)
                    ++wrong;
                const CurrencyTable own = ModCurrency::snapshot();
                if (own.currencies.size() != 2)
                    ++wrong;
                ModCurrency::getcurrencydescriptivestring(QStringLiteral("482913"));
            }
        }));
        workers.back()->start();
    }
    for (int n = 0; n < 2000; ++n) {
        ModCurrency::setcurrencies(
            {{"CU-1111", "$", "USD", "1"}, {"482913", "\u20AC", "EUR", n % 2 ? "stdbl/\\3/\\00" : "stdbl/\\2/\\00"}});
        ModCurrency::setuseindividualexchangerates(n % 2);
    }
    // The workers hold references to stop and wrong, so they must all have ended before the check,
    // the reset and the end of this function.
    stop = true;
    for (QThread* worker : workers) {
        worker->wait();
        delete worker;
    }
    EXPECT_EQ(wrong.load(), 0);
    ModCurrency::reset();
}

}  // namespace
