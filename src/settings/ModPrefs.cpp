#include "settings/ModPrefs.h"

namespace ModPrefs {
QVector<QColor> AccountColors;
}  // namespace ModPrefs
