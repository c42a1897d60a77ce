#include "platform/SingleInstance.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < kWorkDeadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

int modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Sets an environment variable (empty: unsets it) until the end of the scope.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentScope() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// A running instance on a socket of its own, recording what it is handed.
struct Running {
    explicit Running(const QString& name) : instance(name) {
        QObject::connect(&instance, &SingleInstance::documentsReceived,
                         [this](const QStringList& paths) { received << paths; });
        QObject::connect(&instance, &SingleInstance::reopenRequested, [this] { ++reopens; });
    }
    SingleInstance instance;
    QList<QStringList> received;
    int reopens = 0;
};

TEST(SingleInstanceSocketTest, TheSocketLivesInAFolderOnlyTheUserCanEnter) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    EnvironmentScope homeScope("HOME", home.path().toUtf8());
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    {
        EnvironmentScope scope("XDG_RUNTIME_DIR", runtime.toUtf8());
        EXPECT_EQ(SingleInstance::defaultServerName(), runtime + QStringLiteral("/tallymoor.socket"));
    }

    // A runtime folder others may enter, none at all, or a relative one: a
    // private folder under the application data.
    const QString own = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                            .filePath(QStringLiteral("run"));
    ASSERT_TRUE(own.startsWith(home.path()));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);
    for (const QByteArray& value : {runtime.toUtf8(), QByteArray(), QByteArray("runtime")}) {
        SCOPED_TRACE(value.toStdString());
        EnvironmentScope scope("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(SingleInstance::defaultServerName(), own + QStringLiteral("/tallymoor.socket"));
        EXPECT_EQ(modeOf(own), 0700);
    }

    EnvironmentScope scope("XDG_RUNTIME_DIR", {});
    // One left open to others is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0755), 0);
    EXPECT_EQ(SingleInstance::defaultServerName(), own + QStringLiteral("/tallymoor.socket"));
    EXPECT_EQ(modeOf(own), 0700);
    // A link in its place could lead anywhere: no socket, the program runs alone.
    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_TRUE(QFile::link(runtime, own));
    EXPECT_TRUE(SingleInstance::defaultServerName().isEmpty());
    SingleInstance alone{QString()};
    EXPECT_FALSE(alone.handOver({QStringLiteral("/d/x.rudo")}));
    EXPECT_FALSE(alone.listen());
}

TEST(SingleInstanceSocketTest, NothingPassesBetweenDifferentUsers) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("s.socket"));
    Running running(name);
    ASSERT_TRUE(running.instance.listen());

    // The real check knows the running instance as the user's own.
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        ASSERT_TRUE(probe.waitForConnected(kWorkDeadlineMs));
        EXPECT_TRUE(SingleInstance::peerIsCurrentUser(probe.socketDescriptor()));
        probe.abort();
    }
    EXPECT_FALSE(SingleInstance::peerIsCurrentUser(-1));

    // A server run by someone else gets nothing, and this start runs alone.
    SingleInstance wary(name);
    wary.setPeerCheck([](qintptr) { return false; });
    EXPECT_FALSE(wary.handOver({QStringLiteral("/d/secret.rudo")}));

    // A client run by someone else is turned away unread.
    running.instance.setPeerCheck([](qintptr) { return false; });
    QLocalSocket stranger;
    stranger.connectToServer(name);
    ASSERT_TRUE(stranger.waitForConnected(kWorkDeadlineMs));
    stranger.write("/d/planted.rudo\n");
    EXPECT_TRUE(waitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));

    running.instance.setPeerCheck(&SingleInstance::peerIsCurrentUser);
    SingleInstance own(name);
    EXPECT_TRUE(own.handOver({QStringLiteral("/d/mine.rudo")}));
    EXPECT_TRUE(waitFor([&] { return !running.received.isEmpty(); }));
    EXPECT_EQ(running.received, QList<QStringList>{{QStringLiteral("/d/mine.rudo")}});
}

TEST(SingleInstanceSocketTest, StalledFloodingAndOversizedClientsDoNotKeepAHandOverOut) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("s.socket"));
    Running running(name);
    running.instance.setConnectionDeadline(200);
    ASSERT_TRUE(running.instance.listen());

    // More connections than the server reads at once, each silent or
    // stalled halfway through a path.
    std::vector<std::unique_ptr<QLocalSocket>> stalled;
    for (int i = 0; i < 3 * SingleInstance::kMaxConnections; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(name);
        ASSERT_TRUE(socket->waitForConnected(kWorkDeadlineMs)) << i;
        if (i % 2)
            socket->write("/d/half");
        stalled.push_back(std::move(socket));
    }
    QLocalSocket oversized;
    oversized.connectToServer(name);
    ASSERT_TRUE(oversized.waitForConnected(kWorkDeadlineMs));
    oversized.write(QByteArray(2 * SingleInstance::kMaxMessage, 'x') + '\n');

    SingleInstance second(name);
    EXPECT_TRUE(second.handOver({QStringLiteral("/d/x.rudo")}));
    EXPECT_TRUE(waitFor([&] { return !running.received.isEmpty(); }));
    EXPECT_EQ(running.received, QList<QStringList>{{QStringLiteral("/d/x.rudo")}});

    // The server let go of every one of them, and took none as a message.
    EXPECT_TRUE(waitFor([&] {
        for (const auto& socket : stalled)
            if (socket->state() != QLocalSocket::UnconnectedState)
                return false;
        return oversized.state() == QLocalSocket::UnconnectedState;
    }));
    EXPECT_EQ(running.received.size(), 1);
    EXPECT_EQ(running.reopens, 0);
}

TEST(SingleInstanceSocketTest, TheServerListensAgainWhenItStops) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("s.socket"));
    Running running(name);
    ASSERT_TRUE(running.instance.listen());

    // An accept failure closes Qt's server.
    running.instance.findChild<QLocalServer*>()->close();
    EXPECT_FALSE(running.instance.isListening());
    running.instance.keepListening();
    EXPECT_TRUE(running.instance.isListening());

    // Its socket file swept away by a clean-up.
    ASSERT_TRUE(QLocalServer::removeServer(name));
    EXPECT_FALSE(SingleInstance(name).handOver({QStringLiteral("/d/lost.rudo")}, 200));
    running.instance.keepListening();

    EXPECT_TRUE(SingleInstance(name).handOver({QStringLiteral("/d/x.rudo")}));
    EXPECT_TRUE(waitFor([&] { return !running.received.isEmpty(); }));
    EXPECT_EQ(running.received, QList<QStringList>{{QStringLiteral("/d/x.rudo")}});
}

}  // namespace
