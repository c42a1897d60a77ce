#include "companion/CompanionFrames.h"

namespace CompanionFrames {

namespace {
const QByteArray kTag("<BRNDO>");
}

QByteArray listRequest(const QString& name) {
    return QByteArray("<TYMDO>00001<TYMDO>") + name.toUtf8() + QByteArray("<TYMDO>");
}

QByteArray itemRequest(const QString& code, const QString& kind, const QString& since) {
    QByteArray middle;
    if (kind.compare(QLatin1String("DEBTS"), Qt::CaseInsensitive) == 0)
        middle = "---DEBTS---";
    else if (kind.compare(QLatin1String("PAYMENTS"), Qt::CaseInsensitive) == 0)
        middle = "---PAYMENTS---";
    else if (kind.compare(QLatin1String("INVOICES"), Qt::CaseInsensitive) == 0)
        middle = "---INVOICES---";
    else
        return QByteArray();
    return QByteArray("<TYMDO>00002<TYMDO>") + code.toUtf8() + middle + since.toUtf8() + QByteArray("<TYMDO>");
}

ReplyBuffer::Next ReplyBuffer::take(Reply& reply) {
    const qsizetype open = bytes_.indexOf(kTag);
    if (open < 0) {
        // Only bytes before a reply: nothing of them is ever read, except a
        // tag split at the end of the read.
        if (bytes_.size() > kTag.size())
            bytes_.remove(0, bytes_.size() - (kTag.size() - 1));
        return Next::None;
    }
    if (open > 0)
        bytes_.remove(0, open);
    const qsizetype second = bytes_.indexOf(kTag, kTag.size());
    const qsizetype third = second < 0 ? -1 : bytes_.indexOf(kTag, second + kTag.size());
    if (third < 0) {
        if (bytes_.size() > kMaxReplyBytes) {
            bytes_.clear();
            return Next::Oversized;
        }
        return Next::None;
    }
    const qsizetype end = third + kTag.size();
    if (end > kMaxReplyBytes) {
        bytes_.clear();
        return Next::Oversized;
    }
    reply.kind = bytes_.mid(kTag.size(), second - kTag.size());
    reply.payload = bytes_.mid(second + kTag.size(), third - second - kTag.size());
    // The closing tag of this reply may be the opening tag of the next
    // ("<BRNDO><BRNDO>"): everything after it is kept, from the next tag on.
    bytes_.remove(0, end);
    return Next::Reply;
}

}  // namespace CompanionFrames
