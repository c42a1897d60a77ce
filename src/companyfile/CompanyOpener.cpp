#include "companyfile/CompanyOpener.h"

#include "base/RunState.h"
#include "base/localizations.h"
#include "db/Database.h"
#include "format/ModDataDoers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>


namespace CompanyOpener {

QString freeNameInFolder(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(fileName)))
        return fileName;
    const bool isCompanyFile = fileName.right(5).compare(QLatin1String(".rudo"), Qt::CaseInsensitive) == 0;
    const QString base = isCompanyFile ? fileName.left(fileName.size() - 5) : fileName;
    for (int n = 2;; ++n) {
        const QString candidate = base + QString::number(n) + QStringLiteral(".rudo");
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}

QString newCompanyNameInFolder(const QString& folder) {
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("New Tallymoor Company-") + QString::number(n) + QStringLiteral(".rudo");
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}

QString DataFolderPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(kDataFolderName);
}

std::vector<ListedFile> listDataFolder() {
    std::vector<ListedFile> out;
    if (!RunState::instance().APPSTOREBUILD)
        return out;
    const QString folder = DataFolderPath();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return out;
    const auto entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& info : entries) {
        const QString ending = info.fileName().right(5);
        if (ending.compare(QLatin1String(".rudo"), Qt::CaseInsensitive) != 0 &&
            ending.compare(QLatin1String(".tymb"), Qt::CaseInsensitive) != 0)
            continue;
        const QDateTime modified = info.lastModified();
        out.push_back({info.fileName(), info.absoluteFilePath(), modified, ModDataDoers::FRMDateTime(modified)});
    }
    return out;
}

namespace {

// Long enough for another program's short write (a backup, a checkpoint) to
// finish, short enough that a file held open for writing is reported at once
// instead of every statement of the opening waiting out the full timeout.
constexpr int kLockProbeMs = 500;

bool hasTable(db::Database& db, const QString& name) {
    return db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                     {name})
        .isValid();
}

}  // namespace

QString notACompanyFileText() {
    return localizations::getlocalstring(
        QStringLiteral("This file is not a Tallymoor company file, so it cannot be opened."));
}

Connection connectCompanyFile(db::Database& db, const QString& path) {
    if (!db.open(path, db::Database::Mode::ReadWrite))
        return Connection::Failed;
    db.setBusyTimeout(kLockProbeMs);
    bool companyFile = false;
    try {
        // Reading fails on a file that is not a database, cannot be read, or
        // is held in exclusive mode by another program.
        companyFile = hasTable(db, QStringLiteral("Dorivori")) && hasTable(db, QStringLiteral("Transactions"));
    } catch (const db::DatabaseError&) {
        return Connection::Failed;
    }
    // Checked before anything is written: the upgrade would add its tables to
    // whatever database this is.
    if (!companyFile)
        return Connection::NotACompanyFile;
    try {
        // A writer elsewhere would make every write of this session wait and
        // then fail; taking the write lock once tells now.
        db.execute(QStringLiteral("BEGIN IMMEDIATE"));
        db.rollback();
    } catch (const db::DatabaseError& error) {
        if (error.isBusy())
            return Connection::Failed;
        // A file that cannot be written at all (no write permission) opens as
        // it always has; only a lock held elsewhere stops the opening.
        db.clearError();
    }
    db.setBusyTimeout(db::Database::kBusyTimeoutMs);
    db.enableWal();
    return Connection::Connected;
}

}  // namespace CompanyOpener

