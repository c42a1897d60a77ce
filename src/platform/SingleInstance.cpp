#include "platform/SingleInstance.h"

#include "base/OpenCompany.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <memory>

namespace {
// One path per line; the sender closes the connection when done.
QByteArray encode(const QStringList& paths) {
    QByteArray out;
    for (const QString& p : paths)
        out += p.toUtf8() + '\n';
    return out;
}

constexpr int kWatchdogMs = 5000;
const char* const kSocketFileName = "tallymoor.socket";

// Checks the owner of each connection as the system hands it over, before
// Qt reads from it: a client that already hung up leaves no descriptor to
// ask later. A connection waiting its turn buffers no more than one message.
class CheckedServer : public QLocalServer {
public:
    CheckedServer(const std::function<bool(qintptr)>& check, QObject* parent) : QLocalServer(parent), check_(check) {}

protected:
    void incomingConnection(quintptr descriptor) override {
        if (!check_ || !check_(qintptr(descriptor))) {
            ::close(int(descriptor));
            return;
        }
        QLocalServer::incomingConnection(descriptor);
        const QList<QLocalSocket*> sockets = findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly);
        if (!sockets.isEmpty() && sockets.last()->readBufferSize() == 0)
            sockets.last()->setReadBufferSize(SingleInstance::kMaxMessage + 1);
    }

private:
    const std::function<bool(qintptr)>& check_;
};

// What the server keeps of one connection while it reads it.
struct Reading {
    QByteArray buffer;
    bool dropped = false;  // too big or too slow: nothing is handed on
    bool done = false;
};
}  // namespace

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent), serverName_(serverName), peerCheck_(&SingleInstance::peerIsCurrentUser) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

bool SingleInstance::isPrivateFolder(const QString& folder) {
    if (folder.isEmpty())
        return false;
    struct stat st {};
    // lstat: a link could point anywhere, so only a real folder counts.
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

QString SingleInstance::privateSocketFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);

    // Qt's own fallback for a missing runtime folder lies in the shared temp
    // folder, where another user could have made the name first; the user's
    // data folder is theirs alone.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return {};
    const QString folder = QDir(data).filePath(QStringLiteral("run"));
    const QByteArray native = QFile::encodeName(folder);
    ::mkdir(native.constData(), 0700);  // an existing one is checked below
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(native.constData(), 0700);
    return isPrivateFolder(folder) ? folder : QString();
}

QString SingleInstance::defaultServerName() {
    const QString folder = privateSocketFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(kSocketFileName));
}

bool SingleInstance::peerIsCurrentUser(qintptr socketDescriptor) {
    if (socketDescriptor < 0)
        return false;
    const int fd = int(socketDescriptor);
#if defined(SO_PEERCRED)
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(fd, &uid, &gid) != 0)
        return false;
    return uid == ::geteuid();
#endif
}

bool SingleInstance::handOver(const QStringList& paths, int timeoutMs) {
    if (serverName_.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Documents go only to the user's own program: anything else listening
    // on the name gets nothing, and this start carries on alone.
    if (!peerCheck_ || !peerCheck_(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    socket.write(encode(paths));
    socket.flush();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(timeoutMs)) {
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen() {
    if (serverName_.isEmpty())
        return false;
    // Listening renames a socket over the name, and closing removes it: a
    // company saved under that name is never replaced or removed by it.
    if (OpenCompany::instance().isCompanyFile(serverName_))
        return false;
    if (server_ && server_->isListening())
        return true;
    if (!server_) {
        server_ = new CheckedServer(peerCheck_, this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        server_->setMaxPendingConnections(kMaxConnections);
        server_->setListenBacklogSize(4 * kMaxConnections);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    if (!server_->listen(serverName_)) {
        // A socket left behind by an instance that ended abnormally: nobody
        // answers on it (handOver failed before we got here), so replace it.
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_))
            return false;
    }
    if (!watchdog_) {
        watchdog_ = new QTimer(this);
        watchdog_->setInterval(kWatchdogMs);
        connect(watchdog_, &QTimer::timeout, this, &SingleInstance::keepListening);
    }
    watchdog_->start();
    return true;
}

bool SingleInstance::isListening() const { return server_ && server_->isListening(); }

void SingleInstance::keepListening() {
    if (!server_)
        return;
    if (server_->isListening() && QFileInfo::exists(serverName_))
        return;
    if (OpenCompany::instance().isCompanyFile(serverName_))
        return;
    server_->close();
    listen();
}

void SingleInstance::acceptConnections() {
    // Connections beyond the cap stay queued (and the server stops taking
    // more from the system) until one being read finishes.
    while (open_ < kMaxConnections && server_ && server_->hasPendingConnections())
        if (QLocalSocket* socket = server_->nextPendingConnection())
            serve(socket);
}

void SingleInstance::serve(QLocalSocket* socket) {
    ++open_;
    auto reading = std::make_shared<Reading>();
    // Runs once per connection, whether the client closed it or the server
    // dropped it.
    const auto end = [this, socket, reading] {
        if (reading->done)
            return;
        reading->done = true;
        if (!reading->dropped)
            reading->buffer.append(socket->readAll());
        finished(socket);
        if (reading->dropped || reading->buffer.size() > kMaxMessage)
            return;
        QStringList paths;
        for (const QByteArray& line : reading->buffer.split('\n'))
            if (!line.isEmpty())
                paths << QString::fromUtf8(line);
        if (paths.isEmpty())
            emit reopenRequested();
        else
            emit documentsReceived(paths);
    };
    const auto drop = [socket, reading, end] {
        reading->dropped = true;
        socket->abort();
        end();
    };

    connect(socket, &QLocalSocket::disconnected, this, end);
    connect(socket, &QLocalSocket::readyRead, this, [socket, reading, drop] {
        if (reading->dropped)
            return;
        reading->buffer.append(socket->read(kMaxMessage + 1 - reading->buffer.size()));
        if (reading->buffer.size() > kMaxMessage)
            drop();
    });
    // A client that connects and then stalls would hold its place for good.
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, drop);
    deadline->start(deadlineMs_);
    if (socket->state() == QLocalSocket::UnconnectedState)
        end();
}

void SingleInstance::finished(QLocalSocket* socket) {
    --open_;
    socket->deleteLater();
    // Let the queued connections in, once the current event is done.
    QTimer::singleShot(0, this, &SingleInstance::acceptConnections);
}

QStringList SingleInstance::documentsFromArguments(const QStringList& arguments) {
    QStringList out;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg.isEmpty() || arg.startsWith(QLatin1Char('-')))
            continue;
        out << QFileInfo(arg).absoluteFilePath();
    }
    return out;
}
