#pragma once

#include "companion/CompanionFrames.h"
#include "import/CompanionLookups.h"

#include <QLocalSocket>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace CompanionImport {
class TransactionWriter;
}

// One invoice of an invoice reply, as sent.
struct BRNInvoiceInfo {
    QString sPaid;      // "</PAID/>"
    QString sAmount;    // "</AMOUNT/>"
    QString sDateFrom;  // "</SQLDATEFROM/>"
    QString sDatePaid;  // "</SQLDATEPAID/>"
    QString sPayee;     // "</PAYEEID/>"
    QString sCurrency;  // "</CURRENCY/>"
    QString sExchange;  // "</ITEMEXCHANGE/>"
    QString sID;        // "</ID/>"
    QString sMemo;      // "</MEMO/>"
    static BRNInvoiceInfo from(const QString& record);
    bool paid() const;
};

// The link to the companion application over its local socket: writes the
// request frames, cuts the replies out of the received bytes and hands each,
// in stream order, to its handler. Nothing is written before the peer is
// known to run as this user.
class MyBranSyncer : public QObject, public CompanionLink {
    Q_OBJECT
public:
    explicit MyBranSyncer(QObject* parent = nullptr);
    ~MyBranSyncer() override;

    // ---- CompanionLink
    // Also true while a reply is being handled: a request sent meanwhile
    // (from a message the reply shows) reuses this link, which is never
    // dropped from under its own handler.
    bool IsConnected() const override;
    void DoConnect(const QString& request, bool forSetup) override;
    void abort() override;

    QString ThenToDo;
    // Received bytes not yet handled.
    CompanionFrames::ReplyBuffer BufferHere;
    bool ForMyCompanySetup = false;

    void TellGet(const QString& listName);
    void TransDirect(const QString& kind, const QString& code);
    void Event_Connected();
    void Event_DataAvailable();
    void Event_Error(QLocalSocket::LocalSocketError error);

    // The currency reply (only while the company takes its rates from here).
    void UpdateCurrenciesFromData(const QByteArray& payload);
    // The invoice reply: code "03" or "04".
    void ProcessInvoiceInformation(const QString& payload, const QString& code);
    // Writes one invoice: a new row when rowId is 0, else over that row.
    static void SaveInvoiceIntoRecord(CompanionImport::TransactionWriter& writer, const BRNInvoiceInfo& invoice,
                                      qint64 rowId, qint64 bank, qint64 receivable, qint64 income);

    QLocalSocket& socket() { return socket_; }
    // One reply cut from the stream, to its handler (the link calls it in
    // stream order, one at a time).
    void handle(const CompanionFrames::Reply& reply);

    // ---- seams
    // Where the companion listens.
    static QString& socketPath();
    // The user ID of the process at the other end of a connected socket;
    // -1 when it cannot be told.
    static std::function<qint64(qintptr descriptor)> peerUserId;
    // This process's user ID.
    static qint64 ownUserId();
    // Installs the link as the factory of Globals::MyIPC.
    static void install();

private:
    void dispatchRequest(const QString& request);
    void handleWaiting();
    void showLinkError();
    bool replyBelongsHere();
    // After a reading that took the window's events: whether the company
    // that asked is still the one open; if not, the link is dropped and the
    // reply reaches nothing.
    bool stillHere();

    QLocalSocket socket_;
    bool peerChecked_ = false;
    bool handling_ = false;
    bool errorShown_ = false;
    bool retryQueued_ = false;
    bool freeWaited_ = false;  // a wait for the user to be free is under way
    bool aborted_ = false;
    // The opening of the company the link was made for (a file followed
    // where it moved stays the same opening).
    quint64 companyOpening_ = 0;
};
