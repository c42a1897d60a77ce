/*
 * Checks how check layouts are stored, edited, drawn and printed, from the page setup text through
 * the editor canvas to the words read back from a printed PDF. Most tests start from
 * ChecksFixture, which supplies the company file, the dialogs and the stored layouts, and then set
 * the format number and MODENOW before LoadTransactionAsCheck. Drawing is examined in two ways:
 * RecordingPaintDevice keeps texts, lines, rectangles and pictures with their positions, while
 * DoPrint and PrintFullCheck write a PDF whose word boxes are compared in points. The helpers
 * between the tests print a page, gather the words on one line and look for drawn elements that
 * overlap.
 */
#include "checks/CheckDrawing.h"
#include "checks/CheckFormats.h"
#include "checks/CheckLayout.h"
#include "checks/PageSetupText.h"
#include "checks/ui/CanvCheckEditor.h"
#include "checks/ui/CanvCheckView.h"
#include "data/CompanySettings.h"
#include "format/AmountsInWords.h"

#include "ChecksFixture.h"
#include "support/RecordingPaintDevice.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The layout text the fixture stores, as a QString. Tests compare it both parsed, against the
// canvas entries, and raw, against what a save left in the file.
const QString kSeed = QString::fromLatin1(ChecksFixture::kSeed);

// A layout canvas on format 3 showing the sample, as the editor opens it.
struct EditorCanvas : ChecksFixture {
    // The fixture is a base class, so it is constructed before the canvas member and destroyed
    // after it. The canvas can therefore rely on the company file and dialogs for its whole life.
    EditorCanvas() {
        canvas.resize(785, 583);
        canvas.CheckFormatTypeInteger = 3;
        canvas.LoadTransactionAsCheck(nullptr, false, nullptr, false);
    }
    CanvCheckEditor canvas;
};

TEST(PageSetupTextTest, RoundTripsAndFallsBackToTheDefault) {
    // The default page follows the locale, so the test pins one: Letter is expected here and A4
    // under de_DE at the end.
    PinnedLocale locale("en_US");
    // The first layout has four different margins, so two swapped sides would show. The last has a
    // custom size of 432 by 216 and fractional margins, so rounding to whole points would fail
    // too.
    const QPageLayout layouts[] = {
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 36, 20, 40), QPageLayout::Point),
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Point),
        QPageLayout(QPageSize(QSizeF(432, 216), QPageSize::Point), QPageLayout::Portrait, QMarginsF(9.5, 7.25, 9, 9),
                    QPageLayout::Point),
    };
    for (const QPageLayout& layout : layouts) {
        // The result of read is optional. The assertion has to stop the test before the next line
        // dereferences it.
        const auto back = PageSetupText::read(PageSetupText::write(layout));
        ASSERT_TRUE(back.has_value()) << PageSetupText::write(layout).toStdString();
        EXPECT_TRUE(back->isEquivalentTo(layout)) << PageSetupText::write(layout).toStdString();
    }
    // The page is measured after orientation: A4 is 595 by 842 points upright, so landscape gives
    // 842 by 595.
    const PageSetupText::PagePoints landscape = PageSetupText::pagePoints(layouts[1]);
    EXPECT_EQ(landscape.width, 842);
    EXPECT_EQ(landscape.height, 595);

    const QPageLayout fallback = PageSetupText::defaultLayout();
    EXPECT_EQ(fallback.pageSize().id(), QPageSize::Letter);
    // Texts that must not yield a layout include one with a header and paper but no margins, one
    // with a size of zero, and one whose opposite margins total 800, more than either side of a
    // 612 by 792 Letter page.
    for (const char* text : {"", "opaque platform setup", "TallymoorPageSetup 1\npaper=Letter",
                             "TallymoorPageSetup 1\nsize=0,0\nmargins=1,1,1,1",
                             "TallymoorPageSetup 1\npaper=Letter\nmargins=400,0,400,0"}) {
        EXPECT_TRUE(PageSetupText::layoutFor(QString::fromLatin1(text)).isEquivalentTo(fallback)) << text;
    }
    // The locale is consulted at each call and not remembered: the same function returned Letter a
    // few lines above in this process.
    PinnedLocale german("de_DE");
    EXPECT_EQ(PageSetupText::defaultLayout().pageSize().id(), QPageSize::A4);
}

TEST(CheckEditorCanvasTest, EditorDrawsTheStoredLayoutWithFieldNames) {
    EditorCanvas f;
    EXPECT_EQ(f.canvas.ItemNameAndLocations, CheckLayout::parse(kSeed));
    // In the editor the data for a field is its own name, which is what gets drawn in place of a
    // value. A name missing from the map also fails here, because value() then returns an empty
    // string.
    for (const QString& entry : f.canvas.ItemNameAndLocations)
        EXPECT_EQ(f.canvas.ItemDatas.value(CheckLayout::entryName(entry)), CheckLayout::entryName(entry));
    // The picture takes the size of the page in points, here Letter.
    EXPECT_EQ(f.canvas.mypicwidth, 612);
    EXPECT_EQ(f.canvas.mypicheight, 792);
    EXPECT_FALSE(f.canvas.MyDrawPict.isNull());

    // Adding a name twice is allowed and makes two entries. The stored layout has five, at 0 to 4,
    // so the new ones are 5 and 6, both starting at (50, 50).
    f.canvas.NewVariable(QStringLiteral("Memo"), true);
    f.canvas.NewVariable(QStringLiteral("Memo"), true);
    ASSERT_EQ(f.canvas.ItemNameAndLocations.size(), 7);
    for (int i : {5, 6})
        EXPECT_TRUE(f.canvas.ItemNameAndLocations[i].startsWith(QStringLiteral("Memo-50,50,")));
}

TEST(CheckEditorCanvasTest, PrintingModeShowsTheCheckOnlyWhenDrawn) {
    ChecksFixture f;
    // Saved before the load, because AddressIn is expected to be filled as soon as
    // LoadTransactionAsCheck returns.
    Globals::SaveCompanySetting(QStringLiteral("CompanyAddress"), QStringLiteral("1 Main St"));
    CanvCheckEditor canvas;
    canvas.CheckFormatTypeInteger = 2;
    canvas.MODENOW = 1;
    CheckPrintClass check;
    check.Amount = 250;
    check.PayeeName = QStringLiteral("Ann Smith");
    check.Date = QDateTime(QDate(2026, 1, 2), QTime(0, 0));
    // With MODENOW at 1 the load takes the check and the address but reads no field positions and
    // makes no picture. Both stay empty until something is drawn.
    EXPECT_TRUE(canvas.LoadTransactionAsCheck(&check, false, nullptr, true));
    EXPECT_TRUE(canvas.ItemNameAndLocations.isEmpty());
    EXPECT_TRUE(canvas.MyDrawPict.isNull());
    EXPECT_EQ(canvas.AddressIn, QStringLiteral("1 Main St"));

    // The painter lives in its own block so that it has finished with the device before the
    // recording is read, and so that the device outlives it.
    RecordingPaintDevice device;
    {
        QPainter g(&device);
        canvas.CreateMyDrawPict(&g, nullptr);
    }
    const Painted& painted = device.painted;
    // The frames drawn around fields in the editor must not reach a printed check.
    EXPECT_TRUE(painted.rects.isEmpty());
    struct Case {
        const char* text;
        QPointF at;
    };
    // Each value is expected exactly at the x and baseline y stored for its field, formatted as on
    // paper: 250 becomes 250.00 and the date has no leading zeros.
    for (const Case& c : {Case{"250.00", {472, 100}}, Case{"Ann Smith", {52, 99}}, Case{"1/2/2026", {454, 58}},
                          Case{"Two Hundred Fifty and 00/100", {33, 128}}}) {
        const auto* text = painted.find(QString::fromLatin1(c.text));
        ASSERT_NE(text, nullptr) << c.text;
        EXPECT_EQ(text->at, c.at) << c.text;
    }
    EXPECT_TRUE(canvas.MyDrawPict.isNull());  // a given surface leaves the own picture alone
}

TEST(CheckEditorCanvasTest, MouseDragsFieldsAndStopsThemAtTheEdge) {
    EditorCanvas f;
    // Payee is entry 1 at (52, 99); grab it 5 units right of its start.
    EXPECT_TRUE(f.canvas.Event_MouseDown(57, 99));
    // The offset is the click minus the field's start: 57 - 52 = 5 and 99 - 99 = 0. It is kept for
    // the whole drag so the field does not jump to the pointer.
    EXPECT_EQ(f.canvas.DraggingItem, 1);
    EXPECT_EQ(f.canvas.DragXOffset, 5);
    EXPECT_EQ(f.canvas.DragYOffset, 0);
    // The offset is taken off the pointer again: 120 - 5 = 115 and 150 - 0 = 150. The third number
    // of the entry is left as it was.
    f.canvas.Event_MouseDrag(120, 150);
    EXPECT_EQ(f.canvas.ItemNameAndLocations[1], QStringLiteral("Payee-115,150,32.90039"));
    // Past the top left its text stays in the printable area, inside the
    // margins of 18: the baseline stops 12 below them.
    f.canvas.Event_MouseDrag(3, 4);
    EXPECT_EQ(f.canvas.ItemNameAndLocations[1], QStringLiteral("Payee-18,30,32.90039"));
    f.canvas.Event_MouseUp(3, 4);
    EXPECT_EQ(f.canvas.DraggingItem, -1);
    f.canvas.Event_MouseDrag(300, 300);  // no drag after the button is up
    EXPECT_EQ(f.canvas.ItemNameAndLocations[1], QStringLiteral("Payee-18,30,32.90039"));
    // Stopped at the edge, the field can still be picked up.
    EXPECT_TRUE(f.canvas.Event_MouseDown(20, 22));
    // The click at (20, 22) is 8 above the baseline at 30, so the area that can be grabbed covers
    // the height of the text and not just its baseline.
    EXPECT_EQ(f.canvas.DraggingItem, 1);

    // Scrolled three steps down, canvas point (60, 70) is page point (60, 100).
    f.canvas.Event_MouseUp(0, 0);
    // Puts the field back at its first place by writing the entry directly, so the numbers below
    // do not depend on the drags above.
    f.canvas.ItemNameAndLocations[1] = QStringLiteral("Payee-52,99,32.90039");
    f.canvas.scrollto(3, -1);
    EXPECT_TRUE(f.canvas.Event_MouseDown(60, 70));
    EXPECT_EQ(f.canvas.DraggingItem, 1);
    // Scrolling is added before the offset is taken: 70 + 30 = 100 on the page, and 100 - 99 = 1.
    // Without it the click would be 29 above the baseline.
    EXPECT_EQ(f.canvas.DragYOffset, 1);
}

TEST(CheckEditorCanvasTest, RemoveModeLastsOneClick) {
    EditorCanvas f;
    QWidget hint;
    // The hint must be showing beforehand, or the later check that it was hidden would prove
    // nothing.
    hint.show();
    // A click on empty paper removes nothing and ends the request.
    f.canvas.PartToHide = &hint;
    f.canvas.Removenextclick = true;
    // Event_MouseDown returns true only when a drag starts in these cases. A click spent on remove
    // mode returns false, whether it misses as here or hits a field as further down.
    EXPECT_FALSE(f.canvas.Event_MouseDown(300, 300));
    EXPECT_FALSE(hint.isVisible());
    EXPECT_FALSE(f.canvas.Removenextclick);
    EXPECT_EQ(f.canvas.ItemNameAndLocations.size(), 5);
    EXPECT_TRUE(f.canvas.Event_MouseDown(57, 99));  // the next click drags
    f.canvas.Event_MouseUp(57, 99);

    // A hit removes the field, and the save is numbered without a gap.
    f.canvas.Removenextclick = true;
    EXPECT_FALSE(f.canvas.Event_MouseDown(57, 99));
    EXPECT_FALSE(f.canvas.Removenextclick);
    ASSERT_EQ(f.canvas.ItemNameAndLocations.size(), 4);
    EXPECT_FALSE(f.canvas.ItemNameAndLocations.join(QLatin1Char(' ')).contains(QStringLiteral("Payee")));
    // Payee was entry 1, so the remaining four must be written as 0 to 3. The text is read back
    // from the file, not from the canvas.
    ASSERT_TRUE(f.canvas.SaveFormat());
    EXPECT_EQ(f.layoutText(3), QStringLiteral("<0>Amount Text-33,128,76.1543<0><1>Date-454,58,26.78906<1>"
                                              "<2>Amount-472,100,46.23633<2><3>Memo-51,207,35.5957<3>"));

    // Removing every field brings the saved layout back at the redraw.
    for (const QString& entry : f.canvas.ItemNameAndLocations.mid(0, 3)) {
        Q_UNUSED(entry);
        // The loop runs over a copy made by mid(), because each click shrinks the live list. Each
        // pass looks up the entry that is first by then and clicks 2 right of its start on the
        // baseline, such as (35, 128) for Amount Text at (33, 128).
        const CheckLayout::Numbers n = CheckLayout::entryNumbers(f.canvas.ItemNameAndLocations.first());
        f.canvas.Removenextclick = true;
        f.canvas.Event_MouseDown(static_cast<int>(n.x) + 2, static_cast<int>(n.y));
    }
    ASSERT_EQ(f.canvas.ItemNameAndLocations.size(), 1);
    // Memo at (51, 207) is the last field left, so this click empties the list.
    f.canvas.Removenextclick = true;
    f.canvas.Event_MouseDown(53, 207);
    // An empty list makes the redraw read the layout from the file. Four entries return and not
    // five, because the save above had already dropped Payee.
    EXPECT_EQ(f.canvas.ItemNameAndLocations.size(), 4);
    EXPECT_EQ(f.canvas.ItemNameAndLocations.first(), QStringLiteral("Amount Text-33,128,76.1543"));
}

TEST(CheckEditorCanvasTest, AMissingFormatIsReportedNotSavedOrPrinted) {
    EditorCanvas f;
    // The format goes away after the canvas has loaded it, so the canvas still holds entries but
    // has no row to write them to.
    f.file.db().execute(QStringLiteral("DELETE FROM CheckPrintFormats WHERE ActualType = 3"));
    f.file.db().commit();
    EXPECT_FALSE(f.canvas.SaveFormat());
    ASSERT_EQ(f.ui.messages().size(), 1);
    EXPECT_EQ(f.ui.messages().first(), QStringLiteral("This check format is missing from the company file."));

    f.canvas.MODENOW = 1;
    EXPECT_FALSE(f.canvas.DoPrint());
    EXPECT_EQ(f.ui.messages().size(), 2);
    // The missing format must be noticed before the print dialog opens, so the user sees the
    // message and no dialog.
    EXPECT_EQ(f.dialogs.printDialogs, 0);
}

TEST(CheckEditorCanvasTest, AFailedWriteIsShownAndRolledBack) {
    EditorCanvas f;
    // The trigger makes SQLite abort any update of the formats table with the text 'refused',
    // which gives SaveFormat a real database error to handle.
    f.file.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON CheckPrintFormats "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    f.file.db().commit();
    // Gives the save a change to write. Without it the stored text would match the seed at the end
    // even if the write had gone through.
    f.canvas.NewVariable(QStringLiteral("Memo"), false);
    EXPECT_FALSE(f.canvas.SaveFormat());
    ASSERT_EQ(f.ui.messages().size(), 1);
    EXPECT_TRUE(f.ui.messages().first().startsWith(QStringLiteral("Database Error: ")));
    EXPECT_TRUE(f.ui.messages().first().contains(QStringLiteral("refused")));
    // A transaction left open after the failure would take later, unrelated writes with it, so the
    // rollback is checked as well as the unchanged text.
    EXPECT_FALSE(f.file.db().inTransaction());
    EXPECT_EQ(f.layoutText(3), kSeed);
}

// Prints a check (the sample when none is given) in preprinted format 1 as
// the print command does, and reads the words of the page back.
QList<PdfWord> printedWords(ChecksFixture& f, const CheckPrintClass* check = nullptr) {
    // The dialog has to be accepted for DoPrint to go on; a fixture that leaves this unset behaves
    // like a cancelled dialog.
    f.dialogs.confirm = true;
    CanvCheckEditor canvas;
    canvas.CheckFormatTypeInteger = 1;
    canvas.MODENOW = 1;
    // The load must come first, and a failed load skips the printing. Either failure returns an
    // empty list, which callers notice when findWord gives them null.
    if (!canvas.LoadTransactionAsCheck(check, false, nullptr, true) || !canvas.DoPrint())
        return {};
    const QList<PdfWord> words = pdfWords(f.dialogs.pdfPath);
    // Removed once read, so a later print that writes nothing cannot be mistaken for this one.
    QFile::remove(f.dialogs.pdfPath);
    return words;
}

TEST(CheckPrintingTest, PreprintedFieldsLandWhereTheEditorShowsThemWhateverTheMargins) {
    ChecksFixture f;
    f.dialogs.confirm = true;
    QList<QRectF> johns;
    // The two pages differ by 18 points in both margins. Positions counted from the printable area
    // instead of the paper would move by that much between the runs.
    for (const QPageLayout& page : {ChecksFixture::letter(18, 36), ChecksFixture::letter(36, 54)}) {
        f.storePageSetup(1, page);
        CanvCheckEditor canvas;
        canvas.CheckFormatTypeInteger = 1;
        canvas.MODENOW = 1;
        ASSERT_TRUE(canvas.LoadTransactionAsCheck(nullptr, false, nullptr, true));
        ASSERT_TRUE(canvas.DoPrint());
        // The dialog must open with the page setup stored for this format.
        EXPECT_TRUE(f.dialogs.shownLayout.isEquivalentTo(page));
        const QList<PdfWord> words = pdfWords(f.dialogs.pdfPath);
        const PdfWord* john = findWord(words, QStringLiteral("John"));
        ASSERT_NE(john, nullptr);
        johns << john->box;
        QFile::remove(f.dialogs.pdfPath);
    }
    for (const QRectF& box : johns) {
        // "John Doe" starts at x 52 with its baseline at y 99 from the paper's corner.
        EXPECT_NEAR(box.left(), 52, 1.5);
        // The word's box has to straddle the baseline: its top lies between 85 and 99 and its
        // bottom between 99 and 104.
        EXPECT_GT(box.top(), 99 - 14);
        EXPECT_LT(box.top(), 99);
        EXPECT_GT(box.bottom(), 99);
        EXPECT_LT(box.bottom(), 99 + 5);
    }
    // Far tighter than the checks against the stored position, since font metrics cancel out when
    // two prints of the same word are compared.
    EXPECT_NEAR(johns[0].left(), johns[1].left(), 0.01);
    EXPECT_NEAR(johns[0].top(), johns[1].top(), 0.01);
}

TEST(CheckPrintingTest, AFieldStoredOffThePagePrintsAtItsEdge) {
    ChecksFixture f;
    // An x of 993 is well past the 612 points of a Letter page, so the field has to be moved to be
    // seen at all.
    f.storeLayout(1, QStringLiteral("<0>Amount Text-993,128,76.1543<0>"));
    const QList<PdfWord> words = printedWords(f);
    // The amount in words is printed whole, from where the room it keeps
    // for the widest amount in words ends at the right of the letter page's
    // printable area.
    const PdfWord* first = findWord(words, QStringLiteral("One"));
    const PdfWord* last = findWord(words, QStringLiteral("56/100"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_LT(first->box.left(), last->box.left());
    // The right end of the printable area is 612 - 18 = 594; the extra hundredth allows for
    // rounding.
    EXPECT_LE(last->box.right(), 594.01);
    // Works out the same placement without printing. The area is Letter less 18 on each side, 576
    // by 756, and the reserved text is the widest amount in words, not the sample's own, so the
    // frame does not depend on the amount.
    const CheckDrawing::PlacedField frame = CheckDrawing::placeField(
        QStringLiteral("Amount Text-993,128,76.1543"), QStringLiteral("Amount Text"),
        *CheckLayout::reservedText(QStringLiteral("Amount Text"), CheckLayout::sampleValues()),
        QRectF(18, 18, 576, 756));
    EXPECT_NEAR(frame.box.right(), 594, 0.01);
    EXPECT_NEAR(first->box.left(), frame.box.left(), 1.5);
}

// The words pdftotext finds whose boxes sit across the baseline y.
QStringList wordsOnLine(const QList<PdfWord>& words, double y) {
    // The order of the list passed in is kept, because the caller compares the result with the
    // amount word by word.
    QStringList line;
    for (const PdfWord& w : words)
        if (w.box.top() < y && w.box.bottom() > y)
            line << w.text;
    return line;
}

TEST(CheckPrintingTest, TheAmountAndItsWordsAtTheRightEdgePrintWholeOnEveryPage) {
    ChecksFixture f;
    // Where last round's editor left the two at the right edge of a letter
    // page, by the width of their names.
    f.storeLayout(1, QStringLiteral("<0>Amount-566,100,46.23633<0><1>Amount Text-536,160,76.1543<1>"));
    CheckPrintClass check;
    check.Amount = 1234567.89;
    check.Date = QDateTime(QDate(2026, 1, 2), QTime(0, 0));
    const QStringList inWords = ModDataDoers::getwordsforNumber(1234567.89).split(QLatin1Char(' '));
    ASSERT_EQ(inWords.first(), QStringLiteral("One"));
    // The stored x positions, 566 and 536, suit a Letter page but lie beyond the width of an A6
    // page, about 298 points, so the last run needs both fields moved far to the left.
    const struct {
        const char* name;
        QPageSize::PageSizeId id;
    } pages[] = {{"Letter", QPageSize::Letter}, {"A4", QPageSize::A4}, {"A6", QPageSize::A6}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        const QPageLayout layout(QPageSize(page.id), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                 QPageLayout::Point);
        f.storePageSetup(1, layout);
        const QList<PdfWord> words = printedWords(f, &check);
        // The full paper width, not the printable area: text may enter the margin here but must
        // not leave the sheet.
        const double width = layout.fullRectPoints().width();
        const PdfWord* amount = findWord(words, QStringLiteral("1,234,567.89"));
        ASSERT_NE(amount, nullptr);
        EXPECT_GE(amount->box.left(), 0);
        EXPECT_LE(amount->box.right(), width + 0.01);
        // The words found across their lines (the two their frame keeps),
        // in order, are the whole amount.
        const PdfWord* one = findWord(words, QStringLiteral("One"));
        const PdfWord* cents = findWord(words, inWords.last());
        ASSERT_NE(one, nullptr);
        ASSERT_NE(cents, nullptr);
        // The centre of "One" picks its line. The comparison below is exact, so a word of another
        // field on the same line would fail it too.
        QStringList read = wordsOnLine(words, one->box.center().y());
        // The second line is read only if the cents really are lower down. If the amount fits on
        // one line, reading again would list its words twice.
        if (cents->box.center().y() > one->box.bottom())
            read += wordsOnLine(words, cents->box.center().y());
        EXPECT_EQ(read, inWords);
        for (const PdfWord& w : words) {
            EXPECT_GE(w.box.left(), 0) << w.text.toStdString();
            EXPECT_LE(w.box.right(), width + 0.01) << w.text.toStdString();
        }
    }
}

TEST(CheckPrintingTest, ACancelledDialogPrintsNothing) {
    ChecksFixture f;
    CanvCheckEditor canvas;
    canvas.CheckFormatTypeInteger = 4;
    canvas.MODENOW = 1;
    canvas.LoadTransactionAsCheck(nullptr, false, nullptr, true);
    EXPECT_FALSE(canvas.DoPrint());
    // The dialog was shown once and refused. Counting it separates a cancel from a print that
    // failed earlier for another reason.
    EXPECT_EQ(f.dialogs.printDialogs, 1);
    EXPECT_FALSE(QFile::exists(f.dialogs.pdfPath));

    QPrinter printer(QPrinter::HighResolution);
    // The full check has its own way to the printer, so its cancel is checked separately; the
    // dialog count goes on from 1 to 2.
    EXPECT_FALSE(CanvCheckView::PrintFullCheck(nullptr, printer));
    EXPECT_EQ(f.dialogs.printDialogs, 2);
    EXPECT_FALSE(QFile::exists(f.dialogs.pdfPath));
}

TEST(CheckPrintingTest, TheFullCheckFillsTheCornerOfThePrintableArea) {
    ChecksFixture f;
    Globals::SaveCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("Acme"));
    Globals::SaveCompanySetting(QStringLiteral("CompanyAddress"), QStringLiteral("1 Main St"));
    f.dialogs.confirm = true;
    QPrinter printer(QPrinter::HighResolution);
    // A printable area of 552 holds the check at its size.
    printer.setPageLayout(ChecksFixture::letter(30, 54));
    CheckPrintClass check;
    check.Amount = 75.5;
    check.PayeeName = QStringLiteral("Zed");
    check.Memo = QStringLiteral("invoice");
    // Printed with at least four digits, so 321 is looked for as 0321 below.
    check.CheckNumber = 321;
    check.Date = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
    ASSERT_TRUE(CanvCheckView::PrintFullCheck(&check, printer));
    const QList<PdfWord> words = pdfWords(f.dialogs.pdfPath);
    // Guards the loop that follows, which would pass on an empty page.
    ASSERT_GE(words.size(), 10);
    // The check is 550 by 240 units at full size, placed at the corner given by the margins of 30
    // and 54.
    const QRectF check_area(30, 54, 550, 240);
    for (const PdfWord& w : words)
        EXPECT_TRUE(check_area.contains(w.box)) << w.text.toStdString();
    for (const char* expected : {"Acme", "0321", "Zed", "75.50", "invoice", "DOLLARS"})
        EXPECT_NE(findWord(words, QString::fromLatin1(expected)), nullptr) << expected;
    // The check number sits at the right, 530 units in from the area's left.
    EXPECT_NEAR(findWord(words, QStringLiteral("0321"))->box.right(), 30 + 530, 2);
}

TEST(FullCheckCanvasTest, TakesTheLegalNameFirstAndTheSampleWhenNoCheckIsGiven) {
    ChecksFixture f;
    Globals::SaveCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("Plain Co"));
    Globals::SaveCompanySetting(QStringLiteral("LegalCompanyName"), QStringLiteral("Legal Co"));
    CanvCheckView view;
    EXPECT_TRUE(view.LoadTransactionAsCheck(nullptr, false, nullptr));
    EXPECT_EQ(view.MyCompanyName, QStringLiteral("Legal Co"));
    EXPECT_EQ(view.RoutingNumber, QStringLiteral("333333333"));
    EXPECT_EQ(view.AccountNumber, QStringLiteral("222222222"));
    EXPECT_EQ(view.CheckNumber, 1000);
    EXPECT_EQ(view.DateIn.date(), QDate(2026, 3, 14));
    EXPECT_EQ(view.MyDrawPict.deviceIndependentSize(), QSizeF(550, 240));

    // With the legal name cleared, the next load uses CompanyName, so the settings are read at
    // each load and not kept from the first.
    Globals::SaveCompanySetting(QStringLiteral("LegalCompanyName"), QString());
    CheckPrintClass check;
    check.RoutingNumber = QStringLiteral("1");
    // The same view is loaded again on purpose. The check sets no account number, and the sample's
    // 222222222 must not remain from the first load.
    view.LoadTransactionAsCheck(&check, false, nullptr);
    EXPECT_EQ(view.MyCompanyName, QStringLiteral("Plain Co"));
    EXPECT_EQ(view.RoutingNumber, QStringLiteral("1"));
    EXPECT_TRUE(view.AccountNumber.isEmpty());

    // The bank-line art: digits and both symbols, anything else as the 0.
    const QImage zero = CanvCheckView::GetPictureForRoutingNumber(QStringLiteral("0"));
    ASSERT_FALSE(zero.isNull());
    EXPECT_EQ(zero.deviceIndependentSize(), QSizeF(10, 14));
    // QImage compares by content, so this asks for the very same picture as the 0, while the
    // checks below ask for different ones.
    EXPECT_EQ(CanvCheckView::GetPictureForRoutingNumber(QStringLiteral("x")), zero);
    EXPECT_NE(CanvCheckView::GetPictureForRoutingNumber(QStringLiteral("8")), zero);
    EXPECT_NE(CanvCheckView::GetPictureForRoutingNumber(QStringLiteral("-1")),
              CanvCheckView::GetPictureForRoutingNumber(QStringLiteral("-2")));
}

// What a drawn text covers on the device: its advance, from its ascent above
// the baseline to its descent below, at the scale it was drawn.
QRectF textBox(const Painted::Text& text) {
    // The font's measures are unscaled, so each length is multiplied by the scale, while the
    // position is used as recorded. With an ascent of 10, a scale of 0.5 and a baseline at 100,
    // the box starts at 95.
    const QFontMetricsF metrics(text.font);
    return QRectF(text.at.x(), text.at.y() - metrics.ascent() * text.scale,
                  metrics.horizontalAdvance(text.text) * text.scale,
                  (metrics.ascent() + metrics.descent()) * text.scale);
}

// Whether the texts are drawn apart: from one another, from every line and
// picture, and either inside or clear of every rectangle's outline. The
// failures are named.
QStringList overlaps(const Painted& painted) {
    QStringList found;
    const auto name = [](const Painted::Text& t) { return QStringLiteral("\"%1\"").arg(t.text.left(30)); };
    // The inner loop starts after the current text, so each pair is tested once and no text is
    // tested against itself.
    for (qsizetype i = 0; i < painted.texts.size(); ++i) {
        // Shrunk by a hundredth so that neighbours which merely touch, give or take rounding, are
        // not counted as overlapping.
        const QRectF box = textBox(painted.texts[i]).adjusted(0.01, 0.01, -0.01, -0.01);
        for (qsizetype j = i + 1; j < painted.texts.size(); ++j)
            if (box.intersects(textBox(painted.texts[j])))
                found << name(painted.texts[i]) + QStringLiteral(" over ") + name(painted.texts[j]);
        for (const Painted::Line& line : painted.lines) {
            const double half = line.width / 2;
            const QRectF covered = QRectF(line.line.p1(), line.line.p2()).normalized().adjusted(-half, -half, half, half);
            if (box.intersects(covered))
                found << name(painted.texts[i]) + QStringLiteral(" over a line");
        }
        // The outline is taken as a band 1 wide around the edge. A text passes if it lies fully
        // within the inner side of the band or does not meet the outer rectangle at all.
        for (const Painted::Rect& rect : painted.rects)
            if (!rect.rect.adjusted(0.5, 0.5, -0.5, -0.5).contains(box) && box.intersects(rect.rect.adjusted(-0.5, -0.5, 0.5, 0.5)))
                found << name(painted.texts[i]) + QStringLiteral(" over a box");
        for (const Painted::Picture& picture : painted.pictures)
            if (box.intersects(picture.rect))
                found << name(painted.texts[i]) + QStringLiteral(" over the bank line");
    }
    return found;
}

// Applied to both sides of a comparison, so a text that lost its spaces at line breaks or was
// padded with asterisks still matches. "One " and "Hundred" drawn separately become "OneHundred".
// The argument is a copy, since remove() changes the string in place.
QString withoutBlanks(QString text) { return text.remove(QRegularExpression(QStringLiteral("[\\s*]"))); }

// The full check as printed on A4 and Letter, for amounts across the whole
// range of the words, a long payee, a long bank line and a 40-line address:
// every text inside the paper and the check's frame, the amount in words
// whole with its cents, and no element over another.
TEST(CheckPrintingTest, TheFullCheckPrintsEveryTextWholeInsideThePaperAndApart) {
    ChecksFixture f;
    QStringList address;
    for (int i = 1; i <= 40; ++i)
        address << QStringLiteral("Building %1, Long Industrial Estate Road Number %1").arg(i);
    Globals::SaveCompanySetting(QStringLiteral("CompanyName"),
                                QStringLiteral("Bartholomew Fitzgerald-Worthington Holdings International Ltd"));
    Globals::SaveCompanySetting(QStringLiteral("CompanyAddress"), address.join(QLatin1Char('\n')));
    // From a single cent to hundreds of billions. Repeated sevens give long wording, which puts
    // the most strain on the room for the amount in words.
    const double amounts[] = {0.01, 7.77, 1234.56, 77777.77, 777777777.77, 999999999.99, 777777777777.77};
    const QString payees[] = {QStringLiteral("Ann"),
                              QStringLiteral("Bartholomew Fitzgerald-Worthington Holdings International, "
                                             "Accounts Payable Department, Attention of the Treasurer")};
    const struct {
        const char* name;
        QPageSize::PageSizeId id;
    } pages[] = {{"A4", QPageSize::A4}, {"Letter", QPageSize::Letter}};
    for (const auto& page : pages) {
        const QPageLayout layout(QPageSize(page.id), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                 QPageLayout::Point);
        const QRectF paper(QPointF(0, 0), layout.fullRectPoints().size());
        const QRectF inside = QRectF(18 + 5, 18 + 5, 540, 230);  // the check's frame, from the area's corner
        for (const double amount : amounts) {
            for (const QString& payee : payees) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(page.name)).arg(amount, 0, 'f', 2).arg(payee.left(10)).toStdString());
                CheckPrintClass check;
                check.Amount = amount;
                check.PayeeName = payee;
                check.Memo = QStringLiteral("rent");
                // This number and the two below are far longer than usual, to press the check
                // number against its neighbours and the bank line against the frame.
                check.CheckNumber = 1234567890123;
                check.RoutingNumber = QStringLiteral("123456789012345678901234");
                check.AccountNumber = QStringLiteral("987654321098765432109876");
                check.Date = QDateTime(QDate(2026, 12, 28), QTime(0, 0));
                RecordingPaintDevice device;
                {
                    QPainter g(&device);
                    g.translate(18, 18);  // the printer page's origin is the printable area's corner
                    // The size passed runs from the translated origin to the far edges of the
                    // paper, so only one margin is taken off: 612 - 18 = 594 across on Letter. The
                    // device records positions after the translation, so they compare directly
                    // with the paper.
                    CanvCheckView::DrawOnPage(&check, g, paper.size() - QSizeF(18, 18));
                }
                const Painted& painted = device.painted;
                for (const Painted::Text& text : painted.texts) {
                    EXPECT_TRUE(paper.contains(textBox(text))) << text.text.toStdString();
                    EXPECT_TRUE(inside.contains(textBox(text))) << text.text.toStdString();
                }
                for (const Painted::Picture& picture : painted.pictures)
                    EXPECT_TRUE(inside.contains(picture.rect));
                EXPECT_EQ(overlaps(painted), QStringList());
                // Pieces are joined in the order they were drawn. A text passes the checks below
                // only if its pieces follow one another with nothing drawn in between.
                QString drawn;
                for (const Painted::Text& text : painted.texts)
                    drawn += text.text;
                EXPECT_TRUE(withoutBlanks(drawn).contains(withoutBlanks(ModDataDoers::getwordsforNumber(amount))))
                    << ModDataDoers::getwordsforNumber(amount).toStdString();
                EXPECT_TRUE(withoutBlanks(drawn).contains(withoutBlanks(payee)));
                EXPECT_TRUE(withoutBlanks(drawn).contains(withoutBlanks(address.join(QString()))));
                // The cents are the last word of the amount. They must appear within one drawn
                // text, which the joined string could not show if they were split over two lines.
                const QString cents = ModDataDoers::getwordsforNumber(amount).section(QLatin1Char(' '), -1);
                EXPECT_TRUE(std::any_of(painted.texts.cbegin(), painted.texts.cend(), [&](const Painted::Text& t) {
                    return t.text.contains(cents);
                })) << cents.toStdString();
            }
        }
    }
}

// A layout whose Amount Text, Amount and Memo the editor frames apart,
// printed with the largest amount and a long memo: the three print apart,
// each inside the paper, on a portrait and a landscape envelope page.
TEST(CheckPrintingTest, FieldsFramedApartInTheEditorPrintApart) {
    ChecksFixture f;
    f.storeLayout(1, QStringLiteral("<0>Amount Text-20,100,76.1543<0><1>Amount-468,100,46.23633<1>"
                                    "<2>Memo-20,140,35.5957<2>"));
    CheckPrintClass check;
    check.Amount = 999999999.99;
    check.Date = QDateTime(QDate(2026, 1, 2), QTime(0, 0));
    // Each piece is 30 characters, so the memo reaches 900, far more than fits on one line.
    for (int i = 0; i < 30; ++i)
        check.Memo += QStringLiteral("Invoice 2024-%1 less credit; ").arg(100 + i);
    const struct {
        const char* name;
        QPageLayout layout;
    } pages[] = {{"A4", QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                    QPageLayout::Point)},
                 {"Envelope US 10 landscape", QPageLayout(QPageSize(QPageSize::Envelope10), QPageLayout::Landscape,
                                                          QMarginsF(18, 18, 18, 18), QPageLayout::Point)}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        // Stored before the editor is created, so that the frames are laid out for the same page
        // that is printed afterwards.
        f.storePageSetup(1, page.layout);
        const QRectF paper(QPointF(0, 0), page.layout.fullRectPoints().size());
        // Apart in the editor: the frames it draws do not meet.
        CanvCheckEditor editor;
        editor.CheckFormatTypeInteger = 1;
        editor.LoadTransactionAsCheck(nullptr, false, nullptr, true);
        RecordingPaintDevice shown;
        {
            QPainter g(&shown);
            editor.CreateMyDrawPict(&g, nullptr);
        }
        // The first five rectangles are not field frames and are skipped. The count of three
        // catches a change in what is drawn ahead of them, which would make this offset wrong.
        const QList<Painted::Rect> frames = shown.painted.rects.mid(5);
        ASSERT_EQ(frames.size(), 3);
        // A precondition, hence ASSERT: if the frames already met in the editor, the printed
        // fields could not be expected to stay apart.
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                ASSERT_FALSE(frames[i].rect.intersects(frames[j].rect)) << i << " " << j;

        CanvCheckEditor printing;
        printing.CheckFormatTypeInteger = 1;
        printing.MODENOW = 1;
        ASSERT_TRUE(printing.LoadTransactionAsCheck(&check, false, nullptr, true));
        RecordingPaintDevice device;
        {
            QPainter g(&device);
            // The page layout is handed over directly here, whereas the editor above passes none
            // and goes by the stored setup.
            printing.CreateMyDrawPict(&g, &page.layout);
        }
        const Painted& painted = device.painted;
        for (const Painted::Text& text : painted.texts)
            EXPECT_TRUE(paper.contains(textBox(text))) << text.text.left(30).toStdString();
        // Joined into one string so that a failure prints the names of the overlapping elements.
        EXPECT_EQ(overlaps(painted).join(QStringLiteral("; ")).toStdString(), "");
        QString drawn;
        for (const Painted::Text& text : painted.texts)
            drawn += text.text;
        for (const QString& whole : {ModDataDoers::getwordsforNumber(check.Amount), check.Memo,
                                     QStringLiteral("999,999,999.99")})
            EXPECT_TRUE(withoutBlanks(drawn).contains(withoutBlanks(whole))) << whole.left(30).toStdString();
    }
}

}  // namespace
