/*
 * Checks the payment of open bills and expected receipts from end to end: which items are listed,
 * what an edited cell is turned into, the balance line, and what the company file holds after a
 * payment. A usual test writes transactions through ledger, commits, reads the open items with
 * IRFloadtransactions, turns them into ticked rows, sets typed values on some and hands them to
 * PayItems. Type 6 works on the payable side and type 5 on the receivable side. The outcome is
 * read back from the Transactions table, the dialogs in ui and the recorder of recalculations.
 */
#include "bills/PayBills.h"

#include "BillsFixture.h"

#include "base/Clock.h"
#include "data/ModYearSplit.h"
#include "format/Formatters.h"

namespace {

// The main window as the balance refresh reaches it: counts the refreshes
// and notes the rows its register (showing `shown`) was told of, and whether
// they were still uncommitted then.
class CountingMainWindow : public MainWindowView, public RegisterView {
public:
    explicit CountingMainWindow(db::Database& db, qint64 shown) : db_(db), shown_(shown) {}
    qint64 MyAccountFrom() const override { return shown_; }
    void LoadRecordBack(qint64 id, bool) override {
        reloaded << id;
        // Stays true once any row is told inside an open transaction; a later row cannot hide it.
        pendingWhenTold = pendingWhenTold || db_.inTransaction();
    }
    RegisterView& ListTransactions() override { return *this; }
    void IRFLoadTransactions() override {}
    void UpdateListBalances() override { ++refreshes; }
    void RepaintList() override {}
    void LoadTotals(bool) override {}
    void RepaintTotals() override {}
    int refreshes = 0;
    QVector<qint64> reloaded;
    bool pendingWhenTold = false;

private:
    db::Database& db_;
    qint64 shown_;
};

class PayBillsTest : public BillsFixture {
protected:
    // The listed row of a transaction (the first when it is listed twice).
    static PayBills::OpenItem listed(const QVector<PayBills::OpenItem>& list, qint64 id) {
        for (const PayBills::OpenItem& item : list)
            if (item.id == id)
                return item;
        // The function returns a value, so it cannot use ASSERT; the test is marked failed and
        // goes on with an empty item.
        ADD_FAILURE() << "not listed: " << id;
        return {};
    }
    static PayBills::TickedRow ticked(const PayBills::OpenItem& item) {
        // The empty braces are the typed values: with none set the item is paid as listed. The
        // listed values go along, so PayItems gets both.
        return {item.id, item.otherID, {}, item.listed};
    }
    bool pay(int type, qint64 from, const QVector<PayBills::TickedRow>& rows, QVector<qint64>* touched = nullptr) {
        const PayBills::Paid paid = PayBills::PayItems(type, from, QStringLiteral("Paying"), "Check", rows);
        if (touched) *touched = paid.touched;
        return paid.ok;
    }
};

TEST_F(PayBillsTest, TheListShowsEachItemWithTheSignOfItsSide) {
    const qint64 bill = ledger.transaction({.from = payable, .to = rent, .amount = 125.5, .payee = ann, .check = 7});
    const qint64 paidIn = ledger.transaction({.from = bank, .to = payable, .amount = 50, .payee = -1});
    const qint64 expected = ledger.transaction({.from = receivable, .to = sales, .amount = -125.5});
    const qint64 received = ledger.transaction({.from = receivable, .to = bank, .amount = 50});
    const qint64 undated = ledger.transaction({.from = payable, .to = rent, .amount = 1, .date = QVariant()});
    commit();
    // For type 6 an amount leaving the payable account is shown as stored, 125.5 as "125.50", and
    // one entering it with its sign turned, 50 as "-50.00". For type 5 it is the amounts leaving
    // the receivable account that are turned: -125.5 is shown as "125.50" and 50 as "-50.00".
    const struct {
        int type;
        qint64 id;
        const char* amount;
        qint64 other;
    } cases[] = {
        {6, bill, "125.50", rent},
        {6, paidIn, "-50.00", bank},
        {5, expected, "125.50", sales},
        {5, received, "-50.00", bank},
    };
    for (const auto& c : cases) {
        const PayBills::OpenItem item = listed(PayBills::IRFloadtransactions(c.type), c.id);
        EXPECT_EQ(item.amount, c.amount) << c.id;
        EXPECT_EQ(item.otherID, c.other) << c.id;
        EXPECT_EQ(item.groupKey, c.id);
        EXPECT_FALSE(item.part);
    }
    const QVector<PayBills::OpenItem> bills = PayBills::IRFloadtransactions(6);
    // The cell order fixes the column numbers cellAfterEdit takes: 1 is the date, 4 the check
    // number, 5 the memo and 6 the amount, with the tick mark in 0.
    EXPECT_EQ(listed(bills, bill).cells(), QStringList({" ", ModDataDoers::FRMDate(QDateTime(QDate(2025, 1, 10), QTime(0, 0))),
                                                        "Ann Lee", "Rent", "7", "", "125.50", "USD"}));
    EXPECT_EQ(listed(bills, paidIn).payee, "") << "-1 names no one";
    EXPECT_EQ(listed(bills, paidIn).num, "");
    EXPECT_EQ(listed(bills, undated).date, "");
    EXPECT_EQ(listed(bills, undated).payee, "") << "0 names no one";
}

TEST_F(PayBillsTest, SplitPartsStandUnderTheirHeadAndATransferIsListedTwice) {
    const qint64 head = ledger.transaction({.from = payable, .to = rent, .amount = 30, .attachedTo = LedgerBuilder::SplitHead});
    const qint64 first = ledger.transaction({.from = payable, .to = loan, .amount = 20, .attachedTo = head});
    const qint64 second = ledger.transaction({.from = payable, .to = equipment, .amount = 10, .attachedTo = head});
    // This head does not touch the payable account, so it is not listed; its part still is, marked
    // as a part and keyed by the unlisted head.
    const qint64 otherHead = ledger.transaction({.from = bank, .to = rent, .amount = 5, .attachedTo = LedgerBuilder::SplitHead});
    const qint64 orphan = ledger.transaction({.from = payable, .to = rent, .amount = 5, .attachedTo = otherHead});
    const qint64 payable2 = ledger.account({.type = AccountType::DorivoriPayable, .name = "Payable Two"});
    const qint64 transfer = ledger.transaction({.from = payable, .to = payable2, .amount = 8, .date = "2025-02-01 00:00:00"});
    db().execute("UPDATE Transactions SET Currency = '' WHERE ID = ?", {transfer});
    commit();

    const QVector<PayBills::OpenItem> list = PayBills::IRFloadtransactions(6);
    QVector<qint64> order, keys, others;
    QVector<bool> parts;
    for (const PayBills::OpenItem& item : list) {
        order << item.id;
        keys << item.groupKey;
        parts << item.part;
        others << item.otherID;
    }
    EXPECT_EQ(order, (QVector<qint64>{head, second, first, orphan, transfer, transfer}));
    EXPECT_EQ(keys, (QVector<qint64>{head, head, head, otherHead, transfer, transfer}));
    EXPECT_EQ(parts, (QVector<bool>{false, true, true, true, false, false}));
    // Each listing names the opposite side as the other account: payable2 when seen from payable,
    // payable when seen from payable2.
    EXPECT_EQ(others.mid(4), (QVector<qint64>{payable2, payable}));
    EXPECT_EQ(list.last().currency, "USD") << "an empty currency is the default one";

    // Row 1 shares its key with rows 0 and 2, and the asked row itself is left out; row 3 is alone
    // with its key, so nothing is linked.
    EXPECT_EQ(PayBills::linkedRows(keys, 1), (QVector<int>{0, 2}));
    EXPECT_EQ(PayBills::linkedRows(keys, 3), QVector<int>());
}

// An edit gives the value it takes, nothing to take, or a refusal with a
// word; an amount is taken as the cents it will be stored as, and one that
// is no cent is refused like 0.
TEST_F(PayBillsTest, CellEditsTakeRefuseOrKeep) {
    const QDateTime day(QDate(2027, 4, 15), QTime(0, 0));
    using E = PayBills::CellEdit;
    // The sign is free and the size decides: -20 is taken, 0.005 rounds up to a cent, 0.004 rounds
    // to none and is refused. Emptying a cell depends on the column: a payment must have an
    // amount, so that is refused, while an emptied check number is Unchanged.
    const struct {
        int column;
        const char* typed;
        E::Outcome outcome;
        QString shown;
        QVariant value;
        const char* told;  // the word, when refused
    } cases[] = {
        {6, "125.75", E::Taken, "125.75", 125.75, ""},
        {6, "-20", E::Taken, "-20.00", -20.0, ""},
        {6, "1,234.5", E::Taken, "1,234.50", 1234.5, ""},
        {6, "0.005", E::Taken, ".01", 0.01, ""},
        {6, "0", E::Refused, {}, {}, "The amount 0 is less than a cent: a payment takes at least .01."},
        {6, "", E::Refused, {}, {}, "A payment takes an amount of at least .01."},
        {6, "0.004", E::Refused, {}, {}, "The amount 0.004 is less than a cent: a payment takes at least .01."},
        {6, "-0.001", E::Refused, {}, {}, "The amount -0.001 is less than a cent: a payment takes at least .01."},
        {4, "12", E::Taken, "12", qint64(12), ""},
        {4, "", E::Unchanged, {}, {}, ""},
        {4, "0", E::Refused, {}, {}, "0 is no check number."},
        {1, "4/15/2027", E::Taken, ModDataDoers::FRMDate(day), day, ""},
        {1, "31/31/2025", E::Refused, {}, {}, "\"31/31/2025\" cannot be read as a date."},
        {5, " as typed ", E::Taken, " as typed ", QStringLiteral(" as typed "), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.column).arg(c.typed).toStdString());
        ui.shown.clear();
        const E edit = PayBills::cellAfterEdit(c.column, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.outcome, c.outcome);
        EXPECT_EQ(edit.text, c.shown);
        EXPECT_EQ(edit.value, c.value);
        EXPECT_EQ(ui.messages(), *c.told ? QStringList(QString::fromUtf8(c.told)) : QStringList());
    }
    // A check number too large for its column, with a fraction or no number
    // at all is refused with a word, never cut or read as another.
    ui.shown.clear();
    // The limit in the message is 2^53 - 1, up to which a double holds every whole number exactly.
    for (const char* typed : {"123456789012345678901234567890", "12.7", "x"})
        EXPECT_EQ(PayBills::cellAfterEdit(4, QString::fromUtf8(typed)).outcome, E::Refused) << typed;
    EXPECT_EQ(ui.messages(), (QStringList{QStringLiteral("The number 123456789012345678901234567890 is too large. A "
                                                         "number here can be at most 9,007,199,254,740,991."),
                                          QStringLiteral("The number 12.7 is not a whole number."),
                                          QStringLiteral("\"x\" cannot be read as a number.")}));
    // An amount is wholly a number within the program's range, or refused
    // with a word: never its leading number, never one past the range.
    ui.shown.clear();
    // A comma is read only as a thousands separator, so "1,234.5" passes above and "1,5" does not.
    // An exponent is not read at all, which is why "1e15" is told to be unreadable and not too
    // large.
    for (const char* typed : {"12345678901234567890", "1e15", "1,5", "12abc", "x"})
        EXPECT_EQ(PayBills::cellAfterEdit(6, QString::fromUtf8(typed)).outcome, E::Refused) << typed;
    const QString tooLarge = QStringLiteral("The number %1 is too large. A number here can be at most 999,999,999,999.99.");
    EXPECT_EQ(ui.messages(), (QStringList{tooLarge.arg("12345678901234567890"),
                                          QStringLiteral("\"1e15\" cannot be read as a number."),
                                          QStringLiteral("\"1,5\" cannot be read as a number."),
                                          QStringLiteral("\"12abc\" cannot be read as a number."),
                                          QStringLiteral("\"x\" cannot be read as a number.")}));
}

TEST_F(PayBillsTest, TheBalanceLine) {
    // Every case starts from a balance of 1000, and all but the last tick 150.25. Paying a bill
    // takes that off an ordinary account, 1000 - 150.25 = 849.75, and a receipt adds it, giving
    // 1,150.25. With payingType 2 the directions swap, and with nothing ticked the balance stays
    // as it was.
    const struct {
        int type;
        int payingType;
        QVector<double> ticked;
        const char* text;
    } cases[] = {
        {6, 0, {100, 50.25}, "Total: 150.25\nResulting Balance: 849.75"},
        {5, 0, {100, 50.25}, "Total: 150.25\nResulting Balance: 1,150.25"},
        {6, 2, {100, 50.25}, "Total: 150.25\nResulting Balance: 1,150.25"},  // paying more onto the card
        {5, 2, {100, 50.25}, "Total: 150.25\nResulting Balance: 849.75"},
        {6, 0, {}, "Total: .00\nResulting Balance: 1,000.00"},  // the money text of zero
    };
    for (const auto& c : cases) {
        const PayBills::BalanceLine line = PayBills::balanceLine(c.type, c.payingType, 1000, c.ticked);
        EXPECT_TRUE(line.visible);
        EXPECT_EQ(line.text, QString::fromUtf8(c.text)) << c.type << c.payingType;
    }
    // Without a currency and with a rate of 0 the item counts one to one, so 100.00 takes the 1000
    // put into bank below down to 900.
    const PayBills::ItemCurrency dollars = PayBills::itemCurrency(QString(), 0);
    EXPECT_FALSE(PayBills::CalcBalanceFromPayments(6, 0, {{"1.00", dollars}}).visible);
    ledger.transaction({.from = sales, .to = bank, .amount = 1000});
    commit();
    EXPECT_EQ(PayBills::CalcBalanceFromPayments(6, bank, {{"100.00", dollars}}).balance, 900);
}

TEST_F(PayBillsTest, PayingMovesTheItemOntoThePayingAccount) {
    const qint64 bill = ledger.transaction({.from = payable, .to = rent, .amount = 125.5});
    const qint64 expected = ledger.transaction({.from = receivable, .to = sales, .amount = -80});
    const qint64 paidIn = ledger.transaction({.from = bank, .to = payable, .amount = 50});
    commit();
    const QString day = "2025-01-10 00:00:00|2025|";
    // Only the side holding the payable or receivable account is replaced by the paying one; the
    // other side and the stored sign stay. The bill's from side becomes bank, and so does that of
    // the receipt, whose -80 is kept, while for paidIn it is the to side that becomes cash.
    EXPECT_TRUE(pay(6, bank, {ticked(listed(PayBills::IRFloadtransactions(6), bill))}));
    EXPECT_EQ(paid(bill), QStringLiteral("%1|%2|125.5|0|%3|Check").arg(bank).arg(rent).arg(day));
    EXPECT_TRUE(pay(5, bank, {ticked(listed(PayBills::IRFloadtransactions(5), expected))}));
    EXPECT_EQ(paid(expected), QStringLiteral("%1|%2|-80|0|%3|Check").arg(bank).arg(sales).arg(day));
    EXPECT_TRUE(pay(6, cash, {ticked(listed(PayBills::IRFloadtransactions(6), paidIn))}));
    EXPECT_EQ(paid(paidIn), QStringLiteral("%1|%2|50|0|%3|Check").arg(bank).arg(cash).arg(day));
    EXPECT_TRUE(PayBills::IRFloadtransactions(6).isEmpty());
}

TEST_F(PayBillsTest, EditedCellsAreWritten) {
    const qint64 bill = ledger.transaction({.from = payable, .to = rent, .amount = 125.5, .date = "2025-01-10 14:45:00", .check = 3});
    const qint64 other =
        ledger.transaction({.from = payable, .to = loan, .amount = 9, .date = QVariant(), .check = 5});
    commit();
    const QVector<PayBills::OpenItem> list = PayBills::IRFloadtransactions(6);
    PayBills::TickedRow edited = ticked(listed(list, bill));
    edited.typed.amount = 100;
    edited.typed.num = 1001;
    edited.typed.memo = "paid early";
    edited.typed.date = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    PayBills::TickedRow cleared = ticked(listed(list, other));
    cleared.typed.num = 0;
    EXPECT_TRUE(pay(6, bank, {edited, cleared}));
    const QDateTime lastDay(QDate(2026, 12, 31), QTime(0, 0));
    // The fiscal year follows the date that is written: the typed one here, and the pinned clock's
    // for the bill listed without a date.
    EXPECT_EQ(paid(bill), QStringLiteral("%1|%2|100|1001|2026-12-31 00:00:00|%3|paid early|Check")
                              .arg(bank)
                              .arg(rent)
                              .arg(ModYearSplit::GetFiscalYearForDate(lastDay)));
    EXPECT_EQ(paid(other), QStringLiteral("%1|%2|9|0|2027-03-20 10:30:00|%3||Check")
                               .arg(bank)
                               .arg(loan)
                               .arg(ModYearSplit::GetFiscalYearForDate(Clock::now())))
        << "a bill listed with no date is paid now";

    // Listed, the time of day is gone: the paid row keeps only the day.
    const qint64 timed = ledger.transaction({.from = payable, .to = rent, .amount = 1, .date = "2025-01-10 14:45:00"});
    commit();
    EXPECT_TRUE(pay(6, bank, {ticked(listed(PayBills::IRFloadtransactions(6), timed))}));
    EXPECT_TRUE(paid(timed).contains("|2025-01-10 00:00:00|"));
}

TEST_F(PayBillsTest, WhatStaysOwedOfABill) {
    // Both sides are rounded to cents before they are compared: 10.006 becomes 10.01, so a payment
    // of 10 leaves 0.01, while 125.499 and 125.5 both become 125.50 and leave nothing. Paying more
    // than was billed, or with the opposite sign, leaves nothing either. A plain 860 - 859.99 in
    // doubles falls just short of 0.01, which the exact comparison would reject. In the last case
    // -1e19 + 300 is again -1e19, as doubles of that size lie 2048 apart.
    const struct {
        double billed, paid, rest;
    } cases[] = {{860, 400, 460},     {860, 860, 0},      {860, 900, 0},       {860, -50, 0},
                 {-860, -400, -460},  {-860, 400, 0},     {860, 859.99, 0.01}, {10.006, 10, 0.01},
                 {125.499, 125.5, 0}, {125.5, 125.499, 0},  // the list shows cents
                 // No cent count past the program's range: a bill stored
                 // beyond it is compared as it is, a payment beyond it pays all.
                 {300, -1.2345678901234567e19, 0}, {300, 1.2345678901234567e19, 0},
                 {1e19, 1e19, 0}, {-1e19, -300, -1e19 + 300}};
    // Exactly the cents stored, never a fraction of one left by the subtraction.
    for (const auto& c : cases) EXPECT_EQ(PayBills::restOwed(c.billed, c.paid), c.rest) << c.billed << " " << c.paid;
}

// The rests of a split bill paid in part are a split of their own, headed
// by the rest of the bill's head and carrying its picture; a lone rest is a
// plain item, and so is the rest of a bill with no date, which keeps its
// fiscal year and says its currency. The payment keeps its own lines.
TEST_F(PayBillsTest, ARestIsAnItemOfItsOwn) {
    // A split bill as the editor stores one: every line into the payable account.
    const auto splitBill = [this](const QVector<std::pair<qint64, double>>& lines) {
        // The first line made becomes the head and each later one is attached to its id, so the
        // order of lines matters. Amounts are stored negative because the lines go into the
        // payable account, where the list turns the sign again.
        QVector<qint64> ids;
        for (const auto& [from, amount] : lines)
            ids << ledger.transaction({.from = from,
                                       .to = payable,
                                       .amount = -amount,
                                       .attachedTo = ids.isEmpty() ? LedgerBuilder::SplitHead : ids.first()});
        db().execute(QStringLiteral("UPDATE Transactions SET ImageData = ? WHERE ID = ?"),
                     {QByteArray("receipt"), ids.first()});
        return ids;
    };
    const QVector<qint64> two = splitBill({{rent, 120}, {loan, 50}, {equipment, 30}});
    const QVector<qint64> one = splitBill({{rent, 40}, {loan, 60}});
    const qint64 undated =
        ledger.transaction({.from = payable, .to = rent, .amount = 50, .date = QVariant(), .fiscalYear = 2024});
    // With both columns NULL the bill says no currency, so the one found on its rest must have
    // been filled in by the payment.
    db().execute(QStringLiteral("UPDATE Transactions SET Currency = NULL, ExchangeRate = NULL WHERE ID = ?"), {undated});
    commit();
    const QVector<PayBills::OpenItem> list = PayBills::IRFloadtransactions(6);
    const auto paying = [&](qint64 id, const char* amount) {
        PayBills::TickedRow row = ticked(listed(list, id));
        row.typed.amount = QString::fromLatin1(amount).toDouble();
        return row;
    };
    // What is left over: 120 - 100 = 20 and 50 - 20 = 30 of the first split, 60 - 45 = 15 of the
    // second, and 50 - 20 = 30 of the undated bill. The lines paid with 30 and 40 are paid whole
    // and leave no rest, which makes the four rows below.
    EXPECT_TRUE(pay(6, bank,
                    {paying(two[0], "100"), paying(two[1], "20"), paying(two[2], "30"), paying(one[0], "40"),
                     paying(one[1], "45"), paying(undated, "20")}));

    // A paid row no longer touches the payable account, so this finds the rests alone. Their ids
    // are new, so section() cuts them off before the comparison.
    const QStringList owed = rows(
        "SELECT ID, TransactionAttachedTo, AccountFrom, Amount, DateCreated, FiscalYear, "
        "Currency, ExchangeRate, ImageData FROM Transactions WHERE ? IN (AccountFrom, "
        "AccountTo) ORDER BY ID",
        {payable});
    ASSERT_EQ(owed.size(), 4) << owed.join(" ").toStdString();
    // The bills kept no rate, and rates are not kept per item: nor do the rests.
    const QString restHead = owed[0].section('|', 0, 0);
    EXPECT_EQ(owed[0].section('|', 1),
              QStringLiteral("-2|%1|-20|2025-01-10 00:00:00|2025|CU-1111|NULL|receipt").arg(rent));
    EXPECT_EQ(owed[1].section('|', 1),
              QStringLiteral("%1|%2|-30|2025-01-10 00:00:00|2025|CU-1111|NULL|NULL").arg(restHead).arg(loan));
    // The head of this split is paid off, 40 of 40, so one rest is left with no group to belong to
    // and is attached to 0. The picture was stored on one[0] and still comes along.
    EXPECT_EQ(owed[2].section('|', 1), QStringLiteral("0|%1|-15|2025-01-10 00:00:00|2025|CU-1111|NULL|receipt").arg(loan))
        << "a lone rest of a split is a plain item with the split's picture";
    EXPECT_EQ(owed[3].section('|', 1), QStringLiteral("0|%1|30|NULL|2024|CU-1111|NULL|NULL").arg(payable));
    // The payments are the bills' own rows, each split as it was.
    EXPECT_EQ(rows("SELECT ID, TransactionAttachedTo, AccountFrom, AccountTo, Amount FROM Transactions WHERE ID IN "
                   "(?, ?, ?, ?, ?) ORDER BY ID",
                   {two[0], two[1], two[2], one[0], one[1]}),
              QStringList({QStringLiteral("%1|-2|%2|%3|-100").arg(two[0]).arg(rent).arg(bank),
                           QStringLiteral("%1|%2|%3|%4|-20").arg(two[1]).arg(two[0]).arg(loan).arg(bank),
                           QStringLiteral("%1|%2|%3|%4|-30").arg(two[2]).arg(two[0]).arg(equipment).arg(bank),
                           QStringLiteral("%1|-2|%2|%3|-40").arg(one[0]).arg(rent).arg(bank),
                           QStringLiteral("%1|%2|%3|%4|-45").arg(one[1]).arg(one[0]).arg(loan).arg(bank)}));
    EXPECT_EQ(rows("SELECT AccountTo, Amount FROM Transactions WHERE ID = ?", {undated}),
              QStringList(QStringLiteral("%1|20").arg(rent)));
    EXPECT_EQ(PayBills::IRFloadtransactions(6).size(), 4) << "every rest is listed again";
}

// A bill in a second currency, and a split bill, paid in part, again in
// part and in full: each rest is owed in the bill's currency and rate, on
// its own, and in the end nothing is owed and the expense holds the bill.
TEST_F(PayBillsTest, PaidInPartAgainInPartAndInFull) {
    const qint64 euros =
        ledger.transaction({.from = payable, .to = rent, .amount = 860, .payee = ann, .currency = "EU-2", .rate = 1.1});
    const qint64 head =
        ledger.transaction({.from = rent, .to = payable, .amount = -120, .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = loan, .to = payable, .amount = -80, .attachedTo = head});
    commit();
    // Each round pays these of the euro bill, the split's rent line and its
    // loan line; an empty text pays what is listed.
    const struct {
        const char* euro;
        const char* rent;
        const char* loan;
        // Negative because what leaves the payable account counts minus here and the split's lines
        // are stored as negative amounts into it. Round one leaves 860 - 400 = 460, 120 - 100 = 20
        // and 80 - 30 = 50; round two leaves 260 and 30, since its empty text pays the 20 off.
        double owed;  // in the payable account afterwards, counted as stored
    } rounds[] = {{"400", "100", "30", -(460 + 20 + 50)}, {"200", "", "20", -(260 + 30)}, {"", "", "", 0}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.euro);
        QVector<PayBills::TickedRow> paying;
        // The list is read again in each round, because what is owed after a part payment is a new
        // row with an id of its own.
        for (const PayBills::OpenItem& item : PayBills::IRFloadtransactions(6)) {
            PayBills::TickedRow row = ticked(item);
            // Two items can have rent as the other account, so the currency is needed to tell the
            // euro bill from the split's line.
            const char* typed = item.otherID == rent && item.currency == "EUR" ? round.euro
                                : item.otherID == rent                         ? round.rent
                                                                               : round.loan;
            if (*typed) row.typed.amount = QString::fromLatin1(typed).toDouble();
            paying << row;
        }
        ASSERT_TRUE(pay(6, bank, paying));
        // ?1 stands for the same bound account in all three places. TOTAL gives 0.0 where no row
        // is left, as after the last round, while SUM would give NULL.
        EXPECT_DOUBLE_EQ(db().scalar("SELECT TOTAL(CASE WHEN AccountTo = ?1 THEN Amount ELSE -Amount END) FROM "
                                     "Transactions WHERE ?1 IN (AccountFrom, AccountTo)",
                                     {payable})
                             .toDouble(),
                         round.owed);
        // The split's lines have the payable account on their to side, so AccountFrom picks out
        // what is owed of the euro bill.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM Transactions WHERE AccountFrom = ? AND (Currency <> 'EU-2' OR "
                       "ExchangeRate <> 1.1)",
                       {payable}),
                  QStringList{"0"})
            << "the euro bill's rest keeps its currency and rate";
        // A split's rests are one split of their own; none is a line of a
        // payment.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM Transactions r JOIN Transactions h ON h.ID = r.TransactionAttachedTo "
                       "WHERE ? IN (r.AccountFrom, r.AccountTo) AND ? IN (h.AccountFrom, h.AccountTo)",
                       {payable, bank}),
                  QStringList{"0"});
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Transactions WHERE ? IN (AccountFrom, AccountTo)", {payable}),
              QStringList{"0"});
    // Each in its own currency: the 860.00 euros and the split's 120.00.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT TOTAL(CASE WHEN AccountTo = ?1 THEN Amount ELSE -Amount END) FROM "
                                 "Transactions WHERE ?1 IN (AccountFrom, AccountTo)",
                                 {rent})
                         .toDouble(),
                     860 + 120)
        << "the expense holds each bill whole";
    // The bill's own row became the first payment and holds its 400; the 200 and 260 of the later
    // rounds are on the rows made for the rests.
    EXPECT_EQ(rows("SELECT Amount, Currency FROM Transactions WHERE ID = ?", {euros}), QStringList{"400|EU-2"});
}

TEST_F(PayBillsTest, TouchedAccountsAreRecalculatedOnceInTheOrderMet) {
    const qint64 utilities = ledger.account({.type = AccountType::Expense, .name = "Utilities"});
    const qint64 one = ledger.transaction({.from = payable, .to = rent, .amount = 10, .payee = ann});
    const qint64 two = ledger.transaction({.from = payable, .to = utilities, .amount = 20, .payee = ann});
    commit();
    const QVector<PayBills::OpenItem> list = PayBills::IRFloadtransactions(6);
    // The register shows bank, the paying account, so both paid rows now belong to it and it must
    // hear of each.
    CountingMainWindow main(db(), bank);
    AfterChange::setMainWindow(&main);
    QVector<qint64> touched;
    EXPECT_TRUE(pay(6, bank, {ticked(listed(list, one)), ticked(listed(list, two))}, &touched));
    // AfterChange was given a pointer to a local, so it is dropped before main goes out of scope.
    AfterChange::setMainWindow(nullptr);
    // The first row brings payable, rent and bank; the second repeats payable and bank and adds
    // only utilities.
    EXPECT_EQ(touched, (QVector<qint64>{payable, rent, bank, utilities}));
    EXPECT_EQ(main.refreshes, 1) << "only the last recalculation refreshes";
    EXPECT_EQ(main.reloaded, (QVector<qint64>{one, two}));
    EXPECT_FALSE(main.pendingWhenTold) << "registers hear of the rows once they are committed";
    EXPECT_EQ(recalc.calls, QStringList({QStringLiteral("%1/-2").arg(payable), QStringLiteral("%1/-2").arg(rent),
                                         QStringLiteral("%1/-2").arg(bank), QStringLiteral("%1/-2").arg(utilities)}));

    recalc.calls.clear();
    EXPECT_TRUE(pay(6, bank, {}));
    EXPECT_TRUE(recalc.calls.isEmpty()) << "nothing ticked";
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(PayBillsTest, ARefusedUpdateRollsEveryRowBack) {
    const qint64 one = ledger.transaction({.from = payable, .to = rent, .amount = 10});
    const qint64 two = ledger.transaction({.from = payable, .to = loan, .amount = 20});
    commit();
    // ABORT undoes the failing statement but leaves the transaction open, and the row of one is
    // ticked ahead of the refused one. So the payment has to roll back itself for that first row
    // to keep its old state.
    refuse(QStringLiteral("BEFORE UPDATE ON Transactions WHEN NEW.ID = %1 BEGIN SELECT RAISE(ABORT, 'locked'); END")
               .arg(two));
    const QVector<PayBills::OpenItem> list = PayBills::IRFloadtransactions(6);
    const QString before = paid(one);
    EXPECT_FALSE(pay(6, bank, {ticked(listed(list, one)), ticked(listed(list, two))}));
    EXPECT_EQ(paid(one), before);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("Database Error: "));
    EXPECT_TRUE(recalc.calls.isEmpty());
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(PayBillsTest, ATransactionIsWrittenOnceAndNeverOntoOneAccountTwice) {
    const qint64 payable2 = ledger.account({.type = AccountType::DorivoriPayable, .name = "Payable Two"});
    const qint64 transfer = ledger.transaction({.from = payable, .to = payable2, .amount = 8});
    // Its from side is bank already, so paying it from bank would put bank on both sides; the row
    // is skipped and the payment still succeeds.
    const qint64 fromBank = ledger.transaction({.from = bank, .to = payable, .amount = 50});
    commit();
    QVector<PayBills::TickedRow> rows;
    for (const PayBills::OpenItem& item : PayBills::IRFloadtransactions(6))
        rows << ticked(item);
    ASSERT_EQ(rows.size(), 3) << "the transfer is listed under both accounts";
    // The transfer's first listing moves its from side to bank. Acting on the second as well would
    // turn payable2 into bank too, giving a transfer from bank to bank.
    EXPECT_TRUE(pay(6, bank, rows));
    EXPECT_EQ(paid(transfer).section('|', 0, 2), QStringLiteral("%1|%2|8").arg(bank).arg(payable2));
    EXPECT_EQ(paid(fromBank).section('|', 0, 1), QStringLiteral("%1|%2").arg(bank).arg(payable))
        << "already on the paying account: left alone";
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Transactions WHERE AccountFrom = AccountTo").toInt(), 0);
}


// However the ticked rows reach the write, a payment never holds a line
// still owed: a split paid with one of its lines left out writes nothing.
TEST_F(PayBillsTest, NoPaymentHoldsALineStillOwed) {
    const qint64 head =
        ledger.transaction({.from = rent, .to = payable, .amount = -120, .attachedTo = LedgerBuilder::SplitHead});
    const qint64 part = ledger.transaction({.from = loan, .to = payable, .amount = -80, .attachedTo = head});
    const qint64 left = ledger.transaction({.from = equipment, .to = payable, .amount = -25, .attachedTo = head});
    commit();
    const QVector<PayBills::OpenItem> list = PayBills::IRFloadtransactions(6);
    // Takes every column of every row, so a stray rest or a partly written line would also show as
    // a difference.
    const QStringList before = rows("SELECT * FROM Transactions ORDER BY ID");
    // The 25 of left is still owed while its head would move to bank, so the split would be part
    // paid and part owed.
    const PayBills::Paid paid =
        PayBills::PayItems(6, bank, QStringLiteral("Paying"), "Check", {ticked(listed(list, head)), ticked(listed(list, part))});
    EXPECT_FALSE(paid.ok);
    EXPECT_EQ(rows("SELECT * FROM Transactions ORDER BY ID"), before) << "nothing written";
    EXPECT_EQ(paid.changed, (QVector<qint64>{head, part})) << "shown afresh";
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].contains("holds a line still owed")) << ui.messages()[0].toStdString();
    EXPECT_TRUE(recalc.calls.isEmpty());
    EXPECT_FALSE(db().inTransaction());

    ui.shown.clear();
    // The old list can still be used, as the refused payment changed no row; with the third line
    // ticked the whole split is paid.
    EXPECT_TRUE(pay(6, bank, {ticked(listed(list, head)), ticked(listed(list, part)), ticked(listed(list, left))}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Transactions WHERE ? IN (AccountFrom, AccountTo)", {payable}), QStringList{"0"});
}

}  // namespace
