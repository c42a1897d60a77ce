#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The release notes of the new-version window: one page fetched over the
// network and shown as Qt's rich text. It loads nothing else (no pictures,
// no style sheets, no local files); a link opens in the user's browser.
// A page that cannot be fetched leaves the view empty.
class ReleaseNotesView : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    static constexpr int kTimeoutMs = 30000;

    explicit ReleaseNotesView(QWidget* parent = nullptr);

    // Replaces whatever is shown or loading with the page at `url`.
    void load(const QUrl& url);
    QUrl page() const { return page_; }

signals:
    void finished(bool shown);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void done();

    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    QUrl page_;
};
