#include "base/CompanyFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A company "Books/Shop.rudo" with its write-ahead log beside it, and the
// ways another name can lead to its files: a link to its folder, a link to
// the file, a hard link, a link that leads nowhere yet.
class CompanyFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Books/Old")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Elsewhere")));
        write(QStringLiteral("Books/Shop.rudo"));
        write(QStringLiteral("Books/Shop.rudo-wal"));
        write(QStringLiteral("Books/Other.rudo"));
        link(QStringLiteral("Books"), QStringLiteral("Linked folder"));
        link(QStringLiteral("Linked folder"), QStringLiteral("Elsewhere/Link to a link"));
        link(QStringLiteral("Books/Shop.rudo"), QStringLiteral("Elsewhere/Link to Shop.rudo"));
        link(QStringLiteral("Books/Shop.rudo-journal"), QStringLiteral("Elsewhere/Journal to be"));
        ASSERT_EQ(::link(QFile::encodeName(at(QStringLiteral("Books/Shop.rudo"))).constData(),
                         QFile::encodeName(at(QStringLiteral("Elsewhere/Hard.rudo"))).constData()),
                  0);
    }
    QString at(const QString& name) const { return root.filePath(name); }
    void write(const QString& name) {
        QFile file(at(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    void link(const QString& target, const QString& name) { ASSERT_TRUE(QFile::link(at(target), at(name))); }
    // The file's device and inode, as an open connection keeps them.
    static std::pair<quint64, quint64> identityOf(const QString& path) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        return {quint64(info.st_dev), quint64(info.st_ino)};
    }

    QTemporaryDir root;
};

TEST_F(CompanyFilesTest, KnowsTheCompanysFilesByAnyNameAndNoOtherFile) {
    struct Case {
        const char* name;
        bool company;
        bool itself;  // the company's own file rather than one beside it
    };
    const Case cases[] = {
        {"Books/Shop.rudo", true, true},
        {"Books/Shop.rudo-wal", true, false},
        {"Books/Shop.rudo-shm", true, false},  // not made yet
        {"Books/Shop.rudo-journal", true, false},
        {"Books/Old/../Shop.rudo-journal", true, false},
        {"Books/./Shop.rudo-wal", true, false},
        {"Linked folder/Shop.rudo", true, true},
        {"Linked folder/Shop.rudo-journal", true, false},  // through the link, and not made yet
        {"Elsewhere/Link to a link/Shop.rudo-shm", true, false},
        {"Linked folder/Old/../Shop.rudo-journal", true, false},
        {"Elsewhere/Link to Shop.rudo", true, true},
        {"Elsewhere/Hard.rudo", true, true},
        {"Elsewhere/Journal to be", true, false},  // writing it would make the journal
        {"Books/Other.rudo", false, false},
        {"Books/Shop.rudo.tymb", false, false},
        {"Books/Shop.rudo-journal2", false, false},
        {"Books/shop.rudo-journal", false, false},
        {"Books/Old/Shop.rudo", false, false},
        {"Elsewhere/Shop.rudo-journal", false, false},
        {"Linked folder/Old/Shop.rudo-journal", false, false},
        {"Linked folder", false, false},
        {"Books", false, false},
    };
    for (const QString& company : {at(QStringLiteral("Books/Shop.rudo")), at(QStringLiteral("Linked folder/Shop.rudo")),
                                   at(QStringLiteral("Elsewhere/Link to Shop.rudo"))}) {
        const CompanyFiles files(company);
        for (const Case& c : cases) {
            SCOPED_TRACE(company.toStdString() + " asked " + c.name);
            EXPECT_EQ(files.contains(at(QString::fromLatin1(c.name))), c.company);
            EXPECT_EQ(files.isCompanyItself(at(QString::fromLatin1(c.name))), c.itself);
        }
    }
    // A name relative to the working folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(at(QStringLiteral("Elsewhere"))));
    const CompanyFiles files(at(QStringLiteral("Books/Shop.rudo")));
    EXPECT_TRUE(files.contains(QStringLiteral("Link to a link/Shop.rudo-journal")));
    EXPECT_FALSE(files.contains(QStringLiteral("Shop.rudo-journal")));
    QDir::setCurrent(before);

    EXPECT_FALSE(CompanyFiles().contains(at(QStringLiteral("Books/Shop.rudo"))));
    EXPECT_FALSE(CompanyFiles(at(QStringLiteral("Books/Shop.rudo"))).contains(QString()));
}

TEST_F(CompanyFilesTest, KnowsTheFoldersThatHoldTheCompanysFiles) {
    const CompanyFiles files(at(QStringLiteral("Books/Shop.rudo")));
    for (const char* folder : {"Books", "Linked folder", "Elsewhere/Link to a link", "", "Books/Old/.."}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(files.insideFolder(at(QString::fromLatin1(folder))));
    }
    EXPECT_TRUE(files.insideFolder(QStringLiteral("/")));
    for (const char* folder : {"Books/Old", "Elsewhere", "Book"}) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(files.insideFolder(at(QString::fromLatin1(folder))));
    }
}

// A working file of SQLite is known by the database beside it, open or not:
// its name followed by -wal, -shm or -journal, and that file there.
TEST_F(CompanyFilesTest, AWorkingFileIsKnownByTheDatabaseBesideIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"Books/Shop.rudo-wal", "Books/Shop.rudo"},
        {"Books/Shop.rudo-shm", "Books/Shop.rudo"},
        {"Books/Other.rudo-journal", "Books/Other.rudo"},
        {"Books/Shop.rudo", nullptr},
        {"Books/Gone.rudo-wal", nullptr},
        {"Books/Shop.rudo-wal2", nullptr},
        {"Books/Old-wal", nullptr},  // a folder holds no database
        {"Books/Shop.rudo-wal-shm", "Books/Shop.rudo-wal"},
    };
    for (const auto& [name, owner] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CompanyFiles::workingFileOwner(at(QString::fromLatin1(name))),
                  owner ? at(QString::fromLatin1(owner)) : QString());
    }
    // A link to a working file, under any name, is that working file.
    link(QStringLiteral("Books/Shop.rudo-wal"), QStringLiteral("Elsewhere/Stray.rudo"));
    EXPECT_EQ(CompanyFiles::workingFileOwner(at(QStringLiteral("Elsewhere/Stray.rudo"))),
              CompanyFiles::resolved(at(QStringLiteral("Books/Shop.rudo"))));
    EXPECT_EQ(CompanyFiles::workingFileOwner(at(QStringLiteral("Linked folder/Other.rudo-journal"))),
              CompanyFiles::resolved(at(QStringLiteral("Books/Other.rudo"))));
    EXPECT_EQ(CompanyFiles::workingFileOwner(at(QStringLiteral("Elsewhere/Link to Shop.rudo"))), QString());
}

// A file the program holds open is found by what it is: where its name
// still leads, after its folder was renamed or moved, by a hard link left
// beside the name it was opened by once its own name is removed (the system
// then names the open handle by no name), and not at all once it was
// deleted, also when another file took its name.
TEST_F(CompanyFilesTest, FindsAFileHeldOpenWhereverItWentAndKnowsWhenItIsGone) {
    using State = CompanyFiles::Whereabouts::State;
    const QString opened = at(QStringLiteral("Books/Shop.rudo"));
    QFile held(opened);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    const auto [device, inode] = identityOf(opened);
    const auto locate = [&] { return CompanyFiles::locate(opened, device, inode); };

    EXPECT_EQ(locate().state, State::Here);
    EXPECT_EQ(locate().path, opened);


    ASSERT_TRUE(QDir(root.path()).rename(QStringLiteral("Books"), QStringLiteral("Renamed")));
    EXPECT_EQ(locate().state, State::Moved);
    EXPECT_EQ(locate().path, CompanyFiles::resolved(at(QStringLiteral("Renamed/Shop.rudo"))));

    // Another file under the old name is not it.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Books")));
    write(QStringLiteral("Books/Shop.rudo"));
    EXPECT_EQ(locate().state, State::Moved);

    // Its name removed, a hard link left beside the name it was opened by.
    const QString second = at(QStringLiteral("Books/Second.rudo"));
    ASSERT_EQ(::link(QFile::encodeName(at(QStringLiteral("Renamed/Shop.rudo"))).constData(),
                     QFile::encodeName(second).constData()),
              0);
    ASSERT_TRUE(QFile::remove(at(QStringLiteral("Renamed/Shop.rudo"))));
    EXPECT_EQ(locate().state, State::Moved);
    EXPECT_EQ(locate().path, second);

    ASSERT_TRUE(QFile::remove(second));
    ASSERT_TRUE(QFile::remove(at(QStringLiteral("Elsewhere/Hard.rudo"))));
    EXPECT_EQ(locate().state, State::Gone);
    EXPECT_EQ(locate().path, QString());
    // Nor is it found once nothing holds it open.
    held.close();
    EXPECT_EQ(locate().state, State::Gone);
}

// SQLite keeps the log beside the name it resolved at opening. A link put
// at that name since, to the file moved elsewhere or to its folder, reaches
// the file, but the next opening looks for the log beside the file: the file
// is Moved to the name it was opened by, and Here where it was opened
// through a link from the start.
TEST_F(CompanyFilesTest, AFileReachedThroughALinkMadeSinceItOpenedIsMovedThere) {
    using State = CompanyFiles::Whereabouts::State;
    const auto symlink = [this](const char* target, const QString& name) {
        ASSERT_EQ(::symlink(target, QFile::encodeName(at(name)).constData()), 0);
    };
    const auto rename = [this](const QString& from, const QString& to) {
        ASSERT_TRUE(QDir(root.path()).rename(from, to));
    };
    struct Case {
        const char* name;
        QString openedAs;
        std::function<void()> change;
        State state;
    };
    const Case cases[] = {
        {"opened through a link", QStringLiteral("One/Link.rudo"), [&] { symlink("Shop.rudo", QStringLiteral("One/Link.rudo")); },
         State::Here},
        {"moved into a folder, a link at its name", QStringLiteral("Two/Shop.rudo"),
         [&] {
             rename(QStringLiteral("Two/Shop.rudo"), QStringLiteral("Two/Real/Shop.rudo"));
             symlink("Real/Shop.rudo", QStringLiteral("Two/Shop.rudo"));
         },
         State::Moved},
        {"its folder moved, a link at the folder's name", QStringLiteral("Three/Shop.rudo"),
         [&] {
             rename(QStringLiteral("Three"), QStringLiteral("Three real"));
             symlink("Three real", QStringLiteral("Three"));
         },
         State::Moved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QFileInfo(c.openedAs).path();
        ASSERT_TRUE(QDir(root.path()).mkpath(folder + QStringLiteral("/Real")));
        write(folder + QStringLiteral("/Shop.rudo"));
        if (c.state == State::Here)
            c.change();
        const QString openedAs = at(c.openedAs);
        QFile held(openedAs);
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        const auto [device, inode] = identityOf(openedAs);
        const QString logBeside = CompanyFiles::resolved(openedAs);
        EXPECT_EQ(CompanyFiles::locate(openedAs, device, inode, logBeside).state, State::Here);
        if (c.state != State::Here)
            c.change();
        const CompanyFiles::Whereabouts where = CompanyFiles::locate(openedAs, device, inode, logBeside);
        EXPECT_EQ(where.state, c.state);
        EXPECT_EQ(where.path, openedAs);
    }
}

// A working file left by an old name is removed only while it is the very
// file looked at: one renamed onto the name meanwhile, one held open, or a
// log with frames in it stays.
TEST_F(CompanyFilesTest, RemovesAWorkingFileOnlyWhileItIsStillTheOneLookedAt) {
    const QString log = at(QStringLiteral("Books/Shop.rudo-wal"));
    const auto [device, inode] = identityOf(log);
    {
        QFile holding(log);
        ASSERT_TRUE(holding.open(QIODevice::ReadOnly));
        EXPECT_FALSE(CompanyFiles::removeIfStill(log, device, inode, false)) << "held open";
    }
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(QDir(root.path()).rename(QStringLiteral("Books/Other.rudo"), QStringLiteral("Books/Shop.rudo-wal")));
    EXPECT_FALSE(CompanyFiles::removeIfStill(log, device, inode, false)) << "another file";
    EXPECT_TRUE(QFileInfo::exists(log));
    const auto [otherDevice, otherInode] = identityOf(log);
    write(QStringLiteral("Books/Shop.rudo-wal"));
    EXPECT_FALSE(CompanyFiles::removeIfStill(log, otherDevice, otherInode, true)) << "frames in it";
    EXPECT_TRUE(CompanyFiles::removeIfStill(log, otherDevice, otherInode, false));
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_EQ(QDir(at(QStringLiteral("Books"))).entryList(QDir::Files).filter(QStringLiteral("tidy")), QStringList())
        << "nothing left aside";
}

// Known by its identity, the company's own file is that file under any name,
// and its old name is not it once the name leads to another file or to
// none; the working files beside that name are still the company's.
TEST_F(CompanyFilesTest, ByItsIdentityTheCompanysFileIsNeverAnotherFileUnderItsName) {
    const QString shop = at(QStringLiteral("Books/Shop.rudo"));
    const auto [device, inode] = identityOf(shop);
    ASSERT_TRUE(QDir(root.path()).rename(QStringLiteral("Books/Shop.rudo"), QStringLiteral("Books/Old/Moved.rudo")));
    const CompanyFiles files(shop, device, inode);
    EXPECT_TRUE(files.isCompanyItself(at(QStringLiteral("Books/Old/Moved.rudo"))));
    EXPECT_TRUE(files.isCompanyItself(at(QStringLiteral("Elsewhere/Hard.rudo"))));
    EXPECT_FALSE(files.isCompanyItself(shop)) << "nothing is there";
    EXPECT_FALSE(files.contains(shop));
    EXPECT_TRUE(files.contains(at(QStringLiteral("Books/Shop.rudo-wal"))));
    ASSERT_TRUE(QDir(root.path()).rename(QStringLiteral("Books/Other.rudo"), QStringLiteral("Books/Shop.rudo")));
    EXPECT_FALSE(files.isCompanyItself(shop)) << "another file is there";
    EXPECT_FALSE(files.contains(shop));
    EXPECT_TRUE(CompanyFiles(shop).isCompanyItself(shop)) << "by its name alone, it would be";
}

TEST_F(CompanyFilesTest, ResolvesEveryLinkOnTheWayAndKeepsWhatDoesNotExistYet) {
    const QString books = QDir(at(QStringLiteral("Books"))).canonicalPath();
    EXPECT_EQ(CompanyFiles::resolved(at(QStringLiteral("Linked folder/New/Name.txt"))), books + "/New/Name.txt");
    EXPECT_EQ(CompanyFiles::resolved(at(QStringLiteral("Elsewhere/Journal to be"))), books + "/Shop.rudo-journal");
    EXPECT_EQ(CompanyFiles::resolved(at(QStringLiteral("Linked folder/../Elsewhere"))),
              QDir(at(QStringLiteral("Elsewhere"))).canonicalPath());
    EXPECT_EQ(CompanyFiles::resolved(QStringLiteral("/")), QStringLiteral("/"));
    // A loop of links ends.
    link(QStringLiteral("Loop A"), QStringLiteral("Loop B"));
    link(QStringLiteral("Loop B"), QStringLiteral("Loop A"));
    EXPECT_FALSE(CompanyFiles(at(QStringLiteral("Books/Shop.rudo"))).contains(at(QStringLiteral("Loop A/x"))));
}

}  // namespace
