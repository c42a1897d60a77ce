/*
 * Drives the window that enters a payable bill (type 6) or an expected receivable payment (type 5)
 * through its own widgets, then compares the rows that reach Transactions. A test opens the
 * window, fills it, presses a button and reads three things: the table, the messages recorded in
 * ui.shown and the recalculation requests recorded in recalc.calls. One window serves both types:
 * asking for it while it is open prepares it anew instead of making a second one. A test that
 * needs a fresh window therefore has to see the old one gone through closed() first.
 */
#include "bills/ui/WinNewBill.h"

#include "BillsFixture.h"

#include "bills/BillCommands.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/moneyfield.h"
#include "format/Formatters.h"
#include "support/ThirdDecimals.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace {

// Helpers shared by the tests below. fill() and row() belong together: the memo that one types is
// the memo that the other expects.
class WinNewBillTest : public BillsFixture {
protected:
    // The shared window as the New Payable Bill or New Receivable Payment
    // command opens it.
    WinNewBill* open(int type) {
        Globals::NewBillOrPayment(type);
        WinNewBill* window = WinNewBill::existing();
        // A fatal ASSERT cannot stand in a function that returns a value, so a null window is
        // reported here and still handed to the caller.
        EXPECT_NE(window, nullptr);
        return window;
    }
    // The account and payee go in as edit text, without an entry being picked from the list, so
    // matching the name to an account or person is left to the window.
    static void fill(WinNewBill* w, const QString& account, const QString& payee, const QString& amount) {
        w->CombAccountTo->setEditText(account);
        w->CombPayee->setEditText(payee);
        w->EditField1->setText(amount);
        w->EditField11->setText("Office rent");
    }
    // A deletion put off with deleteLater() waits for the event loop. Delivering those events here
    // lets existing() answer for the state after the close; once this returns true, a pointer from
    // open() must not be used again.
    static bool closed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !WinNewBill::existing();
    }
    // The columns stand in the order in which row() writes them, so a change to one needs the same
    // change in the other. The query has no ORDER BY; it is meant for a table holding a single
    // row.
    QStringList written() {
        return rows(QStringLiteral("SELECT Amount, AccountFrom, AccountTo, Payee, TransactionAttachedTo, Currency, "
                                   "ExchangeRate, Memo, DateCreated, FiscalYear FROM Transactions"));
    }
    // The attachment 0, the memo, the date and the fiscal year are fixed, so a test comparing with
    // this must call fill() and set the date to 3/1/2027. For example, row(125.5, payable, rent,
    // ann, "CU-1111", "0") ends in "|0|CU-1111|0|Office rent|2027-03-01 00:00:00|2027".
    static QString row(double amount, qint64 from, qint64 to, qint64 payee, const char* currency, const char* rate) {
        return QStringLiteral("%1|%2|%3|%4|0|%5|%6|Office rent|2027-03-01 00:00:00|2027")
            .arg(amount)
            .arg(from)
            .arg(to)
            .arg(payee)
            .arg(QString::fromLatin1(currency), QString::fromLatin1(rate));
    }
};

// The user types 125.50 for both types. A bill is stored as 125.5 and an expected payment as
// -125.5, and in both the payable or receivable account goes into AccountFrom. The lower-case "ann
// lee" must still find Ann, an empty payee is stored as -1, and the default currency is stored
// with rate 0 where the euro carries 1.25.
TEST_F(WinNewBillTest, OKWritesOneRowAgainstThePayableOrReceivableAccount) {
    const struct {
        int type;
        const char* payee;
        bool pickEuro;
        double amount;
        bool toReceivable;
        bool withPayee;
        const char* currency;
        const char* rate;
    } cases[] = {
        {6, "ann lee", false, 125.5, false, true, "CU-1111", "0"},
        {5, "Ann Lee", false, -125.5, true, true, "CU-1111", "0"},
        {6, "", true, 125.5, false, false, "EU-2", "1.25"},
    };
    for (const auto& c : cases) {
        // Emptying the table and the recorded calls lets each case see its own row and requests
        // alone.
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        commit();
        recalc.calls.clear();
        WinNewBill* w = open(c.type);
        w->DateField->setText("3/1/2027");
        fill(w, "Rent", QString::fromUtf8(c.payee), "125.50");
        if (c.pickEuro)
            w->PopCurrency->setCurrentIndex(1);
        w->PushButton1->click();
        const qint64 apar = c.toReceivable ? receivable : payable;
        EXPECT_EQ(written(), QStringList{row(c.amount, apar, rent, c.withPayee ? ann : -1, c.currency, c.rate)})
            << c.type;
        // The order counts: the chosen account is recalculated first, the payable or receivable
        // account second.
        EXPECT_EQ(recalc.calls, QStringList({QStringLiteral("%1/-2").arg(rent), QStringLiteral("%1/-2").arg(apar)}));
        EXPECT_TRUE(closed());
        EXPECT_TRUE(ui.shown.isEmpty());
    }
}

TEST_F(WinNewBillTest, AnAmountThatReadsAsZeroIsRefusedBeforeAnyCheck) {
    WinNewBill* w = open(6);
    for (const char* amount : {"0", ""}) {
        ui.shown.clear();
        w->EditField1->setText(QString::fromLatin1(amount));
        w->PushButton1->click();
        EXPECT_EQ(ui.messages(), QStringList{"Please enter an Amount."}) << amount;
        // A size of one shows that the refusal ended the save, with no second message following
        // the first.
        EXPECT_EQ(ui.shown.size(), 1) << "no check ran";
    }
    // Text that is no amount the program takes is refused with a word
    // naming the field, never read as its leading number or as 0: a bill and
    // an expected payment alike.
    for (const int type : {6, 5}) {
        // The window is still open after the refusals above, so this prepares it again for the
        // type instead of creating one.
        w = open(type);
        for (const char* amount : {"abc", "1,5", "1e15", "12345678901234567890", "999999999999999999999"}) {
            ui.shown.clear();
            w->EditField1->setText(QString::fromLatin1(amount));
            w->PushButton1->click();
            // Fatal, because the next line reads the first entry.
            ASSERT_EQ(ui.shown.size(), 1) << "no check ran";
            EXPECT_EQ(ui.shown[0].explanation, "The amount takes an amount of at most 999,999,999,999.99.") << amount;
        }
    }
    EXPECT_EQ(transactionCount(), 0);
    EXPECT_FALSE(closed());
}

// An amount typed with a third decimal is kept to the cent by one rule of
// the digits typed, half away from zero, whatever double lies nearest them,
// in an English and a German locale, whether the field is left before OK or
// not: as the register keeps it.
TEST_F(WinNewBillTest, AThirdDecimalTypedRoundsByOneRuleOfTheDigits) {
    for (const bool german : {false, true}) {
        // Has to outlive the typing and the save below, since the text is read under this locale.
        const PinnedLocale pinned(german ? "de_DE" : "en_US");
        for (const bool leaveFirst : {true, false}) {
            for (const ThirdDecimal& c : kThirdDecimals) {
                const QString typed = QString::fromLatin1(german ? c.german : c.english);
                SCOPED_TRACE(typed.toStdString() + (leaveFirst ? " left by Tab" : " OK at once"));
                db().execute(QStringLiteral("DELETE FROM Transactions"));
                commit();
                WinNewBill* w = open(6);
                w->show();
                // Focus takes effect in an active window, and the Tab case depends on the amount
                // field really losing it.
                QApplication::setActiveWindow(w);
                // The amount starts empty so that the keys sent below make up its whole text.
                fill(w, "Rent", "Ann Lee", QString());
                w->EditField1->setFocus();
                QTest::keyClicks(w->EditField1, typed);
                // click() does not move the focus by itself. Without the Tab, the field is still
                // being edited when OK reads it, which is the second path to cover.
                if (leaveFirst)
                    QTest::keyClick(w->EditField1, Qt::Key_Tab);
                w->PushButton1->click();
                const QStringList amounts = rows(QStringLiteral("SELECT Amount FROM Transactions"));
                ASSERT_EQ(amounts.size(), 1);
                // The very double of the cents, not one a hair beside it.
                EXPECT_EQ(amounts.first().toDouble(), c.kept);
                EXPECT_TRUE(ui.shown.isEmpty());
                EXPECT_TRUE(closed());
            }
        }
    }
}

TEST_F(WinNewBillTest, TheAccountBoxOffersWhatMayStandOppositeThePayableAccount) {
    WinNewBill* w = open(6);
    QStringList listed;
    for (int i = 0; i < w->CombAccountTo->count(); ++i)
        listed << w->CombAccountTo->itemText(i);
    // The names are sorted without regard to case, which puts "equipment" before "Loan".
    EXPECT_EQ(listed, QStringList({"equipment", "Loan", "Rent", "Sales"}));
    EXPECT_EQ(w->CombAccountTo->currentIndex(), -1);
    EXPECT_EQ(w->CombPayee->itemText(0), "Ann Lee");
    EXPECT_EQ(w->CombPayee->currentText(), "");
    EXPECT_EQ(w->windowTitle(), "New Payable Bill");
    EXPECT_EQ(w->StaticText2->text(), "Date Due:");
    EXPECT_EQ(w->StaticText3->text(), "To Account:");
    EXPECT_EQ(w->StaticText4->text(), "Amount You Owe:");
    // Date and amount are compared through the program's own formatters, so the test does not
    // depend on how they write them.
    EXPECT_EQ(w->DateField->text(), ModDataDoers::FRMDate(QDateTime(QDate(2027, 3, 20), QTime())));
    EXPECT_EQ(w->EditField1->text(), Formatters::formatmoney("0", false, false, ""));
}

TEST_F(WinNewBillTest, CreateAnotherKeepsTheChoicesAndBecomesTheDefaultButton) {
    WinNewBill* w = open(6);
    w->show();
    w->DateField->setText("3/1/2027");
    // The zero amount makes the first click fail on purpose: the button must become the default
    // even when nothing was saved.
    fill(w, "Rent", "Ann Lee", "0");
    w->PushButton3->click();
    EXPECT_EQ(ui.messages(), QStringList{"Please enter an Amount."});
    EXPECT_TRUE(w->PushButton3->isDefault()) << "also after a refused save";
    EXPECT_FALSE(w->PushButton1->isDefault());

    w->PopCurrency->setCurrentIndex(1);
    w->EditField1->setText("40");
    w->PushButton3->click();
    EXPECT_EQ(transactionCount(), 1);
    EXPECT_FALSE(closed());
    // Date, account, payee and currency stay for the next entry, while amount and memo are reset
    // and the focus returns to the account.
    EXPECT_EQ(w->DateField->text(), "3/1/2027");
    EXPECT_EQ(w->CombAccountTo->currentText(), "Rent");
    EXPECT_EQ(w->CombPayee->currentText(), "Ann Lee");
    EXPECT_EQ(w->PopCurrency->currentIndex(), 1);
    EXPECT_EQ(w->EditField1->text(), Formatters::formatmoney("0", false, false, ""));
    EXPECT_EQ(w->EditField11->text(), "");
    EXPECT_EQ(w->focusWidget(), w->CombAccountTo);
    EXPECT_TRUE(w->PushButton3->isDefault());
}

TEST_F(WinNewBillTest, AskingForTheOtherTypeWhileOpenPreparesTheSameWindow) {
    WinNewBill* w = open(6);
    w->DateField->setText("3/1/2027");
    fill(w, "Rent", "Ann Lee", "12");
    w->PopCurrency->setCurrentIndex(1);
    // Shows that picking the second currency did fill in a rate; otherwise finding it empty after
    // the switch would prove nothing.
    EXPECT_FALSE(w->EDexchangerate.isEmpty());
    EXPECT_EQ(open(5), w);
    EXPECT_EQ(w->windowTitle(), "New Receivable Payment");
    EXPECT_EQ(w->StaticText2->text(), "Date Expected:");
    EXPECT_EQ(w->StaticText3->text(), "From Account:");
    EXPECT_EQ(w->StaticText4->text(), "Amount You Are Owed:");
    EXPECT_EQ(w->CurrentAPARAccountNumber, receivable);
    // Switching type clears account, payee and currency but leaves the date as typed.
    EXPECT_EQ(w->CombAccountTo->currentText(), "");
    EXPECT_EQ(w->CombPayee->currentText(), "");
    EXPECT_EQ(w->DateField->text(), "3/1/2027");
    EXPECT_EQ(w->PopCurrency->currentIndex(), 0);
    EXPECT_TRUE(w->EDexchangerate.isEmpty()) << "no other currency's rate with the default currency";

    // Saving shows that the reset reaches the stored row as well: the default currency with rate
    // 0, and 12 stored as -12 because it is now a receivable.
    fill(w, "Sales", "", "12");
    w->PushButton1->click();
    EXPECT_EQ(rows("SELECT Amount, AccountFrom, AccountTo, Currency, ExchangeRate FROM Transactions"),
              QStringList{QStringLiteral("-12|%1|%2|CU-1111|0").arg(receivable).arg(sales)});
}

TEST_F(WinNewBillTest, ARefusedInsertKeepsTheWindowOpenAndWritesNothing) {
    // In SQLite, ABORT undoes the failing statement but leaves an open transaction open. The
    // window has to end it itself, which the inTransaction() line below verifies.
    refuse("BEFORE INSERT ON Transactions BEGIN SELECT RAISE(ABORT, 'no room'); END");
    WinNewBill* w = open(6);
    fill(w, "Rent", "", "125.50");
    w->PushButton1->click();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("Database Error: ")) << ui.messages()[0].toStdString();
    EXPECT_EQ(transactionCount(), 0);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_TRUE(recalc.calls.isEmpty());
    EXPECT_FALSE(closed());
    // What was typed stays, so the user can try again.
    EXPECT_EQ(w->EditField1->text(), "125.50");
}

TEST_F(WinNewBillTest, EscapeAndCancelWriteNothing) {
    WinNewBill* w = open(6);
    fill(w, "Rent", "", "10");
    w->PushButton2->click();
    EXPECT_TRUE(closed());
    // The first window was seen to be gone, so Escape is tried on a new one.
    w = open(6);
    w->show();
    fill(w, "Rent", "", "10");
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(closed());
    EXPECT_EQ(transactionCount(), 0);
}

TEST_F(WinNewBillTest, Picture) {
    WinNewBill* w = open(6);
    w->DateField->setText("3/1/2027");
    fill(w, "Rent", "Ann Lee", "125.50");
    w->show();
    // The size is compared, whereas the picture is written out without being compared to another.
    EXPECT_EQ(w->size(), QSize(595, 339));
    EXPECT_TRUE(w->grab().toImage().save(picturePath("WinNewBill.png")));
}

}  // namespace
