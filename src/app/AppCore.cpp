#include "app/AppCore.h"

#include "companyfile/APARAccounts.h"
#include "companyfile/CompanyDefaults.h"
#include "companyfile/CompanySchema.h"
#include "companyfile/SampleData.h"

#include "controls/AccountReportMenu.h"
#include "base/AppServices.h"
#include "base/BackgroundJob.h"
#include "base/CompanySetupLists.h"
#include "controls/CommandRouter.h"
#include "app/FileTypes.h"
#include "base/Exceptions.h"
#include "controls/MenuBar1.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "data/ModPrefs.h"
#include "base/UserLocale.h"
#include "base/WindowService.h"
#include "base/localizations.h"
#include "platform/PlatformServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

AppCore& AppCore::instance() {
    static AppCore core;
    return core;
}

AppCore::AppCore() : fiscalYearPass(CompanySchema::fiscalYearPass()) {
    // A failure escaping a worker reaches the application's error report.
    OpenCompany::instance().unhandledFailure = [this](const std::exception* failure) {
        Event_UnhandledException(failure);
    };
    // The company file moved while open: the next start opens it there.
    OpenCompany::instance().companyFileRenamed = [](const QString& path) {
        ModPrefs::LastLoadedFilePath = path;
        ModPrefs::SavePreferences();
    };
    OpenCompany::instance().companyFileLost = [this](bool saveStopped) { SaveLostCompanyElsewhere(saveStopped); };
}

// An opening in progress: documents handed over meanwhile wait. Openings
// nest; the end of the outermost one handles the documents that waited.
class AppCore::OpeningScope {
public:
    explicit OpeningScope(AppCore& core) : core_(core) { ++core_.openingDepth_; }
    // Left by a failure: the documents wait for the next calm moment.
    ~OpeningScope() {
        if (!finished_)
            --core_.openingDepth_;
    }
    OpeningScope(const OpeningScope&) = delete;
    OpeningScope& operator=(const OpeningScope&) = delete;
    void finish() {
        finished_ = true;
        if (--core_.openingDepth_ == 0)
            core_.handlePendingDocuments();
    }

private:
    AppCore& core_;
    bool finished_ = false;
};

// ---- start-up ----------------------------------------------------------------

QString AppCore::debugTrailLocation() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    return QDir(folder).filePath(QStringLiteral("tallymoordebug.txt"));
}

int AppCore::probeDateFormat(const QLocale& locale) {
    const QDateTime moment(QDate(2010, 2, 1), QTime(0, 0));
    const QString text = locale.toString(moment.date(), QLocale::ShortFormat);
    const QDate parsed = locale.toDate(text, QLocale::ShortFormat);
    if (!parsed.isValid())
        return 2;
    return QDateTime(parsed, QTime(0, 0)).toSecsSinceEpoch() == moment.toSecsSinceEpoch() ? 0 : 2;
}

bool AppCore::addressInList(const QString& address, const QString& list) {
    if (address.isEmpty())
        return false;
    const QStringList entries = list.split(QLatin1Char(','));
    for (const QString& entry : entries)
        if (!entry.isEmpty() && entry.compare(address, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool AppCore::CheckIfDebugComp() const {
    const auto& services = AppServices::instance();
    const QString list = services.DeveloperHardwareAddresses ? services.DeveloperHardwareAddresses() : QString();
    if (list.isEmpty())
        return false;
    try {
        return addressInList(Platform::services().hardwareAddress(), list);
    } catch (...) {
        return false;
    }
}

void AppCore::startStep() {
    // A window up already (the opening's own) stands for it.
    if (!startingUp_ || startWaiting_ || Ui::Waiting::up())
        return;
    if (!startClock_.isValid()) {
        startClock_.start();
        return;
    }
    if (startClock_.elapsed() < slowStartAfterMs)
        return;
    startWaiting_.emplace(CompanySchema::processYearsLabel());
}

void AppCore::startPause() {
    startClock_.invalidate();
    startWaiting_.reset();
}

void AppCore::Event_Open(const QString& companyFile) {
    // Start-up is one opening: a document handed over by a later start while
    // the remembered file opens, upgrades or asks for its password waits.
    OpeningScope scope(*this);
    // The progress window of a slow start stays until the main window shows,
    // also when the start fails.
    struct SlowStart {
        AppCore& core;
        explicit SlowStart(AppCore& c) : core(c) {
            core.startingUp_ = true;
            core.startClock_.start();
        }
        ~SlowStart() {
            core.startPause();
            core.startingUp_ = false;
        }
    } slowStart(*this);
    auto& services = AppServices::instance();
    // Read once for both: under X a reading is a round trip to the server
    // before the first window.
    const PlatformServices::HeldKeys held = Platform::services().heldKeys();
    MenuBar1& bar = MenuBar1::instance();
    if (MenuItem* item = bar.find(QStringLiteral("FileOpenDataFolder")))
        item->Visible = false;
    if (MenuItem* item = bar.find(QStringLiteral("BraintreeImport")))
        item->Visible = CheckIfDebugComp() || held.option;

    DATEFORMATUSED = probeDateFormat(UserLocale::get());

    QString debugPath;
    if (held.control)
        debugPath = debugTrailLocation();
    if (!debugPath.isEmpty()) {
        setDebugTrailFile(debugPath);
        for (int i = 0; i < 3; ++i)
            Ui::service().beep();
    } else {
        setDebugTrailFile({});
    }

    // The page setup is not made here: the print system's start (its plugin,
    // its server's connection) would come before the first window. A
    // printout makes it when it first asks for it.
    if (services.LoadAccountTypes)
        services.LoadAccountTypes();
    if (services.LoadPreferences)
        services.LoadPreferences();
    if (services.LoadCompanySettingDefaults)
        services.LoadCompanySettingDefaults();
    startStep();
    // A company file the program was started with replaces the remembered one
    // outright: the remembered file is not opened first (its password would
    // be asked for nothing), nor is the new-company flow run.
    const QString file = QFileInfo(companyFile).isFile() ? QFileInfo(companyFile).absoluteFilePath() : QString();
    if (services.LoadDataBase)
        services.LoadDataBase(file, true, true);
    startPause();
    startingUp_ = false;
    scope.finish();
}

AppCore::StartDocuments AppCore::splitStartDocuments(const QStringList& documents) {
    StartDocuments out;
    for (const QString& path : documents) {
        // One that is not there is handled with the rest, which tells it.
        if (isCompanyDocument(path) && out.companyFile.isEmpty() && QFileInfo(path).isFile())
            out.companyFile = path;
        else
            out.others << path;
    }
    return out;
}

// ---- the unhandled-error report ------------------------------------------------

AppCore::FailureKind AppCore::classifyFailure(const std::exception* failure) {
    if (dynamic_cast<const NilObjectException*>(failure))
        return {QStringLiteral("NilObjectException"), QStringLiteral("a NilObjectException error")};
    if (dynamic_cast<const OutOfBoundsException*>(failure) || dynamic_cast<const std::out_of_range*>(failure))
        return {QStringLiteral("OutOfBoundsException"), QStringLiteral("an OutOfBoundsException error")};
    if (dynamic_cast<const KeyNotFoundException*>(failure))
        return {QStringLiteral("KeyNotFoundException"), QStringLiteral("a KeyNotFoundException error")};
    return {QStringLiteral("UnknownException"), QStringLiteral("an error")};
}

QString AppCore::errorExplanation(const QString& trailText) {
    return QStringLiteral(
               "You may want to restart Tallymoor. Press OK to copy the error code to your clipboard and go to the "
               "Corvane Software Support Site.") +
           QLatin1Char('\r') + trailText;
}


bool AppCore::Event_UnhandledException(const std::exception* failure) {
    // A file that went away under the program explains the failure, and is
    // told in words of its own.
    if (OpenCompany::instance().checkCompanyFile() == CompanyFiles::Whereabouts::State::Gone)
        return true;
    // A run that met the file moved before the company followed it read
    // nothing, which its own window says; the company follows the file now.
    if (BackgroundJob::isFileNotReached(failure))
        return true;
    const QString trail = traceTrailText();
    const FailureKind kind = classifyFailure(failure);
    auto& services = AppServices::instance();
    if (services.ShowErrorWarnings && !services.ShowErrorWarnings())
        return true;
    const int choice = Ui::service().ask(
        QStringLiteral("Tallymoor has encountered ") + kind.phrase, errorExplanation(trail),
        {QStringLiteral("OK"), QStringLiteral("Cancel"), localizations::getlocalstring(QStringLiteral("Don't Show Errors"))},
        0, 1);
    if (choice == 0) {
        Platform::services().setClipboardText(kind.name + QLatin1Char('\r') + trail);
        Platform::services().openUrl(QUrl(siteUrl(QStringLiteral("anonymous_requests/new"))));
    } else if (choice == 2) {
        if (services.SetShowErrorWarnings)
            services.SetShowErrorWarnings(false);
        if (services.SavePreferences)
            services.SavePreferences();
    }
    return true;
}

// ---- quitting ----------------------------------------------------------------------

void AppCore::requestQuit() {
    // Closing the windows on the way out may cancel a password prompt, whose
    // what-now question answers Quit again: the program is already ending.
    if (quitRequested_)
        return;
    if (!QuitGuard::mayQuit() || !settleTypedRows() || !mayLeaveCompany())
        return;
    quitRequested_ = true;
    if (AppServices::instance().Quit)
        AppServices::instance().Quit();
}

void AppCore::closeMainWindow(QObject* main) {
    WindowService& windows = Windows::service();
    for (QObject* window : windows.frontToBack()) {
        if (window == main || windows.isMainWindow(window) || windows.frameKind(window) == FrameKind::Floating)
            continue;
        if (windows.carriesMenus(window)) {
            if (main)
                windows.hide(main);
            return;
        }
    }
    requestQuit();
}

void AppCore::noWindowLeft() {
    // An opening, a question or a quit under way shows its own windows next.
    if (quitRequested_ || !HASOPENEDMAINWIN || !hasOpenCompany() || !isCalm())
        return;
    WindowService& windows = Windows::service();
    if (!windows.mainWindow() || !windows.frontToBack().isEmpty())
        return;
    requestQuit();
    if (!quitRequested_)
        showMainWindow();
}

bool AppCore::settleTypedRows() { return !opening.settleTypedRows || opening.settleTypedRows(); }

// ---- documents and reopen ------------------------------------------------------------

void AppCore::Event_OpenDocument(const QString& path) {
    // A path that names no file would reach the opening, which makes a new,
    // empty company at any path it is given: one named as a company file is
    // told, any other passed over.
    if (quitRequested_ || (!QFileInfo(path).isFile() && !isCompanyDocument(path)))
        return;
    if (!pendingDocuments_.contains(path))
        pendingDocuments_ << path;
    handlePendingDocuments();
}

bool AppCore::isCalm() const {
    // Handling a document replaces the open company; under a running opening
    // or dialog that would pull the connection away from the code using it.
    return openingDepth_ == 0 && !inWhatNow_ && !ISLOCKED && !(opening.modalWindowOpen && opening.modalWindowOpen());
}

void AppCore::handlePendingDocuments() {
    // A document handled below may run an opening whose end calls back here;
    // the loop below takes whatever arrived meanwhile.
    if (handlingDocuments_)
        return;
    struct Handling {
        bool& flag;
        explicit Handling(bool& f) : flag(f) { flag = true; }
        ~Handling() { flag = false; }
    } handling(handlingDocuments_);
    while (!pendingDocuments_.isEmpty() && isCalm()) {
        if (quitRequested_) {
            pendingDocuments_.clear();
            break;
        }
        const QString path = pendingDocuments_.takeFirst();
        runAsOpening([&] { openDocumentNow(path); });
    }
}

void AppCore::runAsOpening(const std::function<void()>& step) {
    OpeningScope scope(*this);
    step();
    scope.finish();
}

bool AppCore::isCompanyDocument(const QString& path) {
    const FileTypes::DocumentKind kind = FileTypes::documentKind(path);
    return kind == FileTypes::DocumentKind::CompanyFile || kind == FileTypes::DocumentKind::Backup;
}

void AppCore::openDocumentNow(const QString& path) {
    // It may have gone while it waited.
    if (!QFileInfo(path).isFile()) {
        if (isCompanyDocument(path))
            Ui::service().message(
                localizations::getlocalstring(QStringLiteral("The company file \"%1\" could not be opened."))
                    .arg(QFileInfo(path).fileName()),
                localizations::getlocalstring(QStringLiteral("There is no file by that name at \"%1\"."))
                    .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        return;
    }
    auto& services = AppServices::instance();
    switch (FileTypes::documentKind(path)) {
        case FileTypes::DocumentKind::QuickBooksImport:
            if (services.importQuickBooksFile)
                services.importQuickBooksFile(path, QString());
            return;
        case FileTypes::DocumentKind::CompanyFile:
        case FileTypes::DocumentKind::Backup:
            // A backup is opened in place, like a company file; the opening
            // brings its main window forward.
            if (services.SwitchToFile)
                services.SwitchToFile(path);
            return;
        case FileTypes::DocumentKind::Other:
            return;
    }
}

void AppCore::showMainWindow() {
    if (AppServices::instance().ShowMainWindow)
        AppServices::instance().ShowMainWindow();
}

bool AppCore::Event_HandleAppleEvent(const QString& eventClass, const QString& eventID) {
    if (eventClass.compare(QLatin1String("aevt"), Qt::CaseInsensitive) != 0 ||
        eventID.compare(QLatin1String("rapp"), Qt::CaseInsensitive) != 0)
        return false;
    if (!HASOPENEDMAINWIN)
        return false;
    if (ISLOCKED) {
        Ui::service().beep();
        return false;
    }
    const auto& services = AppServices::instance();
    const bool visible = services.MainWindowVisible && services.MainWindowVisible();
    if (!visible && services.ShowMainWindow)
        services.ShowMainWindow();
    return false;
}

// ---- menus --------------------------------------------------------------------------

void AppCore::Event_EnableMenuItems(MenuBar1& bar) {
    if (!ISLOCKED) {
        QString name;
        const auto& services = AppServices::instance();
        // With no company open the settings store has nothing to read; its
        // failure value is not a name.
        if (hasOpenCompany() && services.GetCompanySetting)
            name = services.GetCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("string"), 1).toString();
        if (MenuItem* item = bar.find(QStringLiteral("CompanyCompanyName")))
            item->Text = name.isEmpty() ? localizations::getlocalstring(QStringLiteral("New Company"))
                                        : Globals::menuText(name);
        Globals::BuildDorivoriMenu();
    }
    if (APPSTOREBUILD) {
        if (MenuItem* item = bar.find(QStringLiteral("FileCheckForUpdates"))) {
            item->Visible = false;
            item->Enabled = false;
        }
    }
}

void AppCore::menuItemChosen(const QString& name, const QVariant& tag) {
    if (name == QLatin1String("SummariesMenuPresetItem")) {
        if (AppServices::instance().OpenAccountReport)
            AppServices::instance().OpenAccountReport(tag.toInt());
        return;
    }
    CommandRouter::instance().dispatch(name);
}

void AppCore::resetForTests() {
    OpenCompany::instance().resetForTests();
    RunState::instance().resetForTests();
    fiscalYearPass = nullptr;
    opening = {};
    QuitGuard::set({});
    inWhatNow_ = false;
    pendingWhatNow_ = 0;
    pendingWhatNowCause_.clear();
    quitRequested_ = false;
    openingDepth_ = 0;
    startingUp_ = false;
    startWaiting_.reset();
    slowStartAfterMs = 1000;
    handlingDocuments_ = false;
    pendingDocuments_.clear();
}

// ---- the company file's own steps, kept under their documented names ----------

bool AppCore::CreateDatabaseFile() {
    if (CompanySchema::CreateDatabaseFile())
        return true;
    DoWhatNow(3);
    return false;
}

void AppCore::UpdateDataBaseFile() { CompanySchema::UpdateDataBaseFile(); }
void AppCore::CheckForDBVersionFunctions() { CompanySchema::CheckForDBVersionFunctions(); }
qint64 AppCore::CheckForAndCreateAPAR(int accountType) { return APARAccounts::CheckForAndCreateAPAR(accountType); }
bool AppCore::DoGenerateRandomData() { return SampleData::DoGenerateRandomData(); }
void AppCore::LoadAccountTypes() { CompanyDefaults::LoadAccountTypes(); }
void AppCore::LoadCompanySettingDefaults() { CompanyDefaults::LoadCompanySettingDefaults(); }
