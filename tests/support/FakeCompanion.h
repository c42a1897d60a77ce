#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>

// A stand-in for the companion application: listens on a local socket in a
// temporary folder, records every byte a client writes, and sends scripted
// replies, whole or cut into pieces at given offsets (each piece flushed and
// delivered before the next is written).
//
//     FakeCompanion companion;
//     MyBranSyncer::socketPath() = companion.path();
//     ... link.DoConnect("01-CURRENCIES", false);
//     ASSERT_TRUE(companion.waitForBytes(33));
//     companion.send(FakeCompanion::reply("CURRENCIES", "<CURRENCY0>...<CURRENCY0>"), {5, 12});
class FakeCompanion {
public:
    FakeCompanion();
    ~FakeCompanion();
    FakeCompanion(const FakeCompanion&) = delete;
    FakeCompanion& operator=(const FakeCompanion&) = delete;

    QString path() const;
    // A path where nobody listens.
    QString deadPath() const;

    // Everything the client wrote so far.
    QByteArray received() const { return received_; }
    bool waitForClient();
    // Waits until at least `count` bytes arrived.
    bool waitForBytes(qsizetype count);
    // Lets the event loop run until nothing more happens for a moment.
    static void settle();

    // Sends bytes to the connected client, cut before each offset.
    void send(const QByteArray& bytes, const QList<qsizetype>& cuts = {});
    void closeClient();

    // "<BRNDO>kind<BRNDO>payload<BRNDO>"
    static QByteArray reply(const QByteArray& kind, const QByteArray& payload);

private:
    QTemporaryDir dir_;
    QLocalServer server_;
    QPointer<QLocalSocket> client_;
    QByteArray received_;
};
