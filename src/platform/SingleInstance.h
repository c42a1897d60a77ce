#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// Desktops hand documents to a program by starting it with their paths. The
// first start listens on a per-user local socket; a later start hands its
// paths to it there and exits. A hand-over with no paths asks the running
// instance to come forward (the reopen request).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket lives in the user's runtime folder (private to the user),
    // so no other user can push files into the program.
    explicit SingleInstance(const QString& serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultServerName();

    // Tries to give the paths to a running instance; true when one took them.
    bool handOver(const QStringList& paths, int timeoutMs = 2000);
    // Becomes the running instance; false when the socket cannot be made.
    bool listen();

    // Command-line arguments that name documents, made absolute against the
    // folder the program was started in.
    static QStringList documentsFromArguments(const QStringList& arguments);

signals:
    void documentsReceived(const QStringList& paths);
    void reopenRequested();

private:
    void readConnection();
    QString serverName_;
    QLocalServer* server_ = nullptr;
};
