#include "ImportFixture.h"

#include "import/CompanionLookups.h"

#include "base/AppServices.h"
#include "data/CompanySettings.h"

using namespace Globals;

class CompanionLookupsTest : public ImportFixture {
protected:
    // The id on the typed account holds an apostrophe, so a lookup that pasted it into SQL text
    // without escaping would fail.
    CompanionLookupsTest() {
        income = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Fees")});
        receivable = ledger.account({.type = AccountType::DorivoriReceivable, .name = QStringLiteral("Owed")});
        typed = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Typed")});
        db().execute(QStringLiteral("UPDATE Dorivori SET BrannoscopeID = ? WHERE ID = ?"), {"T'1", typed});
        EXPECT_TRUE(db().commit());
    }
    // Marks a transaction as already imported under the given id, which is how the lookups find it
    // later.
    void tag(qint64 transaction, const QString& id) {
        db().execute(QStringLiteral("UPDATE Transactions SET BrannoscopeID = ? WHERE ID = ?"), {id, transaction});
    }
    qint64 income = 0, receivable = 0, typed = 0;
};

TEST_F(CompanionLookupsTest, PersonByCompanionIdThenAddressBookId) {
    const qint64 a = ledger.person({.first = QStringLiteral("A")});
    const qint64 b = ledger.person({.first = QStringLiteral("B")});
    ledger.person({.first = QStringLiteral("Blank")});
    db().execute(QStringLiteral("UPDATE People SET BrannoscopeID = 'c''1' WHERE ID = ?"), {a});
    db().execute(QStringLiteral("UPDATE People SET AddressBookID = 'ab1' WHERE ID = ?"), {b});
    // Gives one person blank ids, so that a search with blank ids would find somebody if it were
    // not stopped first. The expected answer is -1.
    db().execute(QStringLiteral("UPDATE People SET BrannoscopeID = '', AddressBookID = '' WHERE FirstName = 'Blank'"));
    // The two ids belong to different people here, and the companion id wins over the address book
    // id.
    EXPECT_EQ(GetPersonFromBrannoscopeIDAndABID(QStringLiteral("c'1"), QStringLiteral("ab1")), a);
    EXPECT_EQ(GetPersonFromBrannoscopeIDAndABID(QStringLiteral("other"), QStringLiteral("ab1")), b);
    EXPECT_EQ(GetPersonFromBrannoscopeIDAndABID(QString(), QStringLiteral("ab1")), b);
    EXPECT_EQ(GetPersonFromBrannoscopeIDAndABID(QString(), QString()), -1);
    EXPECT_EQ(GetAccountFromBrannoscopeDebtID(QStringLiteral("T'1")), typed);
    EXPECT_EQ(GetAccountFromBrannoscopeDebtID(QString()), -1);
    EXPECT_EQ(GetAccountFromBrannoscopeDebtID(QStringLiteral("none")), -1);
}

TEST_F(CompanionLookupsTest, TheIncomeAccountOfAnItem) {
    tag(ledger.transaction({.from = income, .to = checking}), QStringLiteral("D1"));
    tag(ledger.transaction({.from = checking, .to = income}), QStringLiteral("D2"));
    tag(ledger.transaction({.from = checking, .to = rent}), QStringLiteral("D3"));
    // The income account is found on either side of the transaction. D3 touches none, so its
    // account comes from the second id, and is 0 when that is blank too.
    EXPECT_EQ(GetAccountFromDCIDandDCtype(QStringLiteral("D1"), QString()), income);
    EXPECT_EQ(GetAccountFromDCIDandDCtype(QStringLiteral("D2"), QString()), income);
    EXPECT_EQ(GetAccountFromDCIDandDCtype(QStringLiteral("D3"), QStringLiteral("T'1")), typed);
    EXPECT_EQ(GetAccountFromDCIDandDCtype(QStringLiteral("D3"), QString()), 0);
    WriteCompanySetting(db(), QStringLiteral("BRNSYNCdefaultincome"), 42);
    // Once a default income account is stored, it is the answer when neither id leads to an
    // account, in place of 0.
    EXPECT_EQ(GetAccountFromDCIDandDCtype(QString(), QStringLiteral("nothing")), 42);
}

TEST_F(CompanionLookupsTest, ImportState) {
    tag(ledger.transaction({.from = checking, .to = receivable}), QStringLiteral("INV1"));
    tag(ledger.transaction({.from = receivable, .to = checking}), QStringLiteral("INV2"));
    tag(ledger.transaction({.from = checking, .to = receivable}), QStringLiteral("PY1"));
    tag(ledger.transaction({.from = checking, .to = receivable}), QStringLiteral("py2"));
    tag(ledger.transaction({.from = checking, .to = rent}), QStringLiteral("DONE'"));
    // State 1 means that no transaction carries the id, so PY9 gives 1 despite its prefix. State 2
    // is a transaction with the receivable account on either side, and 0 is any other one found.
    // An id starting with PY, in either case, gives 0 even on the receivable account.
    const std::pair<const char*, int> cases[] = {
        {"unknown", 1}, {"PY9", 1}, {"INV1", 2}, {"INV2", 2}, {"PY1", 0}, {"py2", 0}, {"DONE'", 0},
    };
    for (const auto& [id, state] : cases)
        EXPECT_EQ(getImportInfo(QString::fromLatin1(id)), state) << id;
}

namespace {

// Records requests instead of sending them. DoConnect leaves connected as it was, so a test must
// set it by hand before the link counts as connected.
struct FakeLink : CompanionLink {
    bool IsConnected() const override { return connected; }
    void DoConnect(const QString& request, bool forSetup) override {
        // A request made for setup gets a suffix, so it would fail the comparisons below.
        sent << request + (forSetup ? QStringLiteral(" setup") : QString());
    }
    void abort() override { aborted = true; }
    bool connected = false;
    bool aborted = false;
    QStringList sent;
};

}  // namespace

class CompanionLauncherTest : public ImportFixture {
protected:
    CompanionLauncherTest() {
        // A copy of the services, taken before the next line changes them, for the destructor to
        // put back.
        saved = AppServices::instance();
        AppServices::instance().ShowCompanySettingsRow = [this](int row) { opened << row; };
        setCompanionLinkFactory([this] {
            auto link = std::make_unique<FakeLink>();
            // Only a plain pointer is kept; the link itself belongs to whoever holds the shared
            // one, so an entry here can outlive its link.
            made << link.get();
            return link;
        });
    }
    ~CompanionLauncherTest() override {
        AppServices::instance() = saved;
        // The factory and the settings callback both capture this fixture, so neither may stay in
        // place after it is gone.
        setCompanionLinkFactory({});
        MyIPC().reset();
    }
    void settings(int mainMode, int dcMode, bool debts, bool invoices) {
        WriteCompanySetting(db(), QStringLiteral("BRNSYNCmainmode"), mainMode);
        WriteCompanySetting(db(), QStringLiteral("BRNSYNCdcmode"), dcMode);
        WriteCompanySetting(db(), QStringLiteral("BRNSYNCdoconvertdebts"), debts);
        WriteCompanySetting(db(), QStringLiteral("BRNSYNCdoconvertinvoices"), invoices);
    }
    // The cast holds because the factory set above makes nothing but FakeLink objects.
    FakeLink* link() { return static_cast<FakeLink*>(MyIPC().get()); }
    AppServices saved;
    QList<int> opened;
    QList<FakeLink*> made;
};

TEST_F(CompanionLauncherTest, TheRequestFollowsTheSettings) {
    // In the two INVOICES rows, converting invoices gives 04 and not converting them gives 03. An
    // unlisted mode such as 7 still connects, with an empty request.
    struct Case {
        int mainMode, dcMode;
        bool debts, invoices;
        const char* request;
    } cases[] = {
        {1, 0, false, false, "02-DEBTS"},   {1, 1, true, false, "04-DEBTS"},    {1, 2, false, true, "03-DEBTS"},
        {2, 0, false, false, "02-PAYMENTS"}, {3, 0, false, true, "04-INVOICES"}, {3, 0, true, false, "03-INVOICES"},
        {7, 0, true, true, ""},
    };
    for (const Case& c : cases) {
        settings(c.mainMode, c.dcMode, c.debts, c.invoices);
        // Each row starts without a link, so sent holds that row's request alone.
        MyIPC().reset();
        DoBrannoscopeImport(QString());
        ASSERT_TRUE(link());
        EXPECT_EQ(link()->sent, QStringList{QString::fromLatin1(c.request)}) << c.mainMode << c.dcMode;
        EXPECT_FALSE(link()->DoNextAsAll);
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(CompanionLauncherTest, ModeZeroOpensTheSyncingPageOnly) {
    DoBrannoscopeImport(QStringLiteral("all"));  // no setting stored: mode 0
    // Mode 0 opens settings row 4 and stops there: no link is made, even though "all" was asked
    // for.
    EXPECT_EQ(opened, QList<int>{4});
    EXPECT_TRUE(made.isEmpty());
    EXPECT_FALSE(MyIPC());
}

TEST_F(CompanionLauncherTest, TheLinkIsReusedWhileConnectedAndReplacedOtherwise) {
    settings(2, 0, true, true);
    DoBrannoscopeImport(QStringLiteral("ALL"));
    ASSERT_EQ(made.size(), 1);
    FakeLink* first = link();
    EXPECT_TRUE(first->DoNextAsAll);
    // Cleared by hand, so the next call shows that "new" on a reused link does not set it again.
    first->DoNextAsAll = false;
    first->connected = true;
    DoBrannoscopeImport(QStringLiteral("new"));
    EXPECT_EQ(link(), first);
    EXPECT_EQ(first->sent.size(), 2);
    EXPECT_FALSE(first->DoNextAsAll);
    first->connected = false;
    // Without this the first link could be destroyed at the swap, and the checks on it below would
    // read freed memory. It also keeps the new link from landing at the same address.
    const std::shared_ptr<CompanionLink> keep = MyIPC();  // outlives the swap
    DoBrannoscopeImport(QStringLiteral("all"));
    ASSERT_EQ(made.size(), 2);
    EXPECT_TRUE(first->aborted);
    // The old link is aborted and gets no third request; the new one receives it.
    EXPECT_EQ(first->sent.size(), 2);
    EXPECT_NE(link(), first);
    EXPECT_TRUE(link()->DoNextAsAll);
    EXPECT_EQ(link()->sent, QStringList{QStringLiteral("02-PAYMENTS")});
}
