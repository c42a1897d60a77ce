#pragma once

#include "format/CurrencyTable.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Everything one drawing of a report reads, copied from the report canvas
// when the drawing starts. The window may change the canvas while a drawing
// runs on the worker; the drawing keeps to the copy it was given.
struct ReportSettings {
    int reporttype = 0;
    qint64 accountfor = -1;
    QString accountName;  // as the window last named accountfor
    QDateTime startdate;  // null: open start
    QDateTime stopdate;   // null: open end; otherwise its whole day counts
    QString DisplayedCurrency;
    int fontadjust = 0;
    QList<qint64> ExcludedDorivori;
    bool DrawEachItem = false;
    QString LegalCompanyName;
    CurrencyTable currencies;  // a snapshot of the company's table
    QDate today;               // for the balance sheet's title without a date
};

// Report type numbers; the gaps are the separators of the type pop-up.
namespace ReportTypes {
constexpr int TaxableIncome = 0;
constexpr int DeductibleExpenses = 1;
constexpr int TaxableIncomeAndDeductibleExpenses = 2;
constexpr int NonTaxableIncome = 4;
constexpr int NonDeductibleExpenses = 5;
constexpr int NonTaxableIncomeAndNonDeductibleExpenses = 6;
constexpr int AllIncome = 8;
constexpr int AllExpenses = 9;
constexpr int AllIncomeAndExpenses = 10;
constexpr int SpecificAccount = 12;
constexpr int BalanceSheet = 14;
constexpr int ProfitAndLossStandard = 15;
constexpr int CashFlows = 16;
constexpr int GeneralLedger = 18;
}  // namespace ReportTypes
