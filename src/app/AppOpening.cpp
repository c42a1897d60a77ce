#include "app/AppCore.h"

#include "app/Backups.h"
#include "base/BackgroundJob.h"
#include "base/FileFailureTexts.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "companyfile/CompanyOpener.h"
#include "companyfile/CompanyPassword.h"
#include "companyfile/CompanySchema.h"
#include "data/AccountBalances.h"
#include "data/BalancesPending.h"
#include "data/AfterChange.h"
#include "data/CompanySettings.h"
#include "data/ModYearSplit.h"
#include "data/PartPayments.h"
#include "data/RowCurrencies.h"
#include "format/ModCurrency.h"
#include "import/CompanionLookups.h"
#include "platform/PlatformServices.h"
#include "data/ModPrefs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QStandardPaths>

#include <sys/stat.h>

// The opening roads of the application: choosing, creating and switching
// company files, with the what-now question after a failure. The company
// file's own steps (schema, upgrade, password) live in companyfile/.

using CompanyOpener::connectCompanyFile;
using localizations::getlocalstring;

namespace {

// The company was settled first (AppCore::mayLeaveCompany).
void commitAndClose(AppCore& core) {
    // A companion reply still on its way belongs to this file only.
    if (const auto& link = Globals::MyIPC()) link->abort();
    // The main window holds the closed company's figures until the next
    // opening fills it: nothing may bring it back before (a reopen request
    // from a later start while the what-now question is up).
    core.HASOPENEDMAINWIN = false;
    if (!core.OrdersDB) return;
    core.OrdersDB->commit();
    OpenCompany::instance().CloseCompanyFile();
}

void closeAllWindows(AppCore& core, bool keepOpenFileWindows) {
    if (core.opening.closeAllWindows) core.opening.closeAllWindows(keepOpenFileWindows);
}

// Whether this opening has one-time work to do on the file (an older
// version's pass, indexes or ID marks to build, rows to give a currency):
// a few look-ups in the schema and the settings, no row read.
bool oneTimeWorkAhead(db::Database& db) {
    if (OpenCompany::instance().companyReadOnly()) return false;
    try {
        const std::optional<int> version = CompanySchema::ReadVersion(db);
        return (version && *version < CompanySchema::kCurrentVersion) || AccountBalances::BalanceIndexesMissing(db) ||
               !db.tableNames().contains(QStringLiteral("RecordIDs"), Qt::CaseInsensitive) ||
               (!ModCurrency::defaultcurrency().isEmpty() &&
                !Globals::GetCompanySetting(RowCurrencies::kWrittenName, QStringLiteral("boolean"), -1).toBool());
    } catch (const db::DatabaseError&) {
        return false;
    }
}

}  // namespace

bool AppCore::LoadDataBase(const QString& file, bool refreshMain, bool useDefaultForNew) {
    // What the opening's steps could not read is told once the file is the
    // open company, after the opening's own messages; when the opening
    // fails, only why it failed is told.
    OpenCompany::instance().beginOpening();
    const struct OpeningEnds {
        ~OpeningEnds() { OpenCompany::instance().endOpening(); }
    } openingEnds;

    QString path = file;
    if (path.isEmpty()) {
        const QString last = ModPrefs::LastLoadedFilePath;
        if (last != QLatin1String("-1") && !last.isEmpty()) {
            path = QFileInfo(last).absoluteFilePath();
            if (!ConfirmFileIsWithinSandbox(path)) TryMoveToSandbox(path);
            if (!path.isEmpty() && !QFileInfo::exists(path)) path.clear();
        }
        if (path.isEmpty()) {
            OrdersDB = std::make_unique<db::Database>();
            DoNewCompany(useDefaultForNew, false);
            return false;
        }
    }
    path = QFileInfo(path).absoluteFilePath();
    // Asked while the company that may be open still is: its own working
    // files are known by any name.
    if (refusedAsWorkingFile(path)) {
        if (!hasOpenCompany()) DoWhatNow(3, CompanyOpener::notACompanyFileText());
        return false;
    }
    OrdersDB = std::make_unique<db::Database>();

    // An empty file (the one a save dialog or a failed creation leaves) holds
    // no schema yet, so it is made into a company file rather than connected.
    if (QFileInfo::exists(path) && QFileInfo(path).size() > 0) {
        // Linux keeps no file type or creator codes, so there is nothing to stamp.
        const auto connection = connectCompanyFile(*OrdersDB, path);
        if (connection == CompanyOpener::Connection::NotACompanyFile) {
            Ui::service().message(CompanyOpener::notACompanyFileText());
            openingFailed(CompanyOpener::notACompanyFileText());
            return false;
        }
        if (connection != CompanyOpener::Connection::Connected) {
            openingFailed(OpenCompany::instance().DisplayOpeningError());
            return false;
        }
        startStep();
    } else if ((openingChosenFile_ || file.isEmpty()) && !QFileInfo::exists(path)) {
        // Only New Company and the first start make a company; a file chosen
        // to open that went meanwhile is told, never made anew.
        const QString gone = chosenFileGoneText();
        Ui::service().message(gone);
        openingFailed(gone);
        return false;
    } else {
        OrdersDB->open(path, db::Database::Mode::ReadWriteCreate);
        // A failed creation has shown its message and the what-now question.
        if (!CreateDatabaseFile()) return false;
        OrdersDB->enableWal();
    }

    // The indexes and the ID marks come after the one-time row work below.
    CompanySchema::UpdateDataBaseFile(CompanySchema::Indexes::Later);
    startStep();

    // A password that cannot be read is never taken for "no password", and an
    // upgrade that could not be committed leaves a file this session cannot
    // write: either way the file is not opened.
    const std::optional<QString> stored = CompanyPassword::readStored(OrdersDB.get());
    if (!stored || OrdersDB->hasError()) {
        openingFailed(OpenCompany::instance().DisplayOpeningError());
        return false;
    }
    if (!stored->isEmpty()) {
        startPause();
        const bool unlocked = opening.passwordPrompt && opening.passwordPrompt(*stored);
        if (!unlocked) {
            OrdersDB->close();
            DoWhatNow(1);
            return false;
        }
        CompanyPassword::upgradeLegacy(*OrdersDB, *stored);
    }

    ModPrefs::LastLoadedFilePath = path;

    // The file's own currencies, before anything sums a balance.
    ModCurrency::toorfromstring(
        Globals::GetCompanySetting(QStringLiteral("CURRENCIESSTRING"), QStringLiteral("string"), 13).toString());
    ModCurrency::loadsettings(
        Globals::GetCompanySetting(QStringLiteral("CURRENCYSETTINGS"), QStringLiteral("string"), 14).toString());
    // One waiting window over the whole of a first opening's one-time work,
    // on screen before any of it starts.
    std::optional<Ui::Waiting> oneTimeWork;
    if (oneTimeWorkAhead(*OrdersDB)) oneTimeWork.emplace(CompanySchema::processYearsLabel());
    // Saved once the window is up: the save waits for the disk, which a
    // busy machine can keep for a while.
    ModPrefs::SavePreferences();

    // Rows an earlier version stored without a currency get theirs first:
    // on a file that still lacks the balance indexes (one written elsewhere)
    // the rows are written before the indexes are built, not the indexes
    // updated row by row; and the accounts whose figures that changes are
    // marked. Where the version pass runs it sums every account: the step
    // then marks them all, which that pass settles, rather than reading
    // every row to find them. Else the accounts it finds are recomputed
    // below.
    const std::optional<int> version = CompanySchema::ReadVersion(*OrdersDB);
    RowCurrencies::WriteWhereMissing(version && *version < CompanySchema::kCurrentVersion);
    if (!CompanySchema::FinishDataBaseFile()) return false;
    RowCurrencies::MarkConvertedAccounts();
    CheckForDBVersionFunctions();
    startStep();
    // Rests of part payments an earlier version kept inside the payment's
    // split become items of their own; amounts and accounts stay as they are.
    PartPayments::SeparateRestsInPayments();
    // Every row counts whatever its date, and an opening balance only where
    // the account's type shows it: figures an earlier version stored by
    // another rule are recomputed once, in the background once the window
    // is up (their readers sum the rows until then).
    QVector<qint64> recount = BalancesPending::MarkOpeningFieldsRecount().value_or(QVector<qint64>());
    // A session that ended between a change's commit and the commit of its
    // recalculated balances left the mark: every stored balance is recomputed
    // (with the currencies just loaded) before anything shows one.
    BalancesPending::RecomputeIfMarked(&recount);
    const auto recountInBackground = [&recount] {
        for (const qint64 account : std::as_const(recount))
            Globals::UpdateAccountBalances(account, ModYearSplit::EveryYear, true);
    };
    startStep();
    // Said once, now that the file is open: it is shown, and nothing of this
    // session is stored in it.
    OpenCompany::instance().tellReadOnly();
    // Copies a killed run left unfinished beside the company or in the
    // backup folder.
    const CompanyFiles company = OpenCompany::instance().companyFiles();
    Backups::tidyLeftovers(QFileInfo(path).absolutePath(), company);
    for (const QString& folder : {ModPrefs::BackupFolderLocation, Backups::defaultFolder()})
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) Backups::tidyLeftovers(folder, company);

    oneTimeWork.reset();
    if (!refreshMain) {
        recountInBackground();
        return true;
    }
    HASOPENEDMAINWIN = true;
    if (opening.loadDorivori) opening.loadDorivori();
    if (opening.updateCompanyName) opening.updateCompanyName();
    // Closing the previous company hid its main window; whichever road led
    // here, the company just opened is shown and in front.
    if (!quitRequested_) showMainWindow();
    recountInBackground();
    return true;
}

void AppCore::DoNewCompany(bool useDefault, bool reportCancel) {
    QString place;
    if (APPSTOREBUILD) {
        const QString folder = DataFolderPath();
        if (!folder.isEmpty() && QDir().mkpath(folder))
            place = QDir(folder).filePath(CompanyOpener::newCompanyNameInFolder(folder));
    } else if (useDefault) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
            // Never an existing file: it would be opened, not created.
            place = QDir(documents).filePath(CompanyOpener::freeNameInFolder(documents, CompanyOpener::kDefaultNewName));
            if (!QFileInfo(documents).isWritable()) place.clear();
        }
    }
    if (place.isEmpty()) {
        auto& ui = Ui::service();
        ui.message(getlocalstring(QStringLiteral("Welcome to Tallymoor!")) + QStringLiteral("\r\r") +
                   getlocalstring(QStringLiteral("Please select where you would like to save your new company file.")));
        place = ui.chooseSaveFile({}, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                  CompanyOpener::kDefaultNewName, CompanyOpener::kSaveTypeName,
                                  {CompanyOpener::kExtension});
    }

    if (!ConfirmFileIsWithinSandbox(place)) TryMoveToSandbox(place);
    if (place.isEmpty()) {
        // With no company open (at start-up, or after a failed opening) a
        // cancelled choice would leave the program without any window: the
        // what-now question comes back instead.
        if (reportCancel || !hasOpenCompany()) DoWhatNow(2);
        return;
    }

    if (!settleTypedRows() || !mayLeaveCompany())
        return;
    closeAllWindows(*this, false);
    commitAndClose(*this);
    HASOPENEDMAINWIN = false;
    if (opening.setCompanySettingsIsCreation) opening.setCompanySettingsIsCreation(true);

    // The assistant adds accounts to the open file: it must never run on a
    // company other than the new one, so a failed opening ends the flow.
    if (!LoadDataBase(place, false, false)) return;
    const bool finished = opening.showCompanySettingsModal && opening.showCompanySettingsModal();
    if (finished) {
        HASOPENEDMAINWIN = true;
        if (opening.loadDorivori) opening.loadDorivori();
        // The title still names the company that was open before.
        if (opening.updateCompanyName) opening.updateCompanyName();
        if (!quitRequested_) showMainWindow();
    }
}

void AppCore::SelectFileToOpen(bool report) {
    QString chosen = Ui::service().chooseOpenFile({}, {}, CompanyOpener::kOpenTypeName, {CompanyOpener::kExtension});
    if (!ConfirmFileIsWithinSandbox(chosen)) TryMoveToSandbox(chosen);
    if (chosen.isEmpty()) {
        if (report) DoWhatNow(2);
        return;
    }
    SwitchToFile(chosen);
}

void AppCore::SwitchToFile(const QString& file, bool keepOpenFileWindows) {
    // Every road to another company comes here, and nothing is closed before
    // the choice is known good. The open company is open already: closed
    // and opened again, it would only lose what is not committed.
    if (OpenCompany::instance().companyFiles().isCompanyItself(file)) {
        if (HASOPENEDMAINWIN && !quitRequested_) showMainWindow();
        return;
    }
    if (refusedAsWorkingFile(file)) {
        if (!hasOpenCompany()) DoWhatNow(3, CompanyOpener::notACompanyFileText());
        return;
    }
    // The open company's typed rows are settled while it is still open.
    if (!settleTypedRows() || !mayLeaveCompany())
        return;
    commitAndClose(*this);
    closeAllWindows(*this, keepOpenFileWindows);
    // Looked at again after every question and close, as it is opened: a
    // file that went meanwhile is told, never made a new company under its
    // name.
    const QScopedValueRollback chosen(openingChosenFile_, true);
    LoadDataBase(file, true, false);
}

QString AppCore::chosenFileGoneText() {
    return getlocalstring(QStringLiteral("The file chosen is no longer there, so it cannot be opened."));
}

bool AppCore::mayLeaveCompany() {
    // Asked of the file itself: nothing saved since it went may have found
    // it gone yet.
    if (!hasOpenCompany() ||
        OpenCompany::instance().checkCompanyFile() != CompanyFiles::Whereabouts::State::Gone)
        return true;
    return SaveLostCompanyElsewhere(false, true);
}

bool AppCore::SaveLostCompanyElsewhere(bool saveStopped, bool leaving) {
    OpenCompany& company = OpenCompany::instance();
    if (!company.companyFileGone()) return true;
    // One question at a time: the one up already answers for this company,
    // and telling that the file went, once the event loop runs, would only
    // ask it again over it.
    if (askingLostCompany_) return !leaving;
    company.goneTold();
    const QScopedValueRollback asking(askingLostCompany_, true);
    auto& ui = Ui::service();
    const QString name = QFileInfo(OrdersDB->path()).fileName();
    QStringList buttons{getlocalstring(QStringLiteral("Save As...")), getlocalstring(QStringLiteral("Don't Save"))};
    if (leaving) buttons << getlocalstring(QStringLiteral("Cancel"));
    const int answer =
        ui.ask(FileFailureTexts::goneText(name, saveStopped),
               leaving ? FileFailureTexts::goneLeavingExplanation() : FileFailureTexts::goneExplanation(), buttons, 0,
               leaving ? 2 : 1);
    if (answer == 2) return false;
    // What is still pending can never be committed to the file, and the copy
    // holds only what was: the half of an action under way (a pass whose
    // window took this question) goes too, and the action fails.
    if (answer == 0 && OrdersDB->inTransaction()) OrdersDB->abandonTransaction();
    QString place;
    while (answer == 0) {
        place = ui.chooseSaveFile({}, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), name,
                                  CompanyOpener::kSaveTypeName, {CompanyOpener::kExtension});
        // On the way out, a choice given up goes back to the company.
        if (place.isEmpty() && leaving) return false;
        if (place.isEmpty()) break;
        // The connection still reads the file whole: every commit, the last
        // one too, is in the copy, which is readable by whom the company
        // file was.
        QString why;
        if (Backups::copyCompanyFile(*OrdersDB, place, &why)) {
            if (OrdersDB->fileMode() != 0) ::chmod(QFile::encodeName(place).constData(), mode_t(OrdersDB->fileMode()));
            break;
        }
        ui.message(getlocalstring(QStringLiteral("The company could not be saved as \"%1\".")).arg(QFileInfo(place).fileName()),
                   why);
        place.clear();
    }
    if (place.isEmpty()) {
        if (!leaving) ui.message(FileFailureTexts::goneNotSavedText(name));
        return true;
    }
    // Goes on with the copy in place of the file that is gone: the same
    // records under the same IDs, so the open windows stay as they are.
    company.CloseCompanyFile();
    if (!OrdersDB->open(place, db::Database::Mode::ReadWrite)) {
        openingFailed(company.DisplayOpeningError());
        return true;
    }
    OrdersDB->enableWal();
    ModPrefs::LastLoadedFilePath = place;
    ModPrefs::SavePreferences();
    const QString saved =
        leaving
            ? getlocalstring(QStringLiteral("The company was saved as \"%1\".")).arg(QFileInfo(place).fileName())
            : getlocalstring(QStringLiteral("The company was saved as \"%1\", and Tallymoor goes on with that file."))
                  .arg(QFileInfo(place).fileName());
    ui.message(saved, saveStopped ? getlocalstring(QStringLiteral("Save again what was not saved to keep it there."))
                                  : QString());
    return true;
}

bool AppCore::refusedAsWorkingFile(const QString& file) {
    const OpenCompany& company = OpenCompany::instance();
    const bool companysOwn = company.isCompanyFile(file) && !company.companyFiles().isCompanyItself(file);
    const QString owner = companysOwn ? OrdersDB->path() : CompanyFiles::workingFileOwner(file);
    if (owner.isEmpty()) return false;
    const QString name = QFileInfo(owner).fileName();
    const QString explanation =
        companysOwn ? getlocalstring(QStringLiteral("It is one of the working files kept beside the company file "
                                                    "\"%1\", which is open."))
                          .arg(name)
                    : getlocalstring(QStringLiteral("It is one of the working files kept beside the company file "
                                                    "\"%1\". To open that company, open \"%1\" itself."))
                          .arg(name);
    Ui::service().message(CompanyOpener::notACompanyFileText(), explanation);
    return true;
}

void AppCore::openingFailed(const QString& cause) {
    OrdersDB->close();
    DoWhatNow(3, cause);
}

void AppCore::DoWhatNow(int kind, const QString& cause) {
    startPause();
    // A choice that fails asks again; the nested question is handed back to
    // the loop below so that failures never pile up modal dialogs.
    if (inWhatNow_) {
        pendingWhatNow_ = kind;
        pendingWhatNowCause_ = cause;
        return;
    }
    inWhatNow_ = true;
    int next = kind;
    QString nextCause = cause;
    while (next != 0) {
        pendingWhatNow_ = 0;
        pendingWhatNowCause_.clear();
        const WhatNowChoice choice = opening.whatNow ? opening.whatNow(next, nextCause) : WhatNowChoice::Quit;
        switch (choice) {
            case WhatNowChoice::OpenAnotherFile:
                SelectFileToOpen(true);
                break;
            case WhatNowChoice::CreateNewFile:
                DoNewCompany(true, false);
                break;
            case WhatNowChoice::Quit:
                pendingWhatNow_ = 0;
                if (opening.quitApplication)
                    opening.quitApplication();
                else
                    QCoreApplication::quit();
                break;
        }
        next = pendingWhatNow_;
        nextCause = pendingWhatNowCause_;
    }
    inWhatNow_ = false;
}

void AppCore::ShowDataFileInFinder() {
    const QString last = ModPrefs::LastLoadedFilePath;
    if (last == QLatin1String("-1")) return;
    Globals::RevealInFinder(QFileInfo(last).absoluteFilePath());
}

QString AppCore::DataFolderPath() const {
    return CompanyOpener::DataFolderPath();
}

bool AppCore::ConfirmFileIsWithinSandbox(const QString& file) const {
    if (file.isEmpty()) return false;
    if (!APPSTOREBUILD) return true;
    return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())
        .contains(CompanyOpener::kDataFolderName, Qt::CaseInsensitive);
}

void AppCore::TryMoveToSandbox(QString& file) {
    if (!APPSTOREBUILD || file.isEmpty()) return;
    const QStringList buttons{getlocalstring(QStringLiteral("Move To Sandbox")),
                              getlocalstring(QStringLiteral("Cancel")), getlocalstring(QStringLiteral("More Info"))};
    const int answer =
        Ui::service().ask(getlocalstring(QStringLiteral("Tallymoor cannot access files outside of its Sandbox.")),
                          getlocalstring(QStringLiteral("Tallymoor can move the file within the Tallymoor sandbox, "
                                                        "allowing permission to read and write to the file.")),
                          buttons, 0, 1);
    if (answer == 2) {
        Platform::services().openUrl(QUrl(CompanyOpener::kSandboxArticle));
        return;
    }
    if (answer != 0) {
        file.clear();
        return;
    }
    // A move that fails must hand back nothing: the caller would otherwise
    // create a new, empty company at the target in place of the user's file.
    const QString folder = DataFolderPath();
    const QFileInfo source(file);
    // The open company's file stays beside its log, under its connection.
    if (folder.isEmpty() || !QDir().mkpath(folder) || !source.isFile() ||
        OpenCompany::instance().isCompanyFile(source.absoluteFilePath())) {
        Ui::service().message(getlocalstring(QStringLiteral("Tallymoor could not move the file into its Sandbox.")));
        file.clear();
        return;
    }
    const QString target = QDir(folder).filePath(CompanyOpener::freeNameInFolder(folder, source.fileName()));
    if (!QFile::rename(source.absoluteFilePath(), target)) {
        Ui::service().message(getlocalstring(QStringLiteral("Tallymoor could not move the file into its Sandbox.")));
        file.clear();
        return;
    }
    file = target;
}

void AppCore::OpenDataFolder() {
    if (!APPSTOREBUILD) return;
    const QString folder = DataFolderPath();
    if (folder.isEmpty() || !QDir().mkpath(folder)) return;
    Platform::services().openFolder(folder);
}
