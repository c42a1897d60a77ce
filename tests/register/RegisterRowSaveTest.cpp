/*
 * Tests how a typed register row becomes a stored transaction, and how its amount columns are
 * read, carried to another account type and followed by balance recalculation. The amount and
 * balance-call tests are plain function checks on tables of cases. The others share a fixture with
 * a temporary company file: a test fills a row, passes it to save() and compares the outcome with
 * the stored columns, the dialogs shown, the editors and hooks called and the recalculations
 * recorded. Scripted answers must be queued before the save that asks for them. Editor factories,
 * preferences, currencies and the recalculator are static state, so whatever a test changes there
 * has to be put back.
 */
#include "register/RegisterEditRules.h"
#include "register/RegisterRowSave.h"

#include "base/EditorOpeners.h"
#include "data/AfterChange.h"
#include "data/ModYearSplit.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "data/ModPrefs.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

namespace {

using RegisterRowSave::Outcome;

// Notes each request as "account/year", such as "1/2025", and computes nothing, so a test can
// check which balances a save asks for, in what order, or that it asks for none.
class RecalcRecorder : public BalanceRecalculator {
public:
    void recalculate(qint64 accountID, qint64 fiscalYear) override {
        calls << QStringLiteral("%1/%2").arg(accountID).arg(fiscalYear);
    }
    QStringList calls;
};

// A company with a bank, an expense, an income and a liability account, a
// person, and the two editors of new people and accounts answered by hand.
class RegisterRowSaveTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the company file exists before the
    // first account goes into it. The recalculator is registered by address and the lambdas
    // capture this fixture, so both must be detached before the fixture goes away; the destructor
    // does that.
    RegisterRowSaveTest() {
        AfterChange::setRecalculator(&recalc);
        // With confirmation off, a plain save raises no question. The tests about confirmation
        // turn it on themselves and queue an answer.
        ModPrefs::ConfirmSavingChanges = false;
        bank = ledger.account({.type = AccountType::Bank, .name = "Bank"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        fees = ledger.account({.type = AccountType::Income, .name = "Fees"});
        loan = ledger.account({.type = AccountType::Liability, .name = "Loan"});
        ann = ledger.person({.first = "Ann", .last = "Lee"});
        // Commits the accounts and the person so that they do not depend on how the save under
        // test ends its own transaction.
        file.db().commit();
        // The copy has to be taken before the factories are replaced below. Taken later, it would
        // hold lambdas that point at this fixture, and the destructor would put those back for the
        // next test.
        saved = EditorOpeners::factories();
        // The ID is read from newPerson when the editor is called, not when the lambda is made, so
        // a test can choose the result after construction. The default of -1 plays an editor
        // closed without making anybody.
        EditorOpeners::factories().quickAddPerson = [this](const QString& name) {
            opened << "person " + name;
            return newPerson;
        };
        EditorOpeners::factories().newAccountModal = [this](const QString& name) {
            opened << "account " + name;
            return newAccount;
        };
        // The hooks write to the same list as the editors, so one comparison covers both what was
        // opened and the order, for example "person Zed" followed by "put person" with the new ID.
        hooks.PutPersonInfoIn = [this](qint64 id) { opened << QStringLiteral("put person %1").arg(id); };
        hooks.PutAccountInfoIn = [this](qint64 id) { opened << QStringLiteral("put account %1").arg(id); };
        hooks.restoreRow = [this] { opened << "restored"; };
    }
    // Runs while the members still exist, so the factories and the recalculator let go of this
    // fixture before recalc and the lambdas' targets are destroyed. Confirmation is set to true,
    // not to whatever it was before the test.
    ~RegisterRowSaveTest() override {
        EditorOpeners::factories() = saved;
        AfterChange::reset();
        ModPrefs::ConfirmSavingChanges = true;
    }
    // A new row typed into the bank register: 25.00 paid to Rent.
    RegisterRowSave::Row typed() {
        RegisterRowSave::Row row;
        row.account = bank;
        row.date = "3/5/2025";
        // This placeholder counts as no payee: a row saved with it raises no question about a
        // person. "Account..." plays the same part for the account, but there the save is refused.
        row.payee = "Payee...";
        row.accountText = "Rent";
        row.accountTag = rent;
        row.column5 = "25.00";
        return row;
    }
    // The row is taken by value, so anything SaveRecord does to it stays out of the caller's copy.
    Outcome save(RegisterRowSave::Row row, bool ask = true, bool restore = true) {
        return RegisterRowSave::SaveRecord(row, ask, restore, 0, 0, hooks);
    }
    // Gives one string per transaction with the cells joined by "|". NULL is spelled out so that
    // it differs from an empty text, and the order by ID makes last() the row with the highest ID.
    // The column list goes into the SQL as it stands, so "*" takes a snapshot of whole rows.
    QStringList stored(const QString& columns) {
        QStringList out;
        for (const db::Row& r : file.db().query("SELECT " + columns + " FROM Transactions ORDER BY ID")) {
            QStringList cells;
            for (const QVariant& v : r.values)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    qint64 count() { return file.db().scalar("SELECT COUNT(*) FROM Transactions").toLongLong(); }
    // Questions and plain messages both count as shown, in the order they came up. The list grows
    // until a test clears ui.shown, so loops over cases clear it first.
    QStringList shownTexts() {
        QStringList out;
        for (const ScriptedUi::Shown& s : ui.shown)
            out << s.text;
        return out;
    }

    // Members are built in this order and destroyed in reverse, so the date and locale are fixed
    // for the whole life of the company file. The locale decides how typed dates read: under en_US
    // "3/5/2025" is 5 March, not 3 May.
    PinnedClock clock{2025, 3, 10, 9};
    PinnedLocale locale{"en_US"};
    TempCompanyFile file;
    LedgerBuilder ledger;
    ScriptedUi ui;
    RecalcRecorder recalc;
    EditorOpeners::Factories saved;
    RegisterRowSave::Register hooks;
    QStringList opened;
    qint64 bank = 0, rent = 0, fees = 0, loan = 0, ann = 0;
    qint64 newPerson = -1, newAccount = -1;
};

// A positive amount leaves the register's account and a negative one enters it, because the
// register's account is stored as AccountFrom.
TEST(RegisterAmountRule, EveryTypeStoresTheAmountItsColumnsMean) {
    struct Case {
        int type;
        QString five;
        QString seven;
        double amount;
    };
    // Type 0 reads column 5 first and gives 25, or -25 when the 25.00 stands in column 7. A filled
    // cell wins even when it is zero, so "0.00" beside "9.00" gives 0. Type 8 reads column 7
    // first, with the signs the other way round: "100.00" there gives 100. Types 3 to 6 use column
    // 5 alone, and 4 and 5 turn its sign. Text that is no number, such as "abc", gives 0.
    const Case cases[] = {
        {0, "25.00", "", 25},  {0, "", "25.00", -25},   {0, "0.00", "9.00", 0}, {0, "", "", 0},
        {1, "", "1,250.50", -1250.5}, {2, "3.00", "", 3}, {7, "", ".50", -0.5},
        {8, "", "100.00", 100}, {8, "100.00", "", -100}, {8, "9.00", "0.00", 0}, {9, "", "", 0},
        {3, "40.00", "", 40},  {4, "40.00", "", -40},  {5, "40.00", "", -40}, {6, "40.00", "", 40},
        {0, "-30.00", "", -30}, {0, "abc", "", 0},
    };
    // These tests have no fixture to pin the locale, and "1,250.50" reads as 1250.5 only where the
    // comma groups digits.
    const PinnedLocale locale("en_US");
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.type).arg(c.five, c.seven).toStdString());
        EXPECT_DOUBLE_EQ(RegisterEditRules::amountToSave(c.type, c.five, c.seven), c.amount);
    }
}

// A typed amount carried into another type's columns: the cell the old
// type's save reads, its rise or fall of the account's figure, a zero with no
// sign, and an editor on an amount column that holds none following the
// direction it stood for (into sight when its column is hidden).
TEST(RegisterAmountRule, ACarriedAmountKeepsItsRiseOrFallAndTheEditorFollows) {
    struct Case {
        int from, to;
        QString five, seven;
        int editColumn;
        bool carried;
        QString newFive, newSeven;
        int newEditColumn;
        bool editorKeepsText;
    };
    // In type 0, 1,250.50 in column 5 lowers the account's figure; type 3 has one column and shows
    // a fall as "-1,250.50". From type 2 to type 0, 12.00 moves from column 5 to 7 because it is a
    // rise in both, and the editor moves with it. Type 12 takes and gives no amount, so a filled
    // cell cannot be carried, while empty cells can. The editor loses its text only where the cell
    // it ends on now holds something else.
    const Case cases[] = {
        {0, 3, "", "", 7, true, "", "", 5, true},
        {0, 2, "", "", 5, true, "", "", 7, true},
        {3, 0, "", "", 5, true, "", "", 5, true},
        {0, 3, "1,250.50", "", 5, true, "-1,250.50", "", 5, false},
        {0, 4, "0.00", "", 5, true, "0.00", "", 5, true},
        {8, 3, "0.00", "12.00", 7, true, "12.00", "", 5, true},
        {0, 3, "", "12.00", 5, true, "12.00", "", 5, false},
        {3, 0, "-12.00", "", 5, true, "12.00", "", 5, false},
        {4, 9, "12.00", "", 3, true, "", "12.00", 3, true},
        {2, 0, "12.00", "", 5, true, "", "12.00", 7, true},
        {7, 8, "12.00", "", 5, true, "12.00", "", 5, true},
        {0, 12, "", "12.00", 7, false, "", "", 0, false},
        {12, 0, "12.00", "", 5, false, "", "", 0, false},
        {12, 0, "", "", 7, true, "", "", 7, true},
    };
    const PinnedLocale locale("en_US");
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2: '%3' '%4' editing %5")
                         .arg(c.from)
                         .arg(c.to)
                         .arg(c.five, c.seven)
                         .arg(c.editColumn)
                         .toStdString());
        const auto carried = RegisterEditRules::carryTypedAmount(c.from, c.to, c.five, c.seven, c.editColumn);
        // This must stop the test on a mismatch, because the optional is read below. Where nothing
        // is to be carried, the remaining expected values in the case have no meaning and are
        // skipped.
        ASSERT_EQ(carried.has_value(), c.carried);
        if (!carried)
            continue;
        EXPECT_EQ(carried->column5, c.newFive);
        EXPECT_EQ(carried->column7, c.newSeven);
        EXPECT_EQ(carried->editColumn, c.newEditColumn);
        EXPECT_EQ(carried->editorKeepsText, c.editorKeepsText);
    }
}

TEST(RegisterBalanceCalls, TheRowsOldAccountAndYearAreRecalculatedTooWithTheLastCallRefreshing) {
    using Calls = QVector<std::tuple<qint64, qint64, bool>>;
    // The row's present register account is fixed at 1; the arguments are the account it was
    // stored under before, the other account, and the old and new fiscal years.
    const auto calls = [](qint64 previous, qint64 other, qint64 oldYear, qint64 newYear) {
        Calls out;
        for (const auto& c : RegisterRowSave::balanceCalls(previous, 1, other, oldYear, newYear))
            out.append({c.account, c.fiscalYear, c.skipTotals});
        return out;
    };
    const qint64 every = ModYearSplit::EveryYear;
    // All three accounts differ, so each gets a call, and skipTotals is false only on the last.
    // Totals are thus refreshed once, after every balance is in.
    EXPECT_EQ(calls(7, 8, 2025, 2025), (Calls{{7, 2025, true}, {1, 2025, true}, {8, 2025, false}}));
    // The previous account is also the other account. It is listed once and keeps the last place,
    // so the call that refreshes the totals still comes at the end.
    EXPECT_EQ(calls(8, 8, 2025, 2025), (Calls{{1, 2025, true}, {8, 2025, false}}));
    // A row moved from 2024 to 2025 affects both years, so each account is recalculated for every
    // year instead of for one. A previous account of 0 adds no call.
    EXPECT_EQ(calls(0, 8, 2024, 2025), (Calls{{1, every, true}, {8, every, false}}));
    // An old year of 0 means there is none, as for a new row, so it does not count as a change of
    // year.
    EXPECT_EQ(calls(0, 8, 0, 2025), (Calls{{1, 2025, true}, {8, 2025, false}}));
}

TEST_F(RegisterRowSaveTest, ANewRowIsWrittenFromTheRegistersSideWithTheDefaultCurrency) {
    RegisterRowSave::Row row = typed();
    row.num = "101";
    row.payee = "Ann Lee";
    row.payeeTag = ann;
    ASSERT_EQ(save(row), Outcome::Written);
    // The 25.00 in column 5 is stored as a positive amount from the bank to Rent. A row attached
    // to no split has NULL in TransactionAttachedTo, not 0.
    EXPECT_EQ(stored("AccountFrom, AccountTo, Payee, CheckNumber, Amount, Currency, ExchangeRate, DateCreated, "
                     "FiscalYear, TransactionAttachedTo"),
              QStringList{QStringLiteral("%1|%2|%3|101|25|%4|1|2025-03-05 00:00:00|2025|NULL")
                              .arg(bank)
                              .arg(rent)
                              .arg(ann)
                              .arg(ModCurrency::defaultcurrency())});
    // The register's own account is recalculated first and the other account last, as in the
    // balance-call test above.
    EXPECT_EQ(recalc.calls, (QStringList{QStringLiteral("%1/2025").arg(bank), QStringLiteral("%1/2025").arg(rent)}));
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(RegisterRowSaveTest, AnAccountInAnotherCurrencyGivesItsTableRate) {
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1", {}, {}, {}}, {"CU-2222", "E", "EUR", "2.5", {}, {}, {}}});
    ModCurrency::setdefaultcurrency("CU-1111");
    const qint64 euros = ledger.account({.type = AccountType::Bank, .name = "Euros", .currency = "CU-2222"});
    RegisterRowSave::Row row = typed();
    row.account = euros;
    ASSERT_EQ(save(row), Outcome::Written);
    EXPECT_EQ(stored("Currency, ExchangeRate"), QStringList{"CU-2222|2.5"});
    // The fixture's destructor does not touch the currencies, so a test that sets them resets them
    // itself.
    ModCurrency::reset();
}

TEST_F(RegisterRowSaveTest, AStoredRowIsTurnedToTheRegistersSideAndKeepsItsCurrency) {
    // A deposit from Fees into the bank, shown in the bank's Deposit column.
    const qint64 id = ledger.transaction(
        {.from = fees, .to = bank, .amount = 50, .payee = ann, .currency = "CU-9", .rate = 3});
    file.db().commit();
    RegisterRowSave::Row row;
    row.id = id;
    row.account = bank;
    row.date = "1/10/2025";
    row.payee = "Somebody";
    row.payeeTag = 0;
    row.accountText = "Fees";
    row.accountTag = fees;
    // Money coming into the bank stands in column 7, which reads as -50. The stored row therefore
    // changes from 50 out of Fees to -50 out of the bank: the same movement, written from the
    // other side.
    row.column7 = "50.00";
    row.reconciled = true;
    // The new person's name differs from the typed "Somebody" on purpose: the stored payee is the
    // ID the editor returns, not a second look-up of the text.
    newPerson = ledger.person({.first = "Bo"});
    ui.answers << "Quick Add";
    ASSERT_EQ(save(row), Outcome::Written);
    EXPECT_EQ(stored("AccountFrom, AccountTo, Amount, Payee, Currency, ExchangeRate, Reconciled"),
              QStringList{QStringLiteral("%1|%2|-50|%3|CU-9|3|1").arg(bank).arg(fees).arg(newPerson)});
    EXPECT_EQ(opened, (QStringList{"person Somebody", QStringLiteral("put person %1").arg(newPerson)}));
}

// An amount typed over a stored row is in the currency the row shows: the
// row keeps its currency and rate while one of its accounts is kept in it;
// moved so that neither is, it takes the currency its new accounts give a
// row (the one chosen in it first) at today's rate, as the Cur column shows
// before the save.
TEST_F(RegisterRowSaveTest, ATypedAmountIsInTheCurrencyTheRowShowsUntilTheRowMovesAway) {
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1", {}, {}, {}},
                                {"CU-2222", "E", "EUR", "1.25", {}, {}, {}},
                                {"CU-3333", "L", "GBP", "1.5", {}, {}, {}}});
    ModCurrency::setdefaultcurrency("CU-1111");
    // With individual rates on, the row's own 1.1 can be told apart from the table's 1.25 for the
    // same currency.
    ModCurrency::setuseindividualexchangerates(true);
    const qint64 euros = ledger.account({.type = AccountType::Bank, .name = "Euros", .currency = "CU-2222"});
    const qint64 pounds = ledger.account({.type = AccountType::Bank, .name = "Pounds", .currency = "CU-3333"});
    struct Case {
        const char* name;
        qint64 other;
        QString stored;
        QString shown;
    };
    // Retyping the amount leaves the Euros account on the row, so CU-2222 at 1.1 stays. With Rent,
    // neither account is in that currency any more and the default at rate 1 applies. With Pounds,
    // the newly chosen account goes before the bank and gives CU-3333 at the table's 1.5.
    const Case cases[] = {
        {"the amount retyped", euros, "CU-2222|1.1", "CU-2222"},
        {"moved to an account of the default currency", rent, "CU-1111|1", "CU-1111"},
        {"moved to an account of a third currency", pounds, "CU-3333|1.5", "CU-3333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table, so stored() returns just the row under test.
        file.db().execute("DELETE FROM Transactions");
        // 100.00 EUR paid from the bank into the Euros account, at 1.1.
        const qint64 id = ledger.transaction({.from = bank, .to = euros, .amount = 100, .currency = "CU-2222", .rate = 1.1});
        file.db().commit();
        RegisterRowSave::Row row = typed();
        row.id = id;
        row.accountTag = c.other;
        row.column5 = "1,000.00";
        // Asked before the save, because this is what the user sees while typing; it has to name
        // the same currency the save then stores.
        EXPECT_EQ(RegisterRowSave::currencyOfTypedRow(row, "CU-2222"), c.shown);
        ASSERT_EQ(save(row), Outcome::Written);
        EXPECT_EQ(stored("Currency, ExchangeRate"), QStringList{c.stored});
    }
    ModCurrency::reset();
}

TEST_F(RegisterRowSaveTest, ChecksRunInOrderWithTheirMessagesAndAnswers) {
    struct Case {
        const char* name;
        std::function<void(RegisterRowSave::Row&)> change;
        QList<ScriptedUi::Answer> answers;
        qint64 person;
        qint64 account;
        Outcome outcome;
        QStringList shown;
        QStringList opened;
    };
    const QString payeeAsk = "The Payee named \"Zed\" does not exist?";
    const QString accountAsk = "The Account named \"Travel\" does not exist?";
    const QString noAccount = "You must select an account for this transaction.\r\rA transaction must move money "
                              "from from one account to another. Please select an account for this transaction.";
    const QString incompatible = "These account types are not compatible!\r\rYou cannot create a transaction "
                                 "between these two account types. Check the help documentation for more information.";
    const QString confirm = "Would you like to save the changes to this Transaction?";
    const auto payee = [](RegisterRowSave::Row& r) { r.payee = "Zed"; };
    const auto account = [](RegisterRowSave::Row& r) {
        r.accountText = "Travel";
        r.accountTag = -1;
    };
    // What Quick Add and the account editor make of the typed names; until
    // then no person or account of the name is on file to be found.
    const qint64 zed = ledger.person({.first = "Zed", .last = "Made"});
    const qint64 travel = ledger.account({.type = AccountType::Expense, .name = "Travel made"});
    // An account deleted since the row was typed: its ID names nothing.
    const qint64 deleted = ledger.account({.type = AccountType::Bank, .name = "Closed Bank"});
    file.db().execute("DELETE FROM Dorivori WHERE ID = ?", {deleted});
    file.db().commit();
    const QString accountGone = "The account of this register no longer exists; it may have been deleted.\r\rThe "
                                "transaction typed in it was not saved.";
    // Cases with two problems fix the order of the checks. A deleted register account is reported
    // before the unknown payee is asked about, and a cancelled payee question means the account
    // question never comes up. A refusal leaves the typed row alone; only "Don't Save" calls
    // restoreRow.
    const Case cases[] = {
        {"payee cancelled", payee, {"Cancel"}, -1, -1, Outcome::Refused, {payeeAsk}, {}},
        {"no person made", payee, {"Quick Add"}, -1, -1, Outcome::Refused, {payeeAsk}, {"person Zed"}},
        {"person made", payee, {"Quick Add"}, zed, -1, Outcome::Written, {payeeAsk},
         {"person Zed", QStringLiteral("put person %1").arg(zed)}},
        {"no account", [](RegisterRowSave::Row& r) { r.accountText = "Account..."; r.accountTag = 0; }, {}, -1, -1,
         Outcome::Refused, {noAccount}, {}},
        {"account declined", account, {"No"}, -1, -1, Outcome::Refused, {accountAsk}, {}},
        {"no account made", account, {"Yes"}, -1, -1, Outcome::Refused, {accountAsk}, {"account Travel"}},
        {"account made", account, {"Yes"}, -1, travel, Outcome::Written, {accountAsk},
         {"account Travel", QStringLiteral("put account %1").arg(travel)}},
        // A chosen account deleted since is a name no account has.
        {"other account deleted", [&](RegisterRowSave::Row& r) { r.accountText = "Travel"; r.accountTag = deleted; },
         {"No"}, -1, -1, Outcome::Refused, {accountAsk}, {}},
        // The register's own account deleted: never written, whatever else.
        {"register's account deleted", [&](RegisterRowSave::Row& r) { r.account = deleted; payee(r); }, {}, -1, -1,
         Outcome::AccountGone, {accountGone}, {}},
        {"payee before account", [&](RegisterRowSave::Row& r) { payee(r); account(r); }, {"Cancel"}, -1, -1,
         Outcome::Refused, {payeeAsk}, {}},
        // Names on file that the register's lists lacked are taken, never
        // offered to be made a second time.
        {"payee on file", [](RegisterRowSave::Row& r) { r.payee = "ann lee"; }, {}, -1, -1, Outcome::Written, {},
         {QStringLiteral("put person %1").arg(ann)}},
        {"account on file", [](RegisterRowSave::Row& r) { r.accountText = "LOAN"; r.accountTag = 0; }, {}, -1, -1,
         Outcome::Written, {}, {QStringLiteral("put account %1").arg(loan)}},
        {"incompatible", [&](RegisterRowSave::Row& r) { r.account = fees; r.accountType = 3; }, {}, -1, -1,
         Outcome::Refused, {incompatible}, {}},
        {"unreadable date", [](RegisterRowSave::Row& r) { r.date = "someday"; }, {}, -1, -1, Outcome::Refused,
         {ModDataDoers::UnreadableDateMessage}, {}},
        {"confirmed", nullptr, {"Save"}, -1, -1, Outcome::Written, {confirm}, {}},
        {"not saved", nullptr, {"Don't Save"}, -1, -1, Outcome::Declined, {confirm}, {"restored"}},
        {"confirmation cancelled", nullptr, {"Cancel"}, -1, -1, Outcome::Refused, {confirm}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        opened.clear();
        // Confirmation is switched by the name of the case: names beginning with "confirm" and the
        // name "not saved" turn it on. Renaming a case can therefore change what it tests.
        ModPrefs::ConfirmSavingChanges = QString(c.name).startsWith("confirm") || QString(c.name) == "not saved";
        for (const auto& a : c.answers)
            ui.answers << a;
        newPerson = c.person;
        newAccount = c.account;
        RegisterRowSave::Row row = typed();
        if (c.change)
            c.change(row);
        // Rows written by earlier cases stay in the file, so the count is compared with the one
        // just before the save.
        const qint64 before = count();
        EXPECT_EQ(save(row), c.outcome);
        EXPECT_EQ(shownTexts(), c.shown);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(count(), before + (c.outcome == Outcome::Written ? 1 : 0));
        // An answer left over means that an expected question was never asked. The list is then
        // cleared so that the leftover cannot answer a question in the next case.
        EXPECT_TRUE(ui.answers.isEmpty());
        ui.answers.clear();
    }
}

TEST_F(RegisterRowSaveTest, ACheckNumberIsConfirmedOnlyForThePayingAccount) {
    ledger.transaction({.from = bank, .to = rent, .amount = 9, .check = 12});
    file.db().commit();
    const QString used = "The check number \"12\" has already been used for this Account.";
    struct Case {
        QString num;
        QString five;
        QString seven;
        QList<ScriptedUi::Answer> answers;
        Outcome outcome;
        QStringList shown;
        QString check;
    };
    // With 5.00 in column 5 the bank pays, and it has used check 12 already, so the user is asked.
    // In column 7 the same number raises no question. The limit is tested on both sides:
    // 9007199254740991 is stored digit for digit, and one more is refused.
    const Case cases[] = {
        {"12", "5.00", "", {"Cancel"}, Outcome::Refused, {used}, {}},
        {"12", "5.00", "", {"OK"}, Outcome::Written, {used}, "12"},
        // A number with a fraction is refused, never cut to another check.
        {"12.7", "5.00", "", {}, Outcome::Refused, {"The number 12.7 is not a whole number."}, {}},
        // Money coming in pays out of Rent, an expense: never a clash.
        {"12", "", "5.00", {}, Outcome::Written, {}, "12"},
        {"1001", "", "", {}, Outcome::Written, {}, "1001"},
        // A number too large for the column is refused, never stored as 0.
        {"123456789012345678901234567890", "5.00", "", {}, Outcome::Refused,
         {"The number 123456789012345678901234567890 is too large. A number here can be at most "
          "9,007,199,254,740,991."},
         {}},
        {"9007199254740992", "", "5.00", {}, Outcome::Refused,
         {"The number 9007199254740992 is too large. A number here can be at most 9,007,199,254,740,991."}, {}},
        {"9007199254740991", "", "5.00", {}, Outcome::Written, {}, "9007199254740991"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num.toStdString());
        ui.shown.clear();
        for (const auto& a : c.answers)
            ui.answers << a;
        RegisterRowSave::Row row = typed();
        row.num = c.num;
        row.column5 = c.five;
        row.column7 = c.seven;
        const qint64 before = count();
        EXPECT_EQ(save(row), c.outcome);
        EXPECT_EQ(shownTexts(), c.shown);
        EXPECT_EQ(count(), before + (c.outcome == Outcome::Written ? 1 : 0));
        if (c.outcome == Outcome::Written) {
            EXPECT_EQ(stored("CheckNumber").last(), c.check);
        }
    }
}

TEST_F(RegisterRowSaveTest, AFailedOrVanishedWriteStoresNothingAndRecalculatesNothing) {
    const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 9});
    file.db().commit();
    const QStringList before = stored("*");
    struct Case {
        const char* name;
        QString trigger;
        qint64 id;
        bool deleted;
    };
    // An ID of -1 takes the insert path and a stored ID the update path; each trigger makes SQLite
    // abort just that statement. The ID 4242 belongs to no row, so that update finds nothing to
    // change.
    const Case cases[] = {
        {"insert", "CREATE TRIGGER refuse BEFORE INSERT ON Transactions BEGIN SELECT RAISE(ABORT, 'full'); END", -1,
         false},
        {"update", "CREATE TRIGGER refuse BEFORE UPDATE ON Transactions BEGIN SELECT RAISE(ABORT, 'full'); END", id,
         false},
        {"deleted elsewhere", {}, 4242, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        if (!c.trigger.isEmpty()) {
            // The trigger is committed on its own, so that it does not hang on the transaction of
            // the save it is meant to stop.
            file.db().execute(c.trigger);
            file.db().commit();
        }
        RegisterRowSave::Row row = typed();
        row.id = c.id;
        EXPECT_EQ(save(row), Outcome::Failed);
        EXPECT_EQ(stored("*"), before);
        EXPECT_TRUE(recalc.calls.isEmpty());
        ASSERT_EQ(ui.shown.size(), 1);
        if (c.deleted)
            EXPECT_TRUE(ui.shown.first().text.startsWith("This transaction no longer exists"));
        else
            EXPECT_TRUE(ui.shown.first().text.startsWith("Database Error"));
        // The trigger has to go before the next case creates one of the same name. IF EXISTS
        // covers the case that made none.
        file.db().execute("DROP TRIGGER IF EXISTS refuse");
        file.db().commit();
    }
}

// A row of a split transaction is never written from the register, whatever
// brought a change to it: its head and its parts keep their accounts and
// amounts, and the user is told where splits are edited.
TEST_F(RegisterRowSaveTest, ASplitIsNeverWrittenAsOneRow) {
    const qint64 head = ledger.transaction({.from = bank, .to = rent, .amount = 30, .attachedTo = LedgerBuilder::SplitHead});
    const qint64 part = ledger.transaction({.from = bank, .to = loan, .amount = 20, .attachedTo = head});
    file.db().commit();
    const QStringList before = stored("*");
    for (const qint64 id : {head, part}) {
        SCOPED_TRACE(id == head ? "its head" : "a part");
        ui.shown.clear();
        RegisterRowSave::Row row = typed();
        row.id = id;
        // 50.00 differs from both the head's 30 and the part's 20, so a write to either row would
        // show in the snapshot.
        row.column5 = "50.00";
        EXPECT_EQ(save(row), Outcome::Failed);
        EXPECT_EQ(stored("*"), before);
        EXPECT_TRUE(recalc.calls.isEmpty());
        EXPECT_EQ(ui.messages(), QStringList{"You cannot edit split transactions here!\r\rDouble click the transaction "
                                             "to edit it in a separate window."});
    }
}

// The names behind a typed payee or account could not be read (the file
// busy past the timeout, or damaged): that is no answer that the name is
// new. Nothing is offered to be made, nothing written, and the row stays as
// typed.
TEST_F(RegisterRowSaveTest, ANameThatCouldNotBeLookedUpIsNeverOfferedToBeMade) {
    struct Case {
        const char* name;
        const char* query;
        std::function<void(RegisterRowSave::Row&)> change;
        const char* told;
    };
    // Both names are on file, so offering to make them would produce duplicates. The account tag
    // of 0 makes the save look the account up by its name instead of using a chosen ID.
    const Case cases[] = {
        {"payee", "FROM People ORDER BY", [](RegisterRowSave::Row& r) { r.payee = "Ann Lee"; },
         "The person \"Ann Lee\" could not be read from the company file."},
        {"account", "FROM Dorivori ORDER BY",
         [](RegisterRowSave::Row& r) {
             r.accountText = "Loan";
             r.accountTag = 0;
         },
         "The account \"Loan\" could not be read from the company file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        opened.clear();
        RegisterRowSave::Row row = typed();
        c.change(row);
        // Only queries containing this text fail, so the rest of the save runs as usual and the
        // failure falls on the name look-up alone.
        file.db().plantFailure(db::Database::PlantedFailure{QString::fromLatin1(c.query), 5});  // SQLITE_BUSY
        EXPECT_EQ(save(row), Outcome::Failed);
        file.db().plantFailure(std::nullopt);
        EXPECT_EQ(shownTexts(),
                  QStringList{QString::fromUtf8(c.told) + "\r\rThe transaction was not saved; it stays as typed."});
        ASSERT_FALSE(ui.shown.isEmpty());
        // The text tells the user what could not be read, while the SQLite code goes into the
        // separate explanation.
        EXPECT_TRUE(ui.shown.front().explanation.startsWith("Database Error: 5")) << ui.shown.front().explanation.toStdString();
        EXPECT_EQ(opened, QStringList{});
        EXPECT_EQ(count(), 0);
    }
}

TEST_F(RegisterRowSaveTest, AnEditEndedDuringAQuestionWritesNothing) {
    ModPrefs::ConfirmSavingChanges = true;
    ui.answers << "Save";
    // True until the first dialog is shown, so the edit ends while the confirmation is open. The
    // save has to ask again after the answer: even "Save" then writes nothing, and the outcome is
    // Ended, not Declined.
    hooks.stillEditing = [this] { return ui.shown.isEmpty(); };
    EXPECT_EQ(save(typed()), Outcome::Ended);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(recalc.calls.isEmpty());
}

}  // namespace
