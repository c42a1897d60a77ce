#include "MainWindowHomeTest.h"

#include "app/ui/App.h"
#include "base/EditorOpeners.h"
#include "base/OpenCompany.h"
#include "bills/BillEntry.h"
#include "bills/ui/WinNewBill.h"
#include "bills/ui/WinPayBills.h"
#include "companyfile/APARAccounts.h"
#include "controls/ui/AppMenuBar.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "controls/ui/moneyfield.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/LedgerRemovals.h"
#include "data/THRcalculateAccountBalance.h"
#include "editors/AccountEditing.h"
#include "editors/PersonQuickAdd.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "editors/ui/WinEditRecurringItem.h"
#include "editors/ui/WinNewAccount.h"
#include "editors/ui/WinNewTransaction.h"
#include "mainwindow/ui/WinMain.h"
#include "support/CompanyFileChecks.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using CompanyFileChecks::rowsNamingWhatIsGone;

// A company opened the program's way, with its main window, and the windows
// a user opens from its menus. Every save names accounts and people that the
// windows listed when they opened: deleted since, or unreadable, they are no
// account or person to write.
class NamedOnFileTest : public MainWindowHomeTest {
protected:
    struct Company {
        qint64 bank0 = 0, bank4 = 0, sales1 = 0, sales2 = 0, rent = 0, payable = 0, ann = 0;
    };

    // Makes the company, closes it, and opens it again as the program opens
    // a file; `extra` adds rows before it is closed, `damage` spoils it
    // after.
    Company open(const QString& name, const std::function<void(const Company&)>& extra = {},
                 const std::function<void(const QString&)>& damage = {}) {
        const QString file = path(name);
        Company c;
        EXPECT_TRUE(core().LoadDataBase(file, false, false));
        LedgerBuilder ledger;
        c.bank0 = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank 0")});
        c.sales1 = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales 1")});
        c.bank4 = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank 4")});
        c.sales2 = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales 2")});
        c.rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
        c.ann = ledger.person({.type = 2, .first = QStringLiteral("Ann"), .last = QStringLiteral("Lee")});
        c.payable = APARAccounts::CheckForAndCreateAPAR(BillEntry::Payable);
        Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), true);
        ledger.transaction({.from = c.sales1, .to = c.bank0, .amount = 10, .payee = c.ann});
        ledger.transaction({.from = c.sales2, .to = c.bank4, .amount = 20});
        if (extra)
            extra(c);
        // The rows were written behind the stored balances: the opening
        // computes every one, as after a run that was cut short.
        Globals::WriteCompanySetting(core().db(), BalancesPending::kSettingName, true);
        EXPECT_TRUE(core().OrdersDB->commit());
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
        if (damage)
            damage(file);
        EXPECT_TRUE(core().LoadDataBase(file, true, false));
        WinMain::instance()->ListDorivori->waitForBalances();
        settle();
        ui.shown.clear();
        return c;
    }

    // As the program closes the company: its main window first.
    void closeCompany() {
        WinMain::destroyInstance();
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
    }


    // New Transaction, filled as a user fills it: the To account, then one
    // line of payee (none when empty), amount and From account typed.
    static WinNewTransaction* typeTransaction(const QString& to, const QString& payee, const QString& amount,
                                              const QString& from) {
        auto* w = openFromMenu<WinNewTransaction>(QStringLiteral("FileNewTransaction"));
        if (!w)
            return nullptr;
        QApplication::setActiveWindow(w);
        // The To account picked from its list; typed where the list lacks it.
        const int listed = w->CombAccountTo->findText(to);
        if (listed >= 0) {
            w->CombAccountTo->setCurrentIndex(listed);
        } else {
            w->CombAccountTo->lineEdit()->selectAll();
            QTest::keyClicks(w->CombAccountTo->lineEdit(), to);
        }
        w->ListBox1->EditSpot(0, LBSplitEditor::Payee, false);
        QTest::keyClicks(w->SPLCOMB, payee);
        QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
        w->SPLTEXT->selectAll();
        QTest::keyClicks(w->SPLTEXT, amount);
        QTest::keyClick(w->SPLTEXT, Qt::Key_Tab);
        QTest::keyClicks(w->SPLCOMB, from);
        QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
        return w;
    }

    // What a save could have written: rows, accounts, recurring items and
    // every opening balance.
    QString written() {
        return core()
            .db()
            .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM Transactions) || '|' || (SELECT COUNT(*) FROM "
                                   "Dorivori) || '|' || (SELECT COUNT(*) FROM RecurringTransactions) || '|' || "
                                   "(SELECT TOTAL(StartingBalance) FROM Dorivori)"))
            .toString();
    }
    qint64 transactionCount() {
        return core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong();
    }
    // The texts told, the questions among them marked.
    QString told() const {
        QStringList out;
        for (const ScriptedUi::Shown& s : ui.shown)
            out << (s.kind == QLatin1String("ask") ? QStringLiteral("asked: ") : QString()) + s.text;
        return out.join(QStringLiteral(" | "));
    }
};

// What a user sees after OK in a window whose account or person was deleted
// elsewhere meanwhile: the window stays as typed and says which is gone;
// nothing is written, no row names what is not in the file, and every stored
// balance is its rows' sum.
TEST_F(NamedOnFileTest, ASaveNamingWhatWasDeletedUnderItsWindowWritesNothingAndSaysWhich) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    struct Case {
        const char* name;
        // Opens the window and fills it; returns it and its OK button.
        std::function<std::pair<QWidget*, QAbstractButton*>(NamedOnFileTest&, const Company&)> fill;
        std::function<void(const Company&)> remove;
        const char* gone;  // the start of what is told
    };
    const Case cases[] = {
        {"the transaction editor's To account",
         [](NamedOnFileTest&, const Company&) {
             WinNewTransaction* w = typeTransaction("Bank 0", "", "123.45", "Sales 1");
             return std::pair<QWidget*, QAbstractButton*>{w, w ? w->PushButton1 : nullptr};
         },
         [](const Company& c) { EXPECT_TRUE(Globals::RemoveAccount(c.bank0)); },
         "The account \"Bank 0\" no longer exists"},
        {"the transaction editor's From account",
         [](NamedOnFileTest&, const Company&) {
             WinNewTransaction* w = typeTransaction("Bank 4", "", "55.55", "Sales 2");
             return std::pair<QWidget*, QAbstractButton*>{w, w ? w->PushButton1 : nullptr};
         },
         [](const Company& c) { EXPECT_TRUE(Globals::RemoveAccount(c.sales2)); },
         "The account \"Sales 2\" no longer exists"},
        {"the transaction editor's payee",
         [](NamedOnFileTest&, const Company&) {
             WinNewTransaction* w = typeTransaction("Bank 4", "Ann Lee", "5.00", "Sales 2");
             return std::pair<QWidget*, QAbstractButton*>{w, w ? w->PushButton1 : nullptr};
         },
         [](const Company& c) { EXPECT_TRUE(Globals::RemovePerson(c.ann)); },
         "The person \"Ann Lee\" no longer exists"},
        {"Pay Bills' From account with a bill ticked",
         [](NamedOnFileTest&, const Company&) {
             auto* w = openFromMenu<WinPayBills>(QStringLiteral("CompanyPayBills"));
             if (!w)
                 return std::pair<QWidget*, QAbstractButton*>{nullptr, nullptr};
             w->CombAccountTo->setCurrentIndex(w->CombAccountTo->findText(QStringLiteral("Bank 4")));
             ListBoxModel& model = w->ListBox1->rows();
             model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole);
             return std::pair<QWidget*, QAbstractButton*>{w, w->PushButton1};
         },
         [](const Company& c) { EXPECT_TRUE(Globals::RemoveAccount(c.bank4)); },
         "The account \"Bank 4\" no longer exists"},
        {"a new payable bill's payee",
         [](NamedOnFileTest&, const Company&) {
             auto* w = openFromMenu<WinNewBill>(QStringLiteral("CompanyNewPayableBill"));
             if (!w)
                 return std::pair<QWidget*, QAbstractButton*>{nullptr, nullptr};
             w->CombAccountTo->setCurrentIndex(w->CombAccountTo->findText(QStringLiteral("Rent")));
             w->CombPayee->setCurrentIndex(w->CombPayee->findText(QStringLiteral("Ann Lee")));
             QTest::keyClicks(w->EditField1, QStringLiteral("80"));
             return std::pair<QWidget*, QAbstractButton*>{w, w->PushButton1};
         },
         [](const Company& c) { EXPECT_TRUE(Globals::RemovePerson(c.ann)); },
         "The person \"Ann Lee\" no longer exists"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Company company =
            open(QStringLiteral("Deleted%1.rudo").arg(n++), [](const Company& made) {
                // A bill to pay, from Rent into the payable account.
                LedgerBuilder().transaction({.from = made.payable, .to = made.rent, .amount = 40});
            });
        ASSERT_FALSE(HasFatalFailure());
        auto [window, ok] = c.fill(*this, company);
        ASSERT_TRUE(window && ok);
        QPointer<QWidget> watched = window;
        c.remove(company);
        settle();
        const qint64 before = transactionCount();
        ui.shown.clear();

        QTest::mouseClick(ok, Qt::LeftButton);
        settle();

        EXPECT_TRUE(watched && watched->isVisible()) << "the window stays as typed";
        EXPECT_EQ(ui.shown.size(), 1) << told().toStdString();
        EXPECT_TRUE(!ui.shown.isEmpty() && ui.shown.front().text.startsWith(QString::fromUtf8(c.gone)))
            << told().toStdString();
        EXPECT_EQ(transactionCount(), before);
        EXPECT_EQ(rowsNamingWhatIsGone(core().db()), std::vector<QString>{});
        CompanyFileChecks::expectEveryStoredBalanceCurrent(core().db());
        if (watched)
            watched->close();
        settle();
        closeCompany();
    }
}

// The newest account or person of the file, shown in a New Transaction
// window and named by a recurring item, is deleted; then a person is
// quick-added, or an account of the same type made. The newcomer gets an ID
// of its own: OK in the window refuses and says which is gone, and no row
// names the newcomer. The same with the file closed and opened again
// between the deletion and the making.
TEST_F(NamedOnFileTest, ARecordMadeAfterADeletionIsNamedByNothingTheDeletedOneLeft) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    struct Case {
        const char* name;
        bool person;
        bool reopen;
    };
    const Case cases[] = {{"the payee, then a person quick-added", true, false},
                          {"the From account, then an Income account made", false, false},
                          {"the payee, reopened before the quick add", true, true},
                          {"the From account, reopened before the account is made", false, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Newcomer%1.rudo").arg(n++);
        const QString file = path(name);
        open(name, [](const Company& made) {
            LedgerBuilder ledger;
            const qint64 travl = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Travl")});
            const qint64 cara =
                ledger.person({.type = 2, .first = QStringLiteral("Cara"), .last = QStringLiteral("Diaz")});
            AppCore::instance().db().execute(
                QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, Payee, Amount, LastRecur, "
                               "RecurInterval, RecurValue) VALUES (?, ?, ?, 5, ?, 1, 1)"),
                {travl, made.bank4, cara, QStringLiteral("2025-01-01 00:00:00")});
        });
        ASSERT_FALSE(HasFatalFailure());
        const QString table = c.person ? QStringLiteral("People") : QStringLiteral("Dorivori");
        const qint64 gone = core().db().scalar(QStringLiteral("SELECT max(ID) FROM ") + table).toLongLong();
        QPointer<WinNewTransaction> w;
        if (!c.reopen) {
            w = typeTransaction("Bank 4", "Cara Diaz", "33.00", "Travl");
            ASSERT_TRUE(w);
        }
        if (c.person)
            ASSERT_TRUE(Globals::RemovePerson(gone));
        else
            ASSERT_TRUE(Globals::RemoveAccount(gone));
        settle();
        if (c.reopen) {
            closeCompany();
            ASSERT_TRUE(core().LoadDataBase(file, true, false));
            settle();
        }
        qint64 newcomer = -1;
        if (c.person) {
            newcomer = PersonQuickAdd::create(2, QStringLiteral("Bob"), QStringLiteral("Stone"), QString());
        } else {
            AccountEditing::Entries entries;
            entries.name = QStringLiteral("Travel");
            entries.type = AccountTypes::code(AccountType::Income);
            newcomer = AccountEditing::save(-1, entries).newID;
        }
        settle();
        ASSERT_GT(newcomer, 0);
        EXPECT_NE(newcomer, gone);
        const qint64 before = transactionCount();
        ui.shown.clear();

        if (w) {
            QTest::mouseClick(w->PushButton1, Qt::LeftButton);
            settle();
            EXPECT_TRUE(w && w->isVisible()) << "the window stays as typed";
            EXPECT_TRUE(!ui.shown.isEmpty() &&
                        ui.shown.front().text.startsWith(c.person ? QStringLiteral("The person \"Cara Diaz\"")
                                                                  : QStringLiteral("The account \"Travl\"")))
                << told().toStdString();
        }
        EXPECT_EQ(transactionCount(), before);
        const QString naming =
            c.person ? QStringLiteral("SELECT (SELECT COUNT(*) FROM Transactions WHERE Payee = ?1) + "
                                      "(SELECT COUNT(*) FROM RecurringTransactions WHERE Payee = ?1)")
                     : QStringLiteral("SELECT (SELECT COUNT(*) FROM Transactions WHERE ?1 IN (AccountFrom, AccountTo)) + "
                                      "(SELECT COUNT(*) FROM RecurringTransactions WHERE ?1 IN (AccountFrom, AccountTo)) + "
                                      "(SELECT COUNT(*) FROM HistoricalData WHERE AccountFor = ?1)");
        EXPECT_EQ(core().db().scalar(naming, {newcomer}).toLongLong(), 0);
        EXPECT_EQ(rowsNamingWhatIsGone(core().db()), std::vector<QString>{});
        if (w)
            w->close();
        settle();
        closeCompany();
    }
}

// A transaction open in its editor is deleted elsewhere, and a new one is
// saved through New Transaction: OK in the first editor leaves the new
// transaction as it was saved (it never takes the deleted one's ID).
TEST_F(NamedOnFileTest, AnEditorOnADeletedTransactionNeverWritesOverANewOne) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    const Company company = open(QStringLiteral("Edited.rudo"));
    ASSERT_FALSE(HasFatalFailure());
    const qint64 newest = core().db().scalar(QStringLiteral("SELECT max(ID) FROM Transactions")).toLongLong();
    Globals::EditTransaction(newest, int(company.bank4));
    settle();
    QPointer<WinNewTransaction> editor;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<WinNewTransaction*>(top); t && t->isVisible() && t->TransIDHere == newest)
            editor = t;
    ASSERT_TRUE(editor);

    ASSERT_TRUE(Globals::RemoveTransaction(newest, false, false));
    WinNewTransaction* fresh = typeTransaction("Bank 0", "", "7.00", "Sales 1");
    ASSERT_TRUE(fresh);
    QTest::mouseClick(fresh->PushButton1, Qt::LeftButton);
    settle();
    const QString saved = QStringLiteral("SELECT ID, AccountFrom, AccountTo, Amount FROM Transactions ORDER BY ID");
    const auto before = core().db().query(saved);
    ASSERT_EQ(before.size(), 2u) << told().toStdString();
    EXPECT_EQ(before.back().values.value(3).toDouble(), 7.0);

    QApplication::setActiveWindow(editor);
    QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
    settle();
    const auto after = core().db().query(saved);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].values, before[i].values) << i;
    if (editor)
        editor->close();
    settle();
}

// A company whose page holding the people, or the accounts, is damaged:
// New Transaction with a payee or a To account on file, OK. The name could
// not be looked up, so nothing offers to set it up and nothing is made on
// its strength: the editor stays as typed, says that the name could not be
// read, and writes nothing.
TEST_F(NamedOnFileTest, ANameOnADamagedPageIsNeverOfferedToBeCreated) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    struct Case {
        const char* name;
        std::function<void(const Company&)> extra;
        std::function<void(const QString&)> damage;
        const char* to;
        const char* payee;
        const char* told;
    };
    // Enough accounts for the accounts' table to span several pages.
    const auto manyAccounts = [](const Company&) {
        LedgerBuilder ledger;
        for (int i = 0; i < 400; ++i)
            ledger.account({.type = AccountType::Expense,
                            .name = QStringLiteral("Cost %1 of the many that fill pages").arg(i)});
    };
    const Case cases[] = {
        {"the people's page", {},
         [](const QString& file) { CompanyFileChecks::zeroRootPage(file, QStringLiteral("People")); }, "Bank 4",
         "Ann Lee", "The person \"Ann Lee\" could not be read from the company file."},
        {"a page of the accounts", manyAccounts,
         [](const QString& file) { CompanyFileChecks::zeroLeafPage(file, QStringLiteral("Dorivori")); }, "Bank 4",
         "", "The account \"Bank 4\" could not be read from the company file."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(QStringLiteral("Damaged%1.rudo").arg(n++), c.extra, c.damage);
        ASSERT_FALSE(HasFatalFailure());
        const qint64 before = transactionCount();
        QPointer<WinNewTransaction> w =
            typeTransaction(QString::fromUtf8(c.to), QString::fromUtf8(c.payee), QStringLiteral("66.66"),
                            QStringLiteral("Sales 2"));
        ASSERT_TRUE(w);
        ui.shown.clear();

        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        settle();

        EXPECT_TRUE(w && w->isVisible()) << "the editor stays as typed";
        EXPECT_FALSE(told().contains(QStringLiteral("asked: "))) << told().toStdString();
        QStringList texts = ui.messages();
        texts.removeAll(QStringLiteral("The company file is damaged."));
        EXPECT_EQ(texts.size(), 1) << told().toStdString();
        const QString said = texts.value(0);
        EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.told))) << told().toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("The transaction was not saved; it stays as typed.")));
        EXPECT_EQ(transactionCount(), before);
        // The account editor and Quick Add are never opened: nothing is made.
        for (QWidget* other : QApplication::topLevelWidgets())
            EXPECT_FALSE(other->isVisible() && other != w && other->isModal()) << other->metaObject()->className();
        if (w)
            w->close();
        settle();
        closeCompany();
    }
}

// Every amount field of the windows a user types amounts into, opened the
// program's way: a field's own formatting, on leaving it, never turns text
// into another number, and OK refuses what reads as no amount the program
// takes, with a word naming the field, and saves nothing.
struct AmountWindow {
    const char* name;
    // Opens the window and fills all but its amounts; its OK button.
    std::function<std::pair<QWidget*, QAbstractButton*>()> open;
};

TEST_F(NamedOnFileTest, EveryAmountFieldKeepsTextThatIsNoAmountAndOKRefusesIt) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    open(QStringLiteral("Amounts.rudo"));
    ASSERT_FALSE(HasFatalFailure());
    const AmountWindow windows[] = {
        {"New Payable Bill",
         [this] {
             auto* w = openFromMenu<WinNewBill>(QStringLiteral("CompanyNewPayableBill"));
             if (!w)
                 return std::pair<QWidget*, QAbstractButton*>{};
             w->CombAccountTo->setCurrentIndex(w->CombAccountTo->findText(QStringLiteral("Rent")));
             w->CombPayee->setCurrentIndex(w->CombPayee->findText(QStringLiteral("Ann Lee")));
             return std::pair<QWidget*, QAbstractButton*>{w, w->PushButton1};
         }},
        {"New Account, a Bank account",
         [this] {
             auto* w = openFromMenu<WinNewAccount>(QStringLiteral("FileNewAccount"));
             if (!w)
                 return std::pair<QWidget*, QAbstractButton*>{};
             w->POPAccountType->setCurrentIndex(0);
             QTest::keyClicks(w->EDAccountName, QStringLiteral("Savings"));
             return std::pair<QWidget*, QAbstractButton*>{w, w->PushButton1};
         }},
        {"a new recurring item",
         [] {
             WinMain::instance()->BTNRecurAdd->click();
             WinEditRecurringItem* w = nullptr;
             for (QWidget* top : QApplication::topLevelWidgets())
                 if (auto* found = qobject_cast<WinEditRecurringItem*>(top); found && found->isVisible())
                     w = found;
             if (!w)
                 return std::pair<QWidget*, QAbstractButton*>{};
             w->CombAccountFrom->setCurrentIndex(w->CombAccountFrom->findText(QStringLiteral("Bank 0")));
             w->CombAccountTo->setCurrentIndex(w->CombAccountTo->findText(QStringLiteral("Rent")));
             w->EditField11->setText(QStringLiteral("3/1/2025"));
             w->EditField111->setText(QStringLiteral("1"));
             return std::pair<QWidget*, QAbstractButton*>{w, w->PushButton1};
         }},
    };
    const QString refused[] = {QStringLiteral("1,5"),
                               QStringLiteral("12abc"),
                               QStringLiteral("abc"),
                               QStringLiteral("1e30"),
                               QStringLiteral("1e15"),
                               QStringLiteral("12345678901234567890"),
                               QString(30, QLatin1Char('9')),
                               QString(400, QLatin1Char('9'))};
    for (const AmountWindow& window : windows) {
        SCOPED_TRACE(window.name);
        const auto [shown, ok] = window.open();
        ASSERT_TRUE(shown && ok);
        QPointer<QWidget> watched = shown;
        QApplication::setActiveWindow(shown);
        int fields = 0;
        for (moneyfield* field : shown->findChildren<moneyfield*>()) {
            if (!field->isVisible() || !field->isEnabled())
                continue;
            ++fields;
            for (const QString& typed : refused) {
                SCOPED_TRACE(typed.left(20).toStdString());
                const QString before = written();
                for (const bool leftByTab : {true, false}) {
                    ui.shown.clear();
                    field->setFocus();
                    field->selectAll();
                    QTest::keyClicks(field, typed);
                    if (leftByTab) {
                        QTest::keyClick(field, Qt::Key_Tab);
                        EXPECT_FALSE(field->hasFocus());
                        EXPECT_EQ(field->text(), typed) << "left as typed, for OK to refuse";
                    }
                    QTest::mouseClick(ok, Qt::LeftButton);
                    settle();
                    ASSERT_TRUE(watched && watched->isVisible()) << "the window stays as typed";
                    ASSERT_EQ(ui.shown.size(), 1);
                    EXPECT_TRUE(ui.shown[0].explanation.endsWith(
                        QStringLiteral(" takes an amount of at most 999,999,999,999.99.")))
                        << ui.shown[0].explanation.toStdString();
                    EXPECT_EQ(written(), before) << "nothing saved";
                }
            }
        }
        EXPECT_GT(fields, 0) << "the window shows an amount field";
        // An amount the program takes is saved.
        for (moneyfield* field : shown->findChildren<moneyfield*>())
            field->setText(QStringLiteral("1"));
        QTest::mouseClick(ok, Qt::LeftButton);
        settle();
        EXPECT_TRUE(!watched || !watched->isVisible());
    }
}

}  // namespace

// A receivable payment split whose second line names an account not yet in
// the file: OK refuses it, as a name of no account pairs with no receivable.
// The account is then made with File > New Account and picked from that
// line's list: the line is that account, though its text already read the
// name, and OK saves it.
TEST_F(NamedOnFileTest, AnAccountPickedFromALinesListIsThatLinesAccount) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    qint64 receivable = 0;
    const Company c = open(QStringLiteral("picked.rudo"),
         [&](const Company&) { receivable = APARAccounts::CheckForAndCreateAPAR(BillEntry::Receivable); });
    const QString receivableName =
        core().db().scalar(QStringLiteral("SELECT Name FROM Dorivori WHERE ID = ?"), {receivable}).toString();
    QPointer<WinNewTransaction> w = typeTransaction(receivableName, "Ann Lee", "-60.00", "Sales 1");
    ASSERT_TRUE(w);
    LBSplitEditor* list = w->ListBox1;
    // The second line, typed after the first.
    QTest::keyClick(w->SPLTEXT, Qt::Key_Tab);  // no number
    QTest::keyClick(w->SPLTEXT, Qt::Key_Tab);  // no memo
    QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);  // the end of the last line adds one
    QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
    QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);  // its payee
    ASSERT_EQ(list->ListCount(), 2);
    w->SPLTEXT->selectAll();
    QTest::keyClicks(w->SPLTEXT, QStringLiteral("-40.00"));
    QTest::keyClick(w->SPLTEXT, Qt::Key_Tab);
    QTest::keyClicks(w->SPLCOMB, QStringLiteral("Consulting"));
    QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);

    ui.shown.clear();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(told().startsWith(QStringLiteral("This transaction cannot be saved!"))) << told().toStdString();
    EXPECT_EQ(transactionCount(), 2);

    auto* made = openFromMenu<WinNewAccount>(QStringLiteral("FileNewAccount"));
    ASSERT_TRUE(made);
    made->POPAccountType->setCurrentIndex(made->POPAccountType->findText(QStringLiteral("Income")));
    ASSERT_EQ(made->POPAccountType->currentText(), QStringLiteral("Income"));
    QTest::keyClicks(made->EDAccountName, QStringLiteral("Consulting"));
    QTest::mouseClick(made->PushButton1, Qt::LeftButton);
    settle();
    const qint64 consulting =
        core().db().scalar(QStringLiteral("SELECT ID FROM Dorivori WHERE Name = 'Consulting'")).toLongLong();
    ASSERT_GT(consulting, 0);

    // The line's account cell clicked, its list opened and the account
    // chosen in it with the keys.
    QApplication::setActiveWindow(w);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->rows().index(1, LBSplitEditor::FromAccount)).center());
    ASSERT_TRUE(w->SPLCOMB->isVisible());
    ASSERT_EQ(w->SPLCOMB->currentText(), QStringLiteral("Consulting"));
    QTest::keyClick(w->SPLCOMB, Qt::Key_F4);
    QAbstractItemView* view = w->SPLCOMB->view();
    ASSERT_TRUE(view->isVisible());
    QTest::keyClick(view, Qt::Key_Home);
    for (int k = 0; k < w->SPLCOMB->count() && view->currentIndex().data().toString() != QLatin1String("Consulting");
         ++k)
        QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(view->currentIndex().data().toString(), QStringLiteral("Consulting"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(list->CellTag(1, LBSplitEditor::FromAccount).toLongLong(), consulting);

    ui.shown.clear();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    settle();
    EXPECT_TRUE(w.isNull() || !w->isVisible()) << told().toStdString();
    const auto rows = core().db().query(QStringLiteral(
        "SELECT AccountTo, AccountFrom, Amount FROM Transactions WHERE AccountTo = ? ORDER BY ID"), {receivable});
    ASSERT_EQ(rows.size(), 2u) << told().toStdString();
    EXPECT_EQ(rows[0].value("AccountFrom").toLongLong(), c.sales1);
    EXPECT_EQ(rows[1].value("AccountFrom").toLongLong(), consulting);
    EXPECT_DOUBLE_EQ(rows[1].value("Amount").toDouble(), -40);
}
