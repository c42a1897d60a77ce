/*
 * Pairs each text taken since start() with its value; a refused text gets the newest value whose
 * text does not begin it.
 */
#include "settings/TakenWhileTyping.h"

void TakenWhileTyping::start(const QString& value) {
    held_ = value;
    taken_.clear();
}

void TakenWhileTyping::taken(const QString& text, const QString& value) { taken_.append({text, value}); }

QString TakenWhileTyping::putBack(const QString& refused) const {
    for (auto it = taken_.crbegin(); it != taken_.crend(); ++it)
        if (!refused.startsWith(it->first))
            return it->second;
    return held_;
}
