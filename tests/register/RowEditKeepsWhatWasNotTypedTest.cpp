#include "register/ui/WinViewDorivorIeparate.h"

#include "RegisterCommandsFixture.h"

#include "base/Clock.h"
#include "data/AccountBalances.h"
#include "data/BalanceKinds.h"
#include "data/ModYearSplit.h"
#include "format/ModCurrency.h"
#include "register/ui/TRNSComboEditor.h"
#include "register/ui/TRNSTextEditor.h"
#include "support/ui/TopLevels.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// A register window of its own, opened as the account list opens it, its
// rows edited with the keys and clicks a user gives them; every change is
// saved through the confirmation question.
class RowEditKeepsWhatWasNotTypedTest : public RegisterCommandsFixture {
protected:
    RowEditKeepsWhatWasNotTypedTest() {
        WinViewDorivorIeparate::install();
        Clock::pinTicks(1000);
        // Every save here goes through the list's own save.
        LBTransactionViewer::seams() = {};
        ModPrefs::ConfirmSavingChanges = true;
        ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1", {}, {}, {}},
                                    {"CU-2222", "E", "EUR", "1.5", {}, {}, {}}});
        ModCurrency::setdefaultcurrency("CU-1111");
        ModCurrency::setuseindividualexchangerates(true);
        euros = ledger.account({.type = AccountType::Bank, .name = "Euro Bank", .currency = "CU-2222"});
        payable = ledger.account({.type = AccountType::DorivoriPayable, .name = "Payable"});
        ann = ledger.person({.first = "Ann", .last = "Lee"});
        bo = ledger.person({.first = "Bo", .last = "Reed"});
    }
    ~RowEditKeepsWhatWasNotTypedTest() override {
        for (const QPointer<QWidget>& w : topLevelsNow())
            if (auto* window = qobject_cast<WinViewDorivorIeparate*>(w.data())) {
                window->ListTransactions->InputCancelled(true);
                window->close();
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModPrefs::ConfirmSavingChanges = true;
        ModPrefs::ArrowKeyFunction = 0;
        ModCurrency::reset();
        Clock::unpinTicks();
    }
    LBTransactionViewer& open(qint64 account) {
        commit();
        Globals::ViewAccountInNewWindow(int(account));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<WinViewDorivorIeparate*>(w);
                window && window->isVisible() && window->myaccountviewing == account) {
                QApplication::setActiveWindow(window);
                window->IRFLoadTransactions();
                settle(*window->ListTransactions);
                return *window->ListTransactions;
            }
        ADD_FAILURE() << "no window for account " << account;
        return *static_cast<LBTransactionViewer*>(nullptr);
    }
    static void clickCell(LBTransactionViewer& list, int row, int column) {
        // Each click is a click of its own, never the second half of a
        // double click.
        Clock::stepTicks(100);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(row, column)).center());
    }
    // The text typed over the whole of the open editor's text.
    static void typeOver(QWidget* editor, const QString& text) {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            editor = combo->lineEdit();
        static_cast<QLineEdit*>(editor)->selectAll();
        QTest::keyClicks(editor, text);
    }
    // What a user sees of the account and what the file holds of it: the
    // stored row, its amounts as shown, and every balance.
    std::string state(LBTransactionViewer& list, qint64 id, const QList<qint64>& accounts) {
        QStringList out;
        for (const db::Row& r : file.db().query(QStringLiteral("SELECT Amount, Currency, ExchangeRate, CheckNumber "
                                                               "FROM Transactions WHERE ID = ?"),
                                                {id}))
            out << QStringLiteral("stored %1 %2 %3 #%4")
                       .arg(r.value("Amount").toString(), r.value("Currency").toString(),
                            r.value("ExchangeRate").toString(), r.value("CheckNumber").toString());
        for (int row = 0; row + 1 < list.ListCount(); ++row)
            out << QStringLiteral("row %1: %2 | %3 | %4 | %5")
                       .arg(row)
                       .arg(list.Cell(row, 5), list.Cell(row, 7), list.Cell(row, 8), list.Cell(row, 9));
        for (const qint64 account : accounts)
            out << QStringLiteral("account %1: %2")
                       .arg(account)
                       .arg(AccountBalances::CalculateMyBalance(account, BalanceKinds::Balance, {}, {}, {}, false, {},
                                                                ModYearSplit::AllTime));
        return out.join(QLatin1Char('\n')).toStdString();
    }

    qint64 euros = 0, payable = 0, ann = 0, bo = 0;
};

// A stored row's Payee or Account cell typed over and left for the next
// cell by Tab, Shift+Tab or an arrow, then Return and "Save": only the typed
// cell changes; the amount, as stored and as shown, the number and every
// balance of the register stay.
TEST_F(RowEditKeepsWhatWasNotTypedTest, ACellLeftByAKeyWritesNothingIntoTheNextCell) {
    struct Case {
        const char* name;
        int column;          // the cell typed over
        QString typed;       // its new text, the whole name
        Qt::Key key;         // the key that leaves it
        int arrows;          // ModPrefs::ArrowKeyFunction
        int lands;           // the cell the key opens
        QString stored;      // the row's other account and payee afterwards
    };
    const Case cases[] = {
        {"account, Tab", 4, "Fees", Qt::Key_Tab, 0, 5, "fees ann"},
        {"account, Right arrow", 4, "Fees", Qt::Key_Right, 3, 5, "fees ann"},
        {"account in another currency, Tab", 4, "Euro Bank", Qt::Key_Tab, 0, 5, "euros ann"},
        {"account, Shift+Tab", 4, "Fees", Qt::Key_Backtab, 0, 3, "fees ann"},
        {"payee, Shift+Tab", 3, "Bo Reed", Qt::Key_Backtab, 0, 2, "rent bo"},
        {"payee, Left arrow", 3, "Bo Reed", Qt::Key_Left, 3, 2, "rent bo"},
    };
    const QMap<QString, qint64> names{{"fees", fees}, {"euros", euros}, {"rent", rent}, {"ann", ann}, {"bo", bo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModPrefs::ArrowKeyFunction = c.arrows;
        file.db().execute("DELETE FROM Transactions");
        ledger.transaction({.from = fees, .to = bank, .amount = 80, .date = "2025-01-05 00:00:00"});
        const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 50, .payee = ann, .check = 101});
        ledger.transaction({.from = bank, .to = rent, .amount = 5, .date = "2025-02-01 00:00:00"});
        LBTransactionViewer& list = open(bank);
        const int row = rowOf(list, id);
        ASSERT_GE(row, 0);
        const std::string before = state(list, id, {bank});
        ASSERT_EQ(list.Cell(row, 5), "50.00");
        const auto cells = [&] {
            QStringList out;
            for (int column = 1; column < list.ColumnCount(); ++column)
                out << (column == c.column ? QStringLiteral("typed") : list.Cell(row, column));
            return out.join(QLatin1Char('|')).toStdString();
        };
        const std::string untyped = cells();

        clickCell(list, row, c.column);
        ASSERT_EQ(list.CurrentEditColumn, c.column);
        typeOver(list.comboEditor(), c.typed);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(list.CurrentEditColumn, c.lands);
        EXPECT_EQ(list.Cell(row, c.column), c.typed);
        EXPECT_EQ(cells(), untyped);
        ui.answers << "Save";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle(list);

        EXPECT_EQ(state(list, id, {bank}), before);
        const QStringList who = c.stored.split(' ');
        EXPECT_EQ(file.db().scalar("SELECT AccountTo FROM Transactions WHERE ID = ?", {id}).toLongLong(),
                  names.value(who.at(0)));
        EXPECT_EQ(file.db().scalar("SELECT Payee FROM Transactions WHERE ID = ?", {id}).toLongLong(),
                  names.value(who.at(1)));
    }
}

// A bill of 220.00 EUR at 1.25 between the payable and an expense, both kept
// in dollars: a change to its payee, date, number or amount alone in the
// payable's register, or its expense changed for another kept in dollars,
// leaves it a euro bill at its own rate (the Cur cell says so before the
// save), and every figure the change does not move as it was.
TEST_F(RowEditKeepsWhatWasNotTypedTest, AForeignCurrencyRowKeepsItsCurrencyWhileItsAccountsStay) {
    const qint64 supplies = ledger.account({.type = AccountType::Expense, .name = "Supplies"});
    struct Case {
        const char* name;
        int column;
        QString typed;
        QString storedColumn;
        QString stored;
    };
    const Case cases[] = {
        {"payee", 3, "Bo Reed", "Payee", QString::number(bo)},
        {"date", 1, "1/12/2025", "DateCreated", "2025-01-12 00:00:00"},
        {"number", 2, "77", "CheckNumber", "77"},
        {"amount", 5, "300", "Amount", "300"},
        {"expense account, Tab", 4, "Supplies", "AccountTo", QString::number(supplies)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file.db().execute("DELETE FROM Transactions");
        const qint64 id = ledger.transaction(
            {.from = payable, .to = rent, .amount = 220, .payee = ann, .currency = "CU-2222", .rate = 1.25});
        LBTransactionViewer& list = open(payable);
        const int row = rowOf(list, id);
        ASSERT_GE(row, 0);
        // The expense moved, the figures are the payable's and the new
        // expense's, which takes what Rent held.
        const qint64 expense = c.column == 4 ? supplies : rent;
        std::string before = state(list, id, {payable, rent});
        before = QString::fromStdString(before)
                     .replace(QStringLiteral("account %1:").arg(rent), QStringLiteral("account %1:").arg(expense))
                     .toStdString();
        ASSERT_EQ(file.db().scalar("SELECT Currency FROM Transactions").toString(), "CU-2222");
        ASSERT_EQ(list.Cell(row, 5), "220.00");

        clickCell(list, row, c.column);
        ASSERT_EQ(list.CurrentEditColumn, c.column);
        typeOver(c.column == 3 || c.column == 4 ? static_cast<QWidget*>(list.comboEditor()) : list.textEditor(),
                 c.typed);
        if (c.column == 4) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(list.Cell(row, 8), "EUR");
        }
        ui.answers << "Save";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle(list);

        EXPECT_EQ(file.db().scalar("SELECT " + c.storedColumn + " FROM Transactions WHERE ID = ?", {id}).toString(),
                  c.stored);
        if (c.column == 2)
            before = QString::fromStdString(before).replace(" #0\n", " #77\n").toStdString();
        if (c.column == 5)  // 300.00 EUR at 1.25 is 375.00 in the accounts' dollars
            before = QStringLiteral("stored 300 CU-2222 1.25 #0\nrow 0: 300.00 |  | EUR | -375.00\naccount %1: -375.00\n"
                                    "account %2: 375.00")
                         .arg(payable)
                         .arg(expense)
                         .toStdString();
        EXPECT_EQ(state(list, id, {payable, expense}), before);
    }
}

// A stored row's amount typed over with text that reads as no amount the
// program takes, then Return: the save refuses it with a word naming the
// field, before any question; the cell keeps what was typed, and Escape
// brings back the row as stored, its amount and every balance unchanged.
TEST_F(RowEditKeepsWhatWasNotTypedTest, AnAmountThatDoesNotReadIsRefusedAndNeverSavedAsAnother) {
    struct Case {
        const char* name;
        int column;
        QString typed;
        QString said;  // the start of the refusal
    };
    const Case cases[] = {
        {"letters as the payment", 5, "abc", "\"abc\" cannot be read"},
        {"letters as the deposit", 7, "abc", "\"abc\" cannot be read"},
        {"a number with letters after it", 5, "12abc", "\"12abc\" cannot be read"},
        {"400 nines", 5, QString(400, QLatin1Char('9')), "The number 99999"},
        {"one cent over the largest", 7, "1000000000000.00", "The number 1000000000000.00 is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file.db().execute("DELETE FROM Transactions");
        ledger.transaction({.from = fees, .to = bank, .amount = 80, .date = "2025-01-05 00:00:00"});
        const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 50, .payee = ann});
        LBTransactionViewer& list = open(bank);
        const int row = rowOf(list, id);
        ASSERT_GE(row, 0);
        const std::string before = state(list, id, {bank, rent});
        ASSERT_EQ(list.Cell(row, 5), "50.00");
        ui.shown.clear();

        clickCell(list, row, c.column);
        ASSERT_EQ(list.CurrentEditColumn, c.column);
        typeOver(list.textEditor(), c.typed);
        ui.answers << "Save";  // were the confirmation asked, the row would be written
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle(list);

        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(ui.shown.front().kind, "message");
        EXPECT_TRUE(ui.shown.front().text.startsWith(c.said)) << ui.shown.front().text.toStdString();
        EXPECT_EQ(ui.shown.front().explanation, "The amount takes an amount of at most 999,999,999,999.99.");
        EXPECT_EQ(list.Cell(row, c.column), c.typed);
        ui.answers.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle(list);
        EXPECT_EQ(state(list, id, {bank, rent}), before);
    }
}

}  // namespace
