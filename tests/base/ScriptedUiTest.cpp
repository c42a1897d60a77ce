/*
 * Pins down how the scripted UI answers: each question takes the next queued answer, a button
 * index or a caption, and with the queue empty it gets the cancel button.
 */
#include "support/ScriptedUi.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

const QStringList kButtons{QStringLiteral("Keep"), QStringLiteral("Delete"), QStringLiteral("Cancel")};

int ask(const QString& text) {
    return Ui::service().ask(text, {}, kButtons, 0, 2);
}

TEST(ScriptedUiTest, AnswersByIndexOrByTheButtonsCaptionInQueueOrder) {
    ScriptedUi ui;
    ui.answers << 1 << QStringLiteral("Keep") << "Delete";
    EXPECT_EQ(ask(QStringLiteral("first")), 1);
    EXPECT_EQ(ask(QStringLiteral("second")), 0);
    EXPECT_EQ(ask(QStringLiteral("third")), 1);
    EXPECT_EQ(ask(QStringLiteral("unscripted")), 2);  // the cancel button
    ASSERT_EQ(ui.shown.size(), 4);
    EXPECT_EQ(ui.shown[1].buttons, kButtons);
}

TEST(ScriptedUiTest, ACaptionTheQuestionDoesNotOfferFailsTheTestAndAnswersCancel) {
    ScriptedUi ui;
    ui.answers << "Remove"
               << "Keep";
    // No button has the index -1, so the 2 below can only come from the call, even though its
    // failure is intercepted.
    int answer = -1;
    EXPECT_NONFATAL_FAILURE(answer = ask(QStringLiteral("Delete this Account?")),
                            "\"Remove\" is no button of the question \"Delete this Account?\"");
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(ask(QStringLiteral("next")), 0);  // the queue moved on
}

}  // namespace
