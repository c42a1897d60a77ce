#include "base/HTTPSocket.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

HTTPSocket::HTTPSocket(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

void HTTPSocket::Get(const QUrl& url) {
    send(url);
}

void HTTPSocket::GetLatest(const QUrl& url) {
    if (QNetworkReply* previous = latest_) {
        latest_ = nullptr;
        // Disconnected first: a reply given up reports nothing.
        disconnect(previous, nullptr, this, nullptr);
        previous->abort();
        previous->deleteLater();
    }
    latest_ = send(url);
}

QNetworkReply* HTTPSocket::send(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = manager_->get(request);
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, tooLarge](qint64 received, qint64) {
        if (received <= kMaxBytes || *tooLarge)
            return;
        *tooLarge = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, tooLarge] {
        reply->deleteLater();
        if (latest_ == reply)
            latest_ = nullptr;
        UpdateCheck::Reply out;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        out.httpStatus = status.isValid() ? status.toInt() : 0;
        // An error status still carries a page; only a missing page is a
        // network failure.
        out.networkError = !status.isValid();
        out.tooLarge = *tooLarge || reply->bytesAvailable() > kMaxBytes;
        // An update reply is a few bytes; a huge one is not an answer.
        out.content = QString::fromUtf8(reply->read(kMaxBytes));
        emit PageReceived(url, out);
    });
    return reply;
}
