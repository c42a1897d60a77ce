/*
 * Loads pictures from the program's built-in resources and caches them by name.
 */
#include "controls/ui/MainWindowPictures.h"

#include <QHash>

// Stays outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initMainWindowResources() { Q_INIT_RESOURCE(mainwindow); }

namespace MainWindowPictures {

QPixmap picture(const QString& name) {
    static bool loaded = (initMainWindowResources(), true);
    (void)loaded;
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, QPixmap(QStringLiteral(":/mainwindow/%1.png").arg(name)));
    return *it;
}

QPixmap halfSize(const QString& name) {
    QPixmap p = picture(name);
    // Changes only this copy; the cached pixmap keeps its own ratio.
    p.setDevicePixelRatio(2.0);
    return p;
}

}  // namespace MainWindowPictures
