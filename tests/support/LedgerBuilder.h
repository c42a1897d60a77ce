#pragma once

#include "data/AccountType.h"
#include "db/Database.h"

#include <QString>
#include <QVariant>

#include <optional>

// Accounts, people and transactions written into a company file's own
// tables, each field named, so a test reads as the rows it makes:
//
//     LedgerBuilder ledger;  // writes to the open company (TempCompanyFile)
//     const qint64 bank = ledger.account({.type = AccountType::Bank, .startingBalance = 100});
//     const qint64 rent = ledger.account(AccountType::Expense);
//     ledger.transaction({.from = bank, .to = rent, .amount = 850, .date = "2024-06-01"});
//
// A designated initialiser names fields in the order they are declared here;
// leave out any that keep their default. Each call returns the new row's ID
// and commits nothing. Rows a test makes odd on purpose (a missing column, a
// broken schema) stay raw SQL in that test.
class LedgerBuilder {
public:
    // TransactionAttachedTo of a split's head; each part holds its head's ID.
    static constexpr qint64 SplitHead = -2;

    // Every field has a default member initialiser, so a designated
    // initialiser may leave any of them out without a warning.
    struct Account {
        AccountType type = AccountType::Bank;
        QString name{};               // empty: "Account <n>", unique within this builder
        qint64 parent = -1;           // AccountAttachedTo; -1 for a top-level account
        double startingBalance = 0;
        QVariant startDate{};         // stored as given (text or QDateTime); null for none
        QString currency{};           // empty: the company's default currency
        double currentBalance = 0;    // the stored balance cache
        QString yearStartBalances{};  // the stored year-start text
        QVariant association = QStringLiteral("None");  // null: no association stored
        bool inactive = false;
    };

    struct Person {
        qint64 id = 0;  // 0: the next free ID
        int type = 0;   // People.Type as stored
        QString first{};
        QString last{};
        QVariant company{};   // null for none
        QVariant cardType{};  // CreditCardType; null for none
    };

    struct Transaction {
        qint64 from = 0;
        qint64 to = 0;
        double amount = 0;
        QVariant date = QStringLiteral("2025-01-10 00:00:00");  // stored as given; null for an undated row
        // Default: the date's fiscal year under the open company's fiscal
        // start; 0 for a date that is null or not a date.
        std::optional<qint64> fiscalYear{};
        qint64 attachedTo = 0;  // 0 for a plain row, SplitHead, or the head's ID on a part
        qint64 payee = 0;
        qint64 check = 0;  // CheckNumber
        QString memo{};
        QString currency{};  // empty: the account's own
        double rate = 0;     // ExchangeRate
        bool reconciled = false;
    };

    // A period total of the historical data (an Income or Expense account's
    // figure for a month or a year before the rows).
    struct Historical {
        qint64 account = 0;  // AccountFor
        double amount = 0;
        QString period{};  // DateInfo: "2025-2" for a month, "2025" for a year (HistoricalDataMode)
    };

    // Rows go to the open company's connection, looked up at each call.
    LedgerBuilder() = default;
    // Rows go to this connection.
    explicit LedgerBuilder(db::Database& db) : db_(&db) {}

    qint64 account(const Account& account);
    qint64 account(AccountType type) { return account(Account{.type = type}); }
    qint64 person(const Person& person);
    qint64 transaction(const Transaction& transaction);
    qint64 historical(const Historical& historical);

private:
    db::Database& db() const;

    db::Database* db_ = nullptr;
    int named_ = 0;
};
