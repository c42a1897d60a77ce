#include "mainwindow/HTTPSocket.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

HTTPSocket::HTTPSocket(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

void HTTPSocket::Get(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = manager_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        UpdateCheck::Reply out;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        out.httpStatus = status.isValid() ? status.toInt() : 0;
        // An error status still carries a page; only a missing page is a
        // network failure.
        out.networkError = !status.isValid();
        // An update reply is a few bytes; a huge one is not an answer.
        out.content = QString::fromUtf8(reply->read(64 * 1024));
        emit PageReceived(url, out);
    });
}
