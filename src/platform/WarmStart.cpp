#include "platform/WarmStart.h"

#include <QByteArray>
#include <QFile>
#include <QLibraryInfo>
#include <QString>
#include <QThread>

#include <dlfcn.h>

#include <cstring>

namespace {

QByteArray platformAsked(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return QByteArray(argv[i + 1]);
    return qgetenv("QT_QPA_PLATFORM");
}

void readFontConfiguration() {
    // Through the library the platform already loaded, so nothing is linked
    // for it and a platform without it simply skips this.
    using Init = int (*)();
    if (auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit")))
        init();
}

void loadXPlatform(const QByteArray& plugin) {
    // The handle is kept, so the application's own load of the same file
    // finds it linked. A plugin that cannot be loaded here is reported by
    // the application when it tries.
    dlopen(plugin.constData(), RTLD_NOW | RTLD_LOCAL);
}

// Whether the application will take the X platform, from what it reads
// itself: the -platform argument, QT_QPA_PLATFORM, the session's type and
// DISPLAY.
bool xcbExpected(int argc, char** argv) {
    const QByteArray asked = platformAsked(argc, argv);
    if (!asked.isEmpty())
        return asked.startsWith("xcb");
    if (qgetenv("XDG_SESSION_TYPE") == "wayland")
        return false;
    return !qgetenv("DISPLAY").isEmpty();
}

}  // namespace

WarmStart::WarmStart(int argc, char** argv, void (*alsoUnderX)()) {
    // Qt takes the first thread that asks for its own thread data as the
    // main one; asked here, that is this one, whatever the other threads
    // make before the application object exists.
    QThread::currentThread();
    fonts_ = std::thread(readFontConfiguration);
    if (xcbExpected(argc, argv)) {
        // Looked up here: the library's settings are read again, unguarded,
        // once the application object exists, which may be by the time the
        // thread runs.
        const QByteArray plugin = QFile::encodeName(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                                    QStringLiteral("/platforms/libqxcb.so"));
        platform_ = std::thread(loadXPlatform, plugin);
        if (alsoUnderX)
            alsoUnderX_ = std::thread(alsoUnderX);
    }
}

WarmStart::~WarmStart() { finish(); }

void WarmStart::finish() {
    for (std::thread* thread : {&fonts_, &platform_, &alsoUnderX_})
        if (thread->joinable())
            thread->join();
}
