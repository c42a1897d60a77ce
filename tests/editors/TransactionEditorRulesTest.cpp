/*
 * Checks the editor's rules that need no company file and no window: where a key moves the cell
 * editor, how the totals sentence is worded, how large a thumbnail is and how a stored window
 * frame is read. Each test walks a table of inputs and expected results, with a trace that names
 * the failing row. Values go in as plain arguments, so a new rule case usually needs just one more
 * table row.
 */
#include "editors/TransactionEditorRules.h"

#include "support/Pins.h"

#include <gtest/gtest.h>

using namespace TransactionEditorRules;

namespace {

TEST(TransactionEditorRulesTest, MovesTheCellEditorByDirectionAndTabEndSetting) {
    struct Case {
        const char* direction;
        int row, column, lines;
        int tabEnd;  // 0 Next Row, 1 Same Row
        MoveKind kind;
        int toRow, toColumn;
    };
    const Case cases[] = {
        {"right", 0, 2, 2, 0, MoveKind::Open, 0, 3},
        // Next Row: Tab at the end of the last line only adds a line ...
        {"right", 1, 5, 2, 0, MoveKind::AppendOnly, 1, 5},
        // ... and the next Tab, now on a line that is not the last, opens its Payee cell.
        {"right", 1, 5, 3, 0, MoveKind::Open, 2, 0},
        {"right", 1, 5, 2, 1, MoveKind::Open, 1, 0},  // Same Row wraps and never adds a line
        {"left", 0, 3, 2, 0, MoveKind::Open, 0, 2},
        {"left", 0, 0, 2, 0, MoveKind::ToDateField, 0, 0},
        {"left", 1, 0, 2, 0, MoveKind::Open, 0, 5},
        {"left", 0, 0, 2, 1, MoveKind::Open, 0, 5},
        {"up", 1, 4, 3, 0, MoveKind::Open, 0, 4},
        {"up", 0, 4, 3, 0, MoveKind::Open, 2, 4},  // the first line goes round to the last
        {"down", 0, 1, 3, 0, MoveKind::Open, 1, 1},
        {"down", 2, 1, 3, 0, MoveKind::AppendAndOpen, 3, 0},
        {"sideways", 0, 1, 3, 0, MoveKind::None, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.row << "," << c.column << " tabEnd " << c.tabEnd);
        const SplitMove move = moveEdit(QString::fromLatin1(c.direction), c.row, c.column, c.lines, c.tabEnd);
        EXPECT_EQ(move.kind, c.kind);
        // Only these two kinds open a cell, so only for them is the target compared. The row and
        // column given for the other kinds are not checked.
        if (c.kind == MoveKind::Open || c.kind == MoveKind::AppendAndOpen) {
            EXPECT_EQ(move.row, c.toRow);
            EXPECT_EQ(move.column, c.toColumn);
        }
    }
    EXPECT_FALSE(isDirection(QStringLiteral("sideways")));
}

TEST(TransactionEditorRulesTest, TotalsSentenceNamesDirectionAndAccounts) {
    // The expected sentences use a comma for groups and a point for decimals, so the locale is
    // fixed for the whole test.
    PinnedLocale locale("en_US");
    // A line carries its amount as text, its account tag and its account name. The first two lines
    // share tag 7, so they count as one account and the sentence can name it.
    const TotalsLine bank100{QStringLiteral("100.00"), QStringLiteral("7"), QStringLiteral("From")};
    const TotalsLine bankMinus30{QStringLiteral("-30.00"), QStringLiteral("7"), QStringLiteral("From")};
    const TotalsLine unsetTag30{QStringLiteral("30.00"), QString(), QStringLiteral("Account...")};
    const TotalsLine other30{QStringLiteral("30.00"), QStringLiteral("8"), QStringLiteral("Other")};
    struct Case {
        qint64 to;
        QList<TotalsLine> lines;
        const char* sentence;
    };
    // The sign of the sum picks the direction. 100.00 and -30.00 give 70.00 paid to "To"; -100.00
    // and 30.00 give -70.00, shown without its sign and paid from "To". Zero is worded like a
    // negative sum. A To of -1 asks for an account, and -2 speaks of a new one.
    const Case cases[] = {
        {3, {bank100, bankMinus30}, "A total of 70.00 will be paid to \"To\" from \"From.\""},
        {3,
         {{QStringLiteral("-100.00"), QStringLiteral("7"), QStringLiteral("From")},
          {QStringLiteral("30.00"), QStringLiteral("7"), QStringLiteral("From")}},
         "A total of 70.00 will be paid from \"To\" to \"From.\""},
        {3, {{QStringLiteral(".00"), QString(), QStringLiteral("Account...")}},
         "A total of .00 will be paid from \"To\" to \"Account....\""},
        {-1, {bank100}, "Please select an Account to associate the transaction(s) with."},
        {-2, {bank100}, "A total of 100.00 will be paid to new account named \"To\" from \"From.\""},
        {3, {bank100, other30}, "A total of 130.00 will be paid to \"To\" from multiple accounts."},
        // A tag never set counts as different on the first line only.
        {3, {bank100, unsetTag30}, "A total of 130.00 will be paid to \"To\" from \"From.\""},
        {3, {unsetTag30, bank100}, "A total of 130.00 will be paid to \"To\" from multiple accounts."},
        // Grouped text and a leading separator read back; text with no number is 0.
        {3,
         {{QStringLiteral("1,234.50"), QStringLiteral("7"), QStringLiteral("From")},
          {QStringLiteral("-.50"), QStringLiteral("7"), QStringLiteral("From")},
          {QStringLiteral("abc"), QStringLiteral("7"), QStringLiteral("From")}},
         "A total of 1,234.00 will be paid to \"To\" from \"From.\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(totalsSentence(c.to, QStringLiteral("To"), c.lines), QString::fromUtf8(c.sentence));
    }
}

TEST(TransactionEditorRulesTest, ThumbnailFitsOneSideOfTheWell) {
    const QSize well(608, 279);
    struct Case {
        QSize picture, thumbnail;
    };
    // The picture is fitted to 578 by 249, the well less 30 each way, along its longer side; a
    // square goes by height. 1200x800 becomes 578 wide and 578 * 800 / 1200 = 385 high, with the
    // fraction dropped. An empty picture gives an invalid size.
    const Case cases[] = {
        {{1200, 800}, {578, 385}}, {{800, 1200}, {166, 249}}, {{500, 500}, {249, 249}},
        {{1000, 990}, {578, 572}},  // taller than the well, as intended
        {{1000, 500}, {578, 289}},
        {{5000, 1}, {578, 1}},  // a side that would be 0 is 1
        {{1, 5000}, {1, 249}},  {{0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        EXPECT_EQ(thumbnailSize(c.picture, well), c.thumbnail);
    }
}

TEST(TransactionEditorRulesTest, StoredFrameIsReadAsTheWindowWillUseIt) {
    const QSize screen(1440, 900);
    struct Case {
        const char* stored;
        bool centred;
        int left, top, width, height;
    };
    // Left and top are each replaced by 200 when they lie beyond the screen, so 1441 on a 1440
    // wide screen becomes 200. Missing or unreadable numbers become 0, and only the empty text
    // asks for a centred window.
    const Case cases[] = {
        {"", true, 0, 0, 0, 0},
        {"230,140,700,480", false, 230, 140, 700, 480},
        {"1441,140,700,480", false, 200, 140, 700, 480},  // beyond the screen's width
        {"1440,900,700,480", false, 1440, 900, 700, 480},  // equal stays
        {"100,901,700,480", false, 100, 200, 700, 480},
        {"12.9,-3.7,700,480", false, 12, -3, 700, 480},  // cut toward zero; negatives stay
        {"230,140", false, 230, 140, 0, 0},
        {"x,140,wide,480", false, 0, 140, 0, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const Frame f = readFrame(QString::fromLatin1(c.stored), screen);
        EXPECT_EQ(f.centred, c.centred);
        // A centred frame has no position of its own, so its numbers are not compared.
        if (!c.centred) {
            EXPECT_EQ(QRect(f.left, f.top, f.width, f.height), QRect(c.left, c.top, c.width, c.height));
        }
    }
    // Writing uses the order that reading expects: left, top, width, height.
    EXPECT_EQ(frameText(QRect(230, 140, 700, 480)), QStringLiteral("230,140,700,480"));
}

}  // namespace
