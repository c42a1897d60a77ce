/*
 * Reads a stored frame text into a rectangle, brings that rectangle back onto a screen when
 * needed, and turns a frame into text again. Parsing and placement are separate steps, so
 * parseFrameText can return a rectangle that lies off every screen until placeOnScreen has seen
 * it. The full-screen memory belongs to the caller and is passed in by reference.
 */
#include "mainwindow/MainWindowFrame.h"

#include "platform/NativeStyling.h"

#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace MainWindowFrame {

int readWhole(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d+)"));
    const auto m = number.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const qlonglong magnitude = m.captured(2).toLongLong(&ok);
    // A frame beyond the int range is as meaningless as no frame; hold it
    // at the range's ends rather than wrapping.
    constexpr qlonglong kMax = std::numeric_limits<int>::max();
    // The pattern guarantees digits, so a failed conversion means the number is too large even for
    // 64 bits. Holding the magnitude before the sign is applied makes the low end -2147483647,
    // which always fits an int.
    const qlonglong held = (!ok || magnitude > kMax) ? kMax : magnitude;
    return static_cast<int>(m.captured(1) == QLatin1String("-") ? -held : held);
}

std::optional<QRect> parseFrameText(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    const QStringList fields = text.split(QLatin1Char(','));
    // "10,20" gives a frame at 10,20 with size 0 by 0; fields after the fourth are ignored.
    auto field = [&fields](int i) { return i < fields.size() ? readWhole(fields.at(i)) : 0; };
    return QRect(field(0), field(1), field(2), field(3));
}

QRect placeOnScreen(QRect frame, const QList<QRect>& screens) {
    QList<QRect> known;
    for (const QRect& screen : screens)
        if (!screen.isEmpty())
            known << screen;
    if (known.isEmpty())
        return frame;
    // A rectangle of zero size intersects nothing, so the tests use a copy at least 1 by 1; the
    // frame returned keeps its own size.
    const QRect probe(frame.topLeft(), frame.size().expandedTo(QSize(1, 1)));
    for (const QRect& screen : std::as_const(known))
        if (screen.intersects(probe))
            return frame;
    const QRect& primary = known.first();
    // With a single 1440 by 900 screen at 0,0, an 800 by 600 frame at 3000,100 misses only
    // horizontally and ends at 200,100.
    if (probe.right() < primary.left() || primary.right() < probe.left())
        frame.moveLeft(primary.left() + kPullBackOffset);
    if (probe.bottom() < primary.top() || primary.bottom() < probe.top())
        frame.moveTop(primary.top() + kPullBackOffset);
    return frame;
}

QString frameText(const QRect& frame) {
    return QStringLiteral("%1,%2,%3,%4").arg(frame.left()).arg(frame.top()).arg(frame.width()).arg(frame.height());
}

bool shouldSaveFrame(bool hasFinishedInitialOpen, bool fullScreen) { return hasFinishedInitialOpen && !fullScreen; }

bool recordFullScreen(bool fullScreen, bool hasFinishedInitialOpen, bool& wasFullScreen) {
    // Until the open has finished the remembered state stays untouched, so early resizes can't
    // overwrite it.
    if (!hasFinishedInitialOpen || wasFullScreen == fullScreen)
        return false;
    wasFullScreen = fullScreen;
    return true;
}

void MakeCocoaTransparent(NativeStyling& styling, QObject* window, int width, int height) {
    styling.addFullSizeContentFlag(window);
    const std::optional<int> version = styling.systemMinorVersion();
    if (!version)
        return;
    if (*version >= kCurrentStyleThreshold) {
        styling.addTranslucentBackdrop(window, width, height);
        styling.setTitlebarTransparent(window);
    } else {
        styling.hideNativeToolbar(window);
    }
}

}  // namespace MainWindowFrame
