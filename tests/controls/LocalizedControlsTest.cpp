/*
 * Exercises the localized controls against a small lookup table that the fixture installs before
 * each test and clears afterwards. The tests build the controls without a parent window, give them
 * texts and call ensureOpened directly, then compare what the Open handler saw with what the
 * control holds afterwards. The order differs by control: buttons, boxes and popups translate
 * first and then raise Open, while labels and list boxes raise Open first and translate what it
 * leaves behind. Some tests also compare the trace entries that opening records.
 */
#include "support/Trace.h"
#include "ControlsTestPrinters.h"
#include "app/AppCore.h"
#include "base/localizations.h"
#include "controls/Localizing.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/LocalizedListBox.h"

#include <gtest/gtest.h>

namespace {

// A lookup table that visibly changes the texts it knows.
class LocalizedControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "Late:" is a decoy. A lookup of the whole text would give "wrong", while the text
        // without its colon, "Late", has no entry and so stays as it was.
        localizations::setlocalstrings({{"Name", "NAME"},
                                        {"", "EMPTY"},
                                        {"Save", "SAVE"},
                                        {"Cash", "CASH"},
                                        {"Bank", "BANK"},
                                        {"Date", "DATE"},
                                        {"Amount", "AMOUNT"},
                                        {"Later", "LATER"},
                                        {"Late:", "wrong"}});
        // The trail belongs to the one AppCore instance that the tests share, so entries from an
        // earlier test would otherwise turn up in recordedTrace().
        AppCore::instance().clearTraceTrail();
    }
    // The table is global, and entries left in it would translate texts in later tests.
    void TearDown() override { localizations::clearlocalstrings(); }
};

TEST_F(LocalizedControlsTest, ColonRuleKeepsATrailingColonOutsideTheLookup) {
    struct Case {
        QString text;
        QString expected;
    } cases[] = {
        {"Name:", "NAME:"}, {"Name", "NAME"}, {":", "EMPTY:"}, {"Unknown:", "Unknown:"},
        {"Late:", "Late:"},  // only the text without its colon is looked up
        {"Name::", "Name::"},
    };
    // One colon at most is set aside: "Name:" looks up "Name" and becomes "NAME" plus ":", but
    // "Name::" looks up "Name:", finds nothing and comes back whole.
    for (const Case& c : cases)
        EXPECT_EQ(Localizing::colonRule(c.text), c.expected) << c.text.toStdString();

    localizations::clearlocalstrings();
    EXPECT_EQ(Localizing::colonRule(""), "");
    EXPECT_EQ(Localizing::colonRule(":"), ":");
}

TEST_F(LocalizedControlsTest, CaptionControlsLookUpBeforeTheOwnersOpenSeesThem) {
    LocalizedPushButton push("Save");
    LocalizedCheckBox check("Cash");
    LocalizedRadioButton radio("Bank");
    LocalizedGroupBox group("Amount");
    LocalizedBevelButton bevel;
    bevel.setText("Date");
    QStringList seen;
    push.Open = [&] { seen << push.text(); };
    check.Open = [&] { seen << check.text(); };
    radio.Open = [&] { seen << radio.text(); };
    group.Open = [&] { seen << group.title(); };
    bevel.Open = [&] { seen << bevel.text(); };
    // ensureOpened opens a control without showing it. The order of this list is also the order
    // expected in both seen and the trace.
    for (OpensOnce* c : std::initializer_list<OpensOnce*>{&push, &check, &radio, &group, &bevel})
        c->ensureOpened();
    EXPECT_EQ(seen, (QStringList{"SAVE", "CASH", "BANK", "AMOUNT", "DATE"}));
    EXPECT_EQ(recordedTrace(),
              (QStringList{"0001183", "0001189", "0001194", "0001193", "0001184"}));

    // Open runs once, however often the control is shown.
    push.ensureOpened();
    // Showing is another way to open a control, so it must notice that ensureOpened has already
    // run; a second Open would make six entries.
    push.show();
    EXPECT_EQ(seen.size(), 5);
}

TEST_F(LocalizedControlsTest, LabelRaisesOpenFirstSoTextSetThereIsLookedUp) {
    LocalizedStaticText label("Bank:");
    QString seenInOpen;
    label.Open = [&] {
        // Still the raw text here, unlike the caption controls above, because the label translates
        // only after this handler returns.
        seenInOpen = label.text();
        label.setText("Name:");
    };
    label.ensureOpened();
    EXPECT_EQ(seenInOpen, "Bank:");
    EXPECT_EQ(label.text(), "NAME:");
    EXPECT_EQ(recordedTrace(), QStringList{"0001185"});

    LocalizedStaticText manual("Name:");
    // DoManual switches off the lookup at opening only; SetText still translates the text it is
    // given.
    manual.DoManual = true;
    manual.ensureOpened();
    EXPECT_EQ(manual.text(), "Name:");
    manual.SetText("Cash:");
    EXPECT_EQ(manual.text(), "CASH:");

    LocalizedStaticText empty;
    // The fixture's table has an entry for the empty text, so it is cleared before checking that a
    // label without text stays blank.
    localizations::clearlocalstrings();
    empty.ensureOpened();
    EXPECT_EQ(empty.text(), "");
}

TEST_F(LocalizedControlsTest, PopupLooksUpRowsKeepingSelectionWithoutChange) {
    LocalizedPopupMenu popup;
    popup.addItems({"Cash", "Bank", "Name"});
    popup.setItemData(1, 42);
    popup.setCurrentIndex(2);
    int changes = 0;
    // Neither a row nor the -1 of no selection, so the value 2 below proves that the handler ran.
    int indexInOpen = -2;
    // Attached after the selection was made, so only changes raised by opening itself would be
    // counted.
    popup.Change = [&] { ++changes; };
    popup.Open = [&] { indexInOpen = popup.currentIndex(); };
    popup.ensureOpened();
    EXPECT_EQ(indexInOpen, 2);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(popup.itemText(0), "CASH");
    EXPECT_EQ(popup.itemText(1), "BANK");
    EXPECT_EQ(popup.itemText(2), "NAME");
    EXPECT_EQ(popup.itemData(1).toInt(), 42);
    EXPECT_FALSE(popup.localizing);

    // After open, selections raise Change as usual.
    popup.setCurrentIndex(0);
    EXPECT_EQ(changes, 1);
}

TEST_F(LocalizedControlsTest, PopupSelectionMadeInOpenRaisesChange) {
    LocalizedPopupMenu popup;
    popup.addItems({"Cash", "Bank"});
    // Starts from no selection, before Change is attached, so the single change counted comes from
    // the handler's move to row 1.
    popup.setCurrentIndex(-1);
    int changes = 0;
    popup.Change = [&] { ++changes; };
    popup.Open = [&] { popup.setCurrentIndex(1); };
    popup.ensureOpened();
    EXPECT_EQ(changes, 1);

    LocalizedPopupMenu empty;
    bool opened = false;
    // Shares the counter with the popup above, which is why 1, not 0, means that no change was
    // raised.
    empty.Change = [&] { ++changes; };
    empty.Open = [&] { opened = true; };
    empty.ensureOpened();
    EXPECT_TRUE(opened);
    EXPECT_EQ(empty.currentIndex(), -1);
    EXPECT_EQ(changes, 1);
}

TEST_F(LocalizedControlsTest, ListBoxLooksUpHeadingsAfterOpenUnlessManual) {
    LocalizedListBox list;
    list.setColumnCount(2);
    list.setHeading(0, "Date");
    QString seenInOpen;
    list.Open = [&] {
        seenInOpen = list.Heading(0);
        // Column 1 gets its heading only now and still ends up as "AMOUNT", which shows that the
        // headings are translated after Open.
        list.setHeading(1, "Amount");
    };
    list.ensureOpened();
    EXPECT_EQ(seenInOpen, "Date");
    EXPECT_EQ(list.Heading(0), "DATE");
    EXPECT_EQ(list.Heading(1), "AMOUNT");

    LocalizedListBox manual;
    manual.domanual = true;
    manual.setHeading(0, "Date");
    manual.ensureOpened();
    EXPECT_EQ(manual.Heading(0), "Date");

    LocalizedListBox none;
    // With no columns there is no heading to translate, yet Open must still be raised.
    none.setColumnCount(0);
    bool opened = false;
    none.Open = [&] { opened = true; };
    none.ensureOpened();
    EXPECT_TRUE(opened);
}

}  // namespace
