/*
 * Runs companion replies through MyBranSyncer and checks what ends up in the company file, in the
 * currency table and on the scripted UI. The first tests call the processing methods directly; the
 * later ones connect a link and send framed replies from the fake companion, which adds the
 * reading under a waiting window. Running through them is one rule: a reply that is refused,
 * cancelled or left without its company writes nothing and leaves no transaction open. The
 * installed UI, the open company and the currency table are shared by the whole process, so a test
 * that swaps one has to put it back.
 */
#include "CompanionFixture.h"

#include "app/ui/QtUiService.h"
#include "base/AppServices.h"
#include "base/OpenCompany.h"
#include "companion/CompanionImport.h"
#include "data/AccountType.h"
#include "settings/ui/WinProcessYears.h"
#include "support/AsideGate.h"
#include "support/LedgerBuilder.h"
#include "support/Waits.h"
#include "support/ui/HeldWork.h"

#include <optional>

namespace {

// Invoice items have one unnumbered head in front and none behind, unlike the numbered entries of
// the other lists.
QString invoice(const QString& fields) { return QStringLiteral("<POSSIBLTRANSACTIONITEM>") + fields; }

// The columns of one transaction that the tests compare, in the order in which rowFor selects
// them.
struct Written {
    qint64 from;
    qint64 to;
    QString date;
    qint64 year;
    double amount;
    double rate;
    qint64 payee;
    QString memo;
};

// Gives no value when the ID occurs twice as well as when it does not occur, so an invoice written
// double fails the test like one not written.
std::optional<Written> rowFor(db::Database& db, const QString& id) {
    const auto rows = db.query(QStringLiteral("SELECT AccountFrom, AccountTo, DateCreated, FiscalYear, Amount, "
                                              "ExchangeRate, Payee, Memo FROM Transactions WHERE BrannoscopeID = ?"),
                               {id});
    if (rows.size() != 1)
        return std::nullopt;
    // The indexes follow the order of the SELECT above; a column added there has to be added here
    // and in Written.
    const auto& v = rows.front().values;
    return Written{v[0].toLongLong(), v[1].toLongLong(), v[2].toString(), v[3].toLongLong(),
                   v[4].toDouble(),   v[5].toDouble(),   v[6].toLongLong(), v[7].toString()};
}

// A table name cannot be a bound parameter, so it is joined into the statement; the callers pass
// literals.
qint64 count(db::Database& db, const char* table) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).toLongLong();
}

// Makes the company file refuse the insert of one companion ID.
void refuseInsertOf(db::Database& db, const char* table, const char* id) {
    // The refused ID is a bound value in a table of its own: a trigger's
    // text takes no parameters.
    ASSERT_TRUE(db.executeScript(QStringLiteral("CREATE TABLE IF NOT EXISTS RefusedIds (id TEXT)")));
    db.execute(QStringLiteral("INSERT INTO RefusedIds (id) VALUES (?)"), {QString::fromLatin1(id)});
    // In SQLite, ABORT undoes the failing statement but leaves the transaction around it open with
    // its earlier rows. Undoing those rows is therefore left to the import, which is what the test
    // looks at.
    ASSERT_TRUE(db.executeScript(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.BrannoscopeID IN "
                                                "(SELECT id FROM RefusedIds) BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                                     .arg(QString::fromLatin1(table))));
    // Committed here so that the import's rollback does not take the trigger with it, and so that
    // a transaction found open later is the import's own.
    db.commit();
}

}  // namespace

// Adds to the fixture a small ledger that invoices can be booked in: a bank, an income and a
// receivable account, a client the companion knows as CL1, and two currencies with CU-1 as the
// default. The member sync is not connected and serves for direct calls, while the inherited link
// is the one that talks to the fake companion.
class CompanionSyncTest : public CompanionFixture {
protected:
    void SetUp() override {
        CompanionFixture::SetUp();
        bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
        income = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Services")});
        receivable = ledger.account(AccountType::DorivoriReceivable);
        client = ledger.person({.first = QStringLiteral("Ann")});
        file.db().execute(QStringLiteral("UPDATE People SET BrannoscopeID = 'CL1' WHERE ID = ?"), {client});
        // Ends the setup's transaction, since the tests check that none is open after an import.
        file.db().commit();
        setting("BRNSYNCdefaultbank", bank);
        setting("BRNSYNCdefaultincome", income);
        // The first four columns are the ID, the sign, the code and the rate, the order in which a
        // currency reply's fields are stored too.
        ModCurrency::setcurrencies({{"CU-1", "$", "USD", "1", "", "", ""}, {"CU-2", "€", "EUR", "1.5", "", "", ""}});
        ModCurrency::setdefaultcurrency(QStringLiteral("CU-1"));
        AppServices::instance().IRFLoadTransactions = [this] { ++registerReloads; };
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to be cleared before the fixture is destroyed.
        AppServices::instance().IRFLoadTransactions = nullptr;
        CompanionFixture::TearDown();
    }
    // Plants an invoice imported earlier. The amount 7 and the memo show whether a later reply
    // rewrote the row, and the check number 88, which the invoices sent here do not carry, shows
    // whether it is still the same row. Returns the row's ID.
    qint64 known(const char* id, qint64 to) {
        const qint64 row = ledger.transaction({.from = income, .to = to, .amount = 7, .memo = QStringLiteral("old")});
        file.db().execute(QStringLiteral("UPDATE Transactions SET BrannoscopeID = ?, CheckNumber = 88 WHERE ID = ?"),
                          {QString::fromLatin1(id), row});
        file.db().commit();
        return row;
    }

    LedgerBuilder ledger;
    qint64 bank = 0;
    qint64 income = 0;
    qint64 receivable = 0;
    qint64 client = 0;
    int registerReloads = 0;
    MyBranSyncer sync;
};

TEST_F(CompanionSyncTest, InvoiceAccountsDatesAndRates) {
    // The moment the fixture's clock is pinned to; an invoice without a usable date gets it, time
    // included.
    const QString now = QStringLiteral("2026-03-14 09:30:00");
    // Only yes, in any case, counts as paid; Y and true do not. A paid invoice goes to the bank
    // and takes the paid date, then the invoice date, then now. An unpaid one goes to the
    // receivable and ignores a paid date: the Y case sends 2026-02-01 and still gets now. The rate
    // is 1 for the default currency, whatever rate is sent and however the ID is cased, and the
    // sent rate for another currency.
    const struct {
        const char* code;
        const char* fields;
        bool toBank;
        QString date;
        double rate;
        bool withPayee;
    } cases[] = {
        {"03", "</SQLDATEFROM/>2026-01-05</SQLDATEFROM/></PAYEEID/>CL1</PAYEEID/>", false, "2026-01-05 00:00:00", 1, true},
        {"03", "</PAID/>YES</PAID/></SQLDATEFROM/>2026-01-05</SQLDATEFROM/></SQLDATEPAID/>2026-02-01</SQLDATEPAID/>",
         true, "2026-02-01 00:00:00", 1, false},
        {"04", "</PAID/>yes</PAID/></SQLDATEFROM/>2026-01-05</SQLDATEFROM/>", true, "2026-01-05 00:00:00", 1, false},
        {"04", "</PAID/>Yes</PAID/>", true, now, 1, false},
        {"03", "</PAID/>Y</PAID/></SQLDATEPAID/>2026-02-01</SQLDATEPAID/>", false, now, 1, false},
        {"03", "</PAID/>true</PAID/></CURRENCY/>cu-1</CURRENCY/></ITEMEXCHANGE/>1.25</ITEMEXCHANGE/>", false, now, 1,
         false},
        {"03", "</CURRENCY/>CU-2</CURRENCY/></ITEMEXCHANGE/>1.25</ITEMEXCHANGE/>", false, now, 1.25, false},
        // No rate sent: none kept while rates are not kept per item.
        {"03", "</CURRENCY/>CU-2</CURRENCY/>", false, now, 0, false},
        {"03", "</PAYEEID/>CL-nobody</PAYEEID/>", false, now, 1, false},
    };
    int n = 0;
    QString payload;
    for (const auto& c : cases)
        payload += invoice(QStringLiteral("</ID/>I%1</ID/></AMOUNT/>-40</AMOUNT/></MEMO/>m%1</MEMO/>").arg(n++) +
                           QString::fromUtf8(c.fields));
    // Text before the first head is an item too; empty pieces are skipped.
    payload = QStringLiteral("</ID/>I-first</ID/></AMOUNT/>3</AMOUNT/>") + payload + QStringLiteral("<POSSIBLTRANSACTIONITEM>");
    // The items go in as one reply, so that the single total and the single register reload can be
    // checked below.
    sync.ProcessInvoiceInformation(payload, QStringLiteral("03"));
    n = 0;
    for (const auto& c : cases) {
        const auto row = rowFor(file.db(), QStringLiteral("I%1").arg(n));
        ASSERT_TRUE(row) << n;
        EXPECT_EQ(row->from, income) << n;
        EXPECT_EQ(row->to, c.toBank ? bank : receivable) << n;
        EXPECT_EQ(row->date, c.date) << n;
        // The fiscal year expected is the year of the date that was chosen, so 2026-02-01 gives
        // 2026.
        EXPECT_EQ(row->year, c.date.left(4).toLongLong()) << n;
        EXPECT_DOUBLE_EQ(row->amount, -40) << n;
        EXPECT_DOUBLE_EQ(row->rate, c.rate) << n;
        // An invoice without a payee and one whose payee is not in the file are both written, with
        // -1.
        EXPECT_EQ(row->payee, c.withPayee ? client : -1) << n;
        EXPECT_EQ(row->memo, QStringLiteral("m%1").arg(n)) << n;
        ++n;
    }
    EXPECT_TRUE(rowFor(file.db(), QStringLiteral("I-first")));
    EXPECT_FALSE(file.db().inTransaction());
    // Reloaded once for the reply, not once for each row.
    EXPECT_EQ(registerReloads, 1);
    // Nine cases and the item before the first head make ten; the lone head at the end adds none.
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Brannoscope Import Complete!\r\r10 new invoice(s) imported to "
                                                        "AR.\r0 existing invoice transaction(s) updated.")});
}

// A known invoice changes under one combination: code 04, the reply says paid, and the row still
// sits on the receivable. K1 meets it, K2 is on the bank already and K3 is unpaid.
TEST_F(CompanionSyncTest, KnownInvoicesAreNeverAddedAndMovedOnlyWhenPaidOffTheReceivable) {
    const qint64 onReceivable = known("K1", receivable);
    const qint64 onBank = known("K2", bank);
    const qint64 unpaid = known("K3", receivable);
    const QString payload = invoice(QStringLiteral("</ID/>K1</ID/></PAID/>YES</PAID/></AMOUNT/>9</AMOUNT/>"
                                                   "</SQLDATEPAID/>2026-02-01</SQLDATEPAID/>")) +
                            invoice(QStringLiteral("</ID/>K2</ID/></PAID/>YES</PAID/></AMOUNT/>9</AMOUNT/>")) +
                            invoice(QStringLiteral("</ID/>K3</ID/></AMOUNT/>99</AMOUNT/>"));
    struct Case {
        const char* code;
        qint64 k1To;
        int updated;
    };
    // The order matters. Code 03 runs first and must leave K1 on the receivable, or there would be
    // nothing left for code 04 to move.
    for (const Case& c : {Case{"03", receivable, 0}, Case{"04", bank, 1}}) {
        // Without this the first message found below would be that of the previous run.
        ui.shown.clear();
        sync.ProcessInvoiceInformation(payload, QString::fromLatin1(c.code));
        // The count stays at the three planted rows, so no known ID was added a second time.
        EXPECT_EQ(count(file.db(), "Transactions"), 3) << c.code;
        const auto k1 = rowFor(file.db(), QStringLiteral("K1"));
        EXPECT_EQ(k1->to, c.k1To) << c.code;
        EXPECT_EQ(ui.messages().value(0).contains(QStringLiteral("\r%1 existing").arg(c.updated)), true) << c.code;
    }
    // The same row, rewritten; what the invoice does not carry stays.
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT CheckNumber FROM Transactions WHERE ID = ?"), {onReceivable}),
              QVariant(qint64(88)));
    EXPECT_EQ(rowFor(file.db(), QStringLiteral("K1"))->date, QStringLiteral("2026-02-01 00:00:00"));
    // The reply sent 9 for K2 and 99 for K3; both keep the planted 7.
    EXPECT_DOUBLE_EQ(rowFor(file.db(), QStringLiteral("K2"))->amount, 7);
    EXPECT_DOUBLE_EQ(rowFor(file.db(), QStringLiteral("K3"))->amount, 7);
    (void)onBank;
    (void)unpaid;
}

// A run is written whole or not at all, whether it fails on its settings, on a value in the reply
// or on a row the file turns down. Each failure gives one message and no register reload.
TEST_F(CompanionSyncTest, InvoiceRunsThatCannotBeWrittenWriteNothing) {
    // The unpaid N1 stands before the paid N2, so trouble that concerns N2 alone still has to
    // leave N1 unwritten.
    const QString twoInvoices = invoice(QStringLiteral("</ID/>N1</ID/></AMOUNT/>5</AMOUNT/>")) +
                                invoice(QStringLiteral("</ID/>N2</ID/></PAID/>yes</PAID/></AMOUNT/>6</AMOUNT/>"));
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString payload;
        QString message;  // the start of the one message
    };
    // The refusing trigger stands last because it stays in the file: in any case after it, N2
    // would be refused again.
    const Case cases[] = {
        {"no income account", [this] { setting("BRNSYNCdefaultincome", qint64(0)); }, twoInvoices,
         QStringLiteral("The default Income Account could not be loaded!\r\rPlease modify this setting")},
        {"income account gone", [this] { setting("BRNSYNCdefaultincome", qint64(9999)); }, twoInvoices,
         QStringLiteral("The default Income Account could not be loaded!")},
        {"no bank for a paid invoice", [this] { setting("BRNSYNCdefaultbank", qint64(0)); }, twoInvoices,
         QStringLiteral("The default Bank Account could not be loaded!")},
        {"an unreadable date", [] {},
         twoInvoices + invoice(QStringLiteral("</ID/>N3</ID/></SQLDATEFROM/>soon</SQLDATEFROM/>")),
         QStringLiteral("The reply from Brannoscope could not be read")},
        {"the file refuses the second row", [this] { refuseInsertOf(file.db(), "Transactions", "N2"); }, twoInvoices,
         QStringLiteral("Database Error")},
    };
    for (const Case& c : cases) {
        // Both defaults are set again before each case, since the cases before it may have cleared
        // one.
        setting("BRNSYNCdefaultbank", bank);
        setting("BRNSYNCdefaultincome", income);
        c.arrange();
        ui.shown.clear();
        registerReloads = 0;
        sync.ProcessInvoiceInformation(c.payload, QStringLiteral("03"));
        EXPECT_EQ(count(file.db(), "Transactions"), 0) << c.what;
        EXPECT_FALSE(file.db().inTransaction()) << c.what;
        ASSERT_EQ(ui.messages().size(), 1) << c.what;
        EXPECT_TRUE(ui.messages()[0].startsWith(c.message)) << c.what << ": " << ui.messages()[0].toStdString();
        EXPECT_EQ(registerReloads, 0) << c.what;
    }
}

TEST_F(CompanionSyncTest, MissingReceivableAccountsAreMadeFirst) {
    // Type 5 is the receivable account made in SetUp.
    file.db().execute(QStringLiteral("DELETE FROM Dorivori WHERE Type = 5"));
    file.db().commit();
    // The program adds the receivable and payable accounts when it can.
    sync.ProcessInvoiceInformation(invoice(QStringLiteral("</ID/>N1</ID/>")), QStringLiteral("03"));
    // One account of each type, 5 and 6: the import made the payable account along with the
    // receivable it needed.
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Type IN (5, 6)")).toLongLong(), 2);
    EXPECT_EQ(count(file.db(), "Transactions"), 1);
}

// A currency reply is taken only while the update source is 1. Then it replaces the table as a
// whole, in memory and in the stored setting, and uses up the request from the company setup.
TEST_F(CompanionSyncTest, CurrencyRepliesReplaceTheTableOnlyWhenTakenFromTheCompanion) {
    // Number 2 is not there, so the blocks 10 and 3 are left out and two currencies remain. The
    // rate of CU-7 has no closing tag and runs to the end of its own block, which still gives 0.8.
    const QByteArray payload = QStringLiteral(
                                   "<CURRENCY0></ID/>CU-1</ID/></CHAR/>€</CHAR/></ONLINEID/>EUR</ONLINEID/>"
                                   "</EXCHANGE/>1</EXCHANGE/><CURRENCY0>"
                                   "<CURRENCY1></ID/>CU-7</ID/></EXCHANGE/>0.8<CURRENCY1>"
                                   "<CURRENCY10></ID/>CU-10</ID/><CURRENCY10>"
                                   "<CURRENCY3></ID/>CU-3</ID/><CURRENCY3>")
                                   .toUtf8();
    const QList<QStringList> before = ModCurrency::currencies();
    int listReloads = 0;
    CompanionSeams::instance().loadcurrencylistbox = [&] { ++listReloads; };
    for (int source : {0, 2}) {
        ModCurrency::setupdatecurrenciesfrom(source);
        // Set anew for each source, to see that an ignored reply does not use up the pending
        // request.
        sync.ForMyCompanySetup = true;
        sync.UpdateCurrenciesFromData(payload);
        EXPECT_EQ(ModCurrency::currencies(), before);
        EXPECT_TRUE(sync.ForMyCompanySetup);
    }
    EXPECT_FALSE(Globals::GetCompanySetting(QStringLiteral("CURRENCIESSTRING"), QStringLiteral("string"), 0)
                     .toString()
                     .contains(QStringLiteral("CU-7")));
    ModCurrency::setupdatecurrenciesfrom(1);
    sync.UpdateCurrenciesFromData(payload);
    const QList<QStringList> after = ModCurrency::currencies();
    ASSERT_EQ(after.size(), 2);
    // CU-1 was there before with the dollar sign; the same ID now has the values from the reply.
    EXPECT_EQ(after[0], (QStringList{"CU-1", "€", "EUR", "1", "", "", ""}));
    EXPECT_EQ(after[1].mid(0, 4), (QStringList{"CU-7", "", "", "0.8"}));
    // The list was refilled once because the setup had asked for it, and the request is cleared
    // with it.
    EXPECT_EQ(listReloads, 1);
    EXPECT_FALSE(sync.ForMyCompanySetup);
    EXPECT_FALSE(file.db().inTransaction());
    EXPECT_TRUE(Globals::GetCompanySetting(QStringLiteral("CURRENCIESSTRING"), QStringLiteral("string"), 0)
                    .toString()
                    .contains(QStringLiteral("CU-7")));
    // Without blocks the table stays; the list is refilled only when asked.
    sync.UpdateCurrenciesFromData("nothing");
    // Neither the table nor the list changes here: the text has no block, and the request was used
    // up by the reply before.
    EXPECT_EQ(ModCurrency::currencies(), after);
    EXPECT_EQ(listReloads, 1);
}

// A rate beyond the bounds of a rate refuses the whole table, with a message.
TEST_F(CompanionSyncTest, ACurrencyReplyWithARateOutOfRangeIsRefusedWhole) {
    ModCurrency::setupdatecurrenciesfrom(1);
    const QList<QStringList> before = ModCurrency::currencies();
    // One rate above the upper bound, one below the lower and one that is no number. The first
    // block is good in each reply, so taking it alone would already be a fault that the comparison
    // with the table shows.
    for (const char* rate : {"2000000000", "0.0000001", "x"}) {
        ui.shown.clear();
        sync.UpdateCurrenciesFromData(QStringLiteral("<CURRENCY0></ID/>CU-1</ID/></EXCHANGE/>1</EXCHANGE/><CURRENCY0>"
                                                     "<CURRENCY1></ID/>CU-7</ID/></EXCHANGE/>%1</EXCHANGE/><CURRENCY1>")
                                          .arg(QLatin1String(rate))
                                          .toUtf8());
        EXPECT_EQ(ModCurrency::currencies(), before) << rate;
        ASSERT_EQ(ui.messages().size(), 1) << rate;
        // The message ends with the ID of the currency at fault.
        EXPECT_TRUE(ui.messages()[0].endsWith(QStringLiteral(" CU-7"))) << ui.messages()[0].toStdString();
    }
}

namespace {

// The real waiting window, with the messages recorded rather than shown.
class RecordingQtUi : public QtUiService {
public:
    // Takes the place of the installed UI for as long as it lives and puts the given one back when
    // destroyed, so that one has to outlive it.
    explicit RecordingQtUi(UiService& back) : back_(back) { Ui::install(this); }
    ~RecordingQtUi() override { Ui::install(&back_); }
    void message(const QString& text, const QString&) override { told << text; }
    QStringList told;

private:
    UiService& back_;
};

}  // namespace

// An invoice reply from the companion is written in slices aside: while a
// row is held in flight, the waiting window is up and its wheel turns, a
// reply that arrives meanwhile waits its turn, and Cancel undoes the whole
// reply's writing (the known invoice it updated first too) and tells
// nothing. On the old code the invoices were written on the main thread
// with no window: the gate never held.
TEST_F(CompanionSyncTest, TheWaitingWindowTurnsWhileAnInvoiceIsHeldAndCancelUndoesTheWholeReply) {
    const qint64 k1 = known("K1", receivable);
    // Counts the planted K1, so the comparison after Cancel shows that no new row stayed.
    const qint64 rowsBefore = count(file.db(), "Transactions");
    connected(QStringLiteral("04-INVOICES"));
    RecordingQtUi qt(ui);
    // The fixture pins the waiting window to never; here it has to come up by the real clock while
    // the row is held.
    const PinnedMoment byTheClock(PinnedMoment::ByTheClock);
    HeldWork held;
    qsizetype shownWhileHeld = -1;
    // The gate waits for an INSERT. K1 stands first in the reply and is updated, not inserted, so
    // its change is already made when N1 is held, and Cancel has something to undo.
    AsideGate gate(file.db(), QStringLiteral("INSERT INTO Transactions"), [&] {
        // Sent from within the held work, so that the second reply arrives while the first is
        // surely unfinished.
        companion.send(FakeCompanion::reply("DEBTCREDITTYPES", "<DCTYPE0>Design//////////T1//////////2<DCTYPE0>"));
        shownWhileHeld = shown.size();
        held.watch(gate);
    });
    companion.send(FakeCompanion::reply(
        "04-INVOICES", "<POSSIBLTRANSACTIONITEM></ID/>K1</ID/></PAID/>YES</PAID/></AMOUNT/>9</AMOUNT/>"
                       "<POSSIBLTRANSACTIONITEM></ID/>N1</ID/></AMOUNT/>5</AMOUNT/>"
                       "<POSSIBLTRANSACTIONITEM></ID/>N2</ID/></PAID/>yes</PAID/></AMOUNT/>6</AMOUNT/>"));
    // A shown import window ends the wait too, so a second reply that overtakes the first fails
    // the checks below and not the timeout.
    ASSERT_TRUE(waitForWork([&] { return gate.held() && (held.clicked || !shown.isEmpty()); }));
    EXPECT_TRUE(held.turned) << "the wheel turned while the row was held";
    EXPECT_TRUE(held.clicked);
    // The second reply reaches the import window once the first is done with, so its arrival marks
    // the end of the cancelled run.
    ASSERT_TRUE(waitForWork([&] {
        return !shown.isEmpty() && (!WinProcessYears::existing() || !WinProcessYears::existing()->isVisible());
    }));
    EXPECT_EQ(shownWhileHeld, 0) << "the second reply waited for the first";
    // Cancel dropped the first reply alone; the one that waited was still handled.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_FALSE(file.db().inTransaction());
    EXPECT_EQ(count(file.db(), "Transactions"), rowsBefore) << "undone whole";
    const auto k1Row = rowFor(file.db(), QStringLiteral("K1"));
    ASSERT_TRUE(k1Row);
    // Back on the receivable with the planted amount, although its update had gone before the held
    // insert.
    EXPECT_EQ(k1Row->to, receivable);
    EXPECT_DOUBLE_EQ(k1Row->amount, 7);
    EXPECT_TRUE(qt.told.isEmpty()) << qt.told.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(registerReloads, 0);
    (void)k1;
}

namespace {

// Notes, with each message, whether a waiting window was up when it was told.
class WindowedUi : public ScriptedUi {
public:
    void message(const QString& text, const QString& explanation) override {
        // Noted before the message is passed on, so the value is that of the moment the import
        // spoke.
        toldWhileWaiting << progressVisible;
        ScriptedUi::message(text, explanation);
    }
    QList<bool> toldWhileWaiting;
};

}  // namespace

// The same reply let run: read under the reading's window, written under
// it, and the totals told once the window is gone, with the results of a
// sync without windows.
TEST_F(CompanionSyncTest, AnInvoiceReplyIsWrittenUnderItsWindowAndItsTotalsToldOnceItIsGone) {
    known("K1", receivable);
    connected(QStringLiteral("04-INVOICES"));
    // The fixture's seam is put back once this one is gone.
    struct Back {
        // Declared before the UI that replaces the fixture's, and so destroyed after it, since
        // locals go in reverse order. Declared the other way round, it would reinstall the
        // fixture's UI too early.
        UiService& ui;
        ~Back() { Ui::install(&ui); }
    } back{ui};
    WindowedUi windowed;
    // Brings the window up at once, however short the run.
    const PinnedMoment always(PinnedMoment::Always);
    companion.send(FakeCompanion::reply(
        "04-INVOICES", "<POSSIBLTRANSACTIONITEM></ID/>K1</ID/></PAID/>YES</PAID/></AMOUNT/>9</AMOUNT/>"
                       "<POSSIBLTRANSACTIONITEM></ID/>N1</ID/></AMOUNT/>5</AMOUNT/>"
                       "<POSSIBLTRANSACTIONITEM></ID/>N2</ID/></PAID/>yes</PAID/></AMOUNT/>6</AMOUNT/>"));
    ASSERT_TRUE(waitForWork([&] { return !windowed.messages().isEmpty(); }));
    // One window: the writing goes on in the reading's.
    QStringList windows;
    // Keeps the windows and their steps apart from the messages that the scripted UI records in
    // the same list.
    for (const auto& s : windowed.shown)
        if (s.kind.startsWith(QStringLiteral("progress")))
            windows << s.kind + QLatin1Char(' ') + s.explanation;
    // One entry opens a window and the other is a step in it, so the user sees a single window
    // from the reading to the end of the writing.
    EXPECT_EQ(windows, (QStringList{QStringLiteral("progress Reading the reply from Brannoscope..."),
                                    QStringLiteral("progress step Importing invoices:")}));
    // N1 and N2 are the new ones, K1 the updated one.
    EXPECT_EQ(windowed.messages(),
              QStringList{QStringLiteral("Brannoscope Import Complete!\r\r2 new invoice(s) imported to AR.\r1 existing "
                                         "invoice transaction(s) updated.")});
    EXPECT_EQ(windowed.toldWhileWaiting, QList<bool>{false});
    EXPECT_EQ(count(file.db(), "Transactions"), 3);
    // K1 and N2 are sent as paid and land on the bank; N1 is not and stays on the receivable.
    EXPECT_EQ(rowFor(file.db(), QStringLiteral("K1"))->to, bank);
    EXPECT_EQ(rowFor(file.db(), QStringLiteral("N1"))->to, receivable);
    EXPECT_EQ(rowFor(file.db(), QStringLiteral("N2"))->to, bank);
    EXPECT_EQ(registerReloads, 1);
    EXPECT_FALSE(file.db().inTransaction());
}

// Cancel on the reading's window drops the reply whole, whatever its kind:
// nothing shown, written, stored or told, and the link takes the same reply
// again once Cancel is not pressed. On the old code no reply was read under
// a window: each reached the import window or the file.
TEST_F(CompanionSyncTest, CancelWhileAReplyIsReadDropsIt) {
    // With another source the currency reply would be ignored in any case, and the cancelled half
    // would prove nothing for it.
    ModCurrency::setupdatecurrenciesfrom(1);
    const QList<QStringList> currenciesBefore = ModCurrency::currencies();
    // Reads the table as stored in the company's settings, which can differ from the one in memory
    // if only one of them is written.
    const auto storedTable = [] {
        return Globals::GetCompanySetting(QStringLiteral("CURRENCIESSTRING"), QStringLiteral("string"), 0).toString();
    };
    struct Case {
        const char* kind;
        const char* payload;
        // Run after the second sending. It shows that the same payload does have an effect, so
        // that the emptiness after Cancel comes from Cancel and not from a reply nobody would have
        // taken.
        std::function<bool()> taken;  // the reply's effect, once let through
    };
    const std::vector<Case> cases{
        {"02-DEBTS", "<POSSIBLTRANSACTIONITEM0></ID/>DB1</ID/></AMOUNT/>4</AMOUNT/><POSSIBLTRANSACTIONITEM0>",
         [&] { return shown.size() == 1 && shown[0].dataType == 1 && shown[0].importMode == 2 && shown[0].rows == 1; }},
        {"02-PAYMENTS", "<POSSIBLTRANSACTIONITEM0></ID/>PY1</ID/><POSSIBLTRANSACTIONITEM0>",
         [&] { return shown.size() == 1 && shown[0].dataType == 2 && shown[0].rows == 1; }},
        {"DEBTCREDITTYPES", "<DCTYPE0>Design//////////T1//////////2<DCTYPE0>",
         [&] { return shown.size() == 1 && shown[0].importMode == -1 && shown[0].rows == 1; }},
        {"CLIENTCONTACTS", "<CLIENTCONTACT0></ID/>CL9</ID/><CLIENTCONTACT0>",
         [&] { return shown.size() == 1 && shown[0].dataType == 2 && shown[0].rows == 1; }},
        {"03-INVOICES", "<POSSIBLTRANSACTIONITEM></ID/>N1</ID/></AMOUNT/>5</AMOUNT/>",
         [&] { return count(file.db(), "Transactions") == 1; }},
        {"CURRENCIES", "<CURRENCY0></ID/>CU-1</ID/></CHAR/>$</CHAR/><CURRENCY0>"
                       "<CURRENCY1></ID/>CU-7</ID/></EXCHANGE/>0.8</EXCHANGE/><CURRENCY1>",
         [&] { return ModCurrency::currencies().size() == 2 && storedTable().contains(QStringLiteral("CU-7")); }},
    };
    const PinnedMoment always(PinnedMoment::Always);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Connected for the company setup, so that the request flag is set and can be seen to
        // outlast the cancelled reply.
        connected(QStringLiteral("01-CURRENCIES"), true);
        shown.clear();
        ui.shown.clear();
        // Set before the reply is sent, as the window may come up while it is being delivered.
        ui.pressCancel = true;
        const QString tableBefore = storedTable();
        companion.send(FakeCompanion::reply(c.kind, c.payload));
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(count(file.db(), "Transactions"), 0);
        EXPECT_EQ(ModCurrency::currencies(), currenciesBefore);
        EXPECT_EQ(storedTable(), tableBefore);
        // A dropped reply does not answer the setup's request, which stays pending for the next
        // one.
        EXPECT_TRUE(link->ForMyCompanySetup);
        EXPECT_TRUE(ui.messages().isEmpty());
        EXPECT_FALSE(ui.progressVisible);
        // Cancel leaves the connection up; the second sending below goes over the same link.
        EXPECT_TRUE(link->IsConnected());
        EXPECT_FALSE(file.db().inTransaction());

        ui.pressCancel = false;
        companion.send(FakeCompanion::reply(c.kind, c.payload));
        EXPECT_TRUE(waitForWork(c.taken));
        // Back as it was for the next case.
        file.db().execute(QStringLiteral("DELETE FROM Transactions"));
        file.db().commit();
        // Undoes what the currency reply changed, because the cancelled half of each case compares
        // with this table.
        ModCurrency::setcurrencies(currenciesBefore);
        link.reset();
    }
}

// A reply refused once read is told with no window up, whichever step
// refuses it, and leaves the file as it was.
TEST_F(CompanionSyncTest, AnInvoiceReplyRefusedAfterItsReadingIsToldWithNoWindowUp) {
    const QByteArray twoInvoices = "<POSSIBLTRANSACTIONITEM></ID/>N1</ID/></AMOUNT/>5</AMOUNT/>"
                                   "<POSSIBLTRANSACTIONITEM></ID/>N2</ID/></PAID/>yes</PAID/></AMOUNT/>6</AMOUNT/>";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QByteArray payload;
        QString message;  // the start of the one message
    };
    // The bad date is found in the reply itself, the other two while the accounts are looked up.
    // The message has to wait for the window to go in each.
    const Case cases[] = {
        {"an unreadable date", [] {}, twoInvoices + "<POSSIBLTRANSACTIONITEM></ID/>N3</ID/></SQLDATEFROM/>soon",
         QStringLiteral("The reply from Brannoscope could not be read")},
        {"no income account", [this] { setting("BRNSYNCdefaultincome", qint64(0)); }, twoInvoices,
         QStringLiteral("The default Income Account could not be loaded!")},
        {"no bank for a paid invoice", [this] { setting("BRNSYNCdefaultbank", qint64(0)); }, twoInvoices,
         QStringLiteral("The default Bank Account could not be loaded!")},
    };
    struct Back {
        UiService& ui;
        ~Back() { Ui::install(&ui); }
    } back{ui};
    const PinnedMoment always(PinnedMoment::Always);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting("BRNSYNCdefaultbank", bank);
        setting("BRNSYNCdefaultincome", income);
        c.arrange();
        // A new one for each case, so its messages and its count of windows start from nothing.
        WindowedUi windowed;
        connected(QStringLiteral("03-INVOICES"));
        companion.send(FakeCompanion::reply("03-INVOICES", c.payload));
        ASSERT_TRUE(waitForWork([&] { return !windowed.messages().isEmpty(); }));
        ASSERT_EQ(windowed.messages().size(), 1);
        EXPECT_TRUE(windowed.messages()[0].startsWith(c.message)) << windowed.messages()[0].toStdString();
        // One message, told while no window was up.
        EXPECT_EQ(windowed.toldWhileWaiting, QList<bool>{false});
        // The refusal came before a second window was opened for the writing.
        EXPECT_EQ(windowed.progressShown, 1) << "the reading's window";
        EXPECT_EQ(count(file.db(), "Transactions"), 0);
        EXPECT_FALSE(file.db().inTransaction());
        link.reset();
    }
}

namespace {

// Closes the company that asked, and opens another in its place, as the
// reading's window comes up: its events are the user's.
class ClosingUi : public ScriptedUi {
public:
    explicit ClosingUi(QString other) : other_(std::move(other)) {}
    ~ClosingUi() override { putBack(); }
    // The swap happens inside the call that shows the window, which is a point where the import is
    // halfway through a reply. It happens once: a later window finds the first company already set
    // aside.
    void showCancellableProgress(const QString& caption, const QString& label) override {
        ScriptedUi::showCancellableProgress(caption, label);
        if (asked_)
            return;
        auto& open = OpenCompany::instance().OrdersDB;
        // The database is moved aside and not destroyed, so the test can look into it again after
        // the reply.
        asked_ = std::move(open);
        open = std::make_unique<db::Database>();
        EXPECT_TRUE(open->open(other_));
    }
    // Closes the other company by putting the first back in its place. A second call finds nothing
    // set aside and does nothing, so the test and the destructor may both call it.
    void putBack() {
        if (asked_)
            OpenCompany::instance().OrdersDB = std::move(asked_);
    }

private:
    QString other_;
    std::unique_ptr<db::Database> asked_;
};

}  // namespace

// A company closed while its reply is read takes the reply with it: nothing
// reaches the company open then, not even a message, and the link is
// dropped. On the old code nothing was read under a window.
TEST_F(CompanionSyncTest, AReplyWhoseCompanyClosedWhileItWasReadReachesNothing) {
    ModCurrency::setupdatecurrenciesfrom(1);
    const QList<QStringList> currenciesBefore = ModCurrency::currencies();
    struct Case {
        const char* kind;
        const char* payload;
    };
    // The payment carries a date that cannot be read, so a message would be due if the reply were
    // still followed up; none may appear in the other company.
    const Case cases[] = {
        {"02-DEBTS", "<POSSIBLTRANSACTIONITEM0></ID/>DB1</ID/></AMOUNT/>4</AMOUNT/><POSSIBLTRANSACTIONITEM0>"},
        {"02-PAYMENTS", "<POSSIBLTRANSACTIONITEM0></ID/>PY1</ID/></SQLDATE/>soon</SQLDATE/><POSSIBLTRANSACTIONITEM0>"},
        {"CLIENTCONTACTS", "<CLIENTCONTACT0></ID/>CL9</ID/><CLIENTCONTACT0>"},
        {"03-INVOICES", "<POSSIBLTRANSACTIONITEM></ID/>N1</ID/></AMOUNT/>5</AMOUNT/>"},
        {"CURRENCIES", "<CURRENCY0></ID/>CU-1</ID/></CHAR/>$</CHAR/><CURRENCY0>"
                       "<CURRENCY1></ID/>CU-7</ID/></EXCHANGE/>0.8</EXCHANGE/><CURRENCY1>"},
    };
    struct Back {
        UiService& ui;
        ~Back() { Ui::install(&ui); }
    } back{ui};
    const PinnedMoment always(PinnedMoment::Always);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        connected(QStringLiteral("01-CURRENCIES"));
        shown.clear();
        // Each case gets a file name of its own, so that a file used by an earlier case cannot
        // affect the count of its contents.
        const QString other = file.folder() + QStringLiteral("/other%1.rudo").arg(n++);
        {
            ClosingUi closing(other);
            companion.send(FakeCompanion::reply(c.kind, c.payload));
            EXPECT_EQ(closing.progressShown, 1) << "the reading's window";
            EXPECT_TRUE(closing.messages().isEmpty());
            EXPECT_FALSE(link->IsConnected());
            EXPECT_FALSE(OpenCompany::instance().db().inTransaction());
            // A new database has no entry in SQLite's own list of tables, so 0 means that not even
            // a table was created in it.
            EXPECT_EQ(OpenCompany::instance().db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")),
                      QVariant(qint64(0)))
                << "nothing written into the company open then";
            // Puts the first company back while the block is still open, so the checks below run
            // with it in place.
            closing.putBack();
        }
        EXPECT_TRUE(shown.isEmpty());
        // Looks at the first company again: the reply did not reach it late either.
        EXPECT_EQ(count(file.db(), "Transactions"), 0);
        EXPECT_EQ(ModCurrency::currencies(), currenciesBefore);
        // Drops this link before the next case connects its own.
        link.reset();
    }
}
