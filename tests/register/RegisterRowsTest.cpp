#include "register/RegisterRows.h"

#include "format/ModCurrency.h"
#include "register/RegisterMoneyText.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace RegisterRows;

struct Collect : RowSink {
    std::vector<Row> rows;
    void addRow(Row&& row) override { rows.push_back(std::move(row)); }
};

QString text(const Row& row, int column) { return row.texts.at(column).value_or(QStringLiteral("<untouched>")); }

TEST(RegisterRowsTest, AmountColumnsFollowTheRegistersTypeAndTheSide) {
    const PinnedLocale locale("en_US");
    const QString u = "<untouched>";
    struct Case {
        int type;
        bool to;
        double amount;
        QString five;
        QString seven;
        bool payment;
    };
    const Case cases[] = {
        // Bank, cash, credit card and asset: money in goes to column 7.
        {0, true, 10, "", "10.00", false},
        {0, true, -10, "10.00", "", true},
        {0, false, 10, "10.00", "", true},
        {0, false, -10, "", "10.00", false},
        {2, false, 1234.5, "1,234.50", "", true},
        {7, true, 5, "", "5.00", false},
        // Liability and equity: money in goes to column 5.
        {8, true, 10, "10.00", "", false},
        {8, false, 10, "", "10.00", true},
        {9, true, -10, "", "10.00", true},
        {9, false, -10, "10.00", "", false},
        // One-column registers carry the sign in column 5.
        {3, true, 10, "-10.00", u, true},
        {3, false, 10, "10.00", u, false},
        {6, true, -10, "10.00", u, false},
        {4, true, 10, "10.00", u, true},
        {4, false, 10, "-10.00", u, false},
        {5, false, -10, "10.00", u, true},
        {4, true, 0, ".00", u, true},
        // An unknown type writes nothing.
        {99, true, 10, u, u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 %2 %3").arg(c.type).arg(c.to ? "to" : "from").arg(c.amount).toStdString());
        const AmountCells cells = amountColumns(c.type, c.to, c.amount, c.amount * 2, false);
        EXPECT_EQ(cells.five.value_or(u), c.five);
        EXPECT_EQ(cells.seven.value_or(u), c.seven);
        EXPECT_EQ(cells.payment, c.payment);
        EXPECT_FALSE(cells.fiveTag.isValid());
        EXPECT_FALSE(cells.sevenTag.isValid());
    }
    // With currencies on, the tag holds the converted amount with the same sign.
    const AmountCells income = amountColumns(3, true, 10, 20, true);
    EXPECT_DOUBLE_EQ(income.fiveTag.toDouble(), -20.0);
    const AmountCells bank = amountColumns(0, true, -10, -20, true);
    EXPECT_DOUBLE_EQ(bank.fiveTag.toDouble(), 20.0);
    EXPECT_FALSE(bank.sevenTag.isValid());
    EXPECT_EQ(displayOrder(0), 0);
    EXPECT_EQ(displayOrder(1), 1);
    EXPECT_EQ(displayOrder(7), 1);
}

TEST(RegisterRowsTest, TheLoadsMoneyTextIsTheRegistersMoneyText) {
    const double values[] = {0.0,    -0.0,    0.004,   -0.004,  0.005,          -0.005,      0.5,
                             -0.5,   1.005,   2.675,   1234.5,  -1234567.891,   999999.995, 1e12 + 0.125,
                             0.1 + 0.2, -75.5, 100000, -0.015, 123456789012.34, -39999999999999.99, 5e15,
                             -7.3e18};
    for (const char* name : {"en_US", "de_DE", "fr_FR", "de_CH"}) {
        const PinnedLocale locale(name);
        const RegisterMoneyText money;
        for (const double v : values)
            EXPECT_EQ(money(v), amountText(v)) << name << " " << v;
    }
}

class RegisterLoadTest : public ::testing::Test {
protected:
    RegisterLoadTest() {
        bank = ledger.account({.type = AccountType::Bank, .name = "Bank"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        fees = ledger.account({.type = AccountType::Income, .name = "Fees"});
        card = ledger.account({.type = AccountType::CreditCard, .name = "Card"});
        in = CurrentInputs(bank, 0);
        in.colors.colorMode = 0;
    }
    ~RegisterLoadTest() override { ModCurrency::reset(); }
    std::vector<Row> load(qint64 transaction = kAllTransactions) {
        Collect sink;
        futures = DoActualAccountLoad(file.db(), in, transaction, sink);
        return sink.rows;
    }
    static QStringList columns(const std::vector<Row>& rows, int column) {
        QStringList out;
        for (const Row& r : rows)
            out << text(r, column);
        return out;
    }

    PinnedClock clock{2025, 3, 10, 9};
    PinnedLocale locale{"en_US"};
    TempCompanyFile file;
    LedgerBuilder ledger;
    qint64 bank = 0, rent = 0, fees = 0, card = 0;
    LoadInputs in;
    qint64 futures = -2;
};

TEST_F(RegisterLoadTest, APlainRowFillsItsCells) {
    const qint64 person = ledger.person({.first = "Ann", .last = "Lee"});
    const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 80, .date = "2025-01-10 00:00:00",
                                          .payee = person, .check = 101, .reconciled = true});
    const qint64 noCheck = ledger.transaction({.from = fees, .to = bank, .amount = 5, .date = "2025-01-11 00:00:00"});
    const std::vector<Row> rows = load();
    ASSERT_EQ(rows.size(), 2u);
    const Row& r = rows.at(0);
    EXPECT_EQ(r.tags.at(0).toLongLong(), id);
    EXPECT_TRUE(r.tags.at(1).toBool());
    EXPECT_EQ(text(r, 1), "1/10/2025");
    EXPECT_EQ(r.tags.at(2).toDateTime(), QDateTime(QDate(2025, 1, 10), QTime(0, 0)));
    EXPECT_EQ(text(r, 2), "101");
    EXPECT_EQ(text(r, 3), "Ann Lee");
    EXPECT_EQ(r.tags.at(3).toLongLong(), person);
    EXPECT_EQ(text(r, 4), "Rent");
    EXPECT_EQ(r.tags.at(4).toLongLong(), rent);
    EXPECT_EQ(text(r, 5), "80.00");
    EXPECT_EQ(text(r, 7), "");
    EXPECT_TRUE(r.reconciled);
    EXPECT_TRUE(r.payment);
    EXPECT_EQ(r.tags.at(6).value<QColor>(), QColor(0, 0, 0));
    EXPECT_EQ(text(r, 9), "<untouched>");
    const Row& second = rows.at(1);
    EXPECT_EQ(second.tags.at(0).toLongLong(), noCheck);
    EXPECT_EQ(text(second, 2), "<untouched>");  // check number 0
    EXPECT_EQ(text(second, 3), "");
    EXPECT_EQ(second.tags.at(3).toLongLong(), 0);
    EXPECT_EQ(text(second, 7), "5.00");
}

TEST_F(RegisterLoadTest, SplitsShowAsOneRowOnTheHeadsAccount) {
    // A head on the bank with two parts: one more from the bank, one back in.
    const qint64 head = ledger.transaction({.from = bank, .to = rent, .amount = 100, .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = bank, .to = fees, .amount = 30, .attachedTo = head});
    ledger.transaction({.from = fees, .to = bank, .amount = 10, .attachedTo = head});
    // A split elsewhere whose part touches the bank.
    const qint64 otherHead =
        ledger.transaction({.from = card, .to = rent, .amount = 50, .date = "2025-01-12 00:00:00", .attachedTo = LedgerBuilder::SplitHead});
    const qint64 part = ledger.transaction({.from = bank, .to = rent, .amount = 7, .date = "2025-01-12 00:00:00", .attachedTo = otherHead});
    // A head without parts.
    const qint64 lone =
        ledger.transaction({.from = bank, .to = fees, .amount = 3, .date = "2025-01-13 00:00:00", .attachedTo = LedgerBuilder::SplitHead});
    // A part whose head is gone.
    const qint64 orphan = ledger.transaction({.from = card, .to = bank, .amount = 4, .date = "2025-01-14 00:00:00", .attachedTo = 9999});
    in.colors.colorMode = 2;
    in.colors.otherColors = {QColor(1, 2, 3)};
    in.colors.accountColors = QVector<QColor>(10, QColor(9, 9, 9));
    const std::vector<Row> rows = load();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.at(0).id, head);
    EXPECT_EQ(text(rows.at(0), 4), "Rent [split]");
    EXPECT_EQ(text(rows.at(0), 5), "120.00");  // 100 + 30 out - 10 back
    EXPECT_FALSE(rows.at(0).tags.at(1).toBool());
    EXPECT_EQ(rows.at(1).id, part);
    EXPECT_EQ(text(rows.at(1), 4), "Rent [split]");
    EXPECT_EQ(text(rows.at(1), 5), "7.00");
    EXPECT_FALSE(rows.at(1).tags.at(1).toBool());
    EXPECT_EQ(rows.at(2).id, lone);
    EXPECT_EQ(text(rows.at(2), 4), "Fees");
    EXPECT_TRUE(rows.at(2).tags.at(1).toBool());
    EXPECT_EQ(rows.at(2).tags.at(6).value<QColor>(), QColor(1, 2, 3));  // still a split's colour
    EXPECT_EQ(rows.at(3).id, orphan);
    EXPECT_EQ(text(rows.at(3), 4), "Card [split]");
    EXPECT_EQ(text(rows.at(3), 7), "4.00");
}

// A look-up of a row's names or of its split that could not be read fails
// the load: no row shows with its payee or its account missing, and a part
// whose head could not be read never stands on a row of its own.
TEST_F(RegisterLoadTest, ALookUpThatCouldNotBeReadFailsTheLoad) {
    const qint64 person = ledger.person({.first = "Ann", .last = "Lee"});
    ledger.transaction({.from = bank, .to = rent, .amount = 80, .date = "2025-01-10 00:00:00", .payee = person});
    const qint64 otherHead = ledger.transaction(
        {.from = card, .to = rent, .amount = 50, .date = "2025-01-12 00:00:00", .attachedTo = LedgerBuilder::SplitHead});
    const qint64 part = ledger.transaction(
        {.from = bank, .to = rent, .amount = 7, .date = "2025-01-12 00:00:00", .attachedTo = otherHead});
    const qint64 head = ledger.transaction(
        {.from = bank, .to = rent, .amount = 100, .date = "2025-01-13 00:00:00", .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = bank, .to = fees, .amount = 30, .date = "2025-01-13 00:00:00", .attachedTo = head});
    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"a payee's name", "FROM People WHERE ID = ?"},
        {"the other account's name", "SELECT Name, Type FROM Dorivori WHERE ID = ?"},
        {"a part's head", "SELECT AccountTo, AccountFrom FROM Transactions WHERE ID = ?"},
        {"a head's parts", "WHERE TransactionAttachedTo = ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Sink : Collect {
            bool failed = false;
            void loadFailed() override { failed = true; }
        } sink;
        file.db().plantFailure(
            db::Database::PlantedFailure{.sqlContains = QString::fromLatin1(c.sql), .code = 11 /* SQLITE_CORRUPT */});
        DoActualAccountLoad(file.db(), in, kAllTransactions, sink);
        file.db().plantFailure(std::nullopt);
        EXPECT_TRUE(sink.failed);
        // What came before the failure is dropped by the sink; nothing after
        // it comes at all.
        for (const Row& row : sink.rows) {
            if (row.id == part) {
                EXPECT_NE(QString::fromLatin1(c.name), "a part's head") << "the part on a row of its own";
            }
            if (row.tags.at(3).toLongLong() != 0) {
                EXPECT_NE(text(row, 3), "") << "a row without its payee";
            }
        }
    }
    // Read whole, the same rows load.
    EXPECT_EQ(load().size(), 3u);
}

TEST_F(RegisterLoadTest, RowsWhoseOtherSideIsGoneStillShow) {
    ledger.transaction({.from = bank, .to = 777, .amount = 12, .payee = 555});
    const std::vector<Row> rows = load();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(text(rows.at(0), 4), "");
    EXPECT_EQ(text(rows.at(0), 3), "");
    EXPECT_EQ(text(rows.at(0), 5), "12.00");
}

TEST_F(RegisterLoadTest, OrderYearAndOneTransaction) {
    const qint64 a = ledger.transaction({.from = bank, .to = rent, .amount = 1, .date = "2024-05-01 00:00:00"});
    const qint64 b = ledger.transaction({.from = bank, .to = rent, .amount = 2, .date = "2025-01-10 00:00:00"});
    const qint64 c = ledger.transaction({.from = bank, .to = rent, .amount = 3, .date = "2025-01-10 00:00:00"});
    auto ids = [](const std::vector<Row>& rows) {
        QList<qint64> out;
        for (const Row& r : rows)
            out << r.id;
        return out;
    };
    EXPECT_EQ(ids(load()), (QList<qint64>{a, b, c}));
    in.displayOrder = 1;
    EXPECT_EQ(ids(load()), (QList<qint64>{c, b, a}));
    in.fiscalYear = 2024;
    EXPECT_EQ(ids(load()), (QList<qint64>{a}));
    EXPECT_EQ(ids(load(c)), (QList<qint64>{c}));  // one transaction ignores the year
    in.fiscalYear = 0;
    EXPECT_EQ(ids(load()).size(), 3);
}

// An account of more rows than a screen shows is read in two passes, the
// first rows in the register's order and the rest where they lie in the
// file: each row still comes once, in the register's order, in both orders
// and within a year, a split folded into its head's row as on the first
// screen; a read of the rest that fails fails the load.
TEST_F(RegisterLoadTest, AnAccountOfManyRowsComesWholeInTheRegistersOrder) {
    struct Expected {
        qint64 id;
        QString date;
        QString amount;
    };
    std::vector<Expected> all;
    for (int i = 0; i < 700; ++i) {
        // Dates run across the IDs and repeat, so neither order is the file's.
        const QString date =
            QDate(2024, 3, 1).addDays((i * 37) % 500).toString(QStringLiteral("yyyy-MM-dd")) + " 00:00:00";
        qint64 id = 0;
        QString amount = QString::number(i + 1) + ".00";
        switch (i % 50) {
            case 7:  // a split headed on the bank, one part back in
                id = ledger.transaction(
                    {.from = bank, .to = rent, .amount = 9, .date = date, .attachedTo = LedgerBuilder::SplitHead});
                ledger.transaction({.from = fees, .to = bank, .amount = 1, .date = date, .attachedTo = id});
                amount = "8.00";
                break;
            case 19:  // a transfer to itself: one row
                id = ledger.transaction({.from = bank, .to = bank, .amount = 2, .date = date});
                amount = "2.00";
                break;
            case 31:  // another account's row
                ledger.transaction({.from = card, .to = rent, .amount = 3, .date = date});
                continue;
            default:
                id = i % 2 ? ledger.transaction({.from = bank, .to = rent, .amount = double(i + 1), .date = date})
                           : ledger.transaction({.from = fees, .to = bank, .amount = double(i + 1), .date = date});
        }
        all.push_back({id, date, amount});
    }
    std::sort(all.begin(), all.end(),
              [](const Expected& x, const Expected& y) { return x.date != y.date ? x.date < y.date : x.id < y.id; });
    // Each row as "ID amount", for a readable difference.
    const auto shown = [](const std::vector<Row>& rows) {
        std::vector<std::string> out;
        for (const Row& r : rows)
            out.push_back(QString("%1 %2").arg(r.id).arg(text(r, 5).isEmpty() ? text(r, 7) : text(r, 5)).toStdString());
        return out;
    };
    const auto expected = [&all](bool newestFirst, const QString& year) {
        std::vector<std::string> out;
        for (const Expected& e : all)
            if (e.date.startsWith(year))
                out.push_back(QString("%1 %2").arg(e.id).arg(e.amount).toStdString());
        if (newestFirst)
            std::reverse(out.begin(), out.end());
        return out;
    };
    struct Case {
        int order;
        qint64 year;
    };
    for (const Case c : {Case{0, -1}, Case{1, -1}, Case{0, 2024}, Case{1, 2025}}) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << ", year " << c.year);
        in.displayOrder = c.order;
        in.fiscalYear = c.year;
        const std::vector<Row> rows = load();
        EXPECT_EQ(shown(rows), expected(c.order != 0, c.year > 0 ? QString::number(c.year) : QString()));
    }

    in.displayOrder = 0;
    in.fiscalYear = -1;
    struct Sink : Collect {
        bool failed = false;
        void loadFailed() override { failed = true; }
    } sink;
    file.db().plantFailure(db::Database::PlantedFailure{.sqlContains = "END FROM Transactions WHERE ID = ?",
                                                        .code = 11 /* SQLITE_CORRUPT */});
    DoActualAccountLoad(file.db(), in, kAllTransactions, sink);
    file.db().plantFailure(std::nullopt);
    EXPECT_TRUE(sink.failed);
}

TEST_F(RegisterLoadTest, TheCurrentDateLineFollowsTheLastPastRow) {
    // Today is 10 March 2025; today-at-one is 01:00.
    const qint64 past = ledger.transaction({.from = bank, .to = rent, .amount = 1, .date = "2025-03-01 00:00:00"});
    const qint64 atOne = ledger.transaction({.from = bank, .to = rent, .amount = 1, .date = "2025-03-10 01:00:00"});
    ledger.transaction({.from = bank, .to = rent, .amount = 1, .date = "2025-03-20 00:00:00"});
    load();
    EXPECT_EQ(futures, atOne);  // the row at exactly 01:00 is not after today
    in.displayOrder = 1;  // future, atOne, past: the line needs a past row after a future one
    load();
    EXPECT_EQ(futures, atOne);  // atOne changes nothing; past follows it, so the line goes under atOne
    file.db().execute(QStringLiteral("DELETE FROM Transactions WHERE ID IN (?, ?)"), {past, atOne});
    load();
    EXPECT_EQ(futures, -1);
    in.displayOrder = 0;
    load();
    EXPECT_EQ(futures, 0);  // the first row is already in the future
}

TEST_F(RegisterLoadTest, CurrenciesAndColourModes) {
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1", {}, {}, {}}, {"CU-2222", "E", "EUR", "2", {}, {}, {}}});
    ModCurrency::setdefaultcurrency("CU-1111");
    ledger.transaction({.from = bank, .to = rent, .amount = 10, .currency = "CU-2222"});
    in = CurrentInputs(bank, 0);
    in.currencies.enablecurrencies = false;
    in.colors.colorMode = 4;
    std::vector<Row> rows = load();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows.at(0).tags.at(5).isValid());
    EXPECT_FALSE(rows.at(0).tags.at(6).isValid());
    EXPECT_EQ(rows.at(0).tags.at(8).toString(), "CU-2222");
    in.currencies.enablecurrencies = true;
    in.colors.colorMode = 1;
    rows = load();
    EXPECT_EQ(text(rows.at(0), 5), "10.00");
    EXPECT_DOUBLE_EQ(rows.at(0).tags.at(5).toDouble(), 20.0);
    EXPECT_EQ(rows.at(0).tags.at(6).value<QColor>(), QColor(0, 0, 0));
}

// Currencies made without the currency service carry the online tag "None":
// the Cur column names each by its sign, and two that would read alike say
// their IDs too.
TEST_F(RegisterLoadTest, EveryCurrencyReadsApartInTheCurColumn) {
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1", {}, {}, {}},
                                {"482913", "\u20AC", "None", "1.08", {}, {}, {}},
                                {"555555", "C$", "None", "0.72", {}, {}, {}},
                                {"600001", "kr", "None", "0.1", {}, {}, {}},
                                {"600002", "kr", "", "0.09", {}, {}, {}}});
    ModCurrency::setdefaultcurrency("CU-1111");
    for (const char* currency : {"482913", "555555", "600001", "600002", "CU-1111"})
        ledger.transaction({.from = bank, .to = rent, .amount = 10, .currency = currency});
    in = CurrentInputs(bank, 0);
    EXPECT_EQ(columns(load(), 8),
              (QStringList{"\u20AC", "C$", "kr (600001)", "kr (600002)", "USD"}));
}

}  // namespace
