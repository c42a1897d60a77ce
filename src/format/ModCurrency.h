#pragma once

#include "format/CurrencyTable.h"


// The company's currency table and options for the whole run, shared by the
// main thread and workers behind one lock. Workers take a snapshot() when
// they start and convert through it.
namespace ModCurrency {

int findcurrencyspot(const QString& id);
QString getcurrencysymbol(const QString& id);
QString getcurrencydescriptivestring(const QString& id);
double grabexchangerate(const QString& id);
double totalincurrency(double amount, const QString& fromId, const QString& toId, double rowRate);
double recordtotalincurrency(const db::Statement* record, const QString& target);
double recordtotalincurrency(const db::Row* record, const QString& target);
QString toorfromstring(const QString& text);
// Stores the table (CURRENCIESSTRING) and the options (CURRENCYSETTINGS);
// the store recomputes what converts through a change.
void savecurrenciestodb();
void loadsettings(const QString& options);
bool parsepageintocurrencies(const QString& page);
// Takes the downloaded rates (only while rates come from the currency
// service) and saves.
void updateallexchangerates();

// ---- the module's state ---------------------------------------------------
CurrencyTable snapshot();
QList<QStringList> currencies();
// Replaces the rows (the companion's currencies, the settings window's
// edits). A row whose rate is zero, negative or unreadable keeps the rate its
// ID had before.
void setcurrencies(const QList<QStringList>& rows);
// Sets the rate of one row as locale-free text; false (and the old rate
// kept) for a rate that is zero, negative or not finite, or no such row.
bool setcurrencyrate(int row, double rate);
QString defaultcurrency();
void setdefaultcurrency(const QString& id);
QList<QStringList> onlinecurrencydata();
int updatecurrenciesfrom();
void setupdatecurrenciesfrom(int source);
bool useindividualexchangerates();
void setuseindividualexchangerates(bool on);
bool enablecurrencies();
void setenablecurrencies(bool on);
// The state a fresh run starts with (tests, or before a file is opened).
void reset();

}  // namespace ModCurrency
