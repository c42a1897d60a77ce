#pragma once

#include "mainwindow/UpdateCheck.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// The main window's HTTP client: sends a GET without waiting and reports
// the page (or that none came back) as one reply.
class HTTPSocket : public QObject {
    Q_OBJECT
public:
    explicit HTTPSocket(QObject* parent = nullptr);
    void Get(const QUrl& url);

    // A page that does not arrive within this time counts as none.
    static constexpr int kTimeoutMs = 30000;

signals:
    void PageReceived(const QUrl& url, const UpdateCheck::Reply& reply);

private:
    QNetworkAccessManager* manager_;
};
