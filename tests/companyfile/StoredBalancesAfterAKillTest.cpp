/*
 * Plays a session that dies between two commits and checks what the following opening does about
 * it. A fixture builds a small ledger whose stored figures are current, and a table of cases then
 * runs one writer each on a new company file while the balance store refuses every figure. The
 * test compares stored with recomputed figures, checks that the stale accounts are marked, drops
 * the database and loads the same file again. Two further tests reach the repair by other ways, a
 * trigger kept in the file and a mark for the whole file. The order matters throughout: ledger
 * first, then refusal, writer, waiting for the workers, end of session, and only then an accepting
 * store.
 */
#include "OpeningFixture.h"

#include "bills/BillEntry.h"
#include "bills/PayBills.h"
#include "companion/CompanionImport.h"
#include "companion/MyBranSyncer.h"
#include "companyfile/SampleData.h"
#include "data/AccountBalances.h"
#include "data/AfterChange.h"
#include "data/BalanceCache.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/LedgerDuplicate.h"
#include "data/LedgerRemovals.h"
#include "data/NameLookups.h"
#include "data/THRcalculateAccountBalance.h"
#include "editors/AccountEditing.h"
#include "editors/HistoricalData.h"
#include "editors/PeopleMerging.h"
#include "editors/RecurredItems.h"
#include "editors/TransactionSave.h"
#include "import/BraintreeStatement.h"
#include "import/DelimitedImport.h"
#include "import/IIFImport.h"
#include "import/PayPalHistory.h"
#include "import/QIFImport.h"
#include "register/ReconciledMark.h"
#include "register/RegisterRowSave.h"
#include "settings/CompanySettingsRules.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>
#include <functional>

// Every writer whose rows change stored balances, run through its own code,
// with the session ending after the rows' commit and before the commit of the
// recomputed figures. The next opening must leave every stored balance as the
// rows give it.

namespace {

// Row ids handed from makeLedger to the cases. The two parts hang on head, and bill and expected
// are the open items that the paying cases tick.
struct Ids {
    qint64 bank = 0, card = 0, sales = 0, supplies = 0, payable = 0, receivable = 0;
    qint64 ann = 0, bob = 0;
    qint64 paid = 0, bill = 0, expected = 0, head = 0, part1 = 0, part2 = 0, recurring = 0;
};

// The cases take this class by reference from lambdas written in a derived test class, where C++
// gives no access to protected members through a base reference. The helpers they call are
// therefore public, and ui is made public again by the using line.
class StoredBalancesAfterAKillTest : public OpeningFixture {
protected:
    void SetUp() override {
        OpeningFixture::SetUp();
        // Loaded at start-up; without it every pair of accounts is refused
        // and an import writes no row.
        core().LoadAccountTypes();
        // The call returns the picker that was in place before, which TearDown needs. The lambda
        // reads target when it is asked, so a case can set it after SetUp.
        appPicker = Globals::setSelectAccountByNamePrompt([this](const QString&, int) { return target; });
    }
    // These hooks belong to the process and not to the test object. The picker lambda holds this,
    // so it has to be replaced before the fixture is destroyed, and a refusal left by a test that
    // stopped early would reach the tests after it.
    void TearDown() override {
        BalanceCache::SetStoreRefused(nullptr);
        StoredBalanceWorkers::instance().setComputation(nullptr);
        Globals::setSelectAccountByNamePrompt(appPicker);
        AfterChange::reset();
        OpeningFixture::TearDown();
    }

public:
    using OpeningFixture::ui;
    // Asks the core on each call, because the tests drop and reload the database; a reference kept
    // across OrdersDB.reset() would no longer be good.
    static db::Database& db() { return core().db(); }

    // A small ledger over two fiscal years with every stored balance current.
    Ids makeLedger() {
        Ids ids;
        ids.bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking"), .startingBalance = 40});
        ids.card = ledger.account({.type = AccountType::CreditCard, .name = QStringLiteral("Visa")});
        ids.sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
        ids.supplies = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Office Supplies")});
        ids.payable = ledger.account({.type = AccountType::DorivoriPayable, .name = QStringLiteral("Payable")});
        ids.receivable = ledger.account({.type = AccountType::DorivoriReceivable, .name = QStringLiteral("Receivable")});
        ids.ann = ledger.person({.first = QStringLiteral("Ann")});
        ids.bob = ledger.person({.first = QStringLiteral("Bob")});
        // The one row dated in 2024. The others are from 2025, so the figures have an earlier year
        // to carry forward.
        ledger.transaction({.from = ids.sales, .to = ids.bank, .amount = 300, .date = QStringLiteral("2024-05-01 00:00:00")});
        ids.paid = ledger.transaction({.from = ids.bank, .to = ids.supplies, .amount = 30, .date = QStringLiteral("2025-02-01 00:00:00"), .payee = ids.bob});
        ledger.transaction({.from = ids.bank, .to = ids.card, .amount = 20, .date = QStringLiteral("2025-02-02 00:00:00")});
        ids.bill = ledger.transaction({.from = ids.payable, .to = ids.supplies, .amount = 125, .date = QStringLiteral("2025-02-03 00:00:00")});
        ids.expected = ledger.transaction({.from = ids.receivable, .to = ids.sales, .amount = -90, .date = QStringLiteral("2025-02-04 00:00:00")});
        // The head goes in before its parts because they store its id in attachedTo. Head and
        // parts name three different accounts against the bank, so an edit of the split touches
        // several stored balances at once.
        ids.head = ledger.transaction({.from = ids.sales, .to = ids.bank, .amount = 30, .date = QStringLiteral("2025-02-05 00:00:00"), .attachedTo = LedgerBuilder::SplitHead});
        ids.part1 = ledger.transaction({.from = ids.supplies, .to = ids.bank, .amount = 5, .date = QStringLiteral("2025-02-05 00:00:00"), .attachedTo = ids.head});
        ids.part2 = ledger.transaction({.from = ids.card, .to = ids.bank, .amount = 7, .date = QStringLiteral("2025-02-05 00:00:00"), .attachedTo = ids.head});
        // The template has accounts and a memo but no amount; the recurring case passes its
        // amount, 45, itself.
        db().execute(QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, Payee, Memo, LastRecur) "
                                    "VALUES (?, ?, 0, 'rent', '2025-01-01 00:00:00')"),
                     {ids.bank, ids.supplies});
        // Has to be read before the next INSERT, which would replace the last row id.
        ids.recurring = db().lastInsertRowId();
        db().execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (2024), (2025)"));
        EXPECT_TRUE(db().commit());
        // Gives the cases their baseline. Were a figure already stale here, the later comparison
        // would blame the writer for it.
        EXPECT_TRUE(BalancesPending::RecomputeAll());
        return ids;
    }

    // Returns the full path for an importer to open. The QFile is destroyed on return, which
    // closes it and flushes the text, so the importer reads the whole content.
    QString write(const QString& name, const QString& text) const {
        QFile out(path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return out.fileName();
    }

    // Lets every run of the stored-balance workers end and its figures reach
    // the balance store, which refuses them.
    static void letTheFiguresBeRefused() {
        // Waiting ends the worker runs, and handling the events lets their results arrive on this
        // thread. A delivered result may start another run, so the sequence is repeated three
        // times.
        StoredBalanceWorkers& workers = StoredBalanceWorkers::instance();
        for (int round = 0; round < 3; ++round) {
            workers.waitForAll();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // Then the session is gone.
    static void endSession() {
        // Cancelling comes before waiting so that runs still queued need not be carried out, and
        // waiting comes before the reset so that no worker is left using the database when it
        // goes.
        StoredBalanceWorkers& workers = StoredBalanceWorkers::instance();
        workers.cancelAll();
        workers.waitForAll();
        core().OrdersDB.reset();
    }

    // The accounts whose stored figures differ from what their rows give now.
    static QVector<qint64> staleAccounts() {
        // Recomputes each account into a collecting sink and compares the result with the columns
        // in the file. Balances may differ by 1e-9 because they are doubles; the year starts are
        // text and must match exactly.
        QVector<qint64> stale;
        for (const db::Row& stored :
             db().query(QStringLiteral("SELECT ID, CurrentBalance, YearStartBalances FROM Dorivori"))) {
            const qint64 id = stored.value(QStringLiteral("ID")).toLongLong();
            BalanceCache::CollectingSink sink;
            AccountBalances::CalculateMyBalance(db(), sink, id, 0, {}, {}, {}, false, {}, -2);
            const std::vector<BalanceCache::Write> fresh = sink.take();
            // The size is tested first, so fresh[0] is not read when the calculation gave nothing.
            // An account without exactly one result counts as stale.
            if (fresh.size() != 1 ||
                std::abs(stored.value(QStringLiteral("CurrentBalance")).toDouble() - fresh[0].currentBalance) > 1e-9 ||
                stored.value(QStringLiteral("YearStartBalances")).toString() != fresh[0].yearStarts)
                stale.append(id);
        }
        return stale;
    }


    // Loads the account as stored and copies it field by field, so that a case which then changes
    // one entry saves only that difference. If loading fails, the test is marked failed and the
    // entries keep whatever loaded holds.
    static AccountEditing::Entries entriesOf(qint64 id) {
        AccountEditing::Loaded loaded;
        EXPECT_EQ(AccountEditing::load(id, loaded), AccountEditing::LoadStatus::Loaded);
        AccountEditing::Entries e;
        e.name = loaded.name;
        e.association = loaded.association;
        e.type = loaded.type;
        e.parent = loaded.parent;
        e.description = loaded.description;
        e.notes = loaded.notes;
        e.bankNo = loaded.bankNo;
        e.openingDate = loaded.openingDate;
        e.openingBalance = loaded.openingBalance;
        e.taxable = loaded.taxable;
        e.taxAccount = loaded.taxAccount;
        e.currency = loaded.currency;
        return e;
    }

    // Takes the row from the list of open items, so a case can only pay what that list offers. A
    // missing id fails the test and gives an empty row, letting the caller run on to its own
    // check.
    static PayBills::TickedRow ticked(int type, qint64 id) {
        for (const PayBills::OpenItem& item : PayBills::IRFloadtransactions(type))
            if (item.id == id) return {item.id, item.otherID, {}, item.listed};
        ADD_FAILURE() << "no open item " << id;
        return {};
    }

    // Mid-June 2025 lies after every dated row of the ledger and after the March dates the cases
    // enter.
    PinnedClock clock{2025, 6, 15, 12};
    // Dates typed as 3/1/2025 are month first here, so they mean the first of March.
    PinnedLocale locale{"en_US"};
    LedgerBuilder ledger;
    qint64 target = -1;  // the account the QIF import's picker answers
    Globals::AccountPromptPicker appPicker;  // the application's, put back after the test
};

}  // namespace

// Each case has its own company file and ledger, so no writer sees rows or marks left by another.
TEST_F(StoredBalancesAfterAKillTest, EveryWriterLeavesStoredBalancesThatTheNextOpeningPutsRight) {
    // The name is more than a label: it is looked up in the list of unchanged cases below, so
    // renaming a case means renaming it there too. act tells whether the writer reported success;
    // where a writer gives no result it returns true, and the check for stale accounts has to show
    // that rows were written.
    struct Case {
        const char* name;
        std::function<bool(StoredBalancesAfterAKillTest&, const Ids&)> act;
    };
    using T = StoredBalancesAfterAKillTest;
    const std::vector<Case> cases{
        {"IIF transactions",
         [](T& t, const Ids&) {
             // Lines beginning with an exclamation mark name the columns for the data lines that
             // follow. Here 12 is split from Checking to Office Supplies, with the accounts found
             // by the names makeLedger gave them.
             ModDataDoers::importQuickBooksFile(
                 t.write(QStringLiteral("books.iif"),
                         QStringLiteral("!TRNS\tDATE\tACCNT\n!SPL\tACCNT\tAMOUNT\tMEMO\tNAME\n!ENDTRNS\n"
                                        "TRNS\t3/1/2025\tChecking\nSPL\tOffice Supplies\t12\tpens\t\nENDTRNS\n")),
                 QString());
             return true;
         }},
        {"QIF transactions",
         [](T& t, const Ids& ids) {
             // The QIF text does not name the account it belongs to, so the picker has to have its
             // answer before the import starts. The L line names the other account.
             t.target = ids.bank;
             ModDataDoers::importQIFFile(
                 t.write(QStringLiteral("bank.qif"), QStringLiteral("!Type:Bank\nD3/1/2025\nT-12.00\nLOffice Supplies\n^\n")),
                 QString());
             return true;
         }},
        {"delimited transactions",
         [](T& t, const Ids&) {
             // Queued first, so that the answer is there when the import asks.
             t.ui.answers << QStringLiteral("OK");
             return DelimitedImport::doimporttransaction(
                        {{"Account To", "Account From", "Amount", "Date"}, {{"Office Supplies", "Checking", "12", "3/1/2025"}}},
                        {}) == DelimitedImport::Outcome::Imported;
         }},
        {"delimited accounts with opening balances",
         [](T&, const Ids&) {
             // Brings in an account and no transaction. The case is not on the unchanged list, so
             // the opening balance of 250 must by itself leave a stored figure behind.
             return DelimitedImport::doimportaccount({{"Name", "Type", "Opening Balance", "Opening Date"},
                                                     {{"Savings", "bank", "250", "1/5/2024"}}},
                                                    false) == DelimitedImport::Outcome::Imported;
         }},
        {"PayPal history",
         [](T&, const Ids& ids) {
             // The flag asks for the fee to be split off: a gross of 20.00 with a fee of 0.88
             // leaves 19.12.
             PayPalHistory::Flags flags;
             flags.splittingwithfees = true;
             return PayPalHistory::doimport({{"Mar 1, 2025", "Ann", "x", "$20.00 USD", "-$0.88 USD"}},
                                            {"Date", "Payee", "None", "Gross", "Fee"}, flags,
                                            {ids.bank, ids.sales, ids.supplies});
         }},
        {"Braintree statement",
         [](T&, const Ids& ids) {
             // The statement's dates have no year, so it is passed separately. The row adds up:
             // 105 less 2.9 is 102.10.
             return BraintreeStatement::doimport({{"03/01", "105", "2.9", "102.10"}}, "2025",
                                                 {ids.bank, ids.sales, ids.supplies});
         }},
        {"companion invoices",
         [](T&, const Ids& ids) {
             // The invoice text names no accounts, so both defaults have to be stored before it is
             // processed.
             Globals::SaveCompanySetting(QStringLiteral("BRNSYNCdefaultbank"), ids.bank);
             Globals::SaveCompanySetting(QStringLiteral("BRNSYNCdefaultincome"), ids.sales);
             MyBranSyncer sync;
             sync.ProcessInvoiceInformation(
                 QStringLiteral("<POSSIBLTRANSACTIONITEM></ID/>N1</ID/></AMOUNT/>40</AMOUNT/>"
                                "</SQLDATE/>2025-03-01 00:00:00</SQLDATE/>"),
                 QStringLiteral("03"));
             return true;
         }},
        {"companion items",
         [](T&, const Ids& ids) {
             // Only the bank comes from the settings here; the income account travels with the
             // item.
             Globals::SaveCompanySetting(QStringLiteral("BRNSYNCdefaultbank"), ids.bank);
             return CompanionImport::importItems(
                 {{QStringLiteral("</ID/>X1</ID/></AMOUNT/>15</AMOUNT/></SQLDATE/>2025-03-01 00:00:00</SQLDATE/>"), 1,
                   ids.sales}});
         }},
        {"register row insert",
         [](T&, const Ids& ids) {
             // The id stays at its default, which makes this a new row, and the two zeros say that
             // there was no earlier account or year.
             RegisterRowSave::Row row;
             row.account = ids.bank;
             row.date = QStringLiteral("3/1/2025");
             row.accountTag = ids.supplies;
             row.column5 = QStringLiteral("12.00");
             return RegisterRowSave::DoActualSave(row, 0, 0) == RegisterRowSave::Outcome::Written;
         }},
        {"register row update",
         [](T&, const Ids& ids) {
             // Moves the payment of 30 from supplies to the card and makes it 44. The former
             // account and year are passed along because supplies loses a row as well: with bank
             // and card, three accounts become stale, and each must be marked.
             RegisterRowSave::Row row;
             row.id = ids.paid;
             row.account = ids.bank;
             row.date = QStringLiteral("3/1/2025");
             row.accountTag = ids.card;
             row.column5 = QStringLiteral("44.00");
             return RegisterRowSave::DoActualSave(row, ids.supplies, 2025) == RegisterRowSave::Outcome::Written;
         }},
        {"register reconciled mark", [](T&, const Ids& ids) { return ReconciledMark::Write(ids.paid, true); }},
        {"transaction editor save: head, parts and a removed part",
         [](T&, const Ids& ids) {
             TransactionSave::Entry entry;
             entry.date = QDateTime(QDate(2025, 2, 6), QTime(0, 0));
             entry.accountTo = ids.bank;
             const auto line = [](qint64 id, double amount, qint64 account) {
                 TransactionSave::Line l;
                 l.id = id;
                 l.amount = amount;
                 l.account = account;
                 return l;
             };
             // The head goes from 30 to 40 and the first part from 5 to 6. The line with id -1 has
             // no row yet and adds 3 on the card, while the removed part takes 7 away from it, so
             // one save updates, inserts and deletes.
             entry.lines = {line(ids.head, 40, ids.sales), line(ids.part1, 6, ids.supplies), line(-1, 3, ids.card)};
             entry.removed = {ids.part2};
             entry.previousFiscalYear = 2025;
             return TransactionSave::write(entry).ok;
         }},
        {"duplicate", [](T&, const Ids& ids) { return Globals::DuplicateTransaction(ids.part1, false, false); }},
        {"removed transaction", [](T&, const Ids& ids) { return Globals::RemoveTransaction(ids.paid, false, false); }},
        {"removed account", [](T&, const Ids& ids) { return Globals::RemoveAccount(ids.card); }},
        {"bill entry",
         [](T&, const Ids& ids) {
             // A bill of 80 between payable and supplies; a result above zero counts as saved.
             BillEntry::Bill bill;
             bill.form.type = BillEntry::Payable;
             bill.form.aparAccount = ids.payable;
             bill.form.date = QStringLiteral("3/1/2025");
             bill.form.amount = QStringLiteral("80");
             bill.account = ids.supplies;
             return BillEntry::ActuallySave(bill) > 0;
         }},
        {"paying bills",
         [](T&, const Ids& ids) {
             // Pays the ledger's bill of 125 as the open list shows it, so the list must still
             // hold it at this point.
             return PayBills::PayItems(BillEntry::Payable, ids.bank, QStringLiteral("Bank"), QStringLiteral("Check"),
                                       {ticked(BillEntry::Payable, ids.bill)})
                 .ok;
         }},
        {"receiving payments",
         [](T&, const Ids& ids) {
             // The same path for the receivable side, with the row that was entered as -90.
             return PayBills::PayItems(BillEntry::Receivable, ids.bank, QStringLiteral("Bank"), QStringLiteral("Check"),
                                       {ticked(BillEntry::Receivable, ids.expected)})
                 .ok;
         }},
        {"recurring Create",
         [](T&, const Ids& ids) {
             return RecurredItems::create({{QStringLiteral("3/1/2025"), ids.recurring, QStringLiteral("45")}});
         }},
        {"account editor: opening balance",
         [](T&, const Ids& ids) {
             // Raises the opening balance from the 40 of makeLedger to 95 with no change to any
             // transaction.
             AccountEditing::Entries e = entriesOf(ids.bank);
             e.openingBalance = QStringLiteral("95");
             return AccountEditing::save(ids.bank, e).result == AccountEditing::SaveResult::Saved;
         }},
        {"account editor: opening date",
         [](T&, const Ids& ids) {
             // The new date lies after the sale of 300 in May 2024, which still counts in the
             // balance.
             AccountEditing::Entries e = entriesOf(ids.bank);
             e.openingDate = QStringLiteral("1/1/2025");
             return AccountEditing::save(ids.bank, e).result == AccountEditing::SaveResult::Saved;
         }},
        {"account editor: type",
         [](T&, const Ids& ids) {
             // No row changes, yet the case is expected to leave stale figures: the balance
             // depends on the account's type.
             AccountEditing::Entries e = entriesOf(ids.card);
             e.type = qint64(AccountType::Bank);
             return AccountEditing::save(ids.card, e).result == AccountEditing::SaveResult::Saved;
         }},
        {"account editor: parent",
         [](T&, const Ids& ids) {
             AccountEditing::Entries e = entriesOf(ids.card);
             e.parent = ids.bank;
             return AccountEditing::save(ids.card, e).result == AccountEditing::SaveResult::Saved;
         }},
        {"historical data save",
         [](T&, const Ids& ids) {
             // 2020 is neither of the ledger's two fiscal years, and the stored figures are
             // expected to stay as they were.
             HistoricalData::Entries entries;
             entries.append({HistoricalData::yearKey(2020, ids.supplies), ids.supplies, QStringLiteral("2020"), 75});
             return HistoricalData::save(entries, 1, 1, 2020);
         }},
        // The pass stores its year starts itself; their commit is the one
        // refused, which the pass reports as its own failure.
        {"fiscal-year pass",
         [](T&, const Ids&) {
             CompanySettingsRules::RunFiscalYearPass();
             return true;
         }},
        {"fiscal-year change",
         [](T&, const Ids&) {
             // The setting is saved on its own before the pass runs, so it stays when the year
             // starts are refused, and the old year starts no longer fit it. The last fiscal-year
             // case hands the date to the pass instead and leaves nothing stale.
             Globals::SaveCompanySetting(QStringLiteral("FiscalYearStartDate"),
                                         QDateTime(QDate(2000, 2, 3), QTime(0, 0)));
             CompanySettingsRules::RunFiscalYearPass();
             return true;
         }},
        {"fiscal-year change stored with its pass",
         [](T&, const Ids&) {
             CompanySettingsRules::RunFiscalYearPass(QDateTime(QDate(2000, 7, 1), QTime(0, 0)));
             return true;
         }},
        {"account editor: currency",
         [](T&, const Ids& ids) {
             AccountEditing::Entries e = entriesOf(ids.card);
             e.currency = QStringLiteral("CU-1111");
             return AccountEditing::save(ids.card, e).result == AccountEditing::SaveResult::Saved;
         }},
        {"people merge",
         [](T&, const Ids& ids) { return PeopleMerging::merge(ids.ann, {ids.bob}, QStringLiteral("Ann")); }},
        {"sample data", [](T&, const Ids&) { return SampleData::DoGenerateRandomData(); }},
    };
    // Writers whose change leaves every stored figure as it was: a pass whose
    // first month goes in with its year starts is undone whole when their store
    // is refused, this ledger has no rows to convert to a new currency, and an
    // opening date leaves no row out of a figure.
    const QStringList unchanged{QStringLiteral("register reconciled mark"), QStringLiteral("account editor: parent"),
                                QStringLiteral("account editor: opening date"),
                                QStringLiteral("historical data save"), QStringLiteral("fiscal-year pass"),
                                QStringLiteral("fiscal-year change stored with its pass"),
                                QStringLiteral("account editor: currency"), QStringLiteral("people merge")};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = makeCompany(QStringLiteral("Writer %1.rudo").arg(++n));
        // An ASSERT, because without an open database the rest of the loop could not run.
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        const Ids ids = makeLedger();
        // Clears the account the QIF case may have set, so that no later case gets an answer from
        // the picker by accident.
        target = -1;
        // Must follow makeLedger, whose own recomputation has to be stored.
        BalanceCache::SetStoreRefused([] { return true; });
        // The writer has to report success although its figures are refused: its rows are
        // committed, and only the derived figures are missing.
        EXPECT_TRUE(c.act(*this, ids));
        letTheFiguresBeRefused();
        // The refused store really left figures behind the rows, each on the
        // list of accounts owed.
        const QVector<qint64> stale = staleAccounts();
        const QVector<qint64> owed = BalancesPending::MarkedAccounts(db());
        // Checks both ways. A writer that should leave stale figures and leaves none fails here
        // too, since the reopening would then have nothing to repair and the case would prove
        // nothing.
        EXPECT_EQ(stale.isEmpty(), unchanged.contains(QLatin1String(c.name)));
        // Only stale accounts need a mark. A marked account that is current is allowed, and costs
        // no more than a recomputation.
        for (const qint64 id : stale)
            EXPECT_TRUE(owed.contains(id)) << "account " << id;
        // The workers end while the store still refuses. With the order turned round, a late
        // figure could be stored and hide the gap that the next opening is meant to close.
        endSession();
        BalanceCache::SetStoreRefused(nullptr);

        // Drops what the writer and the refusal reported, so that the check below sees only
        // messages of the reopening.
        ui.shown.clear();
        // This load does the repair. It has to be silent, leave no transaction open and clear the
        // mark.
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        EXPECT_TRUE(ui.messages().isEmpty());
        EXPECT_FALSE(db().inTransaction());
        EXPECT_FALSE(BalancesPending::IsMarked());
        expectEveryStoredBalanceCurrent();
        core().OrdersDB.reset();
    }
}

// The commit of the recomputed figures fails for real after the rows were
// committed; an opening whose own repair fails says so and keeps the mark,
// and the next one puts the balances right.
TEST_F(StoredBalancesAfterAKillTest, AFailedBalancesCommitIsRepairedByTheNextOpening) {
    const QString file = makeCompany(QStringLiteral("Full.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    const Ids ids = makeLedger();
    // Stands in for a full disk. It fires only on an update of CurrentBalance, so the new
    // transaction row commits and the figures after it fail. Being part of the file, it also stops
    // the repair at the next opening, which a hook in the process would do less faithfully.
    db().execute(QStringLiteral("CREATE TRIGGER full BEFORE UPDATE OF CurrentBalance ON Dorivori "
                                "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    ASSERT_TRUE(db().commit());

    RegisterRowSave::Row row;
    row.account = ids.bank;
    row.date = QStringLiteral("3/1/2025");
    row.accountTag = ids.supplies;
    row.column5 = QStringLiteral("12.00");
    ASSERT_EQ(RegisterRowSave::DoActualSave(row, 0, 0), RegisterRowSave::Outcome::Written);
    // The failure happens in a worker; its message reaches the ui only once the events have been
    // handled.
    StoredBalanceWorkers::instance().waitForAll();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(ui.messages().filter(QStringLiteral("full")).isEmpty());
    EXPECT_FALSE(db().inTransaction());
    core().OrdersDB.reset();

    // Still full: the repair is reported and the accounts stay marked.
    ui.shown.clear();
    // Set to zero so that the check after loading counts this opening alone: the progress display
    // appears once and is gone again although the repair failed.
    ui.progressShown = 0;
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    EXPECT_EQ(ui.progressShown, 1);
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_FALSE(ui.messages().filter(QStringLiteral("full")).isEmpty());
    EXPECT_FALSE(db().inTransaction());
    // Exactly the two accounts of the new row, in the order of their creation. The failed repair
    // neither drops a mark nor adds other accounts.
    EXPECT_EQ(BalancesPending::MarkedAccounts(db()), (QVector<qint64>{ids.bank, ids.supplies}));
    // Committed before the session is dropped, since an uncommitted DROP would be rolled back and
    // the next repair would fail again.
    db().execute(QStringLiteral("DROP TRIGGER full"));
    ASSERT_TRUE(db().commit());
    core().OrdersDB.reset();

    ui.shown.clear();
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_FALSE(BalancesPending::IsMarked());
    expectEveryStoredBalanceCurrent();
}

// A file written before accounts were listed carries the whole-file mark; an
// opening still recomputes every account and clears it.
TEST_F(StoredBalancesAfterAKillTest, TheWholeFileMarkOfAnOlderFileIsStillRepaired) {
    const QString file = makeCompany(QStringLiteral("Old.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    const Ids ids = makeLedger();
    // Spoils two accounts directly, without a writer, so neither is listed by itself. Only the
    // mark set next can lead the opening to them.
    db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 1, YearStartBalances = '' WHERE ID IN (?, ?)"),
                 {ids.bank, ids.sales});
    Globals::WriteCompanySetting(db(), BalancesPending::kSettingName, true);
    // Puts the wrong figures and the mark into the file together; the reset would otherwise lose
    // them.
    ASSERT_TRUE(db().commit());
    core().OrdersDB.reset();

    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    EXPECT_FALSE(BalancesPending::IsMarked());
    expectEveryStoredBalanceCurrent();
}
