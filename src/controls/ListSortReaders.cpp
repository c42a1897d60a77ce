#include "controls/ListSortReaders.h"

#include "app/UserLocale.h"

// Stand-ins until the formatting module's readers are merged.
namespace ListSortReaders {

bool readDate(const QString& text, QDateTime& date) {
    const QLocale locale = UserLocale::get();
    QDate d = locale.toDate(text.trimmed(), QLocale::ShortFormat);
    if (!d.isValid())
        return false;
    date = QDateTime(d, QTime(0, 0));
    return true;
}

double readNumber(const QString& text) { return UserLocale::get().toDouble(text.trimmed()); }

}  // namespace ListSortReaders
