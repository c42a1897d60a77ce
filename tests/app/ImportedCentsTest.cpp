#include "OpenedCompanyTest.h"

#include "data/LedgerMoney.h"
#include "data/NameLookups.h"
#include "import/DelimitedImport.h"
#include "import/IIFImport.h"
#include "import/QIFImport.h"
#include "mainwindow/AccountListCommands.h"
#include "register/RunningBalances.h"
#include "register/ui/LBTransactionViewer.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

// Amounts with a third decimal, brought in by the program's own importers
// into a dollar Checking account, in a company opened the program's way with
// its main window.
class ImportedCentsTest : public OpenedCompanyTest {
protected:
    void TearDown() override {
        Globals::setSelectAccountByNamePrompt(picker_);
        OpenedCompanyTest::TearDown();
    }
    QString write(const QString& name, const QString& text) {
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return file;
    }
    // The amounts of the rows on Checking, as stored.
    QList<double> stored() {
        QList<double> out;
        for (const db::Row& r : core().db().query(
                 QStringLiteral("SELECT Amount FROM Transactions WHERE ? IN (AccountTo, AccountFrom) ORDER BY ID"),
                 {checking}))
            out << r.values.value(0).toDouble();
        return out;
    }
    Globals::AccountPromptPicker picker_ = Globals::setSelectAccountByNamePrompt({});
    qint64 checking = 0;
};

// Each import stores "1.005" and "2.675" as the cents they show (never the
// double under 1.005, shown as 1.00), and the register's shown amounts then
// add up to its shown balance.
TEST_F(ImportedCentsTest, ImportedAmountsAreStoredAsTheCentsTheyShowAndTheRegisterAddsUp) {
    PinnedLocale locale{"en_US"};
    struct Case {
        const char* road;
        std::function<void()> import;
        QList<double> kept;
    };
    const QString iifHeaders = QStringLiteral("!TRNS\tDATE\tACCNT\n!SPL\tACCNT\tAMOUNT\tMEMO\tNAME\n!ENDTRNS\n");
    const Case cases[] = {
        {"QIF",
         [this] {
             ModDataDoers::importQIFFile(
                 write(QStringLiteral("bank.qif"), QStringLiteral("!Type:Bank\nD%1\nT-1.005\nLRent\n^\nD%1\nT-1.005\n"
                                                                    "LRent\n^\n")
                                                          .arg(Clock::now().date().toString(QStringLiteral("M/d/yyyy")))),
                 QString());
         },
         {-1.01, -1.01}},
        {"IIF",
         [this, &iifHeaders] {
             const QString day = Clock::now().date().toString(QStringLiteral("M/d/yyyy"));
             QString text = iifHeaders;
             for (int i = 0; i < 2; ++i)
                 text += QStringLiteral("TRNS\t%1\tChecking\nSPL\tRent\t-2.675\t\t\nENDTRNS\n").arg(day);
             ModDataDoers::importQuickBooksFile(write(QStringLiteral("books.iif"), text), QString());
         },
         {2.68, 2.68}},
        {"delimited",
         [this] {
             ui.answers << QStringLiteral("OK");  // the direction of the first row, as read
             const QString day = Clock::now().date().toString(QStringLiteral("M/d/yyyy"));
             DelimitedImport::doimporttransaction(
                 {{"Date", "Account To", "Account From", "Amount"},
                  {{day, "Checking", "Rent", "1.005"}, {day, "Checking", "Rent", "1.005"}}},
                 DelimitedImport::TransactionChoices{});
         },
         {1.01, 1.01}},
    };
    int company = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        openWith(QStringLiteral("Cents%1.rudo").arg(++company), QStringLiteral("1.10"), [this](LedgerBuilder& ledger) {
            checking = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
            ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
        });
        ASSERT_FALSE(HasFatalFailure());
        Globals::setSelectAccountByNamePrompt([this](const QString&, int) { return checking; });
        c.import();
        QStringList told;
        for (const ScriptedUi::Shown& shown : ui.shown) told << shown.text;
        EXPECT_EQ(stored(), c.kept) << told.join(" | ").toStdString();

        WinMain& window = *WinMain::instance();
        selectRow([this](LBmainwinCanv& l, int row) { return AccountListCommands::rowOfAccount(l, checking) == row; });
        LBTransactionViewer& reg = *window.ListTransactions;
        // The register's payments and deposits as shown, summed, and its last
        // running balance.
        const auto shown = [&reg] {
            double sum = 0;
            QString running;
            for (int row = 0; row < reg.ListCount(); ++row) {
                sum += LedgerMoney::readMoneyText(reg.Cell(row, 7)) - LedgerMoney::readMoneyText(reg.Cell(row, 5));
                if (!reg.Cell(row, RunningBalances::kBalanceColumn).isEmpty())
                    running = reg.Cell(row, RunningBalances::kBalanceColumn);
            }
            return LedgerMoney::moneyText(sum) + QLatin1Char('|') + running;
        };
        const QString kept = LedgerMoney::moneyText(c.kept.value(0) + c.kept.value(1));
        EXPECT_TRUE(waitFor([&] { return shown() == kept + QLatin1Char('|') + kept; })) << shown().toStdString();
    }
}

}  // namespace
