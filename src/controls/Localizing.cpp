/*
 * Looks up control texts with a trailing colon set aside and centres windows.
 */
#include "controls/Localizing.h"

#include "base/localizations.h"

namespace Localizing {

QString colonRule(const QString& text) {
    if (text.endsWith(QLatin1Char(':')))
        return localizations::getlocalstring(text.left(text.size() - 1)) + QLatin1Char(':');
    return localizations::getlocalstring(text);
}

int centeredStart(int screenExtent, int windowExtent) {
    // Halving as doubles matters: 4 and 3 give 0, integer halves 1.
    return static_cast<int>(screenExtent / 2.0 - windowExtent / 2.0);
}

}  // namespace Localizing
