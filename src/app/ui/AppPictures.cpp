/*
 * Looks pictures up by name under :/app/ and keeps each result, a null pixmap for a missing file
 * included.
 */
#include "app/ui/AppPictures.h"

#include <QHash>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initAppResources() { Q_INIT_RESOURCE(app); }

namespace AppPictures {

QPixmap picture(const QString& fileName) {
    static bool loaded = (initAppResources(), true);
    (void)loaded;
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(fileName);
    if (it == cache.end())
        it = cache.insert(fileName, QPixmap(QStringLiteral(":/app/") + fileName));
    return *it;
}

}  // namespace AppPictures
