// Rows written into an account kept in a second currency, by every writer
// that enters them without a register (the QIF, IIF and payment-statement
// imports, Recurred Items' Create) and by an earlier version that stored them without a
// currency: the account moves by the amounts as entered, and a report in the
// default currency converts them at the account currency's rate, before and
// after the file is closed and opened again.

#include "ImportFixture.h"

#include "app/AppCore.h"
#include "data/AccountBalances.h"
#include "data/AccountType.h"
#include "data/BalanceCache.h"
#include "data/RowCurrencies.h"
#include "editors/AccountEditing.h"
#include "editors/RecurredItems.h"
#include "format/DateHelper.h"
#include "format/ModCurrency.h"
#include "import/IIFImport.h"
#include "import/PaymentImport.h"
#include "import/QIFImport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportSettings.h"
#include "reports/ReportSurface.h"

#include <functional>

namespace {

// The texts a report draws, in order.
class TextSurface : private QImage, public PictureSurface {
public:
    TextSurface() : QImage(PictureSurface::makePicture(800, 4000)), PictureSurface(*static_cast<QImage*>(this)) {}
    void DrawString(const QString& text, int x, int y) override {
        texts << text;
        PictureSurface::DrawString(text, x, y);
    }
    QStringList texts;
};

class ForeignAccountRowsTest : public ImportFixture {
protected:
    ForeignAccountRowsTest() {
        // A dollar is the default; a euro is worth 1.25 of them.
        ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1"}, {"CU-3333", "E", "EUR", "1.25"}});
        ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
        ModCurrency::savecurrenciestodb();
        euro = ledger.account({.type = AccountType::Bank,
                               .name = QStringLiteral("Euro Bank"),
                               .startingBalance = 1000,
                               .currency = QStringLiteral("CU-3333")});
        supplies = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Supplies")});
        sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
        EXPECT_TRUE(db().commit());
    }
    ~ForeignAccountRowsTest() override {
        ModCurrency::setcurrencies(savedCurrencies);
        ModCurrency::setdefaultcurrency(savedDefault);
        ModCurrency::setuseindividualexchangerates(false);
    }

    struct Writer {
        const char* name;
        std::function<void()> write;
    };
    // 250.00 paid for supplies and 400.00 of sales into the Euro Bank in
    // March, by every writer that enters rows without a register.
    std::vector<Writer> writers() {
        return {
            {"an earlier version, without a currency",
             [this] {
                 ledger.transaction({.from = euro, .to = supplies, .amount = 250, .date = "2025-03-05 00:00:00"});
                 ledger.transaction({.from = sales, .to = euro, .amount = 400, .date = "2025-03-06 00:00:00"});
                 // The file as an earlier version left it: its stored balance
                 // summed the rows as they stood.
                 db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 1150 WHERE ID = ?"), {euro});
                 db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 250 WHERE ID = ?"), {supplies});
                 forgetTheCurrencyStep();
             }},
            {"QIF import",
             [this] {
                 answers.prepend(euro);
                 ModDataDoers::importQIFFile(
                     write(QStringLiteral("euro.qif"),
                           QStringLiteral(
                               "!Type:Bank\nD3/5/2025\nT-250.00\nLSupplies\n^\nD3/6/2025\nT400.00\nLSales\n^\n")),
                     QString());
             }},
            {"IIF import",
             [this] {
                 ModDataDoers::importQuickBooksFile(
                     write(QStringLiteral("euro.iif"),
                           QStringLiteral("!TRNS\tDATE\tACCNT\n!SPL\tACCNT\tAMOUNT\tMEMO\tNAME\n!ENDTRNS\n"
                                          "TRNS\t3/5/2025\tEuro Bank\nSPL\tSupplies\t250\t\t\nENDTRNS\n"
                                          "TRNS\t3/6/2025\tEuro Bank\nSPL\tSales\t-400\t\t\nENDTRNS\n")),
                     QString());
             }},
            {"payment statement",
             [this] {
                 // The sale's gross and, as its fee part, the supplies bought.
                 QVector<qint64> years;
                 ASSERT_TRUE(PaymentImport::write({{QDate(2025, 3, 6), 400, -250, std::nullopt}},
                                                  {euro, sales, supplies}, years, false));
             }},
            {"Recurred Items' Create",
             [this] {
                 using RecurredItems::Row;
                 ASSERT_TRUE(RecurredItems::create({Row{"3/5/2025", recurring(euro, supplies, 250), "250.00"},
                                                    Row{"3/6/2025", recurring(sales, euro, 400), "400.00"}}));
             }},
        };
    }
    void forgetTheCurrencyStep() {
        db().execute(QStringLiteral("DELETE FROM CompanySettings WHERE SettingName = ?"),
                     {RowCurrencies::kWrittenName});
    }
    static QString joined(const QStringList& texts) { return texts.join(u'|'); }

    // The Euro Bank's balance at the end of March, in its own currency.
    QString euroBalance() {
        BalanceCache::CollectingSink sink;
        return AccountBalances::GetMyBalance(db(), sink, euro, DateHelper::endOfDay(QDate(2025, 3, 31)),
                                             QStringLiteral("trans"));
    }
    // March's Profit and Loss (in dollars unless told), one line per row.
    QStringList profitAndLoss(const QString& currency = QStringLiteral("CU-1111")) {
        ReportSettings s;
        s.reporttype = ReportTypes::ProfitAndLossStandard;
        s.currencies = ModCurrency::snapshot();
        s.today = QDate(2025, 6, 15);
        s.DisplayedCurrency = currency;
        s.startdate = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
        s.stopdate = QDateTime(QDate(2025, 3, 31), QTime(0, 0));
        s.DrawEachItem = true;
        BalanceCache::CollectingSink sink;
        ReportEngine engine(db(), sink, s);
        TextSurface g;
        engine.StartDraw(g, true);
        return g.texts;
    }
    void reopen() {
        const QString path = file.path();
        ASSERT_TRUE(db().commit());
        AppCore::instance().OrdersDB.reset();
        ModCurrency::reset();
        ASSERT_TRUE(AppCore::instance().LoadDataBase(path, false, false));
    }
    qint64 recurring(qint64 from, qint64 to, double amount) {
        db().execute(QStringLiteral("INSERT INTO RecurringTransactions (Memo, Amount, RecurValue, RecurInterval, "
                                    "AccountFrom, AccountTo, LastRecur) VALUES ('', ?, 1, 2, ?, ?, ?)"),
                     {amount, from, to, QStringLiteral("2025-02-05 00:00:00")});
        return db().lastInsertRowId();
    }

    qint64 euro = 0, supplies = 0, sales = 0;
    QList<QStringList> savedCurrencies = ModCurrency::currencies();
    QString savedDefault = ModCurrency::defaultcurrency();
};

}  // namespace

// 250.00 paid for supplies and 400.00 of sales, both in euros: the bank ends
// at 1,150.00 EUR, and the dollar report shows 312.50 and 500.00.
TEST_F(ForeignAccountRowsTest, EveryWriterEntersTheAccountsOwnCurrency) {
    const std::vector<Writer> cases = writers();
    for (const Writer& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ASSERT_TRUE(db().commit());
        c.write();
        ASSERT_TRUE(db().commit());
        for (const bool reopened : {false, true}) {
            SCOPED_TRACE(reopened ? "reopened" : "as written");
            // Rows an earlier version wrote are read right from the opening on.
            if (!reopened && c.name == cases[0].name)
                continue;
            if (reopened)
                reopen();
            EXPECT_EQ(euroBalance().toStdString(), "1,150.00");
            const QStringList report = profitAndLoss();
            EXPECT_TRUE(report.contains(QStringLiteral("312.50"))) << report.join(u'|').toStdString();
            EXPECT_TRUE(report.contains(QStringLiteral("500.00"))) << report.join(u'|').toStdString();
            EXPECT_FALSE(report.contains(QStringLiteral("250.00"))) << report.join(u'|').toStdString();
            EXPECT_TRUE(report.contains(QStringLiteral("187.50"))) << report.join(u'|').toStdString();
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE Currency = 'CU-3333'")), 2);
        }
        // The balances the file stores once the opening has recomputed what
        // the rows' currency changed.
        if (c.name == cases[0].name) {
            EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT CurrentBalance FROM Dorivori WHERE ID = ?"), {euro})
                                 .toDouble(),
                             1150);
            EXPECT_DOUBLE_EQ(
                db().scalar(QStringLiteral("SELECT CurrentBalance FROM Dorivori WHERE ID = ?"), {supplies}).toDouble(),
                312.5);
        }
    }
}

// A transfer of 100.00 from the Euro Bank to a Pound Bank, entered by
// Recurred Items' Create and by an earlier version without a currency: the
// amount is given for the From account, so the Euro Bank falls by exactly
// 100.00 EUR and the Pound Bank rises by what that is worth in pounds.
TEST_F(ForeignAccountRowsTest, ATransferBetweenTwoOtherCurrenciesMovesTheFromAccountByTheAmountGiven) {
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1"}, {"CU-3333", "E", "EUR", "1.25"}, {"CU-4444", "L", "GBP", "1.5"}});
    ModCurrency::savecurrenciestodb();
    const qint64 pound = ledger.account({.type = AccountType::Bank,
                                         .name = QStringLiteral("Pound Bank"),
                                         .startingBalance = 1000,
                                         .currency = QStringLiteral("CU-4444")});
    ASSERT_TRUE(db().commit());
    const auto balance = [this](qint64 account) {
        BalanceCache::CollectingSink sink;
        return AccountBalances::GetMyBalance(db(), sink, account, DateHelper::endOfDay(QDate(2025, 3, 31)),
                                             QStringLiteral("trans"))
            .toStdString();
    };
    const Writer cases[] = {
        {"Recurred Items' Create",
         [&] {
             ASSERT_TRUE(RecurredItems::create({{"3/5/2025", recurring(euro, pound, 100), "100.00"}}));
         }},
        {"an earlier version, without a currency",
         [&] {
             ledger.transaction({.from = euro, .to = pound, .amount = 100, .date = "2025-03-05 00:00:00"});
             forgetTheCurrencyStep();
             ASSERT_TRUE(db().commit());
             reopen();
         }},
    };
    for (const Writer& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ASSERT_TRUE(db().commit());
        c.write();
        EXPECT_EQ(balance(euro), "900.00");
        EXPECT_EQ(balance(pound), "1,083.33");
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT Currency FROM Transactions")).toString(), QStringLiteral("CU-3333"));
    }
}

// With rates kept per item, every writer's rows keep the rate of the day
// they were made: a later rate changes no figure of them, in the dollar
// report as in the euro bank.
TEST_F(ForeignAccountRowsTest, WithRatesKeptPerItemEveryWritersRowsKeepTheirValueWhenTheRateChanges) {
    ModCurrency::setuseindividualexchangerates(true);
    ModCurrency::savecurrenciestodb();
    for (const Writer& c : writers()) {
        SCOPED_TRACE(c.name);
        ModCurrency::setcurrencyrate(1, 1.25);
        ModCurrency::savecurrenciestodb();
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ASSERT_TRUE(db().commit());
        c.write();
        ASSERT_TRUE(db().commit());
        // Rows an earlier version wrote get theirs at the next opening.
        if (c.name == writers().front().name)
            reopen();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE ExchangeRate = 1.25")), 2);
        ModCurrency::setcurrencyrate(1, 2);
        ModCurrency::savecurrenciestodb();
        const QStringList report = profitAndLoss();
        EXPECT_TRUE(report.contains(QStringLiteral("312.50"))) << joined(report).toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("500.00"))) << joined(report).toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("187.50"))) << joined(report).toStdString();
        EXPECT_EQ(euroBalance().toStdString(), "1,150.00");
    }
}

// A row an earlier version stored without a currency but with the default
// currency's rate of 1.0: given the euro at the first opening, it never
// keeps a rate that is not the euro's. With rates kept per item it keeps the
// euro's rate of that day, otherwise none; either way 250.00 EUR counts
// 312.50 in dollars and 250.00 in euros.
TEST_F(ForeignAccountRowsTest, ARowOfAnEarlierVersionNeverKeepsTheRateOfAnotherCurrency) {
    for (const bool perItem : {true, false}) {
        SCOPED_TRACE(perItem ? "rates kept per item" : "rates of the table");
        ModCurrency::setuseindividualexchangerates(perItem);
        ModCurrency::savecurrenciestodb();
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ledger.transaction({.from = euro, .to = supplies, .amount = 250, .date = "2025-03-05 00:00:00", .rate = 1});
        ledger.transaction({.from = sales, .to = euro, .amount = 400, .date = "2025-03-06 00:00:00", .rate = 1});
        forgetTheCurrencyStep();
        ASSERT_TRUE(db().commit());
        reopen();
        const QVariant rate = db().scalar(QStringLiteral("SELECT ExchangeRate FROM Transactions WHERE Amount = 250"));
        if (perItem)
            EXPECT_DOUBLE_EQ(rate.toDouble(), 1.25);
        else
            EXPECT_TRUE(rate.isNull()) << rate.toString().toStdString();
        const QStringList dollars = profitAndLoss();
        EXPECT_TRUE(dollars.contains(QStringLiteral("312.50"))) << joined(dollars).toStdString();
        EXPECT_FALSE(dollars.contains(QStringLiteral("250.00"))) << joined(dollars).toStdString();
        const QStringList euros = profitAndLoss(QStringLiteral("CU-3333"));
        EXPECT_TRUE(euros.contains(QStringLiteral("250.00"))) << joined(euros).toStdString();
        EXPECT_TRUE(euros.contains(QStringLiteral("400.00"))) << joined(euros).toStdString();
        EXPECT_EQ(euroBalance().toStdString(), "1,150.00");
    }
}

// Whether an account was ever saved in its editor decides nothing: the
// editor stores "None Specified" as "none", an account never opened there
// names no currency, and both are kept in the default currency. A recurring
// item from each into the Euro Bank, and a QIF import into each, store the
// same currency and rate (rates kept per item).
TEST_F(ForeignAccountRowsTest, AnAccountSavedWithNoCurrencyWritesRowsAsOneNeverSaved) {
    ModCurrency::setuseindividualexchangerates(true);
    ModCurrency::savecurrenciestodb();
    AccountEditing::Entries entries;
    entries.name = QStringLiteral("Saved Bank");
    entries.type = AccountTypes::code(AccountType::Bank);
    entries.openingDate = QStringLiteral("1/1/2025");
    entries.openingBalance = QStringLiteral("0.00");
    entries.currency = QStringLiteral("none");
    const AccountEditing::SaveOutcome saved = AccountEditing::save(-1, entries);
    ASSERT_EQ(saved.result, AccountEditing::SaveResult::Saved);
    ASSERT_EQ(db().scalar(QStringLiteral("SELECT Currency FROM Dorivori WHERE ID = ?"), {saved.newID}).toString(),
              QStringLiteral("none"));
    const qint64 plain = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Plain Bank")});
    ASSERT_TRUE(db().commit());

    struct Written {
        QString currency;
        double rate;
    };
    const auto rowFrom = [this](qint64 from) {
        const std::vector<db::Row> found = db().query(
            QStringLiteral("SELECT Currency, ExchangeRate FROM Transactions WHERE AccountFrom = ? OR AccountTo = ? "
                           "ORDER BY ID DESC LIMIT 1"),
            {from, from});
        if (found.empty())
            return Written{QStringLiteral("no row"), 0};
        return Written{found.front().value(QStringLiteral("Currency")).toString(),
                       found.front().value(QStringLiteral("ExchangeRate")).toDouble()};
    };
    std::vector<std::pair<Written, Written>> rows;  // each account's recurred and imported row
    for (const qint64 account : {saved.newID, plain}) {
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        ASSERT_TRUE(db().commit());
        ASSERT_TRUE(RecurredItems::create({{"3/5/2025", recurring(account, euro, 30), "30.00"}}));
        const Written recurred = rowFrom(account);
        answers.prepend(account);
        ModDataDoers::importQIFFile(
            write(QStringLiteral("default.qif"), QStringLiteral("!Type:Bank\nD3/6/2025\nT40.00\nLSales\n^\n")),
            QString());
        ASSERT_TRUE(db().commit());
        ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions")), 2);
        rows.push_back({recurred, rowFrom(account)});
    }
    // The recurring item's amount is given for its From account, in the
    // default currency: the row is the Euro Bank's currency at its rate.
    for (const auto& [recurred, imported] : rows) {
        EXPECT_EQ(recurred.currency, QStringLiteral("CU-3333"));
        EXPECT_DOUBLE_EQ(recurred.rate, 1.25);
    }
    EXPECT_EQ(rows[0].second.currency, rows[1].second.currency);
    EXPECT_DOUBLE_EQ(rows[0].second.rate, rows[1].second.rate);
}
