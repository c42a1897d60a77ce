#include "app/FileTypes.h"
#include "app/ui/App.h"
#include "platform/SingleInstance.h"
#include "platform/WarmStart.h"

#include <QDBusConnection>

int main(int argc, char** argv) {
    // The desktop's message bus is reached once a run, by the first window
    // shown (its accessibility) and by the menus (whether the desktop shows
    // menus of its own); on a session without a bus, reaching it starts a
    // process. Reached aside from the start, it is there when they ask.
    // Other platforms never ask for it.
    WarmStart warm(argc, argv, [] { QDBusConnection::sessionBus(); });
    FileTypes::_Initialize();
    App app(argc, argv);
    const int code = app.startUp(SingleInstance::documentsFromArguments(QCoreApplication::arguments())) ? app.exec() : 0;
    warm.finish();
    return code;
}
