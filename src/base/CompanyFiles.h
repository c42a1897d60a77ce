#pragma once

#include <QString>

// The files of one company: its own file and SQLite's files beside it
// (write-ahead log, shared-memory index, rollback journal). Nothing but the
// company's SQLite connections may open, replace or remove any of them: on
// Linux, closing any other handle of the file drops every lock the program
// holds on it, and another opener could then fold and delete the log under
// the running program; a file written or deleted in their place loses what
// the connection had.
//
// Every road that reads, writes, replaces or deletes a file by a path asks
// here first (for the open company through OpenCompany::isCompanyFile). A
// worker takes a copy on the main thread when it starts, as it takes the
// other inputs, and asks the copy.
class CompanyFiles {
public:
    CompanyFiles() = default;  // no company: holds no file
    // With the file's identity (device and inode, as the open connection
    // keeps it), the company's own file is told by what it is rather than
    // by its name: a name that now leads to another file, or to none, is
    // not the company's file.
    explicit CompanyFiles(const QString& companyPath, quint64 device = 0, quint64 inode = 0);

    bool isEmpty() const { return company_.isEmpty(); }
    // Whether `path` is one of the files, by any name: another spelling, a
    // link to it or through a linked folder, a hard link. A file that does
    // not exist yet (the journal, the log) is recognised by where its name
    // leads once every link on the way is resolved.
    bool contains(const QString& path) const;
    // Whether `path` is the company's own file, by any name, rather than
    // one of SQLite's files beside it.
    bool isCompanyItself(const QString& path) const;
    // Whether `folder` holds one of the files, directly or further down.
    bool insideFolder(const QString& folder) const;

    // The file whose write-ahead log, shared-memory index or rollback
    // journal `path` names (its name followed by "-wal", "-shm" or
    // "-journal") when that file is there, also where `path` is a link to
    // such a file or leads through a linked folder; else empty. Such a file belongs
    // to the database beside it, whichever company that is, and is never a
    // company file of its own.
    static QString workingFileOwner(const QString& path);

    // Where the file of this identity (device and inode), which the program
    // holds open and knew as `openedAs`, is now. Here: `openedAs` still
    // names it. Moved: it was moved or renamed where it can still be
    // reached, and `path` names it there (found through the program's own
    // open handle of it, so any thread may ask). Gone: deleted, or out of
    // reach (its folder removed, its disk gone), and `path` is empty. A file
    // of no known identity is Here. A file whose name was removed while
    // another hard link to it remains in the same folder is Moved there.
    // With `logBeside`, the name SQLite resolved at opening, beside which it
    // keeps the log (db::Database::fileName): a file reached through a link
    // made since (to the file or its folder) is Moved to `openedAs`, where
    // an opening finds the file and its log together.
    struct Whereabouts {
        enum class State { Here, Moved, Gone };
        State state = State::Here;
        QString path;
    };
    static Whereabouts locate(const QString& openedAs, quint64 device, quint64 inode,
                              const QString& logBeside = {});

    // Whether this program holds an open handle of the file `path` names
    // (the company's own connections do, of the company's files); the
    // file's identity in `device` and `inode` when it exists.
    static bool heldOpen(const QString& path, quint64* device = nullptr, quint64* inode = nullptr);
    // Removes `path` when it is still the file of this identity (with
    // `onlyEmpty`, and empty) and the program holds it open no more; what is
    // looked at is what is removed, never a file renamed onto the name
    // meanwhile. False when nothing was removed.
    static bool removeIfStill(const QString& path, quint64 device, quint64 inode, bool onlyEmpty);

    // `path` made absolute with every link on the way resolved, also where
    // the path goes on past what exists: a name that does not exist yet
    // keeps its spelling under its resolved folder.
    static QString resolved(const QString& path);

private:
    bool matches(const QString& path, bool companyItselfOnly) const;

    QString company_;
    quint64 device_ = 0;
    quint64 inode_ = 0;
    // Where SQLite puts the files: it resolves the company's own path before
    // naming the others after it. The names as given are kept too.
    QString names_[8];
};
