/*
 * Fetches one page at a time into a byte buffer and shows it only once the whole reply has arrived
 * and passed its checks. The current reply, the buffer and the page address are shared by load(),
 * its readyRead handler and done(). Link clicks are resolved against that address and handed to
 * the platform.
 */
#include "app/ui/ReleaseNotesView.h"

#include "platform/PlatformServices.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

ReleaseNotesView::ReleaseNotesView(QWidget* parent) : QTextBrowser(parent), network_(new QNetworkAccessManager(this)) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = page_.resolved(link);
        if (target.scheme() == QLatin1String("https") || target.scheme() == QLatin1String("http"))
            Platform::services().openUrl(target);
    });
}

void ReleaseNotesView::load(const QUrl& url) {
    // abort() emits finished at once, so the old reply is disconnected first; otherwise done()
    // would run for a page nobody wants any more.
    if (QNetworkReply* earlier = reply_) {
        reply_ = nullptr;
        earlier->disconnect(this);
        earlier->abort();
        earlier->deleteLater();
    }
    clear();
    body_.clear();
    page_ = url;
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        body_ += reply_->readAll();
        // Exactly 1,048,576 bytes are accepted; one more drops the reply and reports failure
        // without reaching done().
        if (body_.size() > kMaxBytes) {
            QNetworkReply* reply = reply_;
            reply_ = nullptr;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            body_.clear();
            emit finished(false);
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &ReleaseNotesView::done);
}

void ReleaseNotesView::done() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    // Bytes may still be unread here, so the size is tested again below.
    body_ += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299 && body_.size() <= kMaxBytes;
    if (ok)
        setHtml(QString::fromUtf8(body_));
    body_.clear();
    emit finished(ok);
}

QVariant ReleaseNotesView::loadResource(int, const QUrl&) { return {}; }
