#include "controls/ui/TextRoom.h"
#include "support/Waits.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A hand-placed label with a button beside it on its row, as the windows
// place their status lines: the label takes the room its text needs, but
// never grows over the button; there it wraps inside the room it has, and
// the button still answers a click where it shows.
TEST(TextRoomTest, ALabelGrowsToItsTextButNeverOverTheButtonBesideIt) {
    TextRoom::install();
    const struct {
        const char* name;
        Qt::Alignment alignment;
        QRect label, button;
        QString text;
        bool wraps;
    } cases[] = {
        {"short, left", Qt::AlignLeft, {10, 10, 20, 40}, {300, 10, 80, 24}, QStringLiteral("Ready to import"), false},
        {"long, left", Qt::AlignLeft, {10, 10, 20, 40}, {300, 10, 80, 24},
         QStringLiteral("The number 99999999999999999999999999999 is too large. A number here can be at most "
                        "1,000,000."),
         true},
        {"long, right", Qt::AlignRight, {300, 10, 60, 40}, {10, 10, 80, 24},
         QStringLiteral("The number 99999999999999999999999999999 is too large. A number here can be at most "
                        "1,000,000."),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(420, 80);
        auto* label = new QLabel(&window);
        label->setAlignment(c.alignment | Qt::AlignTop);
        label->setGeometry(c.label);
        auto* button = new QPushButton(QStringLiteral("Next"), &window);
        button->setGeometry(c.button);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWorkDeadlineMs));
        // The message arrives while the window is up, as a refusal does.
        label->setText(c.text);
        QCoreApplication::processEvents();
        EXPECT_FALSE(label->geometry().intersects(button->geometry()))
            << label->geometry().x() << "," << label->width();
        EXPECT_EQ(window.childAt(button->geometry().center()), button);
        EXPECT_EQ(label->wordWrap(), c.wraps);
        if (!c.wraps)
            EXPECT_GE(label->width(), label->sizeHint().width()) << "the whole text shows on its line";
    }
}

}  // namespace
