/*
 * Looks texts up in an optional table, giving back the text itself when nothing matches.
 */
#include "base/localizations.h"

#include <optional>

namespace {
std::optional<QHash<QString, QString>> localstrings;
}

namespace localizations {

QString getlocalstring(const QString& text) {
    if (!localstrings)
        return text;
    const auto it = localstrings->constFind(text);
    return it == localstrings->constEnd() ? text : it.value();
}

// Keeps its own copy, so later changes to the caller's hash go unseen.
void setlocalstrings(const QHash<QString, QString>& table) { localstrings = table; }

void clearlocalstrings() { localstrings.reset(); }

}  // namespace localizations
