#include "base/CompanyFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <iterator>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kCompanySuffixes[] = {"", "-wal", "-shm", "-journal"};
// As many links as the system follows on one path before it gives up.
constexpr int kMaxLinksFollowed = 40;

QString linkTarget(const QByteArray& native) {
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(native.constData(), target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return {};
    target.truncate(length);
    return QFile::decodeName(target);
}

// `real` is a resolved folder, "" for the root.
QString childOf(const QString& real, const QString& name) { return real + QLatin1Char('/') + name; }

QString resolveLinks(const QString& path, int links) {
    const QString absolute = QDir::isAbsolutePath(path) ? path : childOf(QDir::currentPath(), path);
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString real;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part == QLatin1String("."))
            continue;
        // Taken from the resolved folder, as the system takes it, not by
        // cutting the written name.
        if (part == QLatin1String("..")) {
            real.truncate(std::max<qsizetype>(real.lastIndexOf(QLatin1Char('/')), 0));
            continue;
        }
        const QString next = childOf(real, part);
        const QByteArray native = QFile::encodeName(next);
        struct stat info {};
        if (::lstat(native.constData(), &info) != 0)
            // Nothing exists from here on, so nothing further is a link.
            return QDir::cleanPath(childOf(real, parts.mid(i).join(QLatin1Char('/'))));
        const QString target = S_ISLNK(info.st_mode) && links < kMaxLinksFollowed ? linkTarget(native) : QString();
        if (target.isEmpty()) {
            real = next;
            continue;
        }
        real = resolveLinks(QDir::isAbsolutePath(target) ? target : childOf(real, target), links + 1);
        if (real == QLatin1String("/"))
            real.clear();
    }
    return real.isEmpty() ? QStringLiteral("/") : real;
}

bool isSameFile(const struct stat& a, const QString& path) {
    struct stat b {};
    return ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

CompanyFiles::CompanyFiles(const QString& companyPath, quint64 device, quint64 inode)
    : company_(companyPath), device_(device), inode_(inode) {
    if (company_.isEmpty())
        return;
    const QString real = resolved(company_);
    int i = 0;
    for (const char* suffix : kCompanySuffixes) {
        names_[i++] = real + QLatin1String(suffix);
        names_[i++] = resolved(company_ + QLatin1String(suffix));
    }
}

QString CompanyFiles::resolved(const QString& path) { return path.isEmpty() ? QString() : resolveLinks(path, 0); }

bool CompanyFiles::contains(const QString& path) const { return matches(path, false); }

bool CompanyFiles::isCompanyItself(const QString& path) const { return matches(path, true); }

bool CompanyFiles::matches(const QString& path, bool companyItselfOnly) const {
    if (isEmpty() || path.isEmpty())
        return false;
    // The company's own names come first (kCompanySuffixes starts with "").
    const qsizetype names = companyItselfOnly ? 2 : qsizetype(std::size(names_));
    // A file that exists is the company's when it is the same file, under
    // whatever name; only one that does not exist yet is told by its name.
    // With its identity known, the company's own file is that file and no
    // other: its old name, once it leads elsewhere or nowhere, is not it.
    const bool known = device_ != 0 || inode_ != 0;
    struct stat asked {};
    if (::stat(QFile::encodeName(path).constData(), &asked) == 0) {
        if (known && quint64(asked.st_dev) == device_ && quint64(asked.st_ino) == inode_)
            return true;
        for (qsizetype i = known ? 2 : 0; i < names; ++i)
            if (isSameFile(asked, names_[i]))
                return true;
        return false;
    }
    const QString name = resolved(path);
    for (qsizetype i = known ? 2 : 0; i < names; ++i)
        if (names_[i] == name)
            return true;
    return false;
}

namespace {

bool isIdentity(const struct stat& info, quint64 device, quint64 inode) {
    return quint64(info.st_dev) == device && quint64(info.st_ino) == inode;
}

// Walks the program's open handles of the file of this identity: `seen` is
// given each one's entry under /proc/self/fd and what the system says of its
// file, and ends the walk by answering true. The system names each handle's
// file where it is now, also after its folder was renamed or moved.
template <typename Seen>
void forEachHandleOf(quint64 device, quint64 inode, Seen seen) {
    DIR* handles = ::opendir("/proc/self/fd");
    if (!handles)
        return;
    while (const dirent* entry = ::readdir(handles)) {
        if (entry->d_name[0] == '.')
            continue;
        const QByteArray handle = QByteArrayLiteral("/proc/self/fd/") + entry->d_name;
        struct stat held {};
        if (::stat(handle.constData(), &held) == 0 && isIdentity(held, device, inode) && seen(handle, held))
            break;
    }
    ::closedir(handles);
}

}  // namespace

bool CompanyFiles::heldOpen(const QString& path, quint64* device, quint64* inode) {
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    if (device)
        *device = quint64(info.st_dev);
    if (inode)
        *inode = quint64(info.st_ino);
    bool held = false;
    forEachHandleOf(quint64(info.st_dev), quint64(info.st_ino), [&held](const QByteArray&, const struct stat&) {
        held = true;
        return true;
    });
    return held;
}

CompanyFiles::Whereabouts CompanyFiles::locate(const QString& openedAs, quint64 device, quint64 inode,
                                               const QString& logBeside) {
    using State = Whereabouts::State;
    if (device == 0 && inode == 0)
        return {State::Here, openedAs};
    struct stat info {};
    const bool reached = !openedAs.isEmpty() && ::stat(QFile::encodeName(openedAs).constData(), &info) == 0 &&
                         isIdentity(info, device, inode);
    if (reached) {
        // SQLite keeps the log beside the name it resolved at opening: a link
        // put there since (to the file moved elsewhere, or to its folder)
        // reaches the file, but a later opening looks for the log beside the
        // file, where it is not. Followed through the link.
        if (logBeside.isEmpty() ||
            (::lstat(QFile::encodeName(logBeside).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
             isIdentity(info, device, inode) && resolved(logBeside) == logBeside))
            return {State::Here, openedAs};
        return {State::Moved, openedAs};
    }
    Whereabouts found{State::Gone, {}};
    bool named = false;  // the file still has a name somewhere
    forEachHandleOf(device, inode, [&](const QByteArray& handle, const struct stat& held) {
        // A deleted file keeps no name.
        if (held.st_nlink == 0)
            return false;
        named = true;
        const QString now = linkTarget(handle);
        // The name must lead to the file itself from here: a name on a disk
        // that went away, or one taken since by another file, does not.
        struct stat there {};
        if (now.isEmpty() || !QDir::isAbsolutePath(now) || ::stat(QFile::encodeName(now).constData(), &there) != 0 ||
            !isIdentity(there, device, inode))
            return false;
        found = {State::Moved, now};
        return true;
    });
    if (found.state == State::Moved || !named || openedAs.isEmpty())
        return found;
    // The system names a handle by the name it was opened through, and once
    // that name is removed, by none, though another hard link may still lead
    // to the file: looked for beside the name it had.
    const QString folder = QFileInfo(openedAs).absolutePath();
    DIR* entries = ::opendir(QFile::encodeName(folder).constData());
    if (!entries)
        return found;
    while (const dirent* entry = ::readdir(entries)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString candidate = folder + QLatin1Char('/') + name;
        if (::lstat(QFile::encodeName(candidate).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            isIdentity(info, device, inode)) {
            found = {State::Moved, candidate};
            break;
        }
    }
    ::closedir(entries);
    return found;
}

bool CompanyFiles::removeIfStill(const QString& path, quint64 device, quint64 inode, bool onlyEmpty) {
    // Put aside under a name of its own first, so that what is looked at is
    // what is removed: a file renamed onto `path` meanwhile is never reached.
    const QByteArray name = QFile::encodeName(path);
    const QByteArray aside = name + ".tallymoor-tidy-" + QByteArray::number(qint64(::getpid()));
    if (::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, aside.constData(), RENAME_NOREPLACE) != 0)
        return false;
    struct stat info {};
    const bool same = ::lstat(aside.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
                      isIdentity(info, device, inode) && !(onlyEmpty && info.st_size != 0);
    bool held = false;
    if (same)
        forEachHandleOf(device, inode, [&held](const QByteArray&, const struct stat&) {
            held = true;
            return true;
        });
    if (same && !held)
        return ::unlink(aside.constData()) == 0;
    // Not ours to remove: back under its name, unless another file took it.
    ::renameat2(AT_FDCWD, aside.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE);
    return false;
}

QString CompanyFiles::workingFileOwner(const QString& path) {
    const QString real = resolved(path);
    if (real != path) {
        // A link to a working file is the working file.
        const QString owner = workingFileOwner(real);
        if (!owner.isEmpty())
            return owner;
    }
    for (const char* suffix : kCompanySuffixes) {
        const QLatin1String ending(suffix);
        if (ending.isEmpty() || !path.endsWith(ending))
            continue;
        const QString owner = path.chopped(ending.size());
        struct stat info {};
        if (!owner.isEmpty() && ::stat(QFile::encodeName(owner).constData(), &info) == 0 && S_ISREG(info.st_mode))
            return owner;
    }
    return {};
}

bool CompanyFiles::insideFolder(const QString& folder) const {
    if (isEmpty() || folder.isEmpty())
        return false;
    QString prefix = resolved(folder);
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    for (const QString& own : names_)
        if (own.startsWith(prefix))
            return true;
    return false;
}
