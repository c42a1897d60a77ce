/*
 * Runs the link to the companion program over a local socket: it sends requests, gathers the reply
 * bytes and hands each whole reply to the code that shows or saves it. DoConnect() sends a request
 * at once or keeps it in ThenToDo until Event_Connected() has checked who owns the other end.
 * Incoming bytes go into BufferHere, and handleWaiting() takes replies from it one at a time,
 * waiting while writes are pending or the user is busy. The link belongs to the company opening it
 * was made under; a reply that comes after that has changed aborts the link, and an aborted link
 * takes no further requests.
 */
#include "companion/MyBranSyncer.h"

#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "companion/CompanionLists.h"
#include "companion/CompanionRecords.h"
#include "companion/CompanionSeams.h"
#include "data/CompanySettings.h"
#include "format/ModCurrency.h"

#include <QDateTime>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

using CompanionRecords::same;
using localizations::getlocalstring;

namespace {

// Asks the kernel for the user ID of the process at the other end. User IDs are unsigned and fit
// into qint64, so -1 can stand for failure without meeting a real one.
qint64 socketPeerUserId(qintptr descriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 || getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return -1;
    return qint64(credentials.uid);
}

// How long a reply waits for another action's pending writes to end.
constexpr int kRetryMs = 50;

}  // namespace

// A replaceable function; Event_Connected() treats an empty one like a failed lookup.
std::function<qint64(qintptr)> MyBranSyncer::peerUserId = socketPeerUserId;

// Gives a reference, so the path can be set; a change counts from the next connectToServer().
QString& MyBranSyncer::socketPath() {
    static QString path = QStringLiteral("/tmp/BrannoscopeTallymoor2");
    return path;
}

qint64 MyBranSyncer::ownUserId() { return qint64(getuid()); }

void MyBranSyncer::install() {
    Globals::setCompanionLinkFactory([] { return std::make_unique<MyBranSyncer>(); });
}

MyBranSyncer::MyBranSyncer(QObject* parent) : QObject(parent) {
    OpenCompany& company = OpenCompany::instance();
    // Remembered for replyBelongsHere(), which compares it with the opening at the time a reply is
    // handled.
    companyOpening_ = company.opening();
    connect(&socket_, &QLocalSocket::connected, this, &MyBranSyncer::Event_Connected);
    connect(&socket_, &QLocalSocket::readyRead, this, &MyBranSyncer::Event_DataAvailable);
    connect(&socket_, &QLocalSocket::errorOccurred, this, &MyBranSyncer::Event_Error);
}

MyBranSyncer::~MyBranSyncer() {
    // Cut off before the abort, whose signals would otherwise call slots of an object being
    // destroyed.
    socket_.disconnect(this);
    socket_.abort();
}

bool MyBranSyncer::IsConnected() const {
    if (aborted_)
        return false;
    // Counts as connected while a reply is being handled, even if the companion has closed its end
    // by then.
    return handling_ || (socket_.state() == QLocalSocket::ConnectedState && peerChecked_);
}

void MyBranSyncer::DoConnect(const QString& request, bool forSetup) {
    ForMyCompanySetup = forSetup;
    if (aborted_)
        return;
    if (socket_.state() == QLocalSocket::ConnectedState && peerChecked_) {
        dispatchRequest(request);
        return;
    }
    // Kept before connecting: the connection may be made at once.
    ThenToDo = request;
    // While a connection is still being made, a further request only replaces the one in ThenToDo,
    // so the last one is sent. A new attempt may show the link error again.
    if (socket_.state() == QLocalSocket::UnconnectedState) {
        errorShown_ = false;
        socket_.connectToServer(socketPath());
    }
}

// Ends the link for good: pending request and buffered bytes are dropped, and the signals are cut
// before the socket closes so that the closing raises no error message.
void MyBranSyncer::abort() {
    aborted_ = true;
    ThenToDo.clear();
    BufferHere.clear();
    socket_.disconnect(this);
    socket_.abort();
}

// A request is a two-digit code, one separator and a name: "02-DEBTS" gives code "02" and kind
// "DEBTS". The separator itself is not checked, and other codes are ignored.
void MyBranSyncer::dispatchRequest(const QString& request) {
    const QString code = request.left(2);
    if (code == QLatin1String("01"))
        TellGet(request.mid(3));
    else if (code == QLatin1String("02") || code == QLatin1String("03") || code == QLatin1String("04"))
        TransDirect(request.mid(3), code);
}

void MyBranSyncer::TellGet(const QString& listName) { socket_.write(CompanionFrames::listRequest(listName)); }

void MyBranSyncer::TransDirect(const QString& kind, const QString& code) {
    // Asks the frame builder first, so that a kind it has no request for sends nothing, not even
    // the currency request below.
    if (CompanionFrames::itemRequest(code, kind, QString()).isEmpty())
        return;
    if (ModCurrency::updatecurrenciesfrom() == 1)
        TellGet(QStringLiteral("CURRENCIES"));
    // Invoices are asked for in full each time. For other kinds DoNextAsAll forces a full request
    // once; after that the last sync time is used, and "all" again when that time is missing or
    // malformed.
    QString since = QStringLiteral("all");
    if (same(kind, QStringLiteral("INVOICES"))) {
        DoNextAsAll = false;
    } else if (DoNextAsAll) {
        DoNextAsAll = false;
    } else {
        const QString last =
            Globals::GetCompanySetting(QStringLiteral("BRNSYNClasttime"), QStringLiteral("string"), 12).toString();
        // Only a time this program wrote goes back to the companion.
        if (QDateTime::fromString(last, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
            since = last;
    }
    socket_.write(CompanionFrames::itemRequest(code, kind, since));
}

void MyBranSyncer::Event_Connected() {
    if (!peerChecked_) {
        const qint64 peer = peerUserId ? peerUserId(socket_.socketDescriptor()) : -1;
        // An unknown owner is refused like a different user. This comes before the waiting request
        // is sent.
        if (peer < 0 || peer != ownUserId()) {
            // Someone else holds the companion's path: nothing is told to it.
            ThenToDo.clear();
            showLinkError();
            abort();
            return;
        }
        peerChecked_ = true;
    }
    if (ThenToDo.isEmpty())
        return;
    // Taken out before it is sent, so it goes out only once.
    const QString request = ThenToDo;
    ThenToDo.clear();
    dispatchRequest(request);
}

void MyBranSyncer::Event_DataAvailable() {
    // The bytes are read off the socket even when they are then dropped, so none from before the
    // check or after an abort reach the buffer.
    const QByteArray bytes = socket_.readAll();
    if (!peerChecked_ || aborted_)
        return;
    BufferHere.append(bytes);
    handleWaiting();
}

void MyBranSyncer::Event_Error(QLocalSocket::LocalSocketError error) {
    // The companion closing its end is a normal end of the link and gets no message.
    if (error == QLocalSocket::PeerClosedError)
        return;
    showLinkError();
}

void MyBranSyncer::showLinkError() {
    if (errorShown_)
        return;
    // Set before the message, whose event loop may deliver another error while it is up.
    errorShown_ = true;
    Ui::service().message(
        getlocalstring(QStringLiteral("There was an error syncing with Brannoscope!")) + QStringLiteral("\r\r") +
        getlocalstring(QStringLiteral(
            "Please make sure your copy of Brannoscope 6.1.3 or newer is open and running on this machine. If "
            "Brannoscope is running and you still get this error, wait five seconds and try your previous action "
            "again or restart Brannoscope.")));
}

// A link made while opening() was 0 owns no reply at all.
bool MyBranSyncer::replyBelongsHere() {
    OpenCompany& company = OpenCompany::instance();
    return companyOpening_ != 0 && company.opening() == companyOpening_;
}

// Not a plain question: when the company has changed it also aborts the link, so a caller getting
// false only has to return.
bool MyBranSyncer::stillHere() {
    if (replyBelongsHere())
        return true;
    abort();
    return false;
}

// Handles buffered replies in order until none is whole, the link is aborted or something has to
// be waited for. In the last case the replies stay in the buffer, and a timer or the user-free
// callback calls this again.
void MyBranSyncer::handleWaiting() {
    // A reply handled now shows messages, whose event loops deliver more
    // bytes: they wait in the buffer for the pass already running.
    if (handling_ || aborted_)
        return;
    handling_ = true;
    for (;;) {
        // Another action has writes pending, or the user is typing a value
        // or answering a question that the reply's windows would come over:
        // the reply waits for its end.
        const bool writesPending =
            OpenCompany::instance().hasOpenCompany() && OpenCompany::instance().OrdersDB->inTransaction();
        const CompanionSeams& seams = CompanionSeams::instance();
        // Both functions must be set: without WhenUserFree nothing would start the handling again
        // after a wait.
        if (!writesPending && seams.UserBusy && seams.WhenUserFree && seams.UserBusy()) {
            // Bytes may arrive many times during one wait; the flag keeps it at one callback, as
            // retryQueued_ does for the timer.
            if (!freeWaited_) {
                freeWaited_ = true;
                seams.WhenUserFree(this, [this] {
                    freeWaited_ = false;
                    handleWaiting();
                });
            }
            break;
        }
        if (writesPending) {
            if (!retryQueued_) {
                retryQueued_ = true;
                // With this object as the context, the timer's call is dropped if the link is
                // destroyed first.
                QTimer::singleShot(kRetryMs, this, [this] {
                    retryQueued_ = false;
                    handleWaiting();
                });
            }
            break;
        }
        // Bytes that came while a reply was handled raise no second
        // readyRead (Qt raises none inside its own slot): they are taken here.
        if (peerChecked_ && socket_.bytesAvailable() > 0)
            BufferHere.append(socket_.readAll());
        CompanionFrames::Reply reply;
        const auto next = BufferHere.take(reply);
        if (next == CompanionFrames::ReplyBuffer::Next::None)
            break;
        // A reply over the size limit ends the link rather than being skipped.
        if (next == CompanionFrames::ReplyBuffer::Next::Oversized) {
            showLinkError();
            abort();
            break;
        }
        if (!replyBelongsHere()) {
            // The file that asked is closed: nothing reaches another one.
            abort();
            break;
        }
        handle(reply);
        // Handling a reply can abort the link, through stillHere() or from an event loop run by a
        // message.
        if (aborted_)
            break;
    }
    // Every way out of the loop is a break, so the flag is cleared on each; left set, it would
    // block all later replies.
    handling_ = false;
}

// Picks the handler by the reply's kind. List replies carry a plain name; item replies carry the
// request's code too, as in "02-DEBTS", which splits into "02" and "DEBTS". A kind that matches
// nothing is ignored.
void MyBranSyncer::handle(const CompanionFrames::Reply& reply) {
    const QString kind = QString::fromUtf8(reply.kind);
    // A reply shown in the import window is read into its rows first, under
    // a reading's window; Cancel there drops it whole. An item reply holding
    // a value that cannot be read is refused once that window is gone.
    auto show = [this, &reply](int dataType, int importMode, bool forSetup, bool items) {
        const QString payload = QString::fromUtf8(reply.payload);
        auto& window = CompanionSeams::instance().ShowImportWindow;
        QString refusal;
        std::optional<CompanionLists::ReplyRows> rows;
        {
            const CompanionRecords::Reading reading;
            if (items)
                refusal = CompanionLists::checkItemReply(payload);
            // Rows are read only for a reply that passed the check and when an import window is
            // there to take them; an item reply is checked even without one.
            if (refusal.isEmpty() && window && !reading.cancelled())
                rows = CompanionLists::read(payload, dataType, importMode);
            if (reading.cancelled())
                return;
        }
        // Asked again after the reading, whose window takes events in which the company may have
        // been closed.
        if (!stillHere())
            return;
        if (!refusal.isEmpty()) {
            Ui::service().message(refusal);
            return;
        }
        if (window && rows)
            window(payload, dataType, importMode, forSetup, *rows);
    };
    if (same(kind, QStringLiteral("CURRENCIES"))) {
        UpdateCurrenciesFromData(reply.payload);
    } else if (same(kind, QStringLiteral("DEBTCREDITTYPES"))) {
        show(1, -1, ForMyCompanySetup, false);
    } else if (same(kind, QStringLiteral("CLIENTCONTACTS")) || same(kind, QStringLiteral("EMPLOYEES"))) {
        show(2, -1, ForMyCompanySetup, false);
    } else {
        // value() gives empty text when there is no dash, so such a kind matches no name below.
        const QStringList parts = kind.split(QLatin1Char('-'));
        const QString code = parts.value(0);
        const QString name = parts.value(1);
        if (code == QLatin1String("02") && (same(name, QStringLiteral("DEBTS")) || same(name, QStringLiteral("PAYMENTS")))) {
            show(same(name, QStringLiteral("DEBTS")) ? 1 : 2, 2, false, true);
        } else if ((code == QLatin1String("03") || code == QLatin1String("04")) &&
                   same(name, QStringLiteral("INVOICES"))) {
            ProcessInvoiceInformation(QString::fromUtf8(reply.payload), code);
        }
    }
}
