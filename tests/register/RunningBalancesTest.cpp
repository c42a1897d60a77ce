#include "register/ui/LBTransactionViewer.h"

#include "RegisterCommandsFixture.h"
#include "data/AccountInfo.h"
#include "data/AfterChange.h"
#include "data/ModYearSplit.h"
#include "format/ModCurrency.h"
#include "data/ModPrefs.h"
#include "register/ui/TRNSComboEditor.h"
#include "register/ui/TRNSTextEditor.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CountingRegister : public LBTransactionViewer {
public:
    int totals = 0;
    void BalancesLoaded() override { ++totals; }
};

class RunningBalancesTest : public ::testing::Test {
protected:
    RunningBalancesTest() {
        savedYear = ModYearSplit::CurrentSelectedFiscalYear;
        ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllTime;
        ModPrefs::DisplayOrder = 0;
        LBTransactionViewer::seams() = {};
    }
    ~RunningBalancesTest() override {
        ModYearSplit::CurrentSelectedFiscalYear = savedYear;
        ModPrefs::DisplayOrder = 0;
        ModCurrency::reset();
    }
    void settle() {
        for (int i = 0; i < 200 && !(list.mythr->HasEnded() && list.MBalThr->HasEnded()); ++i) {
            list.mythr->waitForAll();
            list.MBalThr->waitForAll();
            QCoreApplication::processEvents();
        }
    }
    // Column 9 with a "*" after the bold text.
    QStringList balances() {
        QStringList out;
        for (int row = 0; row < list.ListCount(); ++row)
            out << list.Cell(row, 9) + (list.rows().CellBold(row, 9) ? "*" : "");
        return out;
    }
    void clearBalances() {
        for (int row = 0; row < list.ListCount(); ++row) {
            list.setCell(row, 9, QString());
            list.rows().setCellBold(row, 9, false);
        }
    }

    PinnedClock clock{2025, 3, 10, 9};
    PinnedLocale locale{"en_US"};
    TempCompanyFile file;
    LedgerBuilder ledger;
    CountingRegister list;
    qint64 savedYear = 0;
};

TEST_F(RunningBalancesTest, BothPathsWriteTheSameColumn) {
    const qint64 fees = ledger.account({.type = AccountType::Income, .name = "Fees"});
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
    // Opened on 5 January; the row before it counts as every row does. Its
    // stored start of 2025 is behind (its recomputation has not landed): a
    // year starts where the rows of the years before leave the account.
    const qint64 bank = ledger.account({.type = AccountType::Bank, .startingBalance = 100,
                                        .startDate = "2025-01-05 00:00:00", .yearStartBalances = "2025<colSep>500"});
    ledger.transaction({.from = fees, .to = bank, .amount = 7, .date = "2024-12-20 00:00:00"});
    ledger.transaction({.from = bank, .to = rent, .amount = 30, .date = "2025-01-05 23:00:00"});
    ledger.transaction({.from = fees, .to = bank, .amount = 5.5, .date = "2025-01-10 00:00:00"});
    ledger.transaction({.from = bank, .to = rent, .amount = 75.5, .date = "2025-02-01 00:00:00"});
    ledger.transaction({.from = bank, .to = rent, .amount = 1, .date = "2025-02-02 00:00:00"});
    // A credit card: a charge raises what is owed, a payment lowers it.
    const qint64 card = ledger.account({.type = AccountType::CreditCard, .startDate = "2025-01-01 00:00:00"});
    ledger.transaction({.from = card, .to = rent, .amount = 100, .date = "2025-01-02 00:00:00"});
    ledger.transaction({.from = fees, .to = card, .amount = 40, .date = "2025-01-03 00:00:00"});
    // Currencies on: the converted amount in the tag is summed, not the text.
    const qint64 wallet = ledger.account({.type = AccountType::Cash, .startDate = "2025-01-01 00:00:00"});
    ledger.transaction({.from = fees, .to = wallet, .amount = 10, .date = "2025-01-02 00:00:00", .currency = "CU-2222"});
    // An account kept in the second currency sums in its own currency: its
    // rows in that currency as they stand, a row in the default currency
    // converted.
    const qint64 euroBank = ledger.account(
        {.type = AccountType::Bank, .startingBalance = 50, .startDate = "2025-01-01 00:00:00", .currency = "CU-2222"});
    ledger.transaction(
        {.from = fees, .to = euroBank, .amount = 10, .date = "2025-01-02 00:00:00", .currency = "CU-2222"});
    ledger.transaction(
        {.from = euroBank, .to = rent, .amount = 4, .date = "2025-01-03 00:00:00", .currency = "CU-2222"});
    ledger.transaction(
        {.from = fees, .to = euroBank, .amount = 6, .date = "2025-01-04 00:00:00", .currency = "CU-1111"});
    // No opening date: every row counts all the same.
    const qint64 undated = ledger.account({.type = AccountType::Bank});
    ledger.transaction({.from = fees, .to = undated, .amount = 3, .date = "2025-01-02 00:00:00"});
    file.db().commit();
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1", {}, {}, {}}, {"CU-2222", "E", "EUR", "2", {}, {}, {}}});
    ModCurrency::setdefaultcurrency("CU-1111");

    struct Case {
        const char* name;
        qint64 account;
        int type;
        int order;
        qint64 year;
        bool currencies;
        QStringList expected;  // in list order, the blank row included; "*" marks bold
    };
    const Case cases[] = {
        {"oldest first", bank, 0, 0, ModYearSplit::AllTime, false, {"107.00", "77.00", "82.50", "7.00", "6.00*", ""}},
        {"newest first", bank, 0, 1, ModYearSplit::AllTime, false, {"", "6.00*", "7.00", "82.50", "77.00", "107.00"}},
        {"a fiscal year", bank, 0, 0, 2025, false, {"77.00", "82.50", "7.00", "6.00*", ""}},
        {"credit card", card, 2, 0, ModYearSplit::AllTime, false, {"100.00", "60.00*", ""}},
        {"currencies", wallet, 1, 0, ModYearSplit::AllTime, true, {"20.00*", ""}},
        {"second currency", euroBank, 0, 0, ModYearSplit::AllTime, true, {"60.00", "56.00", "59.00*", ""}},
        {"no opening date", undated, 0, 0, ModYearSplit::AllTime, false, {"3.00*", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModPrefs::DisplayOrder = c.order;
        ModYearSplit::CurrentSelectedFiscalYear = c.year;
        ModCurrency::setenablecurrencies(c.currencies);
        list.MYAccountType = c.type;
        list.LoadAccount(c.account, true, false);
        settle();
        EXPECT_EQ(balances(), c.expected) << "threaded";
        clearBalances();
        list.PutInBalances();
        EXPECT_EQ(balances(), c.expected) << "direct";
    }
}

TEST_F(RunningBalancesTest, ANewerRunOrADirectRecomputationWins) {
    const qint64 rent = ledger.account({.type = AccountType::Expense});
    const qint64 bank = ledger.account({.type = AccountType::Bank, .startDate = "2020-01-01 00:00:00"});
    for (int i = 0; i < 3; ++i)
        ledger.transaction({.from = rent, .to = bank, .amount = 1});
    file.db().commit();
    list.MYAccountType = 0;
    list.LoadAccount(bank, true, false);
    settle();
    ASSERT_EQ(balances(), (QStringList{"1.00", "2.00", "3.00*", ""}));
    ASSERT_EQ(list.totals, 1);
    BalanceRows tens;
    BalanceRows hundreds;
    for (int row = 0; row < 3; ++row) {
        ThreadedBalanceRow record;
        record.forID = list.CellTag(row, 0).toLongLong();
        record.valueToAdd = 10;
        tens.push_back(record);
        record.valueToAdd = 100;
        hundreds.push_back(record);
    }
    // A second run replaces the first.
    clearBalances();
    list.PutInBalancesThreaded(tens);
    list.PutInBalancesThreaded(hundreds);
    settle();
    EXPECT_EQ(balances(), (QStringList{"100.00", "200.00", "300.00*", ""}));
    EXPECT_EQ(list.totals, 2);
    // A direct recomputation right after a run started is not overwritten,
    // and the totals that run owed are still reloaded.
    list.PutInBalancesThreaded(tens);
    list.PutInBalances();
    for (int i = 0; i < 20; ++i) {
        list.MBalThr->waitForAll();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(balances(), (QStringList{"1.00", "2.00", "3.00*", ""}));
    EXPECT_EQ(list.totals, 3);
    // With no run owing them, a direct recomputation leaves the totals alone.
    list.PutInBalances();
    EXPECT_EQ(list.totals, 3);
}

// A register longer than one slice of the balance copy: after a save, in
// place and with the reload a new row brings, the balances come back over
// several passes of the event loop while keys are typed into the blank row,
// and every one of them is the hand ledger's to the cent; the keys stay
// where they were typed.
TEST_F(RunningBalancesTest, AfterASaveEveryBalanceIsTheHandLedgersWhileKeysAreTyped) {
    const qint64 fees = ledger.account({.type = AccountType::Income, .name = "Fees"});
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
    const qint64 bank = ledger.account(
        {.type = AccountType::Bank, .name = "Bank", .startingBalance = 100, .startDate = "2020-01-01 00:00:00"});
    const int stored = THRLoadBalancesForListbox::kCopySlice + 700;
    for (int i = 0; i < stored; ++i) {
        const QString date = QDate(2020, 1, 1).addDays(i / 5).toString("yyyy-MM-dd") + " 00:00:00";
        const double amount = 1 + i % 97 + (i % 4) * 0.25 + (i % 3) * 0.01;
        if (i % 3 == 0)
            ledger.transaction({.from = bank, .to = rent, .amount = amount, .date = date});
        else
            ledger.transaction({.from = fees, .to = bank, .amount = amount, .date = date});
    }
    file.db().commit();
    // Stored balances are not recomputed here.
    RecordingBalances none;
    AfterChange::setRecalculator(&none);
    ModPrefs::ConfirmSavingChanges = false;
    ScriptedUi ui;

    QWidget host;
    host.resize(760, 420);
    auto* shown = new LBTransactionViewer(&host);
    shown->setGeometry(0, 0, 760, 380);
    shown->setHasHeading(true);
    shown->setDefaultRowHeight(25);
    shown->setColumnType(6, ListBoxModel::TypeCheckBox);
    shown->MakeCellEditors(&host);
    host.show();
    QApplication::setActiveWindow(&host);
    AccountInfo info;
    info.AccountNumber = bank;
    shown->setColumnWidths(info.GetColumnWidths());
    shown->MYAccountType = 0;
    const auto settled = [shown] { return shown->mythr->HasEnded() && shown->MBalThr->HasEnded(); };
    shown->LoadAccount(bank, true, false);
    ASSERT_TRUE(waitForWork(settled));
    ASSERT_EQ(shown->ListCount(), stored + 1);

    // Each click a second after the one before: two on the same cell are
    // never taken for a double click, however fast the machine.
    Clock::pinTicks(0);
    const auto click = [shown](int row, int column) {
        Clock::stepTicks(60);
        shown->scrollTo(shown->rows().index(row, column));
        QTest::mouseClick(shown->viewport(), Qt::LeftButton, {},
                          shown->visualRect(shown->rows().index(row, column)).center());
    };
    TRNSTextEditor& text = *shown->textEditor();
    // Keys typed one at a time, a pass of the event loop before each.
    const auto typeMeanwhile = [](const QString& keys) {
        for (const QChar key : keys) {
            QCoreApplication::processEvents();
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, key.toLatin1());
        }
    };
    // The hand ledger: the stored amounts, summed in cents in the list's order.
    const auto handLedger = [&] {
        QHash<qint64, qint64> cents;
        for (const db::Row& r :
             file.db().query("SELECT ID, AccountTo, Amount FROM Transactions WHERE AccountFrom = ? OR AccountTo = ?",
                             {bank, bank}))
            cents.insert(r.values.at(0).toLongLong(), std::llround(r.values.at(2).toDouble() * 100) *
                                                          (r.values.at(1).toLongLong() == bank ? 1 : -1));
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QStringList out;
        qint64 balance = 10000;
        int newest = -1;
        for (int row = 0; row < shown->ListCount(); ++row) {
            const qint64 id = shown->CellTag(row, 0).toLongLong();
            if (id <= 0) {
                out << QString();
                continue;
            }
            balance += cents.value(id);
            out << english.toString(double(balance) / 100, 'f', 2);
            newest = row;
        }
        if (newest >= 0)
            out[newest] += "*";
        return out;
    };
    const auto shownBalances = [shown] {
        QStringList out;
        for (int row = 0; row < shown->ListCount(); ++row)
            out << shown->Cell(row, 9) + (shown->rows().CellBold(row, 9) ? "*" : "");
        return out;
    };
    // Bold marks of the runs before stay (only the newest row is set), so
    // the column is cleared of them between cases.
    const auto unbold = [shown] {
        for (int row = 0; row < shown->ListCount(); ++row)
            shown->rows().setCellBold(row, 9, false);
    };

    struct Case {
        const char* name;
        bool newRow;  // typed in the blank row (the register reloads), else the oldest row changed in place
        QString amount;
        QString typedAfter;
    };
    const Case cases[] = {
        {"in place", false, "1234.56", "4/5/2025"},
        {"new row, reloaded", true, "987.65", "5/6/2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unbold();
        if (c.newRow) {
            click(shown->ListCount() - 1, 1);
            ASSERT_TRUE(text.isVisible());
            text.selectAll();
            QTest::keyClicks(&text, "1/1/2020");
            for (int column = 1; column < 4; ++column)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            TRNSComboEditor& combo = *shown->comboEditor();
            ASSERT_EQ(shown->CurrentEditColumn, 4);
            combo.lineEdit()->selectAll();
            QTest::keyClicks(&combo, "re");
            ASSERT_EQ(shown->Cell(shown->ListCount() - 1, 4), "Rent");
            QTest::keyClick(&combo, Qt::Key_Tab);
        } else {
            // The oldest row is a payment: its amount is in column 5.
            click(0, 5);
        }
        ASSERT_TRUE(text.isVisible());
        ASSERT_EQ(shown->CurrentEditColumn, 5);
        text.selectAll();
        QTest::keyClicks(&text, c.amount);
        QTest::keyClick(&text, Qt::Key_Return);
        if (!c.newRow) {
            // The blank row is chosen and typed into while the balances come.
            click(shown->ListCount() - 1, 1);
            ASSERT_TRUE(text.isVisible());
            text.selectAll();
        }
        typeMeanwhile(c.typedAfter);
        ASSERT_TRUE(waitForWork(settled));
        EXPECT_EQ(shownBalances(), handLedger());
        EXPECT_EQ(shown->ListCount(), stored + (c.newRow ? 2 : 1));
        EXPECT_EQ(QApplication::focusWidget(), &text);
        EXPECT_EQ(shown->CurrentEditRow, shown->ListCount() - 1);
        EXPECT_TRUE(text.text().endsWith(c.typedAfter)) << text.text().toStdString();
        EXPECT_TRUE(ui.shown.isEmpty());
    }
    shown->CancelLoad();
    shown->mythr->waitForAll();
    shown->MBalThr->waitForAll();
    ModPrefs::ConfirmSavingChanges = true;
    AfterChange::reset();
    Clock::unpinTicks();
}

}  // namespace
