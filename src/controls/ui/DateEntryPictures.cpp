/*
 * Loads pictures from the dateentry resource and keeps them in a hash by file name. A name that
 * fails to load is stored too, as a null pixmap, so it is not tried again.
 */
#include "controls/ui/DateEntryPictures.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QPointer>

// Kept outside any namespace, because Q_INIT_RESOURCE does not work inside one.
static void initDateEntryResources() { Q_INIT_RESOURCE(dateentry); }

namespace {

// Owned by the application object, so the pixmaps go before QApplication.
class PictureCache : public QObject {
public:
    using QObject::QObject;
    QHash<QString, QPixmap> pictures;
};

PictureCache& cache() {
    static QPointer<PictureCache> instance;
    if (!instance) {
        initDateEntryResources();
        instance = new PictureCache(QCoreApplication::instance());
    }
    return *instance;
}

}  // namespace

namespace DateEntryPictures {

const QPixmap& picture(const QString& name) {
    const QString file = name.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".png");
    auto& pictures = cache().pictures;
    auto found = pictures.find(file);
    if (found == pictures.end())
        found = pictures.insert(file, QPixmap(QStringLiteral(":/dateentry/") + file));
    // The reference points into the hash, and a later insert may move its entries: use or copy it
    // before asking for another picture.
    return found.value();
}

}  // namespace DateEntryPictures
