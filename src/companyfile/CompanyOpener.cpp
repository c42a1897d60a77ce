#include "companyfile/CompanyOpener.h"

#include "base/RunState.h"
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

// An existing file that SQLite opens but cannot read (not a database, no
// permission) counts as a failed connection, not as an empty company.
bool connectCompanyFile(db::Database& db, const QString& path) {
    if (!db.open(path, db::Database::Mode::ReadWrite))
        return false;
    try {
        auto st = db.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        st.step();
    } catch (const db::DatabaseError&) {
        return false;
    }
    db.enableWal();
    return true;
}

}  // namespace CompanyOpener

