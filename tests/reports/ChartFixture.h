#pragma once

// A small company for the chart-figure tests: expense, income and bank
// accounts in a temporary company file, and a loader that computes on the
// calling thread with that file's connection.

#include "data/AccountType.h"
#include "data/CompanySettings.h"
#include "format/ModCurrency.h"
#include "reports/ThrLoadChart.h"

#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <memory>

// A series as (key, total) pairs, for one comparison per test case.
using Series = QList<QPair<QString, double>>;

inline Series seriesOf(const QStringList& keys, const QList<double>& totals) {
    Series out;
    for (qsizetype i = 0; i < keys.size(); ++i)
        out.append({keys[i], totals.value(i)});
    return out;
}

inline void PrintTo(const QPair<QString, double>& p, std::ostream* os) {
    *os << "(" << p.first.toStdString() << ", " << p.second << ")";
}

class ChartFixture : public ::testing::Test {
protected:
    ChartFixture() : clock(2026, 5, 20, 9, 15, 30) {
        bank = ledger.account(AccountType::Bank);
        expense = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
        expense2 = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Travel")});
        income = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
        setTaxable(expense, 1);
        setTaxable(expense2, 0);
        setTaxable(income, 1);
    }
    ~ChartFixture() override { ModCurrency::reset(); }

    void setTaxable(qint64 account, const QVariant& taxable) {
        file.db().execute(QStringLiteral("UPDATE Dorivori SET Taxable = ? WHERE ID = ?"), {taxable, account});
    }
    void historical(qint64 account, const QString& dateInfo, double amount) {
        ledger.historical({.account = account, .amount = amount, .period = dateInfo});
    }
    void setting(const char* name, const QVariant& value) {
        Globals::SaveCompanySetting(QString::fromLatin1(name), value);
    }
    static int typeOf(const QString& key) {
        const QString k = key.toLower();
        if (k.endsWith(QLatin1String("expense")) && k != QLatin1String("expensevsincome"))
            return 4;
        if (k.endsWith(QLatin1String("income")) && k != QLatin1String("expensevsincome"))
            return 3;
        return -2;
    }

    // A first pass of LoadData on this thread, with the company's settings;
    // `before` may set fields as the canvas would have copied them in.
    ThrLoadChart& load(const QVariant& key, int grouping, int accountType,
                       const std::function<void(ThrLoadChart&)>& before = {}) {
        loader = std::make_unique<ThrLoadChart>();
        loader->myaccountvar = key;
        loader->mycharttype = grouping;
        loader->AccountType = accountType;
        loader->db = &file.db();
        loader->settings = ThrLoadChart::Settings::fromOpenCompany();
        if (before)
            before(*loader);
        loader->LoadData(false);
        return *loader;
    }
    ThrLoadChart& load(const QString& key, int grouping) { return load(key, grouping, typeOf(key)); }

    PinnedClock clock;
    TempCompanyFile file;
    LedgerBuilder ledger;
    qint64 bank = 0, expense = 0, expense2 = 0, income = 0;
    std::unique_ptr<ThrLoadChart> loader;
};
