/*
 * Keeps one CurrencyTable for the whole program and lets threads use it one at a time. The
 * accessors pass a lambda to locked(), which takes tableMutex, runs the lambda on the table and
 * returns the result by value. The mutex is not recursive, so a lambda must not call back into
 * this namespace, or its thread waits on itself. Setters change the table in memory;
 * savecurrenciestodb() hands it to the settings store. An answer can be outdated once the lock is
 * gone, so work that needs several agreeing answers takes one snapshot().
 */
#include "format/ModCurrency.h"

#include "base/AppServices.h"
#include "format/ModDataDoers.h"

#include <QMutex>

namespace {

QMutex tableMutex;
// Built at first use. The reference itself carries no lock, so it must not be used outside
// locked().
CurrencyTable& table() {
    static CurrencyTable shared;
    return shared;
}

// Runs an operation on the shared table under the lock.
template <typename F>
auto locked(F&& operation) {
    QMutexLocker lock(&tableMutex);
    // The result is built before the lock is released, and the plain auto return type makes it a
    // copy, so no reference into the table leaves the lock.
    return operation(table());
}

}  // namespace

namespace ModCurrency {

int findcurrencyspot(const QString& id) {
    return locked([&](CurrencyTable& t) { return t.findcurrencyspot(id); });
}

QString getcurrencysymbol(const QString& id) {
    return locked([&](CurrencyTable& t) { return t.getcurrencysymbol(id); });
}

QString getcurrencydescriptivestring(const QString& id) {
    return locked([&](CurrencyTable& t) { return t.getcurrencydescriptivestring(id); });
}

double grabexchangerate(const QString& id) {
    return locked([&](CurrencyTable& t) { return t.grabexchangerate(id); });
}

double totalincurrency(double amount, const QString& fromId, const QString& toId, double rowRate) {
    return locked([&](CurrencyTable& t) { return t.totalincurrency(amount, fromId, toId, rowRate); });
}

double recordtotalincurrency(const db::Statement* record, const QString& target) {
    return locked([&](CurrencyTable& t) { return t.recordtotalincurrency(record, target); });
}

double recordtotalincurrency(const db::Row* record, const QString& target) {
    return locked([&](CurrencyTable& t) { return t.recordtotalincurrency(record, target); });
}

QString toorfromstring(const QString& text) {
    return locked([&](CurrencyTable& t) { return t.toorfromstring(text); });
}

// The table text and the options are taken in one locked step, so both describe the same moment.
// With no save function set, nothing is written and no error is raised.
void savecurrenciestodb() {
    // The texts are taken under the lock; the writes run without it, so a
    // worker converting meanwhile never waits on the company file.
    const auto [tableText, options] =
        locked([](CurrencyTable& t) { return std::make_pair(t.toorfromstring(QString()), t.settingsstring()); });
    // The settings store sits above the formats; the application hands it
    // over. Its write owes the balances that convert through a change.
    if (const auto& save = AppServices::instance().SaveCompanySetting) {
        save(QStringLiteral("CURRENCIESSTRING"), tableText);
        save(QStringLiteral("CURRENCYSETTINGS"), options);
    }
}

void loadsettings(const QString& options) {
    locked([&](CurrencyTable& t) {
        t.loadsettings(options);
        return 0;
    });
}

bool parsepageintocurrencies(const QString& page) {
    return locked([&](CurrencyTable& t) { return t.parsepageintocurrencies(page); });
}

// Saving takes the lock again, so it must wait until locked() has returned; inside the lambda it
// would block for good.
void updateallexchangerates() {
    if (locked([](CurrencyTable& t) { return t.updateallexchangerates(); }))
        savecurrenciestodb();
}

CurrencyTable snapshot() {
    return locked([](CurrencyTable& t) { return t; });
}

QList<QStringList> currencies() {
    return locked([](CurrencyTable& t) { return t.currencies; });
}

void setcurrencies(const QList<QStringList>& rows) {
    locked([&](CurrencyTable& t) {
        // The patching is done on a copy because t.currencies must keep the old rates until the
        // loop has looked them up.
        QList<QStringList> replaced = rows;
        for (QStringList& row : replaced) {
            while (row.size() < 7)
                row.append(QString());
            if (CurrencyTable::isUsableRate(ModDataDoers::FRMtodoublefromstdbl(row[3])))
                continue;
            // IDs match in any letter case: with "EUR" stored at 1.25, a new "eur" row whose rate
            // reads as 0 takes over the stored rate text. A row without an old match keeps the
            // rate it came with.
            for (const QStringList& old : t.currencies) {
                if (old.value(0).compare(row[0], Qt::CaseInsensitive) == 0) {
                    row[3] = old.value(3);
                    break;
                }
            }
        }
        t.currencies = replaced;
        return 0;
    });
}

bool setcurrencyrate(int row, double rate) {
    return locked([&](CurrencyTable& t) {
        // Checked before any change, so a refused call leaves even the row's length alone. With
        // three rows, 0 to 2 are accepted.
        if (!CurrencyTable::isUsableRate(rate) || row < 0 || row >= t.currencies.size())
            return false;
        while (t.currencies[row].size() < 7)
            t.currencies[row].append(QString());
        t.currencies[row][3] = ModDataDoers::FRMtostdblfromdouble(rate);
        return true;
    });
}

QString defaultcurrency() {
    return locked([](CurrencyTable& t) { return t.defaultcurrency; });
}

void setdefaultcurrency(const QString& id) {
    locked([&](CurrencyTable& t) { return t.defaultcurrency = id; });
}

QList<QStringList> onlinecurrencydata() {
    return locked([](CurrencyTable& t) { return t.onlinecurrencydata; });
}

int updatecurrenciesfrom() {
    return locked([](CurrencyTable& t) { return t.updatecurrenciesfrom; });
}

void setupdatecurrenciesfrom(int source) {
    locked([&](CurrencyTable& t) { return t.updatecurrenciesfrom = source; });
}

bool useindividualexchangerates() {
    return locked([](CurrencyTable& t) { return t.useindividualexchangerates; });
}

void setuseindividualexchangerates(bool on) {
    locked([&](CurrencyTable& t) { return t.useindividualexchangerates = on; });
}

bool enablecurrencies() {
    return locked([](CurrencyTable& t) { return t.enablecurrencies; });
}

void setenablecurrencies(bool on) {
    locked([&](CurrencyTable& t) { return t.enablecurrencies = on; });
}

// Overwrites the table in place with a default one; nothing is saved here.
void reset() {
    locked([](CurrencyTable& t) {
        t = CurrencyTable();
        return 0;
    });
}

}  // namespace ModCurrency
