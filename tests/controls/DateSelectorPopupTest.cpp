/*
 * Drives the date pop-up the way a window does: it hands over two edit fields in Open, changes the
 * selected row and reads what the fields then hold. The clock and the locale are pinned where
 * dates are written, because both decide the text. The tests also cover that opening alone writes
 * nothing, that written dates parse back to the same days, and that the pop-up works with no
 * fields.
 */
#include "ControlsTestPrinters.h"
#include "app/AppCore.h"
#include "controls/DateRangePresets.h"
#include "controls/ui/DateSelectorPopup.h"
#include "controls/ui/SelectAllEditField.h"
#include "format/ModDataDoers.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"
#include "support/Trace.h"

#include <gtest/gtest.h>

namespace {

// A window's share: the two date fields, handed over in the pop-up's Open.
struct ReportWindow {
    // Open has to be assigned before ensureOpened, which is the point where the fields are handed
    // over. The handler captures this, so a ReportWindow must stay where it was built and not be
    // copied.
    ReportWindow() {
        popup.Open = [this] {
            popup.mydatefromfield = &datefromfield;
            popup.mydatetofield = &datetofield;
        };
        popup.ensureOpened();
    }
    SelectAllEditField datefromfield;
    SelectAllEditField datetofield;
    // Declared after the two fields, so it is destroyed before them and its pointers to them do
    // not outlive their targets.
    DateSelectorPopup popup;
};

TEST(DateSelectorPopupTest, OpeningWritesNothing) {
    AppCore::instance().clearTraceTrail();
    ReportWindow window;
    EXPECT_EQ(window.popup.count(), 18);
    EXPECT_EQ(window.popup.currentIndex(), 0);
    EXPECT_EQ(window.datefromfield.text(), "");
    EXPECT_EQ(window.datetofield.text(), "");
    // This code is traced when a chosen range is written, as the next test shows, so its absence
    // means that the first row was selected without a write.
    EXPECT_FALSE(recordedTrace().contains("00501-0029"));
}

TEST(DateSelectorPopupTest, ChoosingARangeWritesBothFieldsAsShortDates) {
    TempCompanyFile file;
    PinnedLocale locale("en_US");
    // 10 February of a leap year, so This Month has to end on the 29th.
    PinnedClock clock(2024, 2, 10, 18, 45);
    ReportWindow window;
    // Cleared after the window is built, so the trace compared below holds just the entries of the
    // change.
    AppCore::instance().clearTraceTrail();
    window.popup.setCurrentIndex(DateRangePresets::ThisMonth);
    EXPECT_EQ(window.datefromfield.text(), "2/1/2024");
    EXPECT_EQ(window.datetofield.text(), "2/29/2024");
    EXPECT_EQ(recordedTrace(), (QStringList{"0001187", "00501-0029"}));

    window.popup.setCurrentIndex(DateRangePresets::AllDates);
    EXPECT_EQ(window.datefromfield.text(), "");
    EXPECT_EQ(window.datetofield.text(), "");
    // Custom leaves the fields as they are, and here they are still empty from All Dates.
    window.popup.setCurrentIndex(DateRangePresets::Custom);
    EXPECT_EQ(window.datefromfield.text(), "");
    EXPECT_EQ(window.datetofield.text(), "");

    // Typed dates stay when the window moves the pop-up to Custom.
    window.popup.setCurrentIndex(DateRangePresets::Yesterday);
    window.datefromfield.setText("1/5/2024");
    window.popup.setCurrentIndex(DateRangePresets::Custom);
    EXPECT_EQ(window.datefromfield.text(), "1/5/2024");
    // Yesterday of the pinned 10 February; the typed date replaced just the first field.
    EXPECT_EQ(window.datetofield.text(), "2/9/2024");
}

TEST(DateSelectorPopupTest, WrittenDatesReadBackAsTheSameDayInEveryLocale) {
    TempCompanyFile file;
    PinnedClock clock(2025, 3, 15);
    // Locales whose own short format has a two-digit year among them.
    for (const char* name : {"en_US", "de_DE", "en_GB", "fr_FR", "ja_JP"}) {
        // Pinned before the window is made and released at the end of each turn, so writing and
        // parsing share one locale.
        PinnedLocale locale(name);
        ReportWindow window;
        window.popup.setCurrentIndex(DateRangePresets::LastCalendarYear);
        QDateTime from, to;
        // Reads the text back with the program's own parser; on failure the dates below would mean
        // nothing, hence the ASSERT.
        ASSERT_TRUE(ModDataDoers::parsedateb(window.datefromfield.text(), from, false)) << name;
        ASSERT_TRUE(ModDataDoers::parsedateb(window.datetofield.text(), to, false)) << name;
        EXPECT_EQ(from.date(), QDate(2024, 1, 1)) << name;
        EXPECT_EQ(to.date(), QDate(2024, 12, 31)) << name;
        // Asks for all four digits of the year, since two would leave the century to the parser.
        EXPECT_TRUE(window.datefromfield.text().contains("2024")) << name;
    }
}

TEST(DateSelectorPopupTest, WithoutFieldsAChangeWritesNowhere) {
    PinnedClock clock(2025, 3, 15);
    // No Open handler is set, so the pop-up is never given any fields.
    DateSelectorPopup popup;
    popup.ensureOpened();
    popup.setCurrentIndex(DateRangePresets::Today);  // must not crash
    EXPECT_EQ(popup.currentIndex(), DateRangePresets::Today);
}

}  // namespace
