/*
 * Hands out the installed window service, or an empty default, and closes its windows back to
 * front.
 */
#include "base/WindowService.h"

#include <QPointer>

namespace {

NoWindows noWindows;
WindowService* current = nullptr;
int closingAllDepth = 0;

}  // namespace

namespace Windows {

WindowService& service() { return current ? *current : noWindows; }

void install(WindowService* service) { current = service; }

void closeAllLastToFirst(const QObject* keep) {
    struct Closing {
        // Counted, so a nested call ending leaves closingAll() true for the outer one.
        Closing() { ++closingAllDepth; }
        ~Closing() { --closingAllDepth; }
    } closing;
    // A window may take others with it when it closes.
    QList<QPointer<QObject>> windows;
    for (QObject* window : service().frontToBack())
        windows << window;
    // Rearmost first; a window deleted meanwhile reads null here and is skipped.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (*it && *it != keep)
            service().close(*it);
}

bool closingAll() { return closingAllDepth > 0; }

void checkclosecalendarwindows() {}

}  // namespace Windows
