#pragma once

// A company with the three accounts a payment import writes to, and readers
// of what an import left behind: its rows, its people and the preference.

#include "ImportFixture.h"

#include "data/AccountType.h"
#include "import/PaymentImport.h"
#include "data/ModPrefs.h"

#include <array>

// One written row with the columns the payment imports leave empty.
struct PaymentRow {
    qint64 id, to, from, payee, attachedTo, fiscalYear;
    double amount;
    QString date;
    bool restNull;  // every column the imports do not write is NULL
};

class PaymentFixture : public ImportFixture {
protected:
    PaymentFixture() {
        income = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
        EXPECT_TRUE(db().commit());
        accounts = {checking, income, office};
        ModPrefs::PayPalImportSettings = QString::fromLatin1(PaymentImport::kDefaultSettings);
    }
    ~PaymentFixture() override { ModPrefs::PayPalImportSettings = QString::fromLatin1(PaymentImport::kDefaultSettings); }

    std::vector<PaymentRow> written() {
        std::vector<PaymentRow> out;
        auto st = db().prepare(QStringLiteral(
            "SELECT ID, AccountTo, AccountFrom, Payee, TransactionAttachedTo, FiscalYear, Amount, DateCreated, "
            "ExchangeRate IS NULL AND Currency IS NULL AND Reconciled IS NULL AND CheckNumber IS NULL AND Memo IS "
            "NULL AND PaymentMethod IS NULL AND BrannoscopeID IS NULL AND BrannoscopeType IS NULL AND ExtraNotes IS "
            "NULL AND ImageData IS NULL FROM Transactions ORDER BY ID"));
        while (st.step())
            out.push_back({st.intValue(0), st.intValue(1), st.intValue(2), st.intValue(3), st.intValue(4),
                           st.intValue(5), st.doubleValue(6), st.textValue(7), st.intValue(8) == 1});
        return out;
    }
    // The person whose first name (or "first last") is the name; 0 for none.
    qint64 person(const QString& name) {
        return count(QStringLiteral("SELECT ID FROM People WHERE FirstName = ? OR FirstName || ' ' || LastName = ?"),
                     {name, name});
    }
    qint64 people() { return count(QStringLiteral("SELECT COUNT(*) FROM People")); }

    qint64 income = 0;
    std::array<qint64, PaymentImport::kSlots> accounts{};
};
