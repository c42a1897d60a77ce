#pragma once

#include "base/AppInfo.h"
#include "base/OpenCompany.h"
#include "base/OpeningHooks.h"
#include "base/RunState.h"
#include "base/UiService.h"
#include "base/WindowService.h"
#include "db/Database.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class MenuBar1;
class MenuItem;

// The state the application object owns for the whole run, and the logic that
// hangs on it, kept free of widgets so tests reach it without a window. The
// QApplication subclass `App` (src/app/ui/App.h) holds one of these and
// forwards to it; core code reaches it through AppCore::instance().
class AppCore {
public:
    static AppCore& instance();

    // ---- the open company file -----------------------------------------
    // The one connection to the open company file (held by OpenCompany);
    // null while none is open.
    std::unique_ptr<db::Database>& OrdersDB = OpenCompany::instance().OrdersDB;
    bool hasOpenCompany() const { return OpenCompany::instance().hasOpenCompany(); }
    // The open connection, or NilObjectException when no company is open.
    db::Database& db() { return OpenCompany::instance().db(); }

    // Schema, upgrade and version (company file lifecycle).
    bool CreateDatabaseFile();
    void UpdateDataBaseFile();
    void CheckForDBVersionFunctions();
    // Shows "Database Error: " + code + two line ends + message; with
    // rollBack the changes not yet committed are undone.
    void DisplayDatabaseError(bool rollBack) { OpenCompany::instance().DisplayDatabaseError(rollBack); }

    // Makes sure a Dorivori Receivable (type 5) and a Dorivori Payable (type 6)
    // account exist, without a commit; returns the lowest ID of the asked
    // type (5 or 6), else 0. A failed insert passes on as db::DatabaseError.
    qint64 CheckForAndCreateAPAR(int accountType);
    // Fills the open company file with a sample business over the last three
    // years, commits once and shows the chart window. A failed write is shown
    // and rolled back whole, and false returned.
    bool DoGenerateRandomData();

    // The fiscal-year pass the version check runs on files older than
    // version 2. Tests replace it to count calls; the default runs the ledger
    // subsystem's pass.
    std::function<void()>& fiscalYearPass;

    // ---- shared tables, filled at start-up and read-only afterwards -------
    void LoadAccountTypes();
    void LoadCompanySettingDefaults();
    QStringList& AccountTypeNames = RunState::instance().AccountTypeNames;
    QVector<int>& AccountTypeID = RunState::instance().AccountTypeID;
    QStringList& AccountAcceptableTransactions = RunState::instance().AccountAcceptableTransactions;
    QVariantList& CompanySettingDefaults = RunState::instance().CompanySettingDefaults;
    QStringList& DefaultPaymentMethods = RunState::instance().DefaultPaymentMethods;

    // ---- opening, creating and switching company files ------------------
    // Defined in src/companyfile/CompanyOpener.cpp.
    //
    // Opens `file` (empty: the last used file, else the new-company flow)
    // as the open company. True only when this call opened a file; false
    // when it failed (its message and the what-now choice have already run)
    // or when it handed over to the new-company flow.
    bool LoadDataBase(const QString& file, bool refreshMain, bool useDefaultForNew);
    void DoNewCompany(bool useDefault, bool reportCancel);
    void SelectFileToOpen(bool report);
    // Commits and closes the open file, closes every window (open-file
    // windows stay when asked) and opens `file` for the main window. The
    // open company's own file only brings its main window forward, and a
    // file that is no company file of its own (SQLite's files beside one)
    // is refused: either way nothing is closed.
    void SwitchToFile(const QString& file, bool keepOpenFileWindows = false);
    // The "what now?" question after a failed opening; kinds: 1 wrong
    // password, 2 no file chosen, 3 the file failed to open (for `cause`,
    // what the message before said, when given). Runs the chosen action; a
    // choice that fails again asks again, in a loop rather than recursion.
    void DoWhatNow(int kind, const QString& cause = {});
    void ShowDataFileInFinder();
    // The open company's file is gone (OpenCompany::companyFileGone): tells
    // so and offers to save the company, as its connection still reads it,
    // as a new company file at a place the user chooses, then goes on with
    // that file. With `saveStopped`, what was being saved was not. With
    // `leaving`, the question comes on the way out of the company and may
    // be cancelled: false then, and the company stays as it is.
    bool SaveLostCompanyElsewhere(bool saveStopped, bool leaving = false);
    // Every way out of the open company (quitting, opening, switching to or
    // making another, the hand-over from a later start) asks here first: a
    // file moved is followed, and a file gone is offered to be saved
    // elsewhere before it is closed. False when the user cancels the way
    // out.
    bool mayLeaveCompany();

    // A start still going after this long shows the progress window until
    // the main window shows.
    int slowStartAfterMs = 1000;
    // Between the steps of a start: shows the progress window once the start
    // has taken longer than slowStartAfterMs. Nothing outside a start.
    void startStep();
    // Before a question of the start: the progress window gives way to it,
    // and the time the user takes to answer is not counted.
    void startPause();

    // Sandbox guards of the sandboxed edition (APPSTOREBUILD).
    bool ConfirmFileIsWithinSandbox(const QString& file) const;
    void TryMoveToSandbox(QString& file);  // empties `file` when none remains
    void OpenDataFolder();
    QString DataFolderPath() const;

    // The seams the windows fill for the opening (base/OpeningHooks.h).
    using OpeningHooks = ::OpeningHooks;
    using WhatNowChoice = ::OpeningHooks::WhatNowChoice;
    OpeningHooks& opening = ::OpeningHooks::instance();

    // ---- flags of the running application --------------------------------
    int& DATEFORMATUSED = OpenCompany::instance().DATEFORMATUSED;
    bool& ISLOCKED = RunState::instance().ISLOCKED;
    bool& HASOPENEDMAINWIN = RunState::instance().HASOPENEDMAINWIN;
    bool& APPSTOREBUILD = RunState::instance().APPSTOREBUILD;

    // ---- version and constants ------------------------------------------
    static constexpr int MajorVersion = AppInfo::MajorVersion;
    static constexpr int MinorVersion = AppInfo::MinorVersion;
    static constexpr int BugVersion = AppInfo::BugVersion;
    static constexpr int NonReleaseVersion = AppInfo::NonReleaseVersion;
    static QString shortVersion() { return AppInfo::shortVersion(); }
    static inline const QString& TransactionFieldsWithoutImage = AppInfo::TransactionFieldsWithoutImage;

    // ---- trace trail: safe to call from any thread -----------------------
    // (held by OpenCompany)
    static constexpr int kTrailLength = OpenCompany::kTrailLength;
    void addcurrentmethod(const QString& code) { OpenCompany::instance().addcurrentmethod(code); }
    QStringList traceTrail() const { return OpenCompany::instance().traceTrail(); }
    QString traceTrailText() const { return OpenCompany::instance().traceTrailText(); }
    void clearTraceTrail() { OpenCompany::instance().clearTraceTrail(); }
    void setDebugTrailFile(const QString& path) { OpenCompany::instance().setDebugTrailFile(path); }
    bool debugmode() const { return OpenCompany::instance().debugmode(); }
    QString debugfile() const { return OpenCompany::instance().debugfile(); }
    bool addedlinethissession() const { return OpenCompany::instance().addedlinethissession(); }

    // ---- start-up -----------------------------------------------------------
    // The start-up sequence; the last step opens `companyFile` (a company
    // file the program was started with) or else the remembered one.
    void Event_Open(const QString& companyFile = {});
    // The documents a start was given: the company file start-up opens in
    // place of the remembered one (the first company file or backup that
    // exists), and the rest, handled afterwards as handed-over documents.
    struct StartDocuments {
        QString companyFile;
        QStringList others;
    };
    static StartDocuments splitStartDocuments(const QStringList& documents);
    // 0 when the locale's short date text reads back to the same day, else 2.
    static int probeDateFormat(const QLocale& locale);
    bool CheckIfDebugComp() const;
    static bool addressInList(const QString& address, const QString& list);
    // Where the debug trail file goes (a per-user folder, not the working one).
    static QString debugTrailLocation();

    // ---- the unhandled-error report -----------------------------------------
    struct FailureKind {
        QString name;    // for the clipboard, "OutOfBoundsException"
        QString phrase;  // for the message, "an OutOfBoundsException error"
    };
    static FailureKind classifyFailure(const std::exception* failure);
    static QString errorExplanation(const QString& trailText);
    // Shows the report unless the user silenced it; always true (carry on).
    bool Event_UnhandledException(const std::exception* failure);
    // A page on the maker's web site (the base address is a preference).
    static QString siteUrl(const QString& path) { return AppInfo::siteUrl(path); }

    // ---- quitting ------------------------------------------------------------
    // The one way the program ends: the event loop and every nested one
    // stop, and the windows close. Start-up runs inside the event loop, so
    // this also works from the first what-now question; later steps of
    // start-up see quitRequested() and stop.
    bool quitRequested() const { return quitRequested_; }
    void requestQuit();
    // The user closed the main window (`main`, as the window list names it).
    // With another window that carries the menus open, their Window menu
    // leads back, so it only hides; as the last way into the program it
    // quits through requestQuit, whose Cancel keeps it open.
    void closeMainWindow(QObject* main);
    // No window is left on screen. With a company open whose main window
    // was hidden behind others, nothing would lead back into the program:
    // it quits as when the main window itself closes last, and when the
    // quit is cancelled the main window comes back.
    void noWindowLeft();

    // ---- documents and reopen -------------------------------------------------
    // A document handed to the program (by a later start or the command
    // line). A path that names no file is ignored. While the program is not
    // calm the document waits, and is handled when the opening, question or
    // window ends; a company file that opens brings the main window forward.
    void Event_OpenDocument(const QString& path);
    // No opening, what-now question, password prompt or modal window runs.
    bool isCalm() const;
    // Handles the documents that wait, in order, if the program is calm;
    // the shell calls it again while any wait.
    void handlePendingDocuments();
    const QStringList& pendingDocuments() const { return pendingDocuments_; }
    // Runs `step` as an opening: documents handed over meanwhile wait for its
    // end. Openings nest; the outermost one handles the waiting documents.
    void runAsOpening(const std::function<void()>& step);
    bool Event_HandleAppleEvent(const QString& eventClass, const QString& eventID);
    void checkclosecalendarwindows() { Windows::checkclosecalendarwindows(); }

    // ---- menus ------------------------------------------------------------------
    void Event_EnableMenuItems(MenuBar1& bar);
    // A menu item was chosen in any window: account report items open their
    // report, every other item goes through the command routing.
    void menuItemChosen(const QString& name, const QVariant& tag = {});

    // Puts the state back to what a fresh run has (tests use it between cases).
    void resetForTests();

private:
    AppCore();
    bool inWhatNow_ = false;
    int pendingWhatNow_ = 0;
    QString pendingWhatNowCause_;
    // A file that is no company file of its own (SQLite's files beside a
    // company's) is told so; true when `file` is one.
    bool refusedAsWorkingFile(const QString& file);
    static QString chosenFileGoneText();
    // The opening of the current file failed for the reason the message
    // shown said (`cause`): the connection is closed and what now asked.
    void openingFailed(const QString& cause);
    bool& quitRequested_ = RunState::instance().quitRequested;
    // Set while a file the user chose is opened: gone by then, it is told,
    // never made a new company under its name (only New Company and the
    // first start make one).
    bool openingChosenFile_ = false;
    class OpeningScope;
    void openDocumentNow(const QString& path);
    // A company file or a backup, by its name.
    static bool isCompanyDocument(const QString& path);
    void showMainWindow();
    // The registers' typed rows settled (OpeningHooks::settleTypedRows).
    bool settleTypedRows();
    int openingDepth_ = 0;
    bool startingUp_ = false;
    // The progress window of a slow start, while it shows.
    std::optional<Ui::Waiting> startWaiting_;
    QElapsedTimer startClock_;
    bool handlingDocuments_ = false;
    QStringList pendingDocuments_;
    bool askingLostCompany_ = false;
};
