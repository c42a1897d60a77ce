/*
 * Builds a committed company file for each test and takes down what was changed outside it. The
 * recalculator, the currency table and the editor factories are global: the constructor fills in
 * the first two, tests may fill in the factories, and the destructor resets all three before the
 * members go. Tests make rows through ledger, commit, call the code under test and read the stored
 * result back as text with rows() or paid().
 */
#pragma once

// A small company for the bill tests: one account of each kind a bill meets,
// the payable and receivable accounts, one person, a two-row currency table,
// a pinned clock and locale, the scripted UI and a recorder of balance
// recalculations.

#include "base/EditorOpeners.h"
#include "companyfile/APARAccounts.h"
#include "data/AfterChange.h"
#include "data/CompanySettings.h"
#include "db/Database.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"

#include "support/LedgerBuilder.h"
#include "support/Pictures.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/ui/TopLevels.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <ostream>

// Texts in a failure read as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class RecalcCalls : public BalanceRecalculator {
public:
    void recalculate(qint64 accountID, qint64 fiscalYear) override {
        // Account 12 with year -2 is noted as "12/-2", the form the tests compare.
        calls << QStringLiteral("%1/%2").arg(accountID).arg(fiscalYear);
    }
    QStringList calls;
};

class BillsFixture : public ::testing::Test {
protected:
    BillsFixture() : clock(2027, 3, 20, 10, 30), locale("en_US") {
        AfterChange::setRecalculator(&recalc);
        ModCurrency::setcurrencies({{"CU-1111", "$", "USD", ModDataDoers::FRMtostdblfromdouble(1)},
                                    {"EU-2", "E", "EUR", ModDataDoers::FRMtostdblfromdouble(1.25)}});
        ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
        bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        cash = ledger.account({.type = AccountType::Cash, .name = "petty cash"});
        card = ledger.account({.type = AccountType::CreditCard, .name = "Visa"});
        sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        equipment = ledger.account({.type = AccountType::Asset, .name = "equipment"});
        loan = ledger.account({.type = AccountType::Liability, .name = "Loan"});
        equity = ledger.account({.type = AccountType::Equity, .name = "Owner Equity"});
        // The 6 and 5 are the same type numbers the payment tests pass for the payable and the
        // receivable side.
        payable = APARAccounts::CheckForAndCreateAPAR(6);
        receivable = APARAccounts::CheckForAndCreateAPAR(5);
        ann = ledger.person({.first = "Ann", .last = "Lee"});
        Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), true);
        commit();
        ui.shown.clear();  // what making the company file showed
    }
    ~BillsFixture() override {
        // Windows go first, while the database and the scripted UI still exist. No event loop runs
        // here, so deletions queued with deleteLater have to be delivered by hand.
        closeTopLevels([](QWidget* w) { return w->isVisible(); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EditorOpeners::factories().newAccountModal = nullptr;
        EditorOpeners::factories().quickAddPerson = nullptr;
        AfterChange::reset();
        ModCurrency::reset();
    }

    db::Database& db() { return file.db(); }
    // ASSERT_TRUE leaves only this function on failure, so the test body runs on.
    void commit() { ASSERT_TRUE(db().commit()); }
    // The trigger's name is fixed, so a test can set up just one. Committing it keeps it in place
    // when the code under test rolls back.
    void refuse(const QString& trigger) {
        db().execute(QStringLiteral("CREATE TRIGGER refuse ") + trigger);
        commit();
    }
    // The rows of a query as "a|b|c" texts, NULL for a null.
    QStringList rows(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        for (const db::Row& r : db().query(sql, params)) {
            QStringList cells;
            for (const QVariant& v : r.values)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // A transaction's sides, amount, check number, date, fiscal year, memo
    // and payment method.
    QString paid(qint64 id) {
        // value(0) gives an empty text when no row has that id.
        return rows(QStringLiteral("SELECT AccountFrom, AccountTo, Amount, CheckNumber, DateCreated, FiscalYear, Memo, "
                                   "PaymentMethod FROM Transactions WHERE ID = ?"),
                    {id})
            .value(0);
    }
    qint64 transactionCount() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong(); }

    // Members are made in this order and destroyed in reverse: ui must stand before file so that
    // dialogs shown while the company file is made reach it.
    PinnedClock clock;
    PinnedLocale locale;
    ScriptedUi ui;
    TempCompanyFile file;
    LedgerBuilder ledger;
    RecalcCalls recalc;
    qint64 bank = 0, cash = 0, card = 0, sales = 0, rent = 0, equipment = 0, loan = 0, equity = 0;
    qint64 payable = 0, receivable = 0, ann = 0;
};
