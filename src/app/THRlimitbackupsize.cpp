/*
 * Trims a backup folder to a size or a number of files by deleting its oldest backups. limitsize
 * checks the folder and picks the rule by mode; both rules take their candidates from newestFirst
 * and hand the surplus to removeAll. The size rule first measures the whole folder and goes on
 * only when that is over the limit. All disk access goes through the listing, and the open
 * company's files are left out of both the measure and the candidates.
 */
#include "app/THRlimitbackupsize.h"

#include "base/OpenCompany.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

constexpr double kBytesPerMegabyte = 1048576.0;

// Asks about the entry itself, so a symbolic link counts with its own blocks and not its target's.
// Nothing is returned when the entry cannot be read; the callers here count that as 0.
std::optional<quint64> allocatedBytes(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // st_blocks counts units of 512 bytes whatever the file system's own block size: 8 blocks are
    // 4096 bytes.
    return static_cast<quint64>(info.st_blocks) * 512u;
}

}  // namespace

// ---- the file system ---------------------------------------------------------------------------

bool DiskBackupFolderListing::exists(const QString& folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); }

QList<BackupFolderListing::Entry> DiskBackupFolderListing::entries(const QString& folder) {
    QList<Entry> out;
    // Sorting by name matters to newestFirst, whose stable sort keeps this order for backups with
    // equal times.
    const QFileInfoList infos =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : infos) {
        Entry e;
        e.name = info.fileName();
        e.path = info.absoluteFilePath();
        e.modified = info.lastModified().toSecsSinceEpoch();
        e.allocated = allocatedBytes(e.path).value_or(0);
        // isFile follows a link to its target, so links have to be ruled out separately.
        e.regularFile = info.isFile() && !info.isSymLink();
        out << e;
    }
    return out;
}

// Adds up the entries one by one, folders' own blocks included, without descending into linked
// folders. An empty leftOut counts everything.
std::optional<quint64> DiskBackupFolderListing::measure(const QString& folder, int allowanceMs,
                                                        const std::function<bool(const QString&)>& leftOut) {
    QDeadlineTimer deadline(allowanceMs);
    quint64 total = 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // A partial total could pass for a folder within its limit, so running out of time gives
        // no result at all.
        if (deadline.hasExpired())
            return std::nullopt;
        const QString path = it.next();
        if (!leftOut || !leftOut(path))
            total += allocatedBytes(path).value_or(0);
    }
    return total;
}

bool DiskBackupFolderListing::remove(const QString& path) {
    // Only a regular file is ever deleted; a folder named like a backup is
    // not, nor anything a link points to.
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return false;
    return QFile::remove(path);
}

// ---- trimming ----------------------------------------------------------------------------------

bool THRlimitbackupsize::isBackupName(const QString& name) {
    // Only the last four characters count: "Books.TYMB" matches, "Books.tymb.zip" does not.
    return name.right(4).compare(QLatin1String("tymb"), Qt::CaseInsensitive) == 0;
}

// Folders and links with a backup's name stay in this list and take their share of the limit;
// removeAll passes over them.
QList<BackupFolderListing::Entry> THRlimitbackupsize::newestFirst() {
    QList<BackupFolderListing::Entry> matching;
    for (const BackupFolderListing::Entry& e : listing_.entries(backupfolder))
        if (isBackupName(e.name) && !company_.contains(e.path))
            matching << e;
    // Newest first; equal times keep the listing's (name) order.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const auto& a, const auto& b) { return a.modified > b.modified; });
    return matching;
}

// A deletion that fails does not stop the rest; its path is just missing from the result.
QStringList THRlimitbackupsize::removeAll(const QList<BackupFolderListing::Entry>& doomed) {
    QStringList removed;
    for (const BackupFolderListing::Entry& e : doomed)
        if (e.regularFile && listing_.remove(e.path))
            removed << e.path;
    return removed;
}

QStringList THRlimitbackupsize::limitsize() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003011"));
    if (backupfolder.isEmpty() || !listing_.exists(backupfolder))
        return {};
    // The mode is a plain number, so a value outside the enum can arrive here; it deletes nothing.
    switch (mode_) {
    case Megabytes:
        return limitMegabytes();
    case Files:
        return limitFiles();
    default:
        return {};
    }
}

QStringList THRlimitbackupsize::limitMegabytes() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003012"));
    const std::optional<quint64> measured = listing_.measure(
        backupfolder, kMeasureAllowanceMs, [this](const QString& path) { return company_.contains(path); });
    const double limit = static_cast<double>(limit_);
    // An unfinished measure deletes nothing, and neither does a folder exactly at its limit.
    if (!measured || !(static_cast<double>(*measured) / kBytesPerMegabyte > limit))
        return {};
    const QList<BackupFolderListing::Entry> kept = newestFirst();
    double running = 0;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        running += static_cast<double>(kept.at(i).allocated) / kBytesPerMegabyte;
        // With a limit of 100 and backups of 60, 30 and 20 megabytes, newest first, the sum
        // reaches 60, 90, 110, so the third and everything older goes. If the newest alone takes
        // 120, the sum is over at index 0, and the deletion starts at index 1.
        if (running > limit)
            // The newest backup always stays.
            return removeAll(kept.mid(std::max<qsizetype>(i, 1)));
    }
    // Reached when the backups fit by themselves: the measure also counts other files and
    // subfolders, which are not deleted to make room.
    return {};
}

QStringList THRlimitbackupsize::limitFiles() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003013"));
    // A limit below one file would delete the backup just made.
    if (limit_ < 1)
        return {};
    const QList<BackupFolderListing::Entry> sorted = newestFirst();
    if (sorted.size() <= limit_)
        return {};
    const QList<BackupFolderListing::Entry> kept = sorted.mid(0, static_cast<qsizetype>(limit_));
    QList<BackupFolderListing::Entry> doomed;
    // Paths are compared without case, so an older entry whose path differs only in case from a
    // kept one is kept too. With a limit of 2 and a.tymb, b.tymb, A.tymb, c.tymb, only c.tymb
    // goes.
    for (const BackupFolderListing::Entry& e : sorted) {
        const bool keep = std::any_of(kept.begin(), kept.end(), [&e](const auto& k) {
            return k.path.compare(e.path, Qt::CaseInsensitive) == 0;
        });
        if (!keep)
            doomed << e;
    }
    return removeAll(doomed);
}
