#pragma once

#include "base/CompanyFiles.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the trimming needs to know about a backup folder. The real one reads
// the file system; tests give a fake with chosen sizes and times.
class BackupFolderListing {
public:
    struct Entry {
        QString name;
        QString path;            // absolute
        qint64 modified = 0;     // seconds since the epoch
        quint64 allocated = 0;   // bytes the data takes on disk
        bool regularFile = true;
    };

    virtual ~BackupFolderListing() = default;
    virtual bool exists(const QString& folder) = 0;
    // The entries directly inside the folder, sorted by name.
    virtual QList<Entry> entries(const QString& folder) = 0;
    // Everything below the folder, subfolders included, in allocated bytes,
    // but the files `leftOut` names; nothing when the measure did not finish
    // within `allowanceMs`.
    virtual std::optional<quint64> measure(const QString& folder, int allowanceMs,
                                           const std::function<bool(const QString&)>& leftOut) = 0;
    virtual bool remove(const QString& path) = 0;
};

// The file system's listing: allocated sizes from stat's block count,
// symbolic links never followed.
class DiskBackupFolderListing : public BackupFolderListing {
public:
    bool exists(const QString& folder) override;
    QList<Entry> entries(const QString& folder) override;
    std::optional<quint64> measure(const QString& folder, int allowanceMs,
                                   const std::function<bool(const QString&)>& leftOut) override;
    bool remove(const QString& path) override;
};

// Keeps a backup folder within its limit by deleting the oldest backups.
// The settings are copied in when it is made, so it can run on any thread;
// so are the open company's files, which it never counts nor deletes (a
// backup opened in place from the backup folder is the company's file).
class THRlimitbackupsize {
public:
    enum Mode : qint64 { Megabytes = 0, Files = 1 };
    // The folder measure may take this many sixtieths of a second; a folder
    // too large to measure in time is left alone until the next backup.
    static constexpr int kMeasureTicks = 10;
    static constexpr int kMeasureAllowanceMs = kMeasureTicks * 1000 / 60;

    THRlimitbackupsize(QString folder, qint64 mode, qint64 limit, BackupFolderListing& listing,
                       CompanyFiles company = {})
        : backupfolder(std::move(folder)), mode_(mode), limit_(limit), listing_(listing),
          company_(std::move(company)) {}

    void Event_Run() { limitsize(); }
    // Returns the paths it deleted.
    QStringList limitsize();

    // A backup's name ends in "tymb", any case, with or without a dot.
    static bool isBackupName(const QString& name);

    QString backupfolder;

private:
    QList<BackupFolderListing::Entry> newestFirst();
    QStringList removeAll(const QList<BackupFolderListing::Entry>& doomed);
    QStringList limitMegabytes();
    QStringList limitFiles();

    qint64 mode_;
    qint64 limit_;
    BackupFolderListing& listing_;
    CompanyFiles company_;
};
