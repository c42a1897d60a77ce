#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// What one GET brought back. Kept with the update check's name: the update
// check and the currency pages read it alike.
namespace UpdateCheck {
struct Reply {
    bool networkError = false;  // no page came back at all
    int httpStatus = 0;
    QString content;
    bool tooLarge = false;  // more than HTTPSocket::kMaxBytes came: the page is cut off
};
}  // namespace UpdateCheck

// The program's HTTP client (the update check, the currency pages): sends a
// GET without waiting and reports the page (or that none came back) as one
// reply.
class HTTPSocket : public QObject {
    Q_OBJECT
public:
    explicit HTTPSocket(QObject* parent = nullptr);
    void Get(const QUrl& url);
    // Get, giving up the reply of the previous GetLatest that is still
    // outstanding (it reports nothing), so an older page never arrives
    // after a newer one.
    void GetLatest(const QUrl& url);

    // A page that does not arrive within this time counts as none.
    static constexpr int kTimeoutMs = 30000;
    // More than this is no page these requests expect: the download stops
    // and the reply is marked tooLarge.
    static constexpr qint64 kMaxBytes = 64 * 1024;

signals:
    void PageReceived(const QUrl& url, const UpdateCheck::Reply& reply);

private:
    QNetworkReply* send(const QUrl& url);
    QNetworkAccessManager* manager_;
    QNetworkReply* latest_ = nullptr;
};
