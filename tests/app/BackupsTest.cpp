/*
 * Exercises the backup code against temporary folders: when a timed backup falls due, how it is
 * named, how a copy is written and put in place, what a cancel, a failure or a close leaves
 * behind, and which old backups are trimmed. Most file tests set static ModPrefs fields, call
 * CheckDoBackup or BackupData, and judge the outcome by the folder's entries and the Marker rows
 * in the copy. Timed copies run in the background, so tests call waitForBackgroundWork before they
 * look at the folder, except where closing the company ends the copy. Preferences, the default
 * folder parent and SQLite's default file system are shared by the whole process, so they are put
 * back after use. The trimming rules run against a fake folder listing first, then against the
 * real disk.
 */
#include "app/Backups.h"
#include "app/THRlimitbackupsize.h"
#include "data/CompanySettings.h"
#include "data/ModPrefs.h"
#include "base/OpenCompany.h"
#include "support/LogCapture.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"
#include "support/WorkGate.h"
#include "app/ui/QtUiService.h"
#include "settings/ui/WinProcessYears.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// with text that is not empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns from the function it stands in, which is why this one returns void. On a
// failed open the calling test is marked as failed but still goes on. The bytes are flushed when f
// is destroyed, so the file is complete once the call returns.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Rows of the marker table in a copy, or -1 when it is no readable database.
qint64 markerRows(const QString& path) {
    db::Database copy;
    if (!copy.open(path, db::Database::Mode::ReadOnly))
        return -1;
    // SQLite does not read a file's header until the first statement, so a file of foreign bytes
    // can pass the open above and fail only in this query. Both ways end in -1, which no real row
    // count can equal.
    try {
        return copy.scalar(QStringLiteral("SELECT COUNT(*) FROM Marker")).toLongLong();
    } catch (const db::DatabaseError&) {
        return -1;
    }
}

// The file system as SQLite sees it, with every write into one folder slowed
// down, as into a slow network share; every other file goes straight
// through. It is the default for the connections opened while it lives.
class SlowBackupFolder {
public:
    // The folder must already exist: canonicalFilePath gives an empty string for a missing one,
    // and the prefix would then be "/" and match every absolute path. The canonical form is used
    // because SQLite hands over full paths, and a temporary folder may be reached through a
    // symbolic link. The closing slash keeps a neighbour such as /tmp/ab from matching /tmp/a.
    // real_ is looked up before this object is registered, while the default is still the
    // platform's own.
    SlowBackupFolder(const QString& folder, std::chrono::milliseconds perWrite)
        : prefix_(QFileInfo(folder).canonicalFilePath().toStdString() + "/"), perWrite_(perWrite),
          real_(sqlite3_vfs_find(nullptr)) {
        current() = this;
        // Version 2 of the structure is the one that adds xCurrentTimeInt64, set below.
        vfs_.iVersion = 2;
        // SQLite allocates one block of szOsFile bytes for each file it opens. Asking for both
        // sizes makes room for the wrapper and, straight after it, the real file's own structure.
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.mxPathname = real_->mxPathname;
        vfs_.zName = "slow-backup-folder";
        vfs_.xOpen = &open;
        // SQLite takes plain function pointers, so these lambdas capture nothing and reach the
        // object through current(). Each passes real() on as the first argument in place of the
        // wrapper, since an implementation may read its own data from the structure it is given.
        vfs_.xDelete = [](sqlite3_vfs*, const char* name, int sync) { return real()->xDelete(real(), name, sync); };
        vfs_.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
            return real()->xAccess(real(), name, flags, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
            return real()->xFullPathname(real(), name, n, out);
        };
        vfs_.xRandomness = [](sqlite3_vfs*, int n, char* out) { return real()->xRandomness(real(), n, out); };
        vfs_.xSleep = [](sqlite3_vfs*, int us) { return real()->xSleep(real(), us); };
        vfs_.xCurrentTime = [](sqlite3_vfs*, double* out) { return real()->xCurrentTime(real(), out); };
        vfs_.xGetLastError = [](sqlite3_vfs*, int n, char* out) { return real()->xGetLastError(real(), n, out); };
        vfs_.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) {
            return real()->xCurrentTimeInt64(real(), out);
        };
        // The 1 makes this the default, so a connection opened from now on without naming a file
        // system uses it. Connections that are already open, such as the fixture's company file,
        // keep the one they started with.
        sqlite3_vfs_register(&vfs_, 1);
    }
    // The real file system becomes the default again before this one is taken out. Connections
    // opened through the wrapper must be closed by now, because their calls still go through
    // current() and vfs_.
    ~SlowBackupFolder() {
        sqlite3_vfs_register(real_, 1);
        sqlite3_vfs_unregister(&vfs_);
        current() = nullptr;
    }
    // SQLite and current() both hold this object's address, so a copy would not be the registered
    // one.
    SlowBackupFolder(const SlowBackupFolder&) = delete;
    SlowBackupFolder& operator=(const SlowBackupFolder&) = delete;

    // Writes into the folder so far.
    int writes() const { return writes_.load(); }
    // The first write into the folder waits at `gate` (work in flight).
    void holdFirstWriteAt(WorkGate* gate) { gate_ = gate; }

private:
    // SQLite sees only a sqlite3_file pointer, and the casts back to File work because base is the
    // first member. real points into the same allocation, so it is not freed separately.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool slow;
    };
    // There is one slot, so only one SlowBackupFolder may live at a time; a second would take over
    // the calls of the first.
    static SlowBackupFolder*& current() {
        static SlowBackupFolder* instance = nullptr;
        return instance;
    }
    static sqlite3_vfs* real() { return current()->real_; }
    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* file = reinterpret_cast<File*>(f);
        // SQLite calls xClose on a handle whose pMethods is set, even when xOpen failed. It
        // therefore stays null until the real open has succeeded, or a close would be passed on to
        // a file that was never opened.
        file->base.pMethods = nullptr;
        // file + 1 is the first byte after the wrapper, where the extra szOsFile bytes asked for
        // in the constructor begin.
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        // SQLite passes a null name for its own temporary files, which count as outside the
        // folder. rfind with position 0 tests for a prefix only. Journals and temporary copies in
        // the folder match as well, so their writes are slowed and counted too.
        file->slow = name && std::string(name).rfind(current()->prefix_, 0) == 0;
        const int rc = real()->xOpen(real(), name, file->real, flags, outFlags);
        if (rc == SQLITE_OK && file->real->pMethods)
            file->base.pMethods = &methods();
        return rc;
    }
    // One table serves all wrapped files; what differs between them is kept in File. It is built
    // once, on first use, and stays valid for the life of the process, as SQLite keeps the
    // pointer.
    static const sqlite3_io_methods& methods() {
        static const sqlite3_io_methods m = [] {
            sqlite3_io_methods io{};
            // Version 2 of the table adds the shared-memory calls that write-ahead logging needs,
            // and version 3 adds xFetch and xUnfetch.
            io.iVersion = 3;
            io.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
            io.xRead = [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
                return inner(f)->pMethods->xRead(inner(f), out, n, at);
            };
            io.xWrite = [](sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
                // The order matters to the tests: the gate comes first, then the delay, then the
                // count, then the real write. While a write is held at the gate writes() has not
                // yet counted it, and a count of 1 means that a write is about to reach the disk,
                // not that it is there. hold() is called for each slow write, so an opened gate
                // has to let the later ones through.
                if (reinterpret_cast<File*>(f)->slow) {
                    if (WorkGate* gate = current()->gate_)
                        gate->hold();
                    std::this_thread::sleep_for(current()->perWrite_);
                    ++current()->writes_;
                }
                return inner(f)->pMethods->xWrite(inner(f), in, n, at);
            };
            io.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return inner(f)->pMethods->xTruncate(inner(f), size);
            };
            io.xSync = [](sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); };
            io.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return inner(f)->pMethods->xFileSize(inner(f), size);
            };
            io.xLock = [](sqlite3_file* f, int lock) { return inner(f)->pMethods->xLock(inner(f), lock); };
            io.xUnlock = [](sqlite3_file* f, int lock) { return inner(f)->pMethods->xUnlock(inner(f), lock); };
            io.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
            };
            io.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return inner(f)->pMethods->xFileControl(inner(f), op, arg);
            };
            io.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
            io.xDeviceCharacteristics = [](sqlite3_file* f) {
                return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
            };
            io.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
            };
            io.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
            };
            io.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
            io.xShmUnmap = [](sqlite3_file* f, int remove) { return inner(f)->pMethods->xShmUnmap(inner(f), remove); };
            // No memory-mapped pages: every read goes through xRead.
            io.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
                *out = nullptr;
                return SQLITE_OK;
            };
            io.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
            return io;
        }();
        return m;
    }

    std::string prefix_;
    std::chrono::milliseconds perWrite_;
    sqlite3_vfs* real_;
    sqlite3_vfs vfs_{};
    // Atomic because the background copy counts while the test's thread polls.
    std::atomic<int> writes_{0};
    // A plain pointer, so it has to be set before the copy starts; the gate must outlive the
    // writes that go through it.
    WorkGate* gate_ = nullptr;
};

// The comparison is strict: a stamp exactly one interval old is not due, one second more is. A
// month counts as thirty days, so from 12 November 01:20:00 to 12 December 01:20:00 is just not
// enough. An empty or unreadable stamp counts as due for a known interval, but 0 and negative
// intervals are never due, even without a stamp. The unknown interval 4 is due once, while the
// stamp is empty, and not again however old the stamp gets.
TEST(BackupsTest, DueTable) {
    const QDateTime now(QDate(2026, 12, 12), QTime(1, 20, 0));
    struct Case {
        const char* name;
        qint64 interval;
        QString last;
        bool due;
    } cases[] = {
        {"daily, exactly one day", 1, "2026-12-11 01:20:00", false},
        {"daily, one second more", 1, "2026-12-11 01:19:59", true},
        {"daily, empty stamp", 1, "", true},
        {"daily, unreadable stamp", 1, "12/11/2026", true},
        {"never", 0, "", false},
        {"negative", -1, "", false},
        {"weekly, exactly seven days", 2, "2026-12-05 01:20:00", false},
        {"weekly, one second more", 2, "2026-12-05 01:19:59", true},
        {"monthly, exactly thirty days", 3, "2026-11-12 01:20:00", false},
        {"monthly, one second more", 3, "2026-11-12 01:19:59", true},
        {"unknown interval, empty stamp", 4, "", true},
        {"unknown interval, stamped long ago", 4, "2001-01-01 00:00:00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Backups::isDue(c.interval, c.last, now), c.due);
    }
}

// The date and time follow the locale's short formats, with slashes and colons turned into dots.
// The en_US name is checked by its two ends because what the locale puts after the minutes, such
// as an AM mark and its space, is left open.
TEST(BackupsTest, NamesUnderTwoLocales) {
    PinnedClock clock(2026, 3, 5, 1, 20, 0);
    struct Case {
        const char* locale;
        QString start;
        QString end;
    } cases[] = {
        {"de_DE", "RUDO05.03.2026(01.20).tymb", "RUDO05.03.2026(01.20).tymb"},
        // The slashes of the short date would be folders.
        {"en_US", "RUDO3.5.2026(1.20", ").tymb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        PinnedLocale locale(c.locale);
        const QString name = Backups::timedBackupName(Clock::now());
        EXPECT_TRUE(name.startsWith(c.start)) << name.toStdString();
        EXPECT_TRUE(name.endsWith(c.end)) << name.toStdString();
        EXPECT_FALSE(name.contains('/'));
        EXPECT_FALSE(name.contains(':'));
    }
    EXPECT_EQ(Backups::manualBackupName("Harbour Books"), "Harbour Books Backup.tymb");
    // An empty company name is not replaced by another one; the leading space simply stays.
    EXPECT_EQ(Backups::manualBackupName(""), " Backup.tymb");
}

// The order of the checks shows that the default folder is made only when it is needed: it does
// not exist after a usable folder was chosen, and does once the chosen one is missing. An empty
// choice is treated like a missing folder.
TEST(BackupsTest, FolderFallsBackToTheDefaultOne) {
    QTemporaryDir home, chosen;
    Backups::setDefaultFolderParent(home.path());
    const QString fallback = QDir(home.path()).filePath("Tallymoor Backups");
    EXPECT_EQ(Backups::chooseFolder(chosen.path()), chosen.path());
    EXPECT_FALSE(QFileInfo::exists(fallback));
    EXPECT_EQ(Backups::chooseFolder(chosen.filePath("gone")), fallback);
    EXPECT_TRUE(QFileInfo(fallback).isDir());
    EXPECT_EQ(Backups::chooseFolder(""), fallback);
    // The parent is static, and home is deleted at the end of this test, so later tests must not
    // inherit the path.
    Backups::setDefaultFolderParent({});
}

// The Marker table starts with two committed rows, so the row count of a copy tells its state: 2
// is the committed start, 3 includes a row a test added, and -1 is no database.
class BackupFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Preferences are reset first and then pointed at a temporary folder, because
        // CheckDoBackup saves its stamp there. The other way round, the reset could undo the
        // folder.
        ModPrefs::resetForTests();
        ModPrefs::setPreferencesFolder(prefs.path());
        Backups::setDefaultFolderParent(home.path());
        file.db().execute("CREATE TABLE Marker (ID INTEGER)");
        file.db().execute("INSERT INTO Marker VALUES (1), (2)");
        file.db().commit();
    }
    void TearDown() override {
        // The wait comes first: a copy still running would write into folders that are deleted
        // right after this method, and would read preferences while they are reset.
        Backups::waitForBackgroundWork();
        Backups::setDefaultFolderParent({});
        ModPrefs::resetForTests();
    }
    // Hidden entries are included because the temporary copies have names starting with a dot;
    // without them a leftover would go unnoticed. Sorting by name lets tests compare the whole
    // list at once.
    QStringList folderEntries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir prefs, home, folder;
    TempCompanyFile file;
    ScriptedUi ui;
};

// The copy is given the file's path, not the test's connection, so the third row, still in an open
// transaction, is invisible to it: the copy has 2 rows while the company has 3 pending.
TEST_F(BackupFileTest, ACopyHoldsOnlyCommittedRows) {
    file.db().execute("INSERT INTO Marker VALUES (3)");  // pending
    ASSERT_TRUE(file.db().inTransaction());
    const QString copy = folder.filePath("copy.tymb");
    QString error;
    ASSERT_TRUE(Backups::copyCompanyFile(file.path(), copy, &error)) << error.toStdString();
    EXPECT_EQ(markerRows(copy), 2);
    // The copy is one file that opens on its own, and the main connection
    // kept its pending row.
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"copy.tymb"});
    EXPECT_TRUE(file.db().inTransaction());
    file.db().rollback();
}

// The source is 4096 letters with no SQLite header, so the copy fails on reading. The old backup
// survives because the target is touched only once a complete copy stands ready. The broken file
// lies in home, so the listing of folder shows nothing but the backup and any leftover.
TEST_F(BackupFileTest, AFailedCopyKeepsTheOldBackupAndLeavesNoTemporaryFile) {
    const QString old = folder.filePath("RUDO.tymb");
    writeBytes(old, "earlier backup");
    const QString notADatabase = home.filePath("broken.rudo");
    writeBytes(notADatabase, QByteArray(4096, 'x'));
    QString error;
    EXPECT_FALSE(Backups::copyCompanyFile(notADatabase, old, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(old), "earlier backup");
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"RUDO.tymb"});
    // A good copy replaces it.
    EXPECT_TRUE(Backups::copyCompanyFile(file.path(), old, &error));
    EXPECT_EQ(markerRows(old), 2);
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"RUDO.tymb"});
}

TEST_F(BackupFileTest, TimedBackupStampsCopiesReplacesAndTrims) {
    PinnedClock clock(2026, 12, 12, 1, 20, 0);
    PinnedLocale locale("de_DE");
    ModPrefs::BackupInterval = 1;
    ModPrefs::BackupFolderLocation = folder.path();
    ModPrefs::BackupDoLimit = true;
    ModPrefs::BackupLimitMode = 1;
    ModPrefs::BackupLimitAmount = 2;
    const QString name = "RUDO12.12.2026(01.20).tymb";
    writeBytes(folder.filePath(name), "same name, older");
    for (const char* older : {"a old.tymb", "b older.tymb"}) {
        writeBytes(folder.filePath(older), "x");
        // setFileTime needs an open file, and ReadWrite opens it without cutting off its content.
        QFile f(folder.filePath(older));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The first letter picks the date: "a old" gets 2 January and "b older" 1 January, which
        // makes b the one to go.
        f.setFileTime(QDateTime(QDate(2026, 1, older[0] == 'a' ? 2 : 1), QTime(0, 0)), QFileDevice::FileModificationTime);
    }

    ModPrefs::CheckDoBackup();
    // Checked before the wait on purpose: the stamp is set and saved by the time CheckDoBackup
    // returns, whether or not the background copy has finished. A second check in the meantime
    // would thus not start another backup.
    EXPECT_EQ(ModPrefs::BackupLastBackupDate, "2026-12-12 01:20:00");
    EXPECT_TRUE(readAll(ModPrefs::PreferencesFilePath()).contains("2026-12-12 01:20:00"));
    Backups::waitForBackgroundWork();
    EXPECT_EQ(markerRows(folder.filePath(name)), 2);
    // Limit 2 files: the new one and the newer of the two old ones stay.
    EXPECT_EQ(folderEntries(folder.path()), (QStringList{name, "a old.tymb"}));

    // Not due again ten minutes later; nothing is stamped.
    PinnedClock later(2026, 12, 12, 1, 30, 0);
    ModPrefs::CheckDoBackup();
    EXPECT_EQ(ModPrefs::BackupLastBackupDate, "2026-12-12 01:20:00");
}

TEST_F(BackupFileTest, TimedBackupFallsBackAndIsStampedEvenWhenNothingCopies) {
    PinnedClock clock(2026, 12, 12, 1, 20, 0);
    PinnedLocale locale("de_DE");
    ModPrefs::BackupInterval = 2;
    ModPrefs::BackupFolderLocation = folder.filePath("removed disk");
    ModPrefs::BackupDoLimit = false;
    ModPrefs::CheckDoBackup();
    Backups::waitForBackgroundWork();
    const QString fallback = QDir(home.path()).filePath("Tallymoor Backups");
    EXPECT_EQ(folderEntries(fallback), QStringList{"RUDO12.12.2026(01.20).tymb"});
    // The setting keeps the unreachable folder, so backups return to it once it exists again
    // instead of staying in the default one.
    EXPECT_EQ(ModPrefs::BackupFolderLocation, folder.filePath("removed disk"));

    // A copy that cannot be put in place (a folder holds its name): stamped
    // all the same, and nothing is left behind.
    PinnedClock weekLater(2026, 12, 20, 1, 20, 0);
    QDir(fallback).mkdir("RUDO20.12.2026(01.20).tymb");
    // Eight days after the last stamp, more than the seven of a weekly backup, so this one is due.
    ModPrefs::CheckDoBackup();
    Backups::waitForBackgroundWork();
    EXPECT_EQ(ModPrefs::BackupLastBackupDate, "2026-12-20 01:20:00");
    EXPECT_EQ(folderEntries(fallback), (QStringList{"RUDO12.12.2026(01.20).tymb", "RUDO20.12.2026(01.20).tymb"}));
    EXPECT_TRUE(QFileInfo(QDir(fallback).filePath("RUDO20.12.2026(01.20).tymb")).isDir());
}

// A timed backup of a file of some megabytes into a slow folder, the
// company closed while the copy goes on: closing does not wait for the copy,
// no part of it is left, and the company file alone holds every commit.
TEST_F(BackupFileTest, ClosingDuringASlowTimedBackupStopsTheCopy) {
    PinnedClock clock(2026, 12, 12, 1, 20, 0);
    PinnedLocale locale("de_DE");
    file.db().execute("CREATE TABLE Padding (Bytes BLOB)");
    // 16 MiB at SQLite's default page size of 4096 bytes is 4096 pages.
    file.db().execute("INSERT INTO Padding VALUES (zeroblob(16 * 1024 * 1024))");
    file.db().commit();
    ModPrefs::BackupInterval = 1;
    ModPrefs::BackupFolderLocation = folder.path();
    ModPrefs::BackupDoLimit = true;
    ModPrefs::BackupLimitMode = 1;
    // The limit of one file is a trap: if the stopped copy were taken for a finished backup,
    // trimming would delete the earlier one.
    ModPrefs::BackupLimitAmount = 1;
    const QString older = folder.filePath("RUDO01.12.2026(01.20).tymb");
    writeBytes(older, "an earlier backup");

    // About four thousand pages at 5 ms each: the whole copy would take
    // twenty seconds, twice what closing gives the runs to stop.
    SlowBackupFolder slow(folder.path(), std::chrono::milliseconds(5));
    // The slow file system has to be registered before this call, since the copy picks it up when
    // it opens its connection in the background.
    ModPrefs::CheckDoBackup();
    // The company must be closed while the copy is under way, so the test waits for the first
    // write; the deadline keeps it from hanging if none comes.
    for (const QDeadlineTimer deadline(kWorkDeadlineMs); slow.writes() == 0 && !deadline.hasExpired();)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(slow.writes(), 0) << "the copy never reached the folder";
    // A commit made while the copy goes on lands in the write-ahead log.
    file.db().execute("INSERT INTO Marker VALUES (3)");
    ASSERT_TRUE(file.db().commit());

    // Started only now, so that nothing but the warnings logged during the close is counted.
    LogCapture log;
    EXPECT_TRUE(OpenCompany::instance().CloseCompanyFile());
    EXPECT_TRUE(log.warnings("tallymoor.base").isEmpty()) << log.warnings("tallymoor.base").join('\n').toStdString();
    // Nothing of the stopped copy is left; the earlier backup stays.
    EXPECT_EQ(folderEntries(folder.path()).join(" | ").toStdString(), "RUDO01.12.2026(01.20).tymb");
    EXPECT_EQ(readAll(older), "an earlier backup");
    // At 5 ms or more a write, a thousand writes would already be five seconds of copying after
    // the close was asked for.
    EXPECT_LT(slow.writes(), 1000);  // of about four thousand pages
    // The company file is whole on its own.
    EXPECT_EQ(QFileInfo(file.path() + "-wal").size(), 0);
    // The size above is also 0 when the log is gone. With nothing in the log, the three rows, two
    // from SetUp and the one committed during the copy, must have been moved into the company file
    // itself.
    EXPECT_EQ(markerRows(file.path()), 3);
    db::Database reopened;
    ASSERT_TRUE(reopened.open(file.path(), db::Database::Mode::ReadOnly));
    EXPECT_EQ(reopened.scalar("PRAGMA integrity_check").toString(), "ok");
}

// A plain test without the fixture, whose TempCompanyFile would supply a company. A daily interval
// with an empty stamp is due, so the lack of a company is all that holds the backup back. Not even
// the preferences file is written, and the default folder is not made.
TEST(BackupsNoCompanyTest, NothingHappensAndNothingIsStamped) {
    QTemporaryDir prefs, home;
    ModPrefs::resetForTests();
    ModPrefs::setPreferencesFolder(prefs.path());
    Backups::setDefaultFolderParent(home.path());
    ModPrefs::BackupInterval = 1;
    ModPrefs::CheckDoBackup();
    EXPECT_TRUE(ModPrefs::BackupLastBackupDate.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ModPrefs::PreferencesFilePath()));
    EXPECT_FALSE(QFileInfo::exists(QDir(home.path()).filePath("Tallymoor Backups")));
    Backups::setDefaultFolderParent({});
    ModPrefs::resetForTests();
}

TEST_F(BackupFileTest, ManualBackup) {
    Globals::SaveCompanySetting("CompanyName", "Harbour Books");
    file.db().commit();
    // With a daily interval and no stamp a timed backup is due throughout. The stamp checked
    // further down stays empty, so a backup by hand does not count as the timed one.
    ModPrefs::BackupInterval = 1;

    // Cancel: nothing.
    ModPrefs::BackupData();
    // Nothing was put in ui.files, so the dialog comes back as cancelled. The name it suggested is
    // built from the CompanyName setting saved above.
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown.at(0).kind, "save");
    EXPECT_EQ(ui.shown.at(0).explanation, "Harbour Books Backup.tymb");
    EXPECT_EQ(ui.shown.at(0).typeName, "Tallymoor Backup File");
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty());

    // Replacing a file the user chose to replace.
    const QString chosen = folder.filePath("Harbour Books Backup.tymb");
    writeBytes(chosen, "older");
    ui.files << chosen;
    ModPrefs::BackupData();
    EXPECT_EQ(markerRows(chosen), 2);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(ModPrefs::BackupLastBackupDate.isEmpty());

    // A failure is told, not taken for a backup.
    ui.files << folder.filePath("no such folder/x.tymb");
    ModPrefs::BackupData();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().at(0), "The backup could not be saved.");
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"Harbour Books Backup.tymb"});

    // A name typed without the extension gets it, so the trimming sees it.
    ui.files << folder.filePath("MyBackup");
    ModPrefs::BackupData();
    EXPECT_EQ(folderEntries(folder.path()), (QStringList{"Harbour Books Backup.tymb", "MyBackup.tymb"}));
}

// The program's own windows, the file chosen in the save dialog given.
class SavingUi : public QtUiService {
public:
    explicit SavingUi(QString file) : file_(std::move(file)) { Ui::install(this); }
    ~SavingUi() override { Ui::install(nullptr); }
    // Answers at once with the fixed path, so no modal dialog waits for a user, while the progress
    // window stays the real one.
    QString chooseSaveFile(const QString&, const QString&, const QString&, const QString&, const QStringList&,
                           bool) override {
        return file_;
    }
    // Collected instead of shown, since a real message box would block the test.
    void message(const QString& text, const QString&) override { messages << text; }
    void showCancellableProgress(const QString& caption, const QString& label) override {
        ++windows;
        QtUiService::showCancellableProgress(caption, label);
    }
    // Counted and then passed on to the real window, so a rise in moves tells the test that the
    // window has been given another turn.
    void progressMoved(qint64 done, qint64 total) override {
        ++moves;
        QtUiService::progressMoved(done, total);
    }
    QStringList messages;
    int windows = 0;
    int moves = 0;  // turns the waiting window took

private:
    QString file_;
};

// A backup by hand is copied aside under the waiting window: its Cancel,
// pressed while the copy is held at its first write into the folder, leaves
// nothing there (no temporary file either) and tells nothing; let run, the
// backup is a whole company file that opens with every committed row.
TEST_F(BackupFileTest, ABackupByHandRunsUnderTheWaitingWindowWhoseCancelLeavesNoFile) {
    // Some hundreds of pages: a copy of several steps, stopped between two.
    file.db().execute("CREATE TABLE Padding (Bytes BLOB)");
    // 2 MiB is 512 pages of 4096 bytes.
    file.db().execute("INSERT INTO Padding VALUES (zeroblob(2 * 1024 * 1024))");
    file.db().commit();
    const QString chosen = folder.filePath("Harbour Books Backup.tymb");
    SavingUi real(chosen);
    const auto restore = qScopeGuard([this] { Ui::install(&ui); });
    // Cancel is pressed once the window is up; the copy is let go at the
    // window's next turn, once the press has been seen.
    WorkGate gate([&gate, &real] {
        // The backup call below does not return until it has ended, so the press cannot simply
        // follow it in the test. It is set up from the gate's callback and waits until the window
        // is visible.
        whenReady([] { return WinProcessYears::existing() && WinProcessYears::existing()->isVisible(); },
                  [&gate, &real] {
                      QTest::mouseClick(WinProcessYears::existing()->CancelButton, Qt::LeftButton);
                      // Opening the gate right after the click could let a fast copy run to its
                      // end before the press took effect; the test would then pass or fail by
                      // timing.
                      const int pressedAt = real.moves;
                      whenReady([&real, pressedAt] { return real.moves > pressedAt; }, [&gate] { gate.open(); });
                  });
    });
    {
        // No delay here: only the gate is wanted. The block ends its life before the second
        // backup, which then runs on the real file system without being held.
        SlowBackupFolder held(folder.path(), std::chrono::milliseconds(0));
        held.holdFirstWriteAt(&gate);
        ModPrefs::BackupData();
    }
    // Proves that the copy did reach the folder, so the empty listing below comes from clearing up
    // and not from a copy that never began.
    EXPECT_TRUE(gate.held());
    EXPECT_EQ(real.windows, 1);
    EXPECT_TRUE(real.messages.isEmpty()) << real.messages.join('|').toStdString();
    EXPECT_EQ(folderEntries(folder.path()), QStringList());

    ModPrefs::BackupData();
    EXPECT_TRUE(real.messages.isEmpty()) << real.messages.join('|').toStdString();
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"Harbour Books Backup.tymb"});
    db::Database copy;
    ASSERT_TRUE(copy.open(chosen, db::Database::Mode::ReadOnly));
    EXPECT_EQ(copy.scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(markerRows(chosen), 2);
}

// A copy killed mid-way leaves its temporary file and journal hidden in the
// folder: the next backup into the folder removes them. A stray journal
// beside the company, which a second reader of the file could not roll
// back, stops no backup either.
TEST_F(BackupFileTest, LeftoversOfAKilledCopyAreTidiedAndAStrayJournalStopsNoBackup) {
    // Two kinds of leftovers: a temporary copy with its journal, and a journal whose copy is
    // already gone. The copy's bytes are no database, which sets it apart from the whole one kept
    // in the next test.
    writeBytes(folder.filePath(".backup-Ab12Cd.part"), QByteArray(8192, 'p'));
    writeBytes(folder.filePath(".backup-Ab12Cd.part-journal"), "journal of a killed copy");
    writeBytes(folder.filePath(".backup-Zz99Yy.part-journal"), "journal alone");
    const QString stray = file.path() + QStringLiteral("-journal");
    writeBytes(stray, QByteArray("stray journal") + QByteArray(4096, 'j'));

    ui.files << folder.filePath("Copy.tymb");
    ModPrefs::BackupData();

    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(u'|').toStdString();
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"Copy.tymb"});
    EXPECT_EQ(markerRows(folder.filePath("Copy.tymb")), 2);
    QFile::remove(stray);
}

// Only what a killed copy left goes: a whole database that bears a copy's
// name (a company someone named so, a copy finished but never renamed) stays
// with its journal; one cut short goes.
TEST_F(BackupFileTest, TidyingRemovesOnlyWhatAKilledCopyLeft) {
    // Made by copyCompanyFile itself, so it is a complete database and differs from a leftover
    // only in being whole.
    const QString whole = folder.filePath(".backup-Wh01le.part");
    ASSERT_TRUE(Backups::copyCompanyFile(file.path(), whole));
    writeBytes(whole + "-journal", "");
    const QByteArray bytes = readAll(whole);
    // Makes sure the half written below still holds SQLite's 100-byte header. The cut file thus
    // starts like a real database, and only its length disagrees with the page count in that
    // header.
    ASSERT_GT(bytes.size(), 4096);
    writeBytes(folder.filePath(".backup-Cut123.part"), bytes.left(bytes.size() / 2));

    ui.files << folder.filePath("Copy.tymb");
    ModPrefs::BackupData();

    EXPECT_EQ(folderEntries(folder.path()),
              (QStringList{".backup-Wh01le.part", ".backup-Wh01le.part-journal", "Copy.tymb"}));
    EXPECT_EQ(markerRows(whole), 2);
}

// A timed backup due while the company file is gone makes no copy and
// stamps no date: the next one is tried when the file is back in reach.
TEST_F(BackupFileTest, ATimedBackupOfAFileThatWentIsPutOffUnstamped) {
    PinnedClock clock(2026, 12, 12, 1, 20, 0);
    ModPrefs::BackupInterval = 1;
    ModPrefs::BackupFolderLocation = folder.path();
    ASSERT_TRUE(QFile::remove(file.path()));
    ModPrefs::CheckDoBackup();
    Backups::waitForBackgroundWork();
    // Unlike a copy that fails on being put in place, which is stamped all the same, this one
    // never starts. The empty stamp leaves the backup due at the next check.
    EXPECT_EQ(ModPrefs::BackupLastBackupDate, QString());
    EXPECT_EQ(folderEntries(folder.path()), QStringList());
}

// A name as long as the folder allows (255 bytes) is the user's to choose:
// the copy being written beside it never makes a name longer.
TEST_F(BackupFileTest, ABackupUnderALongLegalNameIsSaved) {
    for (const int length : {245, 255}) {
        SCOPED_TRACE(length);
        // The extension takes 5 of the characters: 240 + 5 = 245 and 250 + 5 = 255. At 255 a
        // temporary name made by adding even one character to the chosen name would be too long;
        // at 245 there is room for ten.
        const QString name = QString(length - 5, QLatin1Char('L')) + QStringLiteral(".tymb");
        const QString chosen = folder.filePath(name);
        ui.files << chosen;
        ModPrefs::BackupData();
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.shown.last().explanation.toStdString();
        EXPECT_EQ(markerRows(chosen), 2);
        EXPECT_EQ(folderEntries(folder.path()), QStringList{name}) << "no copy left beside it";
        // The second round needs an empty folder and no earlier entries in ui.shown, or its checks
        // would see the first round's results.
        QFile::remove(chosen);
        ui.shown.clear();
    }
}

// Only the end of the file name counts, in upper or lower case: another extension is kept and
// followed by .tymb, and a folder ending in .tymb does not help the file in it. An empty name
// stays empty, so a cancelled dialog does not turn into a file called ".tymb".
TEST(BackupsTest, AChosenNameKeepsOrGetsTheBackupExtension) {
    const std::pair<QString, QString> cases[] = {
        {"/b/MyBackup", "/b/MyBackup.tymb"},
        {"/b/MyBackup.tymb", "/b/MyBackup.tymb"},
        {"/b/Old.TYMB", "/b/Old.TYMB"},
        {"/b/Books 2026.rudo", "/b/Books 2026.rudo.tymb"},
        {"/b.tymb/Weekly", "/b.tymb/Weekly.tymb"},
        {"", ""},
    };
    for (const auto& [chosen, saved] : cases)
        EXPECT_EQ(Backups::withExtension(chosen), saved) << chosen.toStdString();
}

// ---- trimming ----------------------------------------------------------------------------------

class FakeListing : public BackupFolderListing {
public:
    bool exists(const QString& f) override { return f == folder; }
    // Sorted by name whatever order a case lists its items in, because the order of the listing
    // decides between backups of equal age.
    QList<Entry> entries(const QString&) override {
        QList<Entry> sorted = items;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        return sorted;
    }
    // Records the allowance so the test can check what it was asked for. Without a finished
    // measure there is no number at all, which the caller must not take for zero. An empty leftOut
    // leaves nothing out, and the bytes in other are counted regardless of it.
    std::optional<quint64> measure(const QString&, int allowanceMs,
                                   const std::function<bool(const QString&)>& leftOut) override {
        allowance = allowanceMs;
        if (!finished)
            return std::nullopt;
        quint64 total = other;
        for (const Entry& e : items)
            if (!leftOut || !leftOut(e.path))
                total += e.allocated;
        return total;
    }
    // Only notes the file name and always reports success; items is left as it is. The order of
    // the calls is kept, so the cases check the order of deletion too.
    bool remove(const QString& path) override {
        removed << path.section('/', -1);
        return true;
    }
    QString folder = "/backups";
    QList<Entry> items;
    quint64 other = 0;  // bytes of everything that is not a listed entry
    bool finished = true;
    int allowance = -1;
    QStringList removed;
};

constexpr quint64 MB = 1048576;

// The path must lie in FakeListing's folder. The time is a bare number, as only the order of the
// times matters.
BackupFolderListing::Entry entry(const QString& name, qint64 modified, quint64 bytes = MB, bool file = true) {
    return {name, "/backups/" + name, modified, bytes, file};
}

// In mode 1 the limit is a number of files, in mode 0 it is megabytes, and mode 2 does nothing.
// Backups are taken from the newest to the oldest, so those over the limit are removed newest
// first.
TEST(THRlimitbackupsizeTest, Trimming) {
    struct Case {
        const char* name;
        qint64 mode;
        qint64 limit;
        // With seven files and a limit of 5, files 7 to 3 stay, then 2 and 1 go. For equal times
        // the listing decides: c comes first, a is listed before b, so with a limit of 2 b goes.
        // Names are matched by their ending in any case and without the dot: "notestymb" counts as
        // the newest backup, so with a limit of 1 the older "Company Backup.TYMB" goes, while
        // "backup.tymb.zip" is ignored.
        QList<BackupFolderListing::Entry> items;
        // Sizes add up from the newest: with three of 40 MB the sum is 40, 80, then 120, so only
        // the oldest passes 100 and goes. Reaching the limit exactly, 50 + 50, removes nothing.
        // The newest backup stays even at 300 MB or with a limit of 0. With 150 MB of other files
        // the folder holds 160 MB, yet the 10 MB of backups are what counts.
        quint64 other;
        bool finished;
        QStringList removed;
    } cases[] = {
        {"files, 7 over 5", 1, 5,
         {entry("1.tymb", 1), entry("2.tymb", 2), entry("3.tymb", 3), entry("4.tymb", 4), entry("5.tymb", 5),
          entry("6.tymb", 6), entry("7.tymb", 7)},
         0, true, {"2.tymb", "1.tymb"}},
        {"files, exactly 5", 1, 5,
         {entry("1.tymb", 1), entry("2.tymb", 2), entry("3.tymb", 3), entry("4.tymb", 4), entry("5.tymb", 5)},
         0, true, {}},
        {"files, limit 0 trims nothing", 1, 0, {entry("1.tymb", 1), entry("2.tymb", 2)}, 0, true, {}},
        {"files, limit -3 trims nothing", 1, -3, {entry("1.tymb", 1), entry("2.tymb", 2)}, 0, true, {}},
        {"files, equal times at the cut: the earlier listed stays", 1, 2,
         {entry("c.tymb", 9), entry("b.tymb", 5), entry("a.tymb", 5)}, 0, true, {"b.tymb"}},
        {"files, only backup names count", 1, 1,
         {entry("Company Backup.TYMB", 1), entry("notestymb", 2), entry("backup.tymb.zip", 0)}, 0, true,
         {"Company Backup.TYMB"}},
        {"files, a folder is never deleted", 1, 1, {entry("new.tymb", 5), entry("dir.tymb", 1, 0, false)}, 0, true, {}},
        {"megabytes, three of 40 over 100", 0, 100,
         {entry("old.tymb", 1, 40 * MB), entry("mid.tymb", 2, 40 * MB), entry("new.tymb", 3, 40 * MB)}, 0, true,
         {"old.tymb"}},
        {"megabytes, a single backup over the limit stays", 0, 100, {entry("big.tymb", 1, 300 * MB)}, 0, true, {}},
        {"megabytes, other files do not count", 0, 100, {entry("a.tymb", 1, 5 * MB), entry("b.tymb", 2, 5 * MB)},
         150 * MB, true, {}},
        {"megabytes, an unfinished measure deletes nothing", 0, 100,
         {entry("old.tymb", 1, 40 * MB), entry("mid.tymb", 2, 40 * MB), entry("new.tymb", 3, 40 * MB)}, 0, false, {}},
        {"megabytes, limit 0 keeps the newest", 0, 0, {entry("a.tymb", 1), entry("b.tymb", 2), entry("c.tymb", 3)}, 0,
         true, {"b.tymb", "a.tymb"}},
        {"megabytes, at the limit nothing", 0, 100, {entry("a.tymb", 1, 50 * MB), entry("b.tymb", 2, 50 * MB)}, 0, true,
         {}},
        {"mode 2 does nothing", 2, 0, {entry("a.tymb", 1), entry("b.tymb", 2)}, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeListing listing;
        listing.items = c.items;
        listing.other = c.other;
        listing.finished = c.finished;
        THRlimitbackupsize thread("/backups", c.mode, c.limit, listing);
        // Called directly, so it runs on the test's own thread and the result is there when it
        // returns.
        const QStringList removed = thread.limitsize();
        EXPECT_EQ(listing.removed, c.removed);
        EXPECT_EQ(removed.size(), c.removed.size());
        if (c.mode == 0) {
            EXPECT_EQ(listing.allowance, THRlimitbackupsize::kMeasureAllowanceMs);
        }
    }
    FakeListing listing;
    listing.items = {entry("a.tymb", 1), entry("b.tymb", 2)};
    // The folder is not the one FakeListing knows, so exists() says no. With two backups and a
    // limit of 1, one would otherwise be removed.
    THRlimitbackupsize missing("/elsewhere", 1, 1, listing);
    EXPECT_TRUE(missing.limitsize().isEmpty());
    EXPECT_EQ(THRlimitbackupsize::kMeasureAllowanceMs, 166);
}

TEST(THRlimitbackupsizeTest, DiskListingDeletesOnlyFilesAndLooksNoDeeper) {
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.tymb"), QByteArray(10000, 'a'));
    writeBytes(dir.filePath("b.tymb"), QByteArray(10000, 'b'));
    // Both folders bear a backup's name, to show that neither the listing nor the trimming takes a
    // folder for a backup or goes into it.
    QDir(dir.path()).mkpath("inner.tymb/deep.tymb");
    writeBytes(dir.filePath("inner.tymb/c.tymb"), "c");
    for (auto [name, days] : {std::pair{"a.tymb", -2}, std::pair{"b.tymb", 2}}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The real clock is used so that b, two days ahead, is newer than the folder just made,
        // and a is older than both. With a limit of 1 b stays, a goes, and the folder is passed
        // over.
        f.setFileTime(QDateTime::currentDateTime().addDays(days), QFileDevice::FileModificationTime);
    }
    DiskBackupFolderListing listing;
    const auto entries = listing.entries(dir.path());
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0).name, "a.tymb");
    // The space taken on disk, not the length: with blocks of 4096 bytes, for example, 10000 bytes
    // take up 12288.
    EXPECT_GE(entries.at(0).allocated, 10000u);
    EXPECT_FALSE(entries.at(2).regularFile);
    EXPECT_GE(listing.measure(dir.path(), 5000, {}).value_or(0), 20000u);
    EXPECT_FALSE(listing.remove(dir.filePath("inner.tymb")));
    THRlimitbackupsize thread(dir.path(), 1, 1, listing);
    thread.limitsize();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.tymb")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("inner.tymb/c.tymb")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("b.tymb")));
}

}  // namespace
