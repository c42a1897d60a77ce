/*
 * Plays the companion's end of a local socket: it accepts a client, gathers what that client sends
 * and writes bytes back in chosen pieces. Receiving happens in signal handlers, so it moves on
 * only while the event loop turns, which the waits and settle() see to.
 */
#include "FakeCompanion.h"

#include "support/Waits.h"

#include <QCoreApplication>
#include <QTest>

FakeCompanion::FakeCompanion() {
    // Access options take effect only for a listen() that follows them.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(path());
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
        // One signal may cover several waiting connections. The last one taken is the one written
        // to, while bytes from all of them join received_.
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            client_ = socket;
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [this, socket] { received_ += socket->readAll(); });
        }
    });
}

FakeCompanion::~FakeCompanion() {
    if (client_)
        client_->abort();
    server_.close();
}

QString FakeCompanion::path() const { return dir_.filePath(QStringLiteral("companion")); }

QString FakeCompanion::deadPath() const { return dir_.filePath(QStringLiteral("nobody")); }

bool FakeCompanion::waitForClient() {
    return QTest::qWaitFor([this] { return !client_.isNull(); }, kWorkDeadlineMs);
}

bool FakeCompanion::waitForBytes(qsizetype count) {
    return QTest::qWaitFor([this, count] { return received_.size() >= count; }, kWorkDeadlineMs);
}

void FakeCompanion::settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QTest::qWait(20);
    }
}

// Cuts are ascending end offsets: 10 bytes with a cut at 3 go out as 3 and then 7, with a pause
// after each so that the reader can take them separately. A cut that would give an empty piece is
// skipped.
void FakeCompanion::send(const QByteArray& bytes, const QList<qsizetype>& cuts) {
    if (!client_ && !waitForClient())
        return;
    qsizetype from = 0;
    QList<qsizetype> ends = cuts;
    ends << bytes.size();
    for (qsizetype end : ends) {
        if (end <= from)
            continue;
        client_->write(bytes.mid(from, end - from));
        client_->flush();
        client_->waitForBytesWritten(kWorkDeadlineMs);
        from = end;
        settle();
    }
}

void FakeCompanion::closeClient() {
    if (client_) {
        client_->disconnectFromServer();
        settle();
    }
}

QByteArray FakeCompanion::reply(const QByteArray& kind, const QByteArray& payload) {
    return QByteArray("<BRNDO>") + kind + QByteArray("<BRNDO>") + payload + QByteArray("<BRNDO>");
}
