#include "settings/TakenWhileTyping.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A visit to a field that held "1": the values the user finished there
// (Return, or leaving with a text that reads), in order, and what a refused
// or emptied text then gives way to. Values stored while typing or erasing
// are not finished ones and never come back.
TEST(TakenWhileTyping, ARefusedOrEmptiedTextGivesWayToTheValueHeldOrLastFinished) {
    const struct {
        const char* name;
        QStringList finished;
        const char* putBack;
    } cases[] = {
        {"nothing finished: \".9\" of \".92\" erased is no choice", {}, "1"},
        {"a value finished by Return", {"0.92"}, "0.92"},
        {"a shortened value finished, then emptied", {"50", "5"}, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TakenWhileTyping trail;
        trail.start(QStringLiteral("1"));
        for (const QString& value : c.finished)
            trail.start(value);
        EXPECT_EQ(trail.held(), QString::fromLatin1(c.putBack));
    }
}

}  // namespace
