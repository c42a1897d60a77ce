#pragma once

#include "db/Database.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

// The state the application object owns for the whole run, and the logic that
// hangs on it, kept free of widgets so tests reach it without a window. The
// QApplication subclass `App` (src/app/ui/App.h) holds one of these and
// forwards to it; core code reaches it through AppCore::instance().
class AppCore {
public:
    static AppCore& instance();

    // ---- the open company file -----------------------------------------
    // The one connection to the open company file; null while none is open.
    std::unique_ptr<db::Database> OrdersDB;
    bool hasOpenCompany() const { return OrdersDB && OrdersDB->isOpen(); }
    // The open connection, or NilObjectException when no company is open.
    db::Database& db();

    // Schema, upgrade and version (company file lifecycle).
    bool CreateDatabaseFile();
    void UpdateDataBaseFile();
    void CheckForDBVersionFunctions();
    // Shows "Database Error: " + code + two line ends + message; with
    // rollBack the changes not yet committed are undone.
    void DisplayDatabaseError(bool rollBack);

    // The fiscal-year pass the version check runs on files older than
    // version 2. Tests replace it to count calls; the default runs the ledger
    // subsystem's pass.
    std::function<void()> fiscalYearPass;

    // The dialog that explains why a file could not be loaded and offers
    // another file, a new file or quitting (the argument is its kind). Until
    // the application shell installs it, a failed opening ends silently.
    std::function<void(int kind)> whatNowHook;

    // ---- shared tables, filled at start-up and read-only afterwards -------
    void LoadAccountTypes();
    void LoadCompanySettingDefaults();
    QStringList AccountTypeNames;
    QVector<int> AccountTypeID;
    QStringList AccountAcceptableTransactions;
    QVariantList CompanySettingDefaults;
    QStringList DefaultPaymentMethods;

    // ---- flags of the running application --------------------------------
    int DATEFORMATUSED = 0;
    bool ISLOCKED = false;
    bool HASOPENEDMAINWIN = false;
    bool APPSTOREBUILD = false;

    // ---- trace trail: safe to call from any thread -----------------------
    void addcurrentmethod(const QString& code);
    QStringList traceTrail() const;  // oldest first, at most the last 11
    void clearTraceTrail();
    // While set, every recorded code is appended to this file as well.
    void setDebugTrailFile(const QString& path);

    // Puts the state back to what a fresh run has (tests use it between cases).
    void resetForTests();

private:
    AppCore();
    mutable QMutex traceMutex_;
    QStringList trace_;
    QString debugTrailPath_;
};
