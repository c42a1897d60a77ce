#pragma once

#include <QByteArray>
#include <QString>

// The companion protocol's frames: the requests written, and the replies cut
// out of the received bytes.
namespace CompanionFrames {

// The largest reply kept: a longer one, whole or still incomplete, is
// dropped with the link.
inline constexpr qsizetype kMaxReplyBytes = 16 * 1024 * 1024;

QByteArray listRequest(const QString& name);
// code "02".."04"; kind "DEBTS", "PAYMENTS" or "INVOICES" (else empty).
QByteArray itemRequest(const QString& code, const QString& kind, const QString& since);

struct Reply {
    QByteArray kind;
    QByteArray payload;
};

// Received bytes not yet handled. A reply is cut from raw bytes; what
// follows its closing tag stays for the next one.
class ReplyBuffer {
public:
    enum class Next { None, Reply, Oversized };
    void append(const QByteArray& bytes) { bytes_.append(bytes); }
    // The next whole reply, if there is one; Oversized when the reply (or the
    // unfinished one) passes kMaxReplyBytes, after which the buffer is empty.
    Next take(Reply& reply);
    const QByteArray& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

private:
    QByteArray bytes_;
};

}  // namespace CompanionFrames
