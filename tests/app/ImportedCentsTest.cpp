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

// Each import refuses "1.005" and "2.675", naming the line: an amount past
// the cent is no sum of money, and rounding it (or the double under 1.005,
// shown as 1.00) would store another amount than the file's. Nothing is
// stored, and the register shows no row and no balance of them.
TEST_F(ImportedCentsTest, ImportedAmountsPastTheCentAreRefusedAndTheRegisterShowsNone) {
    PinnedLocale locale{"en_US"};
    struct Case {
        const char* road;
        std::function<void()> import;
        const char* told;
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
         "Line 3: The amount \"-1.005\" has more than two decimal places."},
        {"IIF",
         [this, &iifHeaders] {
             const QString day = Clock::now().date().toString(QStringLiteral("M/d/yyyy"));
             QString text = iifHeaders;
             for (int i = 0; i < 2; ++i)
                 text += QStringLiteral("TRNS\t%1\tChecking\nSPL\tRent\t-2.675\t\t\nENDTRNS\n").arg(day);
             ModDataDoers::importQuickBooksFile(write(QStringLiteral("books.iif"), text), QString());
         },
         "Line 5: The amount \"-2.675\" has more than two decimal places."},
        {"delimited",
         [this] {
             ui.answers << QStringLiteral("OK");  // the direction of the first row, as read
             const QString day = Clock::now().date().toString(QStringLiteral("M/d/yyyy"));
             DelimitedImport::doimporttransaction(
                 {{"Date", "Account To", "Account From", "Amount"},
                  {{day, "Checking", "Rent", "1.005"}, {day, "Checking", "Rent", "1.005"}}},
                 DelimitedImport::TransactionChoices{});
         },
         "Line 1: The amount \"1.005\" has more than two decimal places."},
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
        for (const ScriptedUi::Shown& shown : ui.shown) told << shown.text + QLatin1Char(' ') + shown.explanation;
        EXPECT_TRUE(stored().isEmpty());
        EXPECT_TRUE(told.contains(QStringLiteral("There was an error importing the file. ") + c.told))
            << told.join(" | ").toStdString();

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
        EXPECT_TRUE(waitFor([&] { return shown() == LedgerMoney::moneyText(0) + QLatin1Char('|'); }))
            << shown().toStdString();
    }
}

}  // namespace
