/*
 * These tests cover the currency table: converting amounts, finding and describing a currency,
 * saving the table as text and taking in downloaded rates. Rates express one unit of a currency in
 * the default currency, so a conversion multiplies by the source's rate and divides by the
 * target's. A rate stored on a transaction can replace the source's table rate. Lookups aren't
 * purely reading: they can repair an empty table or a lost default. Downloaded pages are parsed
 * into a holding list first and applied to the table in a second step.
 */
#include "format/CurrencyTable.h"

#include "app/AppCore.h"
#include "db/Database.h"
#include "support/Pins.h"
#include "FormatTestPrinters.h"

#include <gtest/gtest.h>

namespace {

// A currency is a list of seven texts: ID, symbol, code, rate and three more that stay empty here.
// Code elsewhere in these tests addresses them by index, so the rate is [3].
QStringList row(const char* id, const char* symbol, const char* code, const char* rate) {
    return {QString::fromUtf8(id), QString::fromUtf8(symbol), QString::fromUtf8(code), QString::fromUtf8(rate),
            QString(), QString(), QString()};
}

// Default CU-1111 (rate 1), 482913 at 1.1 and 777777 at 0.5.
CurrencyTable threeCurrencies() {
    // A stored rate keeps its whole and decimal parts apart, free of any decimal sign: parts 1 and
    // 10 mean 1.1, and an empty whole part with 50 means 0.5.
    CurrencyTable t;
    t.currencies = {row("CU-1111", "$", "USD", "1"), row("482913", "\u20AC", "EUR", "stdbl/\\1/\\10"),
                    row("777777", "\u00A3", "GBP", "stdbl/\\/\\50")};
    t.defaultcurrency = QStringLiteral("CU-1111");
    t.useindividualexchangerates = true;
    return t;
}

TEST(CurrencyConversionTest, ThroughTheDefaultCurrency) {
    CurrencyTable t = threeCurrencies();
    const QString def = QStringLiteral("CU-1111"), eur = QStringLiteral("482913"), gbp = QStringLiteral("777777");
    // 100 at 1.1 gives 110 in the default currency; the next line goes the other way, 100 / 1.1.
    EXPECT_DOUBLE_EQ(t.totalincurrency(100, eur, def, 0), 110);
    EXPECT_NEAR(t.totalincurrency(100, def, eur, 0), 90.909090909, 1e-6);
    // With the same currency on both sides the row's rate of 1.2 is ignored, so an amount is never
    // changed by converting it to itself.
    EXPECT_DOUBLE_EQ(t.totalincurrency(100, eur, eur, 1.2), 100);
    EXPECT_DOUBLE_EQ(t.totalincurrency(100, eur, gbp, 0), 100 * 1.1 / 0.5);
    // The row's rate takes the place of the source's 1.1 only; the target still uses its table
    // rate of 0.5, giving 240.
    EXPECT_DOUBLE_EQ(t.totalincurrency(100, eur, gbp, 1.2), 100 * 1.2 / 0.5);
    // The row rate counts only when per-transaction rates are on.
    EXPECT_DOUBLE_EQ(t.totalincurrency(100, eur, def, 1.2), 120);
    // The source is the default currency here, so the row's 1.2 has nothing to replace and the
    // result is 100 / 1.1.
    EXPECT_DOUBLE_EQ(t.totalincurrency(100, def, eur, 1.2), 100 / 1.1);
    t.useindividualexchangerates = false;
    EXPECT_DOUBLE_EQ(t.totalincurrency(100, eur, def, 1.2), 110);
    // IDs compare without case; an unknown ID is the default currency.
    EXPECT_DOUBLE_EQ(t.totalincurrency(100, eur, QStringLiteral("cu-1111"), 0), 110);
    EXPECT_DOUBLE_EQ(t.totalincurrency(100, QStringLiteral("nope"), eur, 0), 100 / 1.1);
}

TEST(CurrencyConversionTest, AnUnusableRateNeverDividesByZero) {
    // Zero, empty, non-numeric, negative and a stored zero are all unusable rates.
    for (const char* bad : {"0", "", "abc", "-2", "stdbl/\\/\\00"}) {
        CurrencyTable t = threeCurrencies();
        t.currencies[2][3] = QString::fromLatin1(bad);
        const QString def = QStringLiteral("CU-1111"), eur = QStringLiteral("482913"), gbp = QStringLiteral("777777");
        EXPECT_DOUBLE_EQ(t.totalincurrency(100, def, gbp, 0), 100) << bad;
        // The euro's good rate isn't applied either: the amount stays 100 rather than becoming
        // 110, so a half-done conversion never appears.
        EXPECT_DOUBLE_EQ(t.totalincurrency(100, eur, gbp, 0), 100) << bad;
        EXPECT_DOUBLE_EQ(t.totalincurrency(100, gbp, def, 0), 100) << bad;
        t.useindividualexchangerates = true;
        // A usable rate on the row makes up for the bad table rate of the source: 100 * 2.
        EXPECT_DOUBLE_EQ(t.totalincurrency(100, gbp, def, 2), 200) << bad;
    }
}

TEST(CurrencyConversionTest, RecordTotalReadsTheRowsCurrencyAndRate) {
    db::Database file;
    ASSERT_TRUE(file.open(QStringLiteral(":memory:")));
    CurrencyTable t = threeCurrencies();
    // Runs a SELECT without a table, which yields exactly one row, and hands over the statement
    // while it stands on that row. The aliases matter, because the values are found by column
    // name.
    const auto total = [&](const char* sql, const char* target) {
        db::Statement s = file.prepare(QString::fromLatin1(sql));
        EXPECT_TRUE(s.step());
        return t.recordtotalincurrency(&s, QString::fromLatin1(target));
    };
    // An empty target means the default currency, and the row's own rate applies: 100 * 1.2.
    EXPECT_DOUBLE_EQ(total("SELECT 100.0 AS Amount, 1.2 AS ExchangeRate, '482913' AS Currency", ""), 120);
    // A row rate of 0 counts as not set, so the table's 1.1 is used; a missing column on the next
    // line does the same.
    EXPECT_DOUBLE_EQ(total("SELECT 100.0 AS Amount, 0.0 AS ExchangeRate, '482913' AS Currency", ""), 110);
    EXPECT_DOUBLE_EQ(total("SELECT 100.0 AS Amount, '482913' AS Currency", "CU-1111"), 110);
    // The target "trans" asks for the row's own currency, so the amount passes through
    // unconverted.
    EXPECT_DOUBLE_EQ(total("SELECT 100.0 AS Amount, 1.2 AS ExchangeRate, '482913' AS Currency", "trans"), 100);
    EXPECT_DOUBLE_EQ(total("SELECT 100.0 AS Amount, 1.2 AS ExchangeRate, '482913' AS Currency", "482913"), 100);
    EXPECT_DOUBLE_EQ(total("SELECT 100.0 AS Amount, 1.2 AS ExchangeRate", ""), 100);
    // A row stored without a currency is in the default currency, whatever
    // rate it carries.
    EXPECT_DOUBLE_EQ(total("SELECT 100.0 AS Amount, 1.2 AS ExchangeRate, '' AS Currency", "777777"), 200);
    // A converted row counts to the cent: 90.909... is 90.91.
    EXPECT_DOUBLE_EQ(total("SELECT 100.0 AS Amount, 1.2 AS ExchangeRate, NULL AS Currency", "482913"), 90.91);
    // The row is already in the default currency, so its rate of 1.2 must not turn 100 into 120.
    EXPECT_DOUBLE_EQ(total("SELECT 100.0 AS Amount, 1.2 AS ExchangeRate, '' AS Currency", ""), 100);
    EXPECT_DOUBLE_EQ(total("SELECT 100.0 AS Amount, 1.2 AS ExchangeRate, '' AS Currency", "trans"), 100);
    // The same rule when the values are passed directly instead of being read from a row: an empty
    // currency is the default, and 100 / 0.5 is 200.
    EXPECT_DOUBLE_EQ(t.rowtotalincurrency(100, QString(), 1.2, QStringLiteral("777777")), 200);
    EXPECT_DOUBLE_EQ(total("SELECT 100.0 AS Amount, 0.0 AS ExchangeRate, 'CU-1111' AS Currency", "482913"), 90.91);
    // No statement counts as a total of 0. The cast selects the overload, since a bare nullptr
    // would fit more than one pointer type.
    EXPECT_DOUBLE_EQ(t.recordtotalincurrency(static_cast<const db::Statement*>(nullptr), QString()), 0);

    // A row held in memory, column names first and values second, must give the same total as a
    // live statement.
    db::Row r{{QStringLiteral("Amount"), QStringLiteral("ExchangeRate"), QStringLiteral("Currency")},
              {100.0, 1.2, QStringLiteral("482913")}};
    EXPECT_DOUBLE_EQ(t.recordtotalincurrency(&r, QString()), 120);
    // Without currency and rate columns the amount is taken as being in the default currency.
    db::Row noCurrency{{QStringLiteral("Amount")}, {100.0}};
    EXPECT_DOUBLE_EQ(t.recordtotalincurrency(&noCurrency, QString()), 100);
}

TEST(CurrencyTableTest, FindSpotFallsBackAndRepairs) {
    // The trace trail is shared by the whole process, so entries from earlier tests are cleared
    // before it is checked.
    AppCore::instance().clearTraceTrail();
    CurrencyTable t = threeCurrencies();
    EXPECT_EQ(t.findcurrencyspot(QStringLiteral("777777")), 2);
    // An unknown ID falls back to the position of the default currency and leaves a trace entry,
    // which is the only sign that the lookup missed.
    EXPECT_EQ(t.findcurrencyspot(QStringLiteral("missing")), 0);
    EXPECT_EQ(AppCore::instance().traceTrail().last(), QStringLiteral("0000637"));
    EXPECT_EQ(t.getcurrencysymbol(QStringLiteral("482913")), QStringLiteral("\u20AC"));
    EXPECT_EQ(t.getcurrencysymbol(QStringLiteral("missing")), QStringLiteral("$"));
    EXPECT_DOUBLE_EQ(t.grabexchangerate(QStringLiteral("482913")), 1.1);
    EXPECT_TRUE(AppCore::instance().traceTrail().contains(QStringLiteral("0000806ccaw")));

    // A lookup in an empty table puts in a US dollar row and makes it the default, replacing "X".
    // Position 0 is therefore valid for the caller afterwards.
    CurrencyTable empty;
    empty.defaultcurrency = QStringLiteral("X");
    EXPECT_EQ(empty.findcurrencyspot(QStringLiteral("X")), 0);
    EXPECT_EQ(empty.currencies, QList<QStringList>{row("CU-1111", "$", "USD", "1")});
    EXPECT_EQ(empty.defaultcurrency, QStringLiteral("CU-1111"));

    // When the default's own row is gone, the first remaining row is promoted to default. The
    // table is otherwise left alone, so no dollar row is added.
    CurrencyTable lostDefault = threeCurrencies();
    lostDefault.currencies.removeFirst();
    EXPECT_EQ(lostDefault.findcurrencyspot(QStringLiteral("nowhere")), 0);
    EXPECT_EQ(lostDefault.defaultcurrency, QStringLiteral("482913"));
    EXPECT_EQ(lostDefault.currencies.size(), 2);
}

TEST(CurrencyTableTest, DescriptiveStringPrefersCodeUnlessTheDefaultHasNone) {
    CurrencyTable t = threeCurrencies();
    EXPECT_EQ(t.getcurrencydescriptivestring(QStringLiteral("482913")), QStringLiteral("EUR"));
    // Without a code the description falls back to the symbol.
    t.currencies[1][2].clear();
    EXPECT_EQ(t.getcurrencydescriptivestring(QStringLiteral("482913")), QStringLiteral("\u20AC"));
    t.currencies[1][2] = QStringLiteral("EUR");
    EXPECT_EQ(t.updatecurrenciesfrom, 0);
    // The code "None" on the default currency makes other currencies show their symbols too. The
    // call also changes updatecurrenciesfrom from 0 to 2, a side effect that the checks before and
    // after bring out.
    t.currencies[0][2] = QStringLiteral("None");
    EXPECT_EQ(t.getcurrencydescriptivestring(QStringLiteral("482913")), QStringLiteral("\u20AC"));
    EXPECT_EQ(t.updatecurrenciesfrom, 2);
}

TEST(CurrencyTableTest, StoredTextAndOptionsRoundTrip) {
    CurrencyTable t;
    t.currencies = {row("CU-1111", "$", "USD", "1")};
    // One method does both directions: an empty argument writes the table out as text, and a
    // non-empty one reads that text in and returns an empty string. The same tag opens and closes
    // a field.
    const QString oneRow = t.toorfromstring(QString());
    EXPECT_EQ(oneRow, QStringLiteral("<CURRENCYINFO><INFOITEM0>CU-1111<INFOITEM0><INFOITEM1>$<INFOITEM1><INFOITEM2>USD"
                                     "<INFOITEM2><INFOITEM3>1<INFOITEM3><INFOITEM4><INFOITEM4><INFOITEM5><INFOITEM5>"
                                     "<INFOITEM6><INFOITEM6><CURRENCYINFO>"));

    CurrencyTable source = threeCurrencies();
    // Fills the three trailing fields, so the round trip would show if one were dropped or
    // shifted.
    source.currencies[1][4] = QStringLiteral("0");
    source.currencies[2][5] = QStringLiteral("five");
    source.currencies[2][6] = QStringLiteral("six");
    const QString stored = source.toorfromstring(QString());
    CurrencyTable back;
    // The old row must disappear, which shows that reading replaces the table instead of adding to
    // it.
    back.currencies = {row("old", "", "", "")};
    EXPECT_EQ(back.toorfromstring(stored), QString());
    EXPECT_EQ(back.currencies, source.currencies);
    EXPECT_EQ(back.toorfromstring(QString()), stored);

    // A missing second tag takes the rest of the piece; a missing tag is empty.
    back.toorfromstring(QStringLiteral("<CURRENCYINFO><INFOITEM0>A<INFOITEM0><INFOITEM1>tail<CURRENCYINFO>"));
    // INFOITEM1 has no second tag, so it takes "tail"; items 2 to 6 are absent and come back
    // empty, keeping the row at seven fields.
    EXPECT_EQ(back.currencies, QList<QStringList>({{"A", "tail", "", "", "", "", ""}}));
    back.currencies.clear();
    // A table without rows is written as empty text, which on reading back would be taken as a
    // request to write.
    EXPECT_EQ(back.toorfromstring(QString()), QString());

    CurrencyTable options;
    // The fields are the default currency, the update source, per-transaction rates and whether
    // currencies are enabled. "TRUE" is accepted in capitals but written back in lower case.
    options.loadsettings(QStringLiteral("482913////1////false////TRUE"));
    EXPECT_EQ(options.defaultcurrency, QStringLiteral("482913"));
    EXPECT_EQ(options.updatecurrenciesfrom, 1);
    EXPECT_FALSE(options.useindividualexchangerates);
    EXPECT_TRUE(options.enablecurrencies);
    EXPECT_EQ(options.settingsstring(), QStringLiteral("482913////1////false////true"));
    // Fields missing from a shorter text are reset to 0 and false; the values loaded before must
    // not linger.
    options.loadsettings(QStringLiteral("CU-1111"));
    EXPECT_EQ(options.defaultcurrency, QStringLiteral("CU-1111"));
    EXPECT_EQ(options.updatecurrenciesfrom, 0);
    EXPECT_FALSE(options.useindividualexchangerates);
    EXPECT_FALSE(options.enablecurrencies);
    options.loadsettings(QStringLiteral("CU-1111////2////true////true"));
    EXPECT_EQ(options.settingsstring(), QStringLiteral("CU-1111////2////true////true"));
}

// Runs the rate tests under the locale named by the parameter, fixed before the test body starts
// and for its whole length.
class RateListTest : public ::testing::TestWithParam<const char*> {
protected:
    PinnedLocale locale{GetParam()};
};

TEST_P(RateListTest, DownloadedRatesReplaceOnlyUsableRates) {
    const QString decimal = UserLocale::get().decimalPoint();
    CurrencyTable t = threeCurrencies();
    // A wrong rate for the default currency, which the update must set back to 1.
    t.currencies[0][3] = QStringLiteral("9");
    // A line holds code, name and rate separated by "::". Blank lines, the two-field "JPY::Yen"
    // and "bad line" are dropped, and the carriage return after the 0 is trimmed off.
    t.parsepageintocurrencies(QStringLiteral("EUR::Euro::1.1\n \n\nGBP::Pound::0\r\nJPY::Yen\nbad line\n"));
    // The parsed rows put the name before the code and hold the rate with the locale's decimal
    // sign, "1,1" under de_DE. The zero is kept at this stage and refused only by the update.
    EXPECT_EQ(t.onlinecurrencydata, QList<QStringList>({{"Euro", "EUR", "1" + decimal + "1"}, {"Pound", "GBP", "0"}}));
    EXPECT_TRUE(t.updateallexchangerates());
    EXPECT_EQ(t.currencies[0][3], QStringLiteral("stdbl/\\1/\\00"));  // locale-free in every locale
    EXPECT_EQ(t.currencies[1][3], QStringLiteral("stdbl/\\1/\\10"));
    EXPECT_EQ(t.currencies[2][3], QStringLiteral("stdbl/\\/\\50"));  // a zero rate is not stored

    // The last matching row wins; an error page changes no rate.
    t.parsepageintocurrencies(QStringLiteral("EUR::Euro::1.2\nEUR::Euro::1.3\n"));
    t.updateallexchangerates();
    EXPECT_EQ(t.currencies[1][3], QStringLiteral("stdbl/\\1/\\30"));
    t.parsepageintocurrencies(QStringLiteral("<html><body>Not Found</body></html>\n"));
    // Lines without the separator yield no rows, so an error page also clears the rates of the
    // previous download.
    EXPECT_TRUE(t.onlinecurrencydata.isEmpty());
    const QList<QStringList> before = t.currencies;
    t.updateallexchangerates();
    EXPECT_EQ(t.currencies, before);

    // Only source 0 uses the downloaded list. With other values the update returns false, and the
    // parsed rate of 2 must not reach the table.
    for (int source : {1, 2, 7}) {
        t.updatecurrenciesfrom = source;
        t.parsepageintocurrencies(QStringLiteral("EUR::Euro::2\n"));
        EXPECT_FALSE(t.updateallexchangerates());
        EXPECT_EQ(t.currencies, before);
    }
}

// A page with a rate beyond the bounds of a rate is refused whole: none of
// its rates is taken, not even the sane ones.
TEST_P(RateListTest, APageWithARateOutOfRangeIsRefusedWhole) {
    CurrencyTable t = threeCurrencies();
    // Done before the copy is taken, because the default's plain "1" would otherwise be rewritten
    // during the loop and look like a change made by the page.
    t.updateallexchangerates();  // the default's rate in its stored form
    const QList<QStringList> before = t.currencies;
    // The three pound rates are too large, too small and far too large; the euro's 1.1 beside them
    // is fine and must be refused along with them.
    for (const char* page : {"EUR::Euro::1.1\nGBP::Pound::2000000000\n", "EUR::Euro::1.1\nGBP::Pound::0.0000001\n",
                             "EUR::Euro::1.1\nGBP::Pound::99999999999999999999\n"}) {
        EXPECT_FALSE(t.parsepageintocurrencies(QString::fromLatin1(page))) << page;
        EXPECT_TRUE(t.onlinecurrencydata.isEmpty()) << page;
        // The update still reports true with nothing to apply, so its result doesn't tell whether
        // a rate changed.
        EXPECT_TRUE(t.updateallexchangerates());
        EXPECT_EQ(t.currencies, before) << page;
    }
    // The limits themselves are allowed: 1000000000 at the top and 0.000001 at the bottom.
    EXPECT_TRUE(t.parsepageintocurrencies(QStringLiteral("EUR::Euro::1000000000\nGBP::Pound::0.000001\n")));
    EXPECT_EQ(t.onlinecurrencydata.size(), 2);
}

// One locale with a decimal point and one with a comma, so a rate parsed or stored by the wrong
// convention fails in at least one run.
INSTANTIATE_TEST_SUITE_P(Locales, RateListTest, ::testing::Values("en_US", "de_DE"));

}  // namespace
