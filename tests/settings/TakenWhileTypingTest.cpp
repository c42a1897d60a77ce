#include "settings/TakenWhileTyping.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The texts a field showed as the user typed, each with the value stored
// from it (empty: it did not read), and the refused text it was left with.
TEST(TakenWhileTyping, ARefusedTextGivesWayToTheLastValueTakenOfItsOwn) {
    struct Step {
        const char* text;
        const char* value;
    };
    const struct {
        const char* name;
        QVector<Step> typed;
        const char* refused;
        const char* putBack;
    } cases[] = {
        {"nothing taken", {{"a", ""}, {"ab", ""}}, "abc", "1"},
        {"the starts of the refused text", {{"1", "1"}, {"1,", ""}, {"1,5", ""}}, "1,5", "1"},
        {"typed on from a value", {{".9", "0.9"}, {".92", "0.92"}, {".92a", ""}}, ".92a", "1"},
        {"a value replaced", {{".9", "0.9"}, {".92", "0.92"}, {"a", ""}, {"ab", ""}}, "ab", "0.92"},
        {"a value shortened and replaced", {{"25", "25"}, {"2", "2"}, {"", ""}, {"x", ""}}, "x9", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TakenWhileTyping trail;
        trail.start(QStringLiteral("1"));
        for (const Step& step : c.typed)
            if (*step.value)
                trail.taken(QString::fromLatin1(step.text), QString::fromLatin1(step.value));
        EXPECT_EQ(trail.putBack(QString::fromLatin1(c.refused)), QString::fromLatin1(c.putBack));
        EXPECT_EQ(trail.held(), "1");
    }
    // A new visit forgets what the last one took.
    TakenWhileTyping trail;
    trail.start(QStringLiteral("1"));
    trail.taken(QStringLiteral("7"), QStringLiteral("7"));
    trail.start(QStringLiteral("7"));
    EXPECT_EQ(trail.putBack(QStringLiteral("abc")), "7");
}

}  // namespace
