/*
 * Opens calendars from a small button beside a date field and checks which date they start on,
 * where they appear and what picking a day does to the field. Each test that opens a calendar
 * builds its own editor window, under a pinned locale and a clock fixed at 10 June 2025, 11:30.
 * The button hands the field and its text to the calendar, and the field keeps that text until a
 * day cell is clicked. Open calendars are found by searching the application's top-level widgets,
 * so those left visible must be cleared when an editor goes away.
 */
#include "ControlsTestPrinters.h"
#include "controls/CalendarGrid.h"
#include "controls/ui/CalendarSelectorDayCanvas.h"
#include "controls/ui/CanvCalendarOpener.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/WinNewCalendarSelector.h"
#include "support/Pins.h"
#include "support/Trace.h"
#include "support/ui/TopLevels.h"
#include "app/AppCore.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QList<WinNewCalendarSelector*> openCalendars() {
    QList<WinNewCalendarSelector*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<WinNewCalendarSelector*>(w); c && c->isVisible())
            found << c;
    return found;
}

// A window with a date field and its calendar button, as the editors place them.
struct EditorWindow {
    // The field and the button are children of the window but also members. Declared after it,
    // they are destroyed first and leave its child list, so the window doesn't delete them a
    // second time.
    EditorWindow() : field(&window), opener(&window) {
        window.resize(300, 100);
        field.setGeometry(10, 10, 120, 22);
        opener.move(134, 14);
        // The field's text is read at the time of the click, so later edits reach the calendar.
        opener.MouseDown = [this](int, int) {
            opener.opencalendar(&field, field.text(), false);
            return false;
        };
        window.show();
    }
    ~EditorWindow() {
        // Runs before the members are destroyed, while the field that an open calendar points to
        // still exists, and keeps calendars from leaking into the next test's count.
        deleteTopLevels([](QWidget* w) { return qobject_cast<WinNewCalendarSelector*>(w) && w->isVisible(); });
    }
    // Cells of the neighbouring months are skipped because their day numbers repeat: in March 2025
    // both cell 10 (5 March) and cell 41 (5 April) carry a 5. Gives -1 when the month has no such
    // day.
    int find(WinNewCalendarSelector* c, int day) {
        for (int i = 0; i < 42; ++i)
            if (c->CDay(i)->state != CalendarGrid::OtherMonth && c->CDay(i)->saveddate.date().day() == day)
                return i;
        return -1;
    }
    PinnedLocale locale{"en_US"};
    PinnedClock clock{2025, 6, 10, 11, 30};
    QWidget window;
    SelectAllEditField field;
    CanvCalendarOpener opener;
};

TEST(CanvCalendarOpenerTest, AnEmptyOrGarbledFieldOpensOnTodaysMonth) {
    for (const char* text : {"", "not a date"}) {
        EditorWindow editor;
        editor.field.setText(text);
        // Cleared just before opening, so the trail compared below holds only what this call
        // recorded.
        AppCore::instance().clearTraceTrail();
        WinNewCalendarSelector* c = editor.opener.opencalendar(&editor.field, editor.field.text(), false);
        ASSERT_TRUE(c) << text;
        EXPECT_EQ(recordedTrace(), (QStringList{"0001080"}));
        // Without a readable date the calendar takes the pinned moment, time included; a date read
        // from the field starts at midnight, as the next test shows.
        EXPECT_EQ(c->dateat, QDateTime(QDate(2025, 6, 10), QTime(11, 30)));
        EXPECT_EQ(c->CDay(editor.find(c, 10))->state, CalendarGrid::TodaySelected) << text;
        EXPECT_EQ(c->fieldtogoto, &editor.field);
        EXPECT_TRUE(c->isVisible());
        EXPECT_TRUE(c->isWindow());
        EXPECT_EQ(c->windowType(), Qt::Tool);
        EXPECT_EQ(editor.field.text(), text);
    }
}

TEST(CanvCalendarOpenerTest, PickingADayOfTheFieldsMonthSetsTheField) {
    EditorWindow editor;
    editor.field.setText("3/20/2024");
    QTest::mouseClick(&editor.opener, Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_EQ(openCalendars().size(), 1);
    WinNewCalendarSelector* c = openCalendars().first();
    EXPECT_EQ(c->dateat, QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
    EXPECT_EQ(c->selecteddate, c->dateat);
    EXPECT_EQ(c->CDay(editor.find(c, 20))->state, CalendarGrid::Selected);
    EXPECT_EQ(editor.field.text(), "3/20/2024");  // unchanged until a day is picked

    // Picking a day may delete the calendar, so a guarded pointer is needed to ask about it
    // afterwards.
    QPointer<WinNewCalendarSelector> calendar = c;
    QTest::mouseClick(c->CDay(editor.find(c, 5)), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(editor.field.text(), "3/5/2024");
    EXPECT_FALSE(calendar && calendar->isVisible());
}

TEST(CanvCalendarOpenerTest, EachClickOpensANewCalendarAndADisabledOpenerNone) {
    EditorWindow editor;
    QTest::mouseClick(&editor.opener, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(&editor.opener, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(openCalendars().size(), 2);

    editor.opener.setEnabled(false);
    // A disabled opener refuses a direct call too, not just the mouse.
    EXPECT_EQ(editor.opener.opencalendar(&editor.field, "", false), nullptr);
    EXPECT_EQ(openCalendars().size(), 2);
}

TEST(CanvCalendarOpenerTest, TheCalendarStaysOnTheScreenUnderThePointer) {
    const QRect screen(0, 0, 1024, 768);
    const QSize size(250, 269);
    // The corner goes 5 px up and left of the pointer, then is pulled back from the right and
    // bottom edges. At (924, 668) it would be (919, 663), and 919 + 250 passes 1024, so x becomes
    // 774; likewise y becomes 499. Near the top left nothing is pulled back, so (2, 3) gives (-3,
    // -2).
    EXPECT_EQ(CalendarGrid::placement(QPoint(300, 200), screen, size), QPoint(295, 195));
    EXPECT_EQ(CalendarGrid::placement(QPoint(1024 - 100, 768 - 100), screen, size), QPoint(1024 - 250, 768 - 269));
    EXPECT_EQ(CalendarGrid::placement(QPoint(2, 3), screen, size), QPoint(-3, -2));
    // A second screen to the right keeps its own edges.
    const QRect second(1024, 0, 1280, 1024);
    EXPECT_EQ(CalendarGrid::placement(QPoint(2200, 900), second, size), QPoint(2304 - 250, 1024 - 269));

    EditorWindow editor;
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    // A hundred pixels from both edges is less than the calendar's 250 by 269, so both directions
    // have to be corrected.
    QCursor::setPos(area.right() - 100, area.bottom() - 100);
    if (QCursor::pos() != QPoint(area.right() - 100, area.bottom() - 100))
        GTEST_SKIP() << "the platform does not move the pointer";
    editor.field.setText("3/1/2025");  // March 2025 shows six rows: 269 high
    WinNewCalendarSelector* c = editor.opener.opencalendar(&editor.field, editor.field.text(), false);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->height(), 269);
    EXPECT_EQ(c->geometry().topLeft(), QPoint(area.x() + area.width() - 250, area.y() + area.height() - 269));
}

TEST(CanvCalendarOpenerTest, ShowsItsIcon) {
    CanvCalendarOpener opener;
    opener.ensureOpened();
    EXPECT_EQ(opener.backdrop().size(), QSize(13, 13));
    EXPECT_EQ(opener.size(), QSize(13, 13));
    // With NoFocus a click on the button leaves the keyboard focus where it was.
    EXPECT_EQ(opener.focusPolicy(), Qt::NoFocus);
}

}  // namespace
