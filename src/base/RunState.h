#pragma once

#include <QStringList>
#include <QVariantList>
#include <QVector>

// Tables filled once at start-up and read-only afterwards (workers read them
// too), and the flags of the running application that core code consults.
struct RunState {
    static RunState& instance();

    QStringList AccountTypeNames;
    QVector<int> AccountTypeID;
    QStringList AccountAcceptableTransactions;
    QVariantList CompanySettingDefaults;
    QStringList DefaultPaymentMethods;

    bool ISLOCKED = false;
    bool HASOPENEDMAINWIN = false;
    // The sandboxed edition: company files live in the data folder.
    bool APPSTOREBUILD = false;
    // An import is writing its rows: timers that would write or ask on their
    // own (the recurring-items check) wait for their next turn.
    bool ImportRunning = false;
    // The program is ending (AppCore::requestQuit): windows that would ask
    // or reload on their way out stay quiet.
    bool quitRequested = false;

    void resetForTests() {
        ISLOCKED = false;
        HASOPENEDMAINWIN = false;
        APPSTOREBUILD = false;
        ImportRunning = false;
    }
};
