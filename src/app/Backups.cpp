#include "app/Backups.h"

#include "app/THRlimitbackupsize.h"
#include "base/BackgroundJob.h"
#include "base/Clock.h"
#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/UserLocale.h"
#include "base/localizations.h"
#include "data/CompanySettings.h"
#include "db/Database.h"
#include "format/DateHelper.h"
#include "data/ModPrefs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtEndian>

#include <atomic>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The temporary names of the copies being written in this run, by any
// thread: never tidied away under a copy.
std::mutex copiesMutex;
QSet<QString>& copiesUnderWay() {
    static QSet<QString> names;
    return names;
}

// Whether another program holds a lock on the file (a copy it is writing).
// Asked only of files no copy of this run writes: closing the handle opened
// here drops no lock of ours.
bool lockedByAnother(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Whether `file` is what a copy killed on its way left: no whole database,
// as nothing or only part of one was written. A whole database under such a
// name (a copy finished but not renamed, or a company someone named so) is
// no leftover. Asked only of files that are none of the open company's:
// closing the handle read here drops no lock of its.
bool unfinishedCopy(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return true;
    quint32 pageSize = (quint32(uchar(header[16])) << 8) | quint32(uchar(header[17]));
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = qFromBigEndian<quint32>(header.constData() + 28);
    return pageSize != 0 && qint64(pages) * pageSize > size;
}

QString& defaultFolderParent() {
    static QString parent;
    return parent;
}

struct Outcome {
    bool copied = false;
    QString error;
    QStringList trimmed;
};

BackgroundJob::Job<Outcome>& job() {
    static BackgroundJob::Job<Outcome> j([](Outcome&& out) {
        if (!out.error.isEmpty())
            qCWarning(lcApp) << "Timed backup failed:" << out.error;
    });
    return j;
}

// The copy (when a name is given) and the trimming, with the settings and
// the company of the moment the backup was decided.
void startBackupJob(const QString& folder, const QString& name, bool trim, qint64 mode, qint64 limit) {
    const CompanyFiles company = OpenCompany::instance().companyFiles();
    job().start([folder, name, trim, mode, limit, company](BackgroundJob::Context& ctx) {
        Outcome out;
        if (!name.isEmpty()) {
            try {
                // Closing the company stops the copy between two steps, so
                // closing never waits for a whole copy of a large file or
                // into a slow folder.
                out.copied = Backups::copyCompanyFile(ctx.db(), QDir(folder).filePath(name), &out.error,
                                                      [&ctx] { return !ctx.cancelled(); });
            } catch (const db::DatabaseError& e) {
                out.error = e.message();
            }
        }
        if (trim && !ctx.cancelled()) {
            DiskBackupFolderListing listing;
            THRlimitbackupsize thread(folder, mode, limit, listing, company);
            out.trimmed = thread.limitsize();
        }
        return out;
    });
}

std::filesystem::path fsPath(const QString& path) { return std::filesystem::path(QFile::encodeName(path).toStdString()); }

}  // namespace

namespace Backups {

qint64 intervalSeconds(qint64 interval) {
    switch (interval) {
    case 1:
        return 86400;
    case 2:
        return 604800;
    case 3:
        return 2592000;
    default:
        return 0;
    }
}

bool isDue(qint64 interval, const QString& lastBackupDate, const QDateTime& now) {
    if (interval <= 0)
        return false;
    const QDateTime last = DateHelper::fromSqlText(lastBackupDate);
    if (lastBackupDate.isEmpty() || !last.isValid())
        return true;
    const qint64 seconds = intervalSeconds(interval);
    if (seconds == 0)
        return false;
    // Wall-clock seconds, as stored: a change to or from summer time moves
    // the next backup by an hour at most.
    const QDateTime from(last.date(), last.time(), Qt::UTC);
    const QDateTime to(now.date(), now.time(), Qt::UTC);
    return from.secsTo(to) > seconds;
}

QString timedBackupName(const QDateTime& now) {
    const QString date = DateHelper::shortDateText(now.date());
    const QString time = UserLocale::get().toString(now.time(), QLocale::ShortFormat);
    QString name = QStringLiteral("RUDO") + date + QLatin1Char('(') + time + QStringLiteral(").") +
                   QLatin1String(kExtension);
    // A "/" of a short date would be a folder here.
    for (const QChar bad : {QChar(u':'), QChar(u'/'), QChar(u'\\'), QChar(u'\0')})
        name.replace(bad, QLatin1Char('.'));
    return name;
}

QString manualBackupName(const QString& companyName) {
    return companyName + QStringLiteral(" Backup.") + QLatin1String(kExtension);
}

QString withExtension(const QString& chosen) {
    if (chosen.isEmpty() || QFileInfo(chosen).suffix().compare(QLatin1String(kExtension), Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + QLatin1String(kExtension);
}

QString defaultFolder() {
    const QString parent = defaultFolderParent().isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                               : defaultFolderParent();
    return QDir(parent).filePath(QLatin1String(kDefaultFolderName));
}

void setDefaultFolderParent(const QString& folder) { defaultFolderParent() = folder; }

QString chooseFolder(const QString& chosen) {
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir())
        return QFileInfo(chosen).absoluteFilePath();
    const QString folder = defaultFolder();
    QDir().mkpath(folder);
    return folder;
}

bool copyCompanyFile(db::Database& source, const QString& destination, QString* error,
                     const std::function<bool()>& keepGoing,
                     const std::function<void(qint64 done, qint64 total)>& moved) {
    QString reason;
    const QFileInfo target(destination);
    // A copy never replaces the file it copies (on every road the open
    // company's), asked of the source so a worker asks it too.
    const CompanyFiles company(source.path(), source.fileDevice(), source.fileInode());
    if (company.contains(destination)) {
        if (error)
            *error = localizations::getlocalstring(QStringLiteral("The company file that is open can't be replaced."));
        return false;
    }
    // Written beside the backup, so the rename onto it stays on one disk,
    // under a short name of its own: one made from the backup's name would
    // be too long for the folder when that name is near the longest there
    // is. Never a name ending in the backup extension: the trimming must not
    // count a copy still being written.
    tidyLeftovers(target.absolutePath(), company);
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".backup-XXXXXX.part")));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        if (error)
            *error = temp.errorString();
        return false;
    }
    const QString tempPath = temp.fileName();
    temp.close();
    {
        const std::lock_guard lock(copiesMutex);
        copiesUnderWay().insert(tempPath);
    }
    const struct CopyEnds {
        QString name;
        ~CopyEnds() {
            const std::lock_guard lock(copiesMutex);
            copiesUnderWay().remove(name);
        }
    } copyEnds{tempPath};
    bool ok = source.backupTo(tempPath, keepGoing, moved);
    if (!ok) {
        reason = source.errorMessage();
    } else {
        std::error_code ec;
        std::filesystem::rename(fsPath(tempPath), fsPath(target.absoluteFilePath()), ec);
        if (ec) {
            ok = false;
            reason = QString::fromStdString(ec.message());
        }
    }
    if (!ok) {
        QFile::remove(tempPath);
        if (error)
            *error = reason;
    }
    return ok;
}

bool copyCompanyFile(const QString& sourcePath, const QString& destination, QString* error) {
    db::Database source;
    if (!source.open(sourcePath, db::Database::Mode::ReadOnly)) {
        if (error)
            *error = source.errorMessage();
        return false;
    }
    return copyCompanyFile(source, destination, error);
}

void tidyLeftovers(const QString& folder, const CompanyFiles& company) {
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QStringList leftovers =
        dir.entryList({QStringLiteral(".backup-*.part"), QStringLiteral(".backup-*.part-journal")},
                      QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : leftovers) {
        const QString file = dir.filePath(name);
        const QString copy = name.endsWith(QLatin1String("-journal")) ? dir.filePath(name.chopped(8)) : file;
        {
            const std::lock_guard lock(copiesMutex);
            if (copiesUnderWay().contains(copy))
                continue;
        }
        if (company.contains(file) || company.contains(copy) || lockedByAnother(copy) || lockedByAnother(file))
            continue;
        // A journal goes with its unfinished copy, or alone when the copy
        // is gone; a whole database keeps its journal.
        if (QFileInfo::exists(copy) && !unfinishedCopy(copy))
            continue;
        if (QFile::remove(file))
            qCInfo(lcApp).noquote() << "Removed a backup copy left unfinished:" << file;
    }
}

void waitForBackgroundWork() { job().waitForAll(); }

bool copyWhileWaiting(const QString& destination, QString* error, bool* stopped) {
    struct Copied {
        bool copied = false;
        bool unreadable = false;  // its own connection could not read the file
        QString error;
    };
    // What the copying thread tells and the main thread shows: pages are
    // counted as they are copied, the window moves by the clock.
    std::atomic<qint64> done{0}, total{0};
    std::atomic<bool> cancel{false};
    Ui::WaitingAfterAMoment window(localizations::getlocalstring(QStringLiteral("Saving the backup...")),
                                   Ui::Waiting::Cancel::Offered);
    QElapsedTimer since;
    since.start();
    const auto turn = [&] {
        if (!window.shown() && since.elapsed() < Ui::WaitingAfterAMoment::kMomentMs)
            return;
        window.show();
        Ui::service().progressMoved(done.load(), total.load());
        if (window.cancelled())
            cancel = true;
    };
    const auto moved = [&](qint64 pages, qint64 of) {
        total = of;
        done = pages;
    };
    Copied result;
    try {
        const std::vector<Copied> results = BackgroundJob::runSideBySide<Copied>(
            {[&](BackgroundJob::Context& ctx) {
                Copied out;
                try {
                    db::Database& db = ctx.db();
                    try {
                        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
                    } catch (const db::DatabaseError& e) {
                        out.unreadable = true;
                        out.error = e.message();
                        return out;
                    }
                    out.copied = copyCompanyFile(db, destination, &out.error,
                                                 [&] { return !cancel.load() && !ctx.cancelled(); }, moved);
                } catch (const db::DatabaseError& e) {
                    out.unreadable = true;
                    out.error = e.message();
                }
                return out;
            }},
            turn);
        if (!results.empty())
            result = results.front();
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    }
    // A second opener of the file may meet what lies beside it that the open
    // connection never reads (a stray journal it could not roll back): the
    // open connection then makes the copy, still on a thread of its own,
    // unless a write of its own is pending (it would stop that copy).
    OpenCompany& company = OpenCompany::instance();
    if (result.unreadable && !cancel.load() && company.hasOpenCompany() && !company.OrdersDB->inTransaction()) {
        try {
            company.OrdersDB->runAside(
                [&](db::Database& db) {
                    result.copied = copyCompanyFile(db, destination, &result.error,
                                                    [&] { return !cancel.load(); }, moved);
                },
                turn);
        } catch (const db::DatabaseError& e) {
            result.copied = false;
            result.error = e.message();
        }
    }
    if (stopped)
        *stopped = !result.copied && cancel.load();
    if (error)
        *error = result.error;
    return result.copied;
}

}  // namespace Backups

namespace ModPrefs {

void CheckDoBackup() {
    OpenCompany& company = OpenCompany::instance();
    company.addcurrentmethod(QStringLiteral("0003001"));
    const QDateTime now = Clock::now();
    if (BackupInterval <= 0 || !company.hasOpenCompany())
        return;
    if (!Backups::isDue(BackupInterval, BackupLastBackupDate, now))
        return;
    // A copy of a file known to be damaged is damaged too, and each one would
    // push a good copy out of a limited backup folder: the one place the user
    // is told to go back to.
    if (company.companyDamaged()) {
        qCWarning(lcApp) << "Timed backup skipped: the company file is damaged";
        // Told once for this opening: the user relies on these copies.
        static quint64 toldFor = 0;
        if (toldFor != company.opening()) {
            toldFor = company.opening();
            Ui::service().message(
                localizations::getlocalstring(QStringLiteral("Timed backups are stopped.")),
                localizations::getlocalstring(QStringLiteral(
                    "The company file is damaged, and a copy of it would be damaged too: no timed backup is made "
                    "while it is open, so the backups made before stay in the backup folder.")));
        }
        return;
    }
    // A file moved is followed first; one gone, or not yet followed, is not
    // copied now, and no date says it was.
    if (company.checkCompanyFile() != CompanyFiles::Whereabouts::State::Here) {
        qCWarning(lcApp) << "Timed backup put off: the company file is not where it was opened";
        return;
    }
    // Stamped before the copy: a backup that fails waits for the next interval.
    BackupLastBackupDate = DateHelper::toSqlText(now);
    SavePreferences();
    const QString folder = Backups::chooseFolder(BackupFolderLocation);
    startBackupJob(folder, Backups::timedBackupName(now), BackupDoLimit, BackupLimitMode, BackupLimitAmount);
}

void LimitBackupSize(const QString& folder) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003010"));
    startBackupJob(folder, QString(), true, BackupLimitMode, BackupLimitAmount);
}

void BackupData() {
    OpenCompany& company = OpenCompany::instance();
    company.addcurrentmethod(QStringLiteral("0003002"));
    UiService& ui = Ui::service();
    if (!company.hasOpenCompany()) {
        ui.beep();
        return;
    }
    const QString proposed =
        Backups::manualBackupName(Globals::GetCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("string"), 1).toString());
    const QString chosen = ui.chooseSaveFile({}, {}, proposed, localizations::getlocalstring(QLatin1String(Backups::kFileTypeName)),
                                             {QLatin1String(Backups::kExtension)});
    if (chosen.isEmpty() || !company.hasOpenCompany())
        return;
    // The trimming of the backup folder knows backups by their extension.
    const QString destination = Backups::withExtension(chosen);
    // A file moved is followed first, so that a connection of its own finds
    // it, with its log, by the name the company has it by.
    company.checkCompanyFile();
    // A copy of a large file takes seconds: it is made aside, the window
    // taking its events meanwhile, and the user may stop it.
    QString error;
    bool stopped = false;
    if (!Backups::copyWhileWaiting(destination, &error, &stopped) && !stopped)
        ui.message(localizations::getlocalstring(QStringLiteral("The backup could not be saved.")), error);
}

}  // namespace ModPrefs
