/*
 * Checks the text layer under the import with plain strings and bytes, without a company file or a
 * link. One half cuts numbered entries and tagged fields out of a payload and reads numbers and
 * dates from them. The other builds request frames and cuts replies from a byte stream, where
 * bytes are appended as they arrive and take() is asked after each piece whether a whole reply is
 * there.
 */
#include "companion/CompanionFrames.h"
#include "companion/CompanionRecords.h"
#include "support/Pins.h"

#include <gtest/gtest.h>

using CompanionFrames::ReplyBuffer;

TEST(CompanionRecords, NumberedEntriesStopAtTheFirstGapAndNeverConfuseTens) {
    struct Case {
        const char* text;
        QStringList entries;
    };
    // Entries are found by number, not by position: with 0, 10, 1 in the text, 0 and 1 are
    // returned and the search for 2 ends the list. A text that starts at 1 gives nothing.
    const Case cases[] = {
        {"<DCTYPE0>a<DCTYPE0><DCTYPE1>b<DCTYPE1><DCTYPE3>d<DCTYPE3>", {"a", "b"}},
        // "<DCTYPE1>" is no prefix of "<DCTYPE10>".
        {"<DCTYPE0>a<DCTYPE0><DCTYPE10>j<DCTYPE10><DCTYPE1>b<DCTYPE1>", {"a", "b"}},
        // A head that occurs once runs to the end of the text.
        {"<DCTYPE0>a<DCTYPE1>b", {"a<DCTYPE1>b", "b"}},
        {"", {}},
        {"<DCTYPE1>b<DCTYPE1>", {}},
        {"<DCTYPE>x<DCTYPE0x>y", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompanionRecords::numberedEntries(QString::fromUtf8(c.text), QStringLiteral("<DCTYPE")), c.entries)
            << c.text;
}

TEST(CompanionRecords, FieldsStandBetweenTwoCopiesOfTheirTag) {
    struct Case {
        const char* record;
        const char* value;
    };
    // The value ends at the second copy of the tag, or at the end of the record if there is none.
    // An absent field and an empty one both read as an empty string, so a caller cannot tell them
    // apart by the value.
    const Case cases[] = {
        {"</ID/>CL1</ID/></FirstName/>Ann</FirstName/>", "CL1"},
        {"</FirstName/>Ann</FirstName/></ID/>CL1</ID/>", "CL1"},
        {"</FirstName/>Ann</FirstName/></ID/>CL1", "CL1"},
        {"</FirstName/>Ann</FirstName/>", ""},
        {"</ID/></ID/>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompanionRecords::field(QString::fromUtf8(c.record), QStringLiteral("</ID/>")),
                  QString::fromUtf8(c.value))
            << c.record;
}

TEST(CompanionRecords, NumbersReadWholeInTheUserLocaleOrTheCLocale) {
    // German uses the comma for decimals and the point for grouping, which makes the two readings
    // differ: 125,50 is read by the locale, 125.50 by the C locale, and both give 125.5.
    PinnedLocale locale("de_DE");
    struct Case {
        const char* text;
        double value;
        bool ok;
    };
    // Empty text is a valid 0. Trailing letters or brackets fail the whole value instead of giving
    // the digits before them.
    const Case cases[] = {
        {"", 0, true},        {"125,50", 125.5, true}, {"125.50", 125.5, true},
        {"-40", -40, true},   {"1.250,5", 1250.5, true}, {"7.25abc", 0, false},
        {"(12)", 0, false},   {"abc", 0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a call that leaves the flag untouched
        // fails.
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(CompanionRecords::number(QString::fromUtf8(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // Years from 1900 to 2099 are read as written, far ahead as well.
    EXPECT_EQ(CompanionRecords::sqlDate(QStringLiteral("2012-01-15")), QDate(2012, 1, 15));
    EXPECT_EQ(CompanionRecords::sqlDate(QStringLiteral("2040-06-30")), QDate(2040, 6, 30));
    EXPECT_EQ(CompanionRecords::sqlDate(QStringLiteral("2099-12-31")), QDate(2099, 12, 31));
    // A placeholder or a year outside them is no day an entry is meant for:
    // the reply is refused as one with a date that cannot be read.
    for (const char* bad : {"2012-1-15", "15.01.2012", "2012-02-30", "2012-01-15 10:00:00", "", "9999-12-31",
                            "1899-12-31", "2100-01-01"})
        EXPECT_FALSE(CompanionRecords::sqlDate(QString::fromLatin1(bad)).isValid()) << bad;
}

TEST(CompanionFrames, RequestFramesByteForByte) {
    EXPECT_EQ(CompanionFrames::listRequest(QStringLiteral("CURRENCIES")),
              QByteArray("<TYMDO>00001<TYMDO>CURRENCIES<TYMDO>"));
    EXPECT_EQ(CompanionFrames::itemRequest(QStringLiteral("02"), QStringLiteral("DEBTS"), QStringLiteral("all")),
              QByteArray("<TYMDO>00002<TYMDO>02---DEBTS---all<TYMDO>"));
    EXPECT_EQ(CompanionFrames::itemRequest(QStringLiteral("04"), QStringLiteral("INVOICES"), QStringLiteral("all")),
              QByteArray("<TYMDO>00002<TYMDO>04---INVOICES---all<TYMDO>"));
    // An unknown list name gives an empty frame, which a caller can test for before sending.
    EXPECT_TRUE(
        CompanionFrames::itemRequest(QStringLiteral("02"), QStringLiteral("STUFF"), QStringLiteral("all")).isEmpty());
}

// The same tag closes one reply's parts and opens the next, so the cutting has to count tags and
// must cope with a tag split across two reads.
TEST(CompanionFrames, RepliesAreCutFromRawBytesAndWhatFollowsIsKept) {
    ReplyBuffer buffer;
    CompanionFrames::Reply reply;
    // A reply cut inside its tags, and the start of the next one.
    buffer.append("junk<BRN");
    EXPECT_EQ(buffer.take(reply), ReplyBuffer::Next::None);
    buffer.append("DO>CURRENCIES<BR");
    EXPECT_EQ(buffer.take(reply), ReplyBuffer::Next::None);
    // The three escaped bytes are the euro sign in UTF-8. The two tags side by side are the end of
    // the first reply and the start of the second.
    buffer.append("NDO>\xe2\x82\xac<BRNDO><BRNDO>02-PAY");
    ASSERT_EQ(buffer.take(reply), ReplyBuffer::Next::Reply);
    EXPECT_EQ(reply.kind, QByteArray("CURRENCIES"));
    EXPECT_EQ(QString::fromUtf8(reply.payload), QString(QChar(0x20AC)));
    EXPECT_EQ(buffer.take(reply), ReplyBuffer::Next::None);
    // What stays behind begins with the second reply's opening tag; without it the bytes appended
    // below could not complete that reply.
    EXPECT_EQ(buffer.bytes(), QByteArray("<BRNDO>02-PAY"));
    buffer.append("MENTS<BRNDO>x<BRNDO>");
    ASSERT_EQ(buffer.take(reply), ReplyBuffer::Next::Reply);
    EXPECT_EQ(reply.kind, QByteArray("02-PAYMENTS"));
    EXPECT_EQ(reply.payload, QByteArray("x"));
    EXPECT_TRUE(buffer.bytes().isEmpty());
}

TEST(CompanionFrames, OversizedRepliesAreDroppedWholeOrIncomplete) {
    // The payload alone has the length of the limit, and the tags and the kind make the buffered
    // text longer still.
    const QByteArray big(CompanionFrames::kMaxReplyBytes, 'a');
    // The unfinished reply matters as much as the finished one: if it were not dropped, a
    // companion that sends no closing tag could make the buffer grow without end.
    for (bool complete : {false, true}) {
        ReplyBuffer buffer;
        CompanionFrames::Reply reply;
        buffer.append("<BRNDO>CURRENCIES<BRNDO>" + big + (complete ? "<BRNDO>" : ""));
        EXPECT_EQ(buffer.take(reply), ReplyBuffer::Next::Oversized) << complete;
        EXPECT_TRUE(buffer.bytes().isEmpty());
    }
}
