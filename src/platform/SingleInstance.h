#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;
class QTimer;

// Desktops hand documents to a program by starting it with their paths. The
// first start listens on a per-user local socket; a later start hands its
// paths to it there and exits. A hand-over with no paths asks the running
// instance to come forward (the reopen request).
//
// Only the user's own processes may talk to each other here: the socket sits
// in a folder nobody else can enter, and both ends check the other's owner.
// Whatever arrives is still treated as untrusted: the server takes a few
// connections at a time, each with a size cap and a deadline, so a stuck or
// flooding client cannot keep later hand-overs out.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // An empty name (no private folder could be found) makes an instance that
    // neither hands over nor listens: the program runs alone.
    explicit SingleInstance(const QString& serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket in the user's private runtime folder (XDG_RUNTIME_DIR, when
    // it is the user's and closed to others), else in a private folder made
    // under the user's application-data location; empty when neither can be
    // had. Never the shared temp folder.
    static QString defaultServerName();
    // The folder the default socket goes in, made when missing; empty when
    // none is private to the user.
    static QString privateSocketFolder();
    // A folder owned by this user that no other user may read, enter or write.
    static bool isPrivateFolder(const QString& folder);

    // True when the process at the other end of a connected local socket runs
    // as this user (Linux peer credentials); false when it cannot be told.
    static bool peerIsCurrentUser(qintptr socketDescriptor);
    // The owner check both ends run; tests replace it to play a foreign peer.
    void setPeerCheck(std::function<bool(qintptr socketDescriptor)> check) { peerCheck_ = std::move(check); }

    // Tries to give the paths to a running instance; true when one took them.
    // A server run by another user gets nothing, and this start runs alone.
    bool handOver(const QStringList& paths, int timeoutMs = 2000);
    // Becomes the running instance; false when the socket cannot be made.
    bool listen();
    bool isListening() const;
    // Listens again when the server stopped (an accept failure closes it) or
    // its socket file went away; a timer runs it while listening.
    void keepListening();

    // Limits of the server. A connection gets `connectionDeadlineMs` to
    // deliver its message whole; at most `maxConnections` are read at once,
    // later ones wait their turn.
    static constexpr qint64 kMaxMessage = 256 * 1024;
    static constexpr int kMaxConnections = 8;
    void setConnectionDeadline(int ms) { deadlineMs_ = ms; }

    // Command-line arguments that name documents, made absolute against the
    // folder the program was started in.
    static QStringList documentsFromArguments(const QStringList& arguments);

signals:
    void documentsReceived(const QStringList& paths);
    void reopenRequested();

private:
    void acceptConnections();
    void serve(QLocalSocket* socket);
    void finished(QLocalSocket* socket);

    QString serverName_;
    QLocalServer* server_ = nullptr;
    QTimer* watchdog_ = nullptr;
    std::function<bool(qintptr)> peerCheck_;
    int deadlineMs_ = 3000;
    int open_ = 0;
};
