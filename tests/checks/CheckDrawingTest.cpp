#include "checks/CheckDrawing.h"
#include "checks/CheckLayout.h"
#include "controls/LayoutFont.h"

#include "support/LogCapture.h"
#include "support/RecordingPaintDevice.h"
#include "support/Pins.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Each entry sits between two copies of its numbered tag and reads name-x,y,width. Payee, for
// example, is stored at x 52, y 99 with a width of 32.90039 units.
const QString kDrawnSeed = QStringLiteral(
    "<0>Amount Text-33,128,76.1543<0><1>Payee-52,99,32.90039<1><2>Date-454,58,26.78906<2>"
    "<3>Amount-472,100,46.23633<3><4>Memo-51,207,35.5957<4>");

// Cuts the width down to whole units, since the right-aligned places expected below are whole
// numbers such as 530 minus this width.
int widthIn(const QFont& font, const QString& text) {
    return static_cast<int>(QFontMetricsF(font).horizontalAdvance(text));
}

// Draws a layout on a 612 by 792 page and returns what was painted. The flag for printing in
// itemDatas is the opposite of editing, so the two must stay inverted: printing fetches the
// check's values, editing the field names. The sample values get an address here so that address
// fields have a text.
Painted drawPreprinted(const QString& layout, bool editing, double left = 18, double top = 36) {
    const QStringList entries = CheckLayout::parse(layout);
    CheckLayout::CheckValues check = CheckLayout::sampleValues();
    check.AddressIn = QStringLiteral("1 Main St");
    RecordingPaintDevice device;
    QPainter g(&device);
    CheckDrawing::drawPreprinted(g, {612, 792, left, top}, editing, entries,
                                 CheckLayout::itemDatas(entries, !editing, check));
    g.end();
    return device.painted;
}

TEST(PreprintedDrawingTest, PrintingPlacesTheCheckValuesAtTheirFields) {
    PinnedLocale english("en_US");
    PinnedClock clock(2026, 3, 14);
    // The extra entry has fractions on purpose: 33.9,60.7 must be drawn at 33,60, so stored places
    // are cut to whole units and not rounded, which would give 34,61.
    const Painted device = drawPreprinted(kDrawnSeed + QStringLiteral("<5>Check Number-33.9,60.7,5<5>"), false);
    struct Case {
        const char* text;
        QPointF at;
    };
    // The places repeat the numbers stored in the seed. With the default margins of 18 and 36
    // nothing is shifted, so a stored place counts from the corner of the paper and not from the
    // printable area.
    const Case cases[] = {{"1,234.56", {472, 100}},
                          {"John Doe", {52, 99}},
                          {"One Thousand Two Hundred Thirty Four and 56/100", {33, 128}},
                          {"3/14/2026", {454, 58}},
                          {"sample memo", {51, 207}},
                          {"1000", {33, 60}}};
    for (const Case& c : cases) {
        const auto* text = device.find(QString::fromLatin1(c.text));
        // Stops the test when the text was not painted, because the checks after it read through
        // the pointer.
        ASSERT_NE(text, nullptr) << c.text;
        EXPECT_EQ(text->at, c.at) << c.text;
        EXPECT_EQ(text->colour, QColor(Qt::black));
        EXPECT_EQ(text->font.pixelSize(), 12);
        EXPECT_FALSE(text->font.bold());
    }
    EXPECT_TRUE(device.rects.isEmpty());  // no margins on paper
}

TEST(PreprintedDrawingTest, EditingGreysTheMarginsAndShowsFieldNames) {
    const Painted device = drawPreprinted(kDrawnSeed, true);
    const QColor band(180, 180, 180);
    // The four bands, the printable area, then the box of each field.
    ASSERT_EQ(device.rects.size(), 10);
    // Top, left, right and bottom, in painting order. With margins of 18 and 36 the right band
    // starts at 612 - 18 = 594 and the bottom one at 792 - 36 = 756. The bands overlap in the
    // corners, as each runs the full length of its side.
    const QRectF bands[] = {{0, 0, 612, 36}, {0, 0, 18, 792}, {594, 0, 18, 792}, {0, 756, 612, 36}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(device.rects[i].rect, bands[i]) << i;
        EXPECT_EQ(device.rects[i].fill, band) << i;
    }
    // The printable area is the page less both margins: 612 - 2 * 18 = 576 wide and 792 - 2 * 36 =
    // 720 high. It has an outline but no fill, so the page stays visible under it.
    EXPECT_EQ(device.rects[4].rect, QRectF(18, 36, 576, 720));
    EXPECT_EQ(device.rects[4].pen, QColor(80, 80, 80));
    EXPECT_FALSE(device.rects[4].fill.isValid());

    QStringList shown;
    for (const auto& text : device.texts)
        shown << text.text;
    // The texts are compared as an ordered list, so fields must be painted in the order of their
    // entries. The loop below relies on this when it pairs text i with rectangle 5 + i.
    EXPECT_EQ(shown, (QStringList{"Amount Text", "Payee", "Date", "Amount", "Memo"}));
    EXPECT_EQ(device.find(QStringLiteral("Payee"))->at, QPointF(52, 99));
    for (int i = 0; i < 5; ++i) {
        const QRectF& box = device.rects[5 + i].rect;
        // A text's place is the left end of its baseline. It must lie within the box or on its
        // border, with the box starting at the same x.
        EXPECT_TRUE(box.contains(device.texts[i].at)) << i;
        EXPECT_EQ(box.left(), device.texts[i].at.x()) << i;
        EXPECT_FALSE(device.rects[5 + i].fill.isValid()) << i;
    }
}

// Every printed field, at every edge of every page: its box is whole on the
// page and its text is drawn whole, moved in, shrunk or wrapped.
TEST(PreprintedDrawingTest, EveryFieldIsPrintedWholeOnEveryPageAtEveryEdge) {
    PinnedLocale english("en_US");
    PinnedClock clock(2026, 3, 14);
    CheckLayout::CheckValues check = CheckLayout::sampleValues();
    // These values are longer than the sample ones, and the two addresses have line breaks, so
    // that moving, shrinking and wrapping are all put to work on the smaller pages.
    check.AmountIn = 1234567.89;
    check.Payee = QStringLiteral("Bartholomew Fitzgerald-Worthington Holdings International");
    check.Memo = QStringLiteral("Invoices 2024-117, 2024-118 and 2024-131, less the credit note");
    check.CheckNumber = 123456789;
    check.PayeeAddress = QStringLiteral("12 Long Industrial Estate Road\nUnit 7\nNorthampton NN1 1AA");
    check.AddressIn = QStringLiteral("1 Main St\nSpringfield");
    // Room is reserved from the sample values while the longer check values are printed, so the
    // printed text can be wider than its reserved room. The address is the same in both.
    CheckLayout::CheckValues sample = CheckLayout::sampleValues();
    sample.AddressIn = check.AddressIn;
    const struct {
        const char* name;
        QSizeF size;
    } pages[] = {{"Letter", {612, 792}}, {"A4", {595, 842}}, {"A6", {298, 420}}, {"check", {432, 216}},
                 {"narrow", {120, 300}}};
    // Stored places at each edge and corner; 32767 stands for a place past
    // any page.
    const QPointF places[] = {{0, 0}, {300, 0}, {32767, 100}, {32767, 32767}, {0, 32767}, {33, 128}};
    // Each field is tried at six places on five pages, which makes 30 placements. A place such as
    // 300,0 is inside Letter but already past the right edge of A6, which is 298 wide.
    for (const QString& name : CheckLayout::fieldNames()) {
        for (const auto& page : pages) {
            for (const QPointF& place : places) {
                const QString entry = QStringLiteral("%1-%2,%3,%4")
                                          .arg(name)
                                          .arg(place.x())
                                          .arg(place.y())
                                          .arg(CheckLayout::widthText(CheckLayout::measureName(name)));
                // Both optionals are read without a test, so a name added to fieldNames() needs a
                // printed text and a reserved text before this loop can run.
                const QString printed = *CheckLayout::printedText(name, check);
                const QString reserved = *CheckLayout::reservedText(name, sample);
                const CheckDrawing::PlacedField field =
                    CheckDrawing::placeField(entry, printed, reserved, QRectF(QPointF(0, 0), page.size));
                SCOPED_TRACE(entry.toStdString() + " on " + page.name);
                // The page is widened by a hundredth of a unit on each side, so that rounding in
                // the box's sums does not count as leaving the paper.
                const QRectF paper = QRectF(QPointF(0, 0), page.size).adjusted(-0.01, -0.01, 0.01, 0.01);
                EXPECT_TRUE(paper.contains(field.box)) << field.box.x() << "," << field.box.y() << " "
                                                      << field.box.width() << "x" << field.box.height();
                // Measured as on paper, where text is not hinted.
                QFont font = LayoutFont::font(12);
                font.setHintingPreference(QFont::PreferNoHinting);
                for (int i = 0; i < field.lines.size(); ++i) {
                    const double width = QFontMetricsF(font).horizontalAdvance(field.lines[i]) * field.scale;
                    EXPECT_LE(field.at.x() + width, page.size.width() + 0.5) << field.lines[i].toStdString();
                }
                // Nothing is left out: the lines are the text, broken only at
                // its line ends and where it was wrapped.
                QString joined = field.lines.join(QString());
                // remove() changes the string it is called on, so the comparison works on copies.
                // Blanks and line ends are taken out of both sides because wrapping may replace
                // them with a break.
                QString whole = printed;
                EXPECT_EQ(joined.remove(QRegularExpression(QStringLiteral("\\s"))),
                          whole.remove(QRegularExpression(QStringLiteral("\\s"))));
                // However small the page, a text is not shrunk below a quarter of its full size.
                EXPECT_GE(field.scale, 0.25);
            }
        }
    }
}

// The amount in words and the check number stored side by side, at every
// place across the top margin, the middle and the bottom margin of A6, where
// the frames overlap and must be forced apart: wherever both are printed
// (large enough to be read), two texts on one line keep a gap between them,
// and the font is never asked for a size it cannot have.
TEST(PreprintedDrawingTest, TextsForcedApartOnASmallPaperKeepAGap) {
    PinnedLocale english("en_US");
    PinnedClock clock(2026, 3, 14);
    CheckLayout::CheckValues check = CheckLayout::sampleValues();
    // The printed values are short while the reserved texts come from the sample, so the frames
    // that push each other apart are much wider than the texts drawn in them.
    check.AmountIn = 0.01;
    check.CheckNumber = 1;
    const CheckLayout::CheckValues sample = CheckLayout::sampleValues();
    const PageSetupText::PagePoints a6{298, 420, 18, 18};
    QFont font = LayoutFont::font(12);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Built after the hinting preference is set, because the metrics keep the font they were made
    // from.
    const QFontMetricsF metrics(font);
    // Has to exist before the first drawing, since the messages read at the end of the test are
    // those logged while it is alive.
    LogCapture log;
    int printed = 0;
    // The page is 420 high with margins of 18, so y 2 lies in the top margin and y 415 in the
    // bottom one, which starts at 402. Sixteen places for each of the two fields at three heights
    // give 768 layouts.
    for (const int y : {2, 200, 415})
        for (int words = 0; words <= 300; words += 20)
            for (int number = 0; number <= 300; number += 20) {
                // Each arg() fills the lowest marker still left, so the calls must follow the
                // order words, number, y. The last one fills both uses of %3 and puts the two
                // fields on the same stored line.
                const QStringList entries =
                    CheckLayout::parse(QStringLiteral("<0>Amount Text-%1,%3,76<0><1>Check Number-%2,%3,40<1>")
                                           .arg(words)
                                           .arg(number)
                                           .arg(y));
                const QHash<QString, QString> datas = CheckLayout::itemDatas(entries, true, check);
                const QHash<QString, QString> reserved = CheckLayout::reservedTexts(entries, sample);
                // Where a field would come out too small to read, the layout is skipped, since the
                // gap is promised only for layouts that can be printed.
                if (!CheckDrawing::unreadableFields(a6, entries, datas, reserved).isEmpty())
                    continue;
                ++printed;
                RecordingPaintDevice device;
                QPainter g(&device);
                CheckDrawing::drawPreprinted(g, a6, false, entries, datas, reserved);
                g.end();
                const auto& texts = device.painted.texts;
                for (qsizetype i = 0; i < texts.size(); ++i)
                    for (qsizetype j = i + 1; j < texts.size(); ++j) {
                        // The frame a text covers on paper, from its baseline: the scaled ascent
                        // above it and the scaled descent below. The recorded font size is not
                        // used here, as the scale carries the shrinking.
                        const auto extent = [&](const Painted::Text& t) {
                            return QRectF(t.at.x(), t.at.y() - metrics.ascent() * t.scale,
                                          metrics.horizontalAdvance(t.text) * t.scale,
                                          (metrics.ascent() + metrics.descent()) * t.scale);
                        };
                        const QRectF a = extent(texts[i]), b = extent(texts[j]);
                        // Texts whose frames do not share any height are on different lines and
                        // may stand above each other without a gap.
                        if (a.bottom() <= b.top() || b.bottom() <= a.top())
                            continue;
                        // The later left edge minus the earlier right edge. Texts from 10 to 50
                        // and from 55 to 90 have a gap of 5; if the second began at 45 the result
                        // would be -5, so an overlap fails the check too.
                        const double gap = std::max(a.left(), b.left()) - std::min(a.right(), b.right());
                        EXPECT_GE(gap, 2) << entries.join(QString()).toStdString() << ": \""
                                          << texts[i].text.toStdString() << "\" and \"" << texts[j].text.toStdString()
                                          << "\"";
                    }
            }
    // Guards against a test that passes by skipping: of the 768 layouts more than 300 must really
    // have been drawn and compared.
    EXPECT_GT(printed, 300);
    // Qt logs a warning with the words "Point size" when a font is asked for a size of zero or
    // less, which shrinking too far would cause.
    for (const LogCapture::Logged& entry : log.logged)
        EXPECT_FALSE(entry.text.contains(QStringLiteral("Point size"))) << entry.text.toStdString();
}

TEST(PreprintedDrawingTest, AFieldThatFitsStaysWhereItIsStoredAndALongTextIsWrapped) {
    PinnedLocale english("en_US");
    // Inside the page: exactly as stored, whole units, full size.
    CheckDrawing::PlacedField field =
        CheckDrawing::placeField(QStringLiteral("Payee-52.7,99,32.90039"), QStringLiteral("John Doe"), {},
                                 QRectF(0, 0, 612, 792));
    // 52.7 is cut to 52. The reserved text is empty, so the room needed is that of the printed
    // text alone.
    EXPECT_EQ(field.at, QPointF(52, 99));
    EXPECT_EQ(field.scale, 1);
    EXPECT_EQ(field.lines, QStringList{QStringLiteral("John Doe")});
    // At the right edge the box of the reserved text is what is kept: the
    // amount moves in by the widest amount, not by its own width.
    const QString widest = QStringLiteral("999,999,999,999.99");
    field = CheckDrawing::placeField(QStringLiteral("Amount-600,100,46.23633"), QStringLiteral("12.00"), widest,
                                     QRectF(0, 0, 612, 792));
    const double widestWidth = QFontMetricsF(LayoutFont::font(12)).horizontalAdvance(widest);
    // The short amount ends up well left of the edge, at 612 less the width of the widest amount,
    // so that amounts of any length start at the same x. The tolerance leaves room for rounding to
    // whole units.
    EXPECT_NEAR(field.at.x(), 612 - widestWidth, 1.5);
    EXPECT_EQ(field.scale, 1);
    // A payee of 10,000 characters in words fills the page in lines at half size.
    QString payee;
    // Numbered words make each piece of the text different, so a line that is lost, repeated or
    // out of order shows up when the lines are joined again.
    for (int i = 0; payee.size() < 10000; ++i)
        payee += QStringLiteral("Name%1 ").arg(i);
    field = CheckDrawing::placeField(QStringLiteral("Payee-52,99,32.90039"), payee.trimmed(), {},
                                     QRectF(0, 0, 612, 792));
    EXPECT_GT(field.lines.size(), 20);
    EXPECT_LE(field.scale, 0.5);
    EXPECT_TRUE(QRectF(0, 0, 612, 792).contains(field.box));
    // Joining with one blank gives back the exact text, so wrapping may break only between words
    // and drops just the blank at the break.
    EXPECT_EQ(field.lines.join(QLatin1Char(' ')), payee.trimmed());
}

// Stand-in bank-line pictures 9 units wide that note the codes asked for.
struct StandInGlyphs {
    // Grows with each request and is never cleared here, so a test that compares codes needs a
    // fresh object for each drawing.
    QStringList codes;
    // The returned function keeps a pointer to this object, which must therefore outlive the
    // drawing that uses it.
    CheckDrawing::GlyphSource source() {
        return [this](const QString& code) {
            codes << code;
            QImage picture(9, 12, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::black);
            return picture;
        };
    }
};

// A complete check without company name and address; the tests that need those set them on their
// own copy.
CheckDrawing::FullCheck sampleFullCheck() {
    CheckDrawing::FullCheck check;
    check.CheckNumber = 1000;
    check.AccountNumber = QStringLiteral("222222222");
    check.RoutingNumber = QStringLiteral("333333333");
    check.DateIn = QDateTime(QDate(2026, 3, 14), QTime(9, 0));
    check.Memo = QStringLiteral("sample memo");
    check.Payee = QStringLiteral("John Doe");
    check.AmountIn = 1234.56;
    check.CurrencyWord = QStringLiteral("DOLLARS");
    return check;
}

// The glyphs come in by reference so that the caller can read the requested codes once the drawing
// is done.
Painted drawFull(const CheckDrawing::FullCheck& check, StandInGlyphs& glyphs) {
    RecordingPaintDevice device;
    QPainter g(&device);
    CheckDrawing::drawFullCheck(g, check, glyphs.source());
    g.end();
    return device.painted;
}

TEST(FullCheckDrawingTest, BankLineCodesAndPositions) {
    const QString gap = QStringLiteral("gap");
    const auto repeat = [](const char* code, int times) { return QStringList(times, QString::fromLatin1(code)); };
    struct Case {
        const char* name;
        QString routing, account;
        qint64 number;
        QStringList expected;  // codes, with "gap" for each 14-unit gap
    };
    // The routing digits stand between two -1 codes and the account digits are followed by -2. An
    // empty number drops its marks and its gap as well, so nothing is left in front of what
    // follows. The check number is filled up to four digits, and a longer one such as 12345 is
    // kept whole.
    const QList<Case> cases = {
        {"sample", "333333333", "222222222", 1000,
         QStringList{"-1"} + repeat("3", 9) + QStringList{"-1", gap} + repeat("2", 9) +
             QStringList{"-2", gap, "1", "0", "0", "0"}},
        {"empty routing", "", "222222222", 1000, repeat("2", 9) + QStringList{"-2", gap, "1", "0", "0", "0"}},
        {"empty account", "333333333", "", 1000,
         QStringList{"-1"} + repeat("3", 9) + QStringList{"-1", gap, "1", "0", "0", "0"}},
        {"check number 0", "", "", 0, repeat("0", 4)},
        {"check number 12345", "", "", 12345, QStringList{"1", "2", "3", "4", "5"}},
        // A dash or blank in a stored number is not printed as a digit.
        {"dash and blank", "12-3", "4 5", 7, QStringList{"-1", "1", "2", "3", "-1", gap, "4", "5", "-2", gap, "0", "0", "0", "7"}},
    };
    for (const Case& c : cases) {
        CheckDrawing::FullCheck check = sampleFullCheck();
        check.RoutingNumber = c.routing;
        check.AccountNumber = c.account;
        check.CheckNumber = c.number;
        StandInGlyphs glyphs;
        const Painted device = drawFull(check, glyphs);

        QStringList codes;
        QList<double> xs;
        // Works out the expected x of each picture. The line starts at 15 and a picture 9 wide
        // advances by 8, so neighbours overlap by one unit. In the sample the routing digits run
        // from 23 to 87, the closing mark is at 95, and after the 14-unit gap the account starts
        // at 103 + 14 = 117.
        int x = 15;
        for (const QString& code : c.expected) {
            if (code == gap) {
                x += 14;
                continue;
            }
            codes << code;
            xs << x;
            x += 9 - 1;
        }
        EXPECT_EQ(glyphs.codes, codes) << c.name;
        ASSERT_EQ(device.pictures.size(), xs.size()) << c.name;
        for (int i = 0; i < xs.size(); ++i) {
            EXPECT_EQ(device.pictures[i].rect, QRectF(xs[i], 215, 9, 12)) << c.name << " #" << i;
        }
    }
}

TEST(FullCheckDrawingTest, RightAlignedNumberCurrencyWordAndPaddedWords) {
    PinnedLocale english("en_US");
    // Two words of different width show that the currency stays right-aligned at 530 and that the
    // padding of the amount in words gives way to it.
    for (const char* word : {"DOLLARS", "CANADIAN DOLLARS"}) {
        CheckDrawing::FullCheck check = sampleFullCheck();
        check.CurrencyWord = QString::fromLatin1(word);
        check.CheckNumber = 42;
        StandInGlyphs glyphs;
        const Painted device = drawFull(check, glyphs);

        const auto* number = device.find(QStringLiteral("0042"));
        ASSERT_NE(number, nullptr);
        EXPECT_TRUE(number->font.bold());
        EXPECT_EQ(number->font.pixelSize(), 14);
        EXPECT_EQ(number->at, QPointF(530 - widthIn(number->font, QStringLiteral("0042")), 27));

        const auto* currency = device.find(check.CurrencyWord);
        ASSERT_NE(currency, nullptr);
        const int C = widthIn(currency->font, check.CurrencyWord);
        EXPECT_EQ(currency->at, QPointF(530 - C, 151));
        EXPECT_EQ(currency->colour, QColor(170, 170, 170));

        const auto* amount = device.find(QStringLiteral("1,234.56"));
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->at, QPointF(425, 123));

        const Painted::Text* words = nullptr;
        // Searched by its beginning, because the number of stars at the end depends on the font
        // and the currency word.
        for (const auto& t : device.texts)
            if (t.text.startsWith(QStringLiteral("One Thousand")))
                words = &t;
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(words->at, QPointF(20, 151));
        ASSERT_TRUE(words->text.endsWith(QLatin1Char('*'))) << word;
        // Padded just far enough: one star fewer would fall short.
        const QFontMetricsF metrics(words->font);
        // The words start at 20 and the currency at 530 - C. Filling at least 485 - C brings the
        // stars to 505 - C or just past it, which leaves a space of up to 25 units before the
        // currency.
        EXPECT_GE(metrics.horizontalAdvance(words->text), 485 - C) << word;
        EXPECT_LT(metrics.horizontalAdvance(words->text.chopped(1)), 485 - C) << word;
    }
}

TEST(FullCheckDrawingTest, MemoIsCutToItsLine) {
    for (const QString& memo : {QStringLiteral("rent"), QString(60, QLatin1Char('W'))}) {
        CheckDrawing::FullCheck check = sampleFullCheck();
        check.Memo = memo;
        StandInGlyphs glyphs;
        const Painted device = drawFull(check, glyphs);
        const auto* caption = device.find(QStringLiteral("MEMO"));
        ASSERT_NE(caption, nullptr);
        const int M = widthIn(caption->font, QStringLiteral("MEMO"));
        const Painted::Text* shown = nullptr;
        // Found by its place and not by its text, since a long memo is painted in a shortened
        // form.
        for (const auto& t : device.texts)
            if (t.at == QPointF(M + 25, 188))
                shown = &t;
        ASSERT_NE(shown, nullptr);
        if (memo.size() < 10) {
            EXPECT_EQ(shown->text, memo);
        } else {
            EXPECT_TRUE(shown->text.endsWith(QStringLiteral("..."))) << shown->text.toStdString();
            // The memo starts at M + 25 and must be narrower than 175 - M, so it ends before x 200
            // whatever the width of the caption.
            EXPECT_LT(QFontMetricsF(shown->font).horizontalAdvance(shown->text), 175 - M);
        }
    }
}

TEST(FullCheckDrawingTest, CompanyNameHeadsTheAddressBlock) {
    CheckDrawing::FullCheck check = sampleFullCheck();
    check.AddressIn = QStringLiteral("1 Main St\nSpringfield");
    check.MyCompanyName = QStringLiteral("Acme Ltd");
    StandInGlyphs glyphs;
    Painted device = drawFull(check, glyphs);
    struct Line {
        const char* text;
        int y;
        int size;
        bool bold;
    };
    // Lines of the block are 14 units apart: 27, 41 and 55. The name is bold and one pixel larger
    // than the address.
    for (const Line& l : {Line{"Acme Ltd", 27, 11, true}, Line{"1 Main St", 41, 10, false}, Line{"Springfield", 55, 10, false}}) {
        const auto* text = device.find(QString::fromLatin1(l.text));
        ASSERT_NE(text, nullptr) << l.text;
        EXPECT_EQ(text->at, QPointF(15, l.y)) << l.text;
        EXPECT_EQ(text->font.pixelSize(), l.size) << l.text;
        EXPECT_EQ(text->font.bold(), l.bold) << l.text;
    }

    // Without a company name the address moves up to the first line at 27 and keeps its own plain
    // font, so no empty line is left at the top.
    check.MyCompanyName.clear();
    device = drawFull(check, glyphs);
    const auto* first = device.find(QStringLiteral("1 Main St"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->at, QPointF(15, 27));
    EXPECT_EQ(first->font.pixelSize(), 10);
    EXPECT_FALSE(first->font.bold());
}

TEST(FullCheckDrawingTest, FrameAndBoxes) {
    StandInGlyphs glyphs;
    const Painted device = drawFull(sampleFullCheck(), glyphs);
    ASSERT_GE(device.lines.size(), 4);
    // The frame's four sides must be the first lines painted; any further lines may follow them,
    // which is why the count above is only a minimum.
    const QLineF frame[] = {{4, 4, 546, 4}, {4, 4, 4, 236}, {4, 236, 546, 236}, {546, 4, 546, 236}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(device.lines[i].line, frame[i]);
        EXPECT_EQ(device.lines[i].colour, QColor(170, 170, 170));
        EXPECT_EQ(device.lines[i].width, 2);
    }
    ASSERT_EQ(device.rects.size(), 1);
    // The amount box ends at 420 + 110 = 530, the same right edge that the check number and the
    // currency word are aligned to.
    EXPECT_EQ(device.rects[0].rect, QRectF(420, 105, 110, 26));
    EXPECT_EQ(CheckDrawing::checkNumberText(7), QStringLiteral("0007"));
    EXPECT_EQ(CheckDrawing::checkNumberText(123456), QStringLiteral("123456"));
}

}  // namespace
