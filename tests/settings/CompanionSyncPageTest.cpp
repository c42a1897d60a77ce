/*
 * Tests the settings page for syncing with Brannoscope: the mode radios, the default accounts and
 * the import buttons. Each test stores its settings first and then opens the window, since loading
 * the page reads them and can write a missing default account. The results are read from the
 * stored settings, the log of writes and the messages shown. The application's services are shared
 * by all tests, so they are copied before each one and put back afterwards.
 */
#include "CompanySettingsFixture.h"

#include "base/AppServices.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "import/CompanionLookups.h"
#include "support/LedgerBuilder.h"

#include <QComboBox>

namespace {

class CompanionSyncPageTest : public CompanySettingsFixture {
protected:
    void SetUp() override {
        CompanySettingsFixture::SetUp();
        WinCompanySettings::installPages();
        saved = AppServices::instance();
    }
    void TearDown() override {
        // Tests install callbacks that refer to their own local variables. Those variables are
        // gone by now, so the callbacks must not stay behind.
        AppServices::instance() = saved;
        CompanySettingsFixture::TearDown();
    }

    void setReceivables(bool on) { Globals::SaveCompanySetting("UseDorivoriPayable", on); }
    // The setting is read as a floating-point number and rounded, so it can be compared exactly
    // with a mode or an account ID.
    qint64 mode(const char* key) const { return qRound64(stored(key, "number").toDouble()); }
    // Counts only questions with this exact text, so other messages do not disturb the result.
    int asked() const {
        int n = 0;
        for (const auto& s : ui.shown)
            n += s.kind == "ask" && s.text == "This company has Dorivori Receivable/Payable turned off!";
        return n;
    }

    AppServices saved;
};

TEST_F(CompanionSyncPageTest, EachModeRadioStoresItsSettings) {
    struct Case {
        int radio;
        bool receivables;
        qint64 mainmode;
        QStringList written;  // the sync keys written, in order
        bool invoicesOption;
    };
    const Case cases[] = {
        {1, false, 1, {"BRNSYNCmainmode", "BRNSYNCdcmode"}, false},
        {2, false, 2, {"BRNSYNCmainmode"}, false},
        {3, true, 3, {"BRNSYNCmainmode"}, true},
        {0, true, 0, {"BRNSYNCmainmode"}, false},
    };
    for (const Case& c : cases) {
        setReceivables(c.receivables);
        WinCompanySettings* w = open(false);
        // Clicking a radio that is already on changes nothing. Choosing mode 2 first makes the
        // click on 0 a real change.
        if (c.radio == 0)
            w->BranSyncing[2]->click();
        // Empties the log after loading and the preparing click, so it holds just the writes of
        // the click under test.
        db().execute("DELETE FROM SettingsLog");
        db().commit();
        w->BranSyncing[c.radio]->click();
        QStringList keys;
        for (const QString& write : writes())
            keys << write.section('=', 0, 0);
        // Only mode 1 also writes the form setting; the others leave the stored form as it is.
        EXPECT_EQ(keys, c.written) << c.radio;
        EXPECT_EQ(mode("BRNSYNCmainmode"), c.mainmode) << c.radio;
        EXPECT_EQ(w->CHBRNconvertDCwhenpaid1->isEnabled(), c.invoicesOption) << c.radio;
        EXPECT_TRUE(w->BRANDCmode[0]->isChecked()) << "the form radios keep what loading chose";
        EXPECT_FALSE(w->BRANDCmode[1]->isEnabled());
        EXPECT_EQ(asked(), 0);
    }
    EXPECT_EQ(mode("BRNSYNCdcmode"), 0);
}

TEST_F(CompanionSyncPageTest, InvoicesWithReceivablesOffFallBackToNoSyncingAndAsk) {
    for (const char* answer : {"OK", "Cancel"}) {
        WinCompanySettings* w = open(false);
        // Row 4 is this page's own section, so a jump to another section can be seen.
        w->ListBox8->setListIndex(4);
        ui.shown.clear();
        ui.answers << answer;
        w->BranSyncing[3]->click();
        // The mode falls back to 0 whatever the answer is. The answer only decides where the user
        // ends up: OK leads to section 0, Cancel stays on 4.
        EXPECT_TRUE(w->BranSyncing[0]->isChecked()) << answer;
        EXPECT_EQ(mode("BRNSYNCmainmode"), 0) << answer;
        EXPECT_EQ(writesOf("BRNSYNCmainmode").filter("=3").size(), 0) << "the refused mode is never stored";
        EXPECT_FALSE(w->CHBRNconvertDCwhenpaid1->isEnabled());
        EXPECT_EQ(asked(), 1) << answer;
        EXPECT_EQ(w->ListBox8->ListIndex(), QString(answer) == "OK" ? 0 : 4) << answer;
    }
}

TEST_F(CompanionSyncPageTest, AStoredInvoicesModeLoadsAsItIsWithReceivablesOff) {
    Globals::SaveCompanySetting("BRNSYNCmainmode", 3);
    Globals::SaveCompanySetting("BRNSYNCdoconvertinvoices", false);
    const int before = writes().size();
    WinCompanySettings* w = open(false);
    EXPECT_TRUE(w->BranSyncing[3]->isChecked());
    EXPECT_TRUE(w->CHBRNconvertDCwhenpaid1->isEnabled());
    EXPECT_FALSE(w->CHBRNconvertDCwhenpaid1->isChecked());
    EXPECT_EQ(asked(), 0);
    // Showing a stored mode is not a choice by the user: the radio is set without the question and
    // without a write, even though a click on it would be refused.
    EXPECT_EQ(writes().size(), before);

    w->CHBRNconvertDCwhenpaid1->click();
    EXPECT_TRUE(stored("BRNSYNCdoconvertinvoices", "boolean").toBool());
}

TEST_F(CompanionSyncPageTest, TheFirstAccountByNameBecomesTheDefaultWhenNoneOrADeletedOneIsStored) {
    LedgerBuilder ledger;
    const qint64 bravo = ledger.account({.type = AccountType::Income, .name = "bravo"});
    const qint64 alpha = ledger.account({.type = AccountType::Income, .name = "Alpha"});
    db().commit();

    WinCompanySettings* w = open(false);
    // Opening the page stores the first account by name ignoring case, Alpha, although bravo was
    // created first.
    EXPECT_EQ(mode("BRNSYNCdefaultincome"), alpha);
    EXPECT_EQ(writesOf("BRNSYNCdefaultincome").size(), 1);
    EXPECT_TRUE(writesOf("BRNSYNCdefaultbank").isEmpty()) << "no bank account, nothing stored";

    w->PopupMenu2->setCurrentIndex(1);
    EXPECT_EQ(mode("BRNSYNCdefaultincome"), bravo);

    db().execute("DELETE FROM Dorivori WHERE ID = ?", {bravo});
    db().commit();
    open(false);
    EXPECT_EQ(mode("BRNSYNCdefaultincome"), alpha);
    // Three writes: the default at the first opening, the choice of bravo, and Alpha again once
    // bravo is deleted.
    EXPECT_EQ(writesOf("BRNSYNCdefaultincome").size(), 3);
}

TEST_F(CompanionSyncPageTest, TheImportButtonsAskForNewOrAllItems) {
    QStringList scopes;
    AppServices::instance().DoBrannoscopeImport = [&](const QString& scope) { scopes << scope; };
    WinCompanySettings* w = open(false);
    w->PushButton17->click();
    w->PushButton171->click();
    // Each button asks once and passes its own scope, in the order of the clicks.
    EXPECT_EQ(scopes, QStringList({"", "all"}));
}

TEST_F(CompanionSyncPageTest, WithNoSyncingStoredImportOpensThisSectionAgain) {
    // Both services lead to the real functions here, so the click runs the whole way from the
    // import back to the settings window.
    AppServices::instance().DoBrannoscopeImport = [](const QString& scope) { Globals::DoBrannoscopeImport(scope); };
    AppServices::instance().ShowCompanySettingsRow = [](int row) { WinCompanySettings::showSettings(row); };
    WinCompanySettings* w = open(false);
    w->EDcompanyname->setText("x");  // stored, then loaded back by the new preparation
    w->PushButton17->click();
    // The window already open is prepared again and moved to row 4; no second one is created.
    EXPECT_EQ(WinCompanySettings::existing(), w);
    EXPECT_EQ(w->ListBox8->ListIndex(), 4);
    EXPECT_EQ(w->windowTitle(), "Company Settings - Brannoscope Syncing");
    EXPECT_EQ(w->EDcompanyname->text(), "x");
}

}  // namespace
