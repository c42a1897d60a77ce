#include "checks/CheckLayout.h"
#include "checks/PageSetupText.h"
#include "checks/ui/CanvCheckEditor.h"
#include "checks/ui/CanvCheckView.h"
#include "checks/ui/WinEditCheckPrintSetup.h"
#include "controls/LayoutFont.h"
#include "data/CompanySettings.h"
#include "db/Database.h"
#include "format/AmountsInWords.h"
#include "support/Pictures.h"
#include "support/RecordingPaintDevice.h"

#include "ChecksFixture.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

const QString kSeedText = QString::fromLatin1(ChecksFixture::kSeed);

struct SetupWindow : ChecksFixture {
    ~SetupWindow() {
        if (WinEditCheckPrintSetup* open = WinEditCheckPrintSetup::existing())
            open->close();
        settle();
    }
    // Opens the shared window on a format as the opener does.
    WinEditCheckPrintSetup* open(int type) {
        WinEditCheckPrintSetup* window = WinEditCheckPrintSetup::shared();
        window->MyTypeFor = type;
        window->LoadInType();
        window->open();
        return window;
    }
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Every stored format, as a second connection sees it.
    QStringList formats() const {
        db::Database reader;
        reader.open(file.path(), db::Database::Mode::ReadOnly);
        QStringList rows;
        for (const db::Row& row : reader.query(QStringLiteral("SELECT * FROM CheckPrintFormats ORDER BY ID")))
            for (const QVariant& value : row.values)
                rows << value.toString();
        return rows;
    }
    static void addField(WinEditCheckPrintSetup* window, int menuValue) {
        const QList<QAction*> rows = window->BevelButton1Menu->actions();
        ASSERT_EQ(rows.size(), 8);
        rows.at(menuValue)->trigger();
    }
};

TEST(WinEditCheckPrintSetupTest, TheFullCheckOnlyShowsTheSample) {
    for (const bool ok : {true, false}) {
        SetupWindow f;
        const QStringList before = f.formats();
        WinEditCheckPrintSetup* window = f.open(0);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Check Print Setup"));
        EXPECT_EQ(window->PagePanel1->currentIndex(), 1);
        EXPECT_EQ(window->size(), QSize(590, 320));
        EXPECT_EQ(window->PushButton1->pos(), QPoint(490, 280));
        EXPECT_EQ(window->PushButton2->pos(), QPoint(398, 280));
        EXPECT_FALSE(window->Canvas1->MyDrawPict.isNull());
        EXPECT_EQ(window->Canvas1->Payee, QStringLiteral("John Doe"));
        (ok ? window->PushButton1 : window->PushButton2)->click();
        SetupWindow::settle();
        EXPECT_EQ(WinEditCheckPrintSetup::existing(), nullptr);
        EXPECT_EQ(f.formats(), before);
    }
}

TEST(WinEditCheckPrintSetupTest, OkKeepsAnAddedFieldAndCancelDropsIt) {
    SetupWindow f;
    WinEditCheckPrintSetup* window = f.open(3);
    EXPECT_EQ(window->PagePanel1->currentIndex(), 0);
    EXPECT_EQ(window->size(), QSize(802, 704));
    EXPECT_EQ(window->PushButton1->pos(), QPoint(702, 664));
    SetupWindow::addField(window, 6);
    EXPECT_EQ(window->Canvas2->ItemNameAndLocations.size(), 6);
    window->PushButton2->click();
    SetupWindow::settle();
    EXPECT_EQ(f.layoutText(3), kSeedText);

    // A new opening starts from the stored layout, without the dropped field.
    window = f.open(3);
    EXPECT_EQ(window->Canvas2->ItemNameAndLocations, CheckLayout::parse(kSeedText));
    SetupWindow::addField(window, 6);
    window->PushButton1->click();
    SetupWindow::settle();
    EXPECT_EQ(WinEditCheckPrintSetup::existing(), nullptr);
    EXPECT_EQ(f.layoutText(3), kSeedText + QStringLiteral("<5>") + CheckLayout::newEntry(QStringLiteral("Memo")) +
                                   QStringLiteral("<5>"));
    EXPECT_EQ(f.layoutText(2), kSeedText);
}

TEST(WinEditCheckPrintSetupTest, RemoveThenOkWithoutAClickRemovesNothing) {
    SetupWindow f;
    WinEditCheckPrintSetup* window = f.open(3);
    EXPECT_FALSE(window->StaticText1->isVisible());
    window->BevelButton3->click();
    EXPECT_TRUE(window->StaticText1->isVisible());
    EXPECT_TRUE(window->Canvas2->Removenextclick);
    window->PushButton1->click();
    SetupWindow::settle();
    EXPECT_EQ(f.layoutText(3), kSeedText);
}

TEST(WinEditCheckPrintSetupTest, PageSetupIsStoredAtOnceAndOutlivesCancel) {
    SetupWindow f;
    WinEditCheckPrintSetup* window = f.open(3);
    const qint64 firstPicture = window->Canvas2->MyDrawPict.cacheKey();
    f.dialogs.confirm = true;
    f.dialogs.chosenLayout = ChecksFixture::letter(36, 72);
    window->BevelButton2->click();
    EXPECT_EQ(f.dialogs.pageSetupDialogs, 1);
    EXPECT_TRUE(f.dialogs.shownLayout.isEquivalentTo(PageSetupText::defaultLayout()));
    EXPECT_EQ(f.pageSetupText(3), PageSetupText::write(f.dialogs.chosenLayout));
    EXPECT_NE(window->Canvas2->MyDrawPict.cacheKey(), firstPicture);
    window->PushButton2->click();
    SetupWindow::settle();
    EXPECT_EQ(f.pageSetupText(3), PageSetupText::write(f.dialogs.chosenLayout));

    // The stored setup is offered next time; a cancelled dialog changes nothing.
    window = f.open(3);
    const qint64 picture = window->Canvas2->MyDrawPict.cacheKey();
    f.dialogs.confirm = false;
    window->BevelButton2->click();
    EXPECT_TRUE(f.dialogs.shownLayout.isEquivalentTo(f.dialogs.chosenLayout));
    EXPECT_EQ(f.pageSetupText(3), PageSetupText::write(f.dialogs.chosenLayout));
    EXPECT_EQ(window->Canvas2->MyDrawPict.cacheKey(), picture);
    EXPECT_TRUE(f.ui.messages().isEmpty());
}

TEST(WinEditCheckPrintSetupTest, AFailedSaveKeepsTheWindowOpen) {
    SetupWindow f;
    f.file.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON CheckPrintFormats "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    f.file.db().commit();
    WinEditCheckPrintSetup* window = f.open(3);
    SetupWindow::addField(window, 0);
    window->PushButton1->click();
    SetupWindow::settle();
    ASSERT_EQ(WinEditCheckPrintSetup::existing(), window);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(f.ui.messages().size(), 1);
    EXPECT_TRUE(f.ui.messages().first().startsWith(QStringLiteral("Database Error: ")));
    EXPECT_EQ(window->Canvas2->ItemNameAndLocations.size(), 6);
}

TEST(WinEditCheckPrintSetupTest, EscapeIsCancel) {
    SetupWindow f;
    WinEditCheckPrintSetup* window = f.open(3);
    SetupWindow::addField(window, 1);
    QTest::keyClick(window, Qt::Key_Escape);
    SetupWindow::settle();
    EXPECT_EQ(WinEditCheckPrintSetup::existing(), nullptr);
    EXPECT_EQ(f.layoutText(3), kSeedText);
}

TEST(WinEditCheckPrintSetupTest, ScrollBarsAndWheelMoveThePage) {
    SetupWindow f;
    WinEditCheckPrintSetup* window = f.open(3);
    CanvCheckEditor* canvas = window->Canvas2;
    // A letter page (792 high) on a 583-high canvas scrolls; its width does not.
    EXPECT_EQ(window->ScrollBar1->minimum(), 58);
    EXPECT_EQ(window->ScrollBar1->maximum(), 79);
    EXPECT_EQ(window->ScrollBar1->value(), 58);
    EXPECT_EQ(window->ScrollBar2->minimum(), 1);
    EXPECT_EQ(window->ScrollBar2->maximum(), 1);

    const QPointF at(100, 100);
    QWheelEvent notch(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &notch);
    EXPECT_EQ(window->ScrollBar1->value(), 59);
    EXPECT_EQ(canvas->currentscrolly, 1);

    window->ScrollBar1->setValue(61);
    EXPECT_EQ(canvas->currentscrolly, 3);
    // Redrawing keeps the page where it was.
    canvas->CreateMyDrawPict(nullptr, nullptr);
    EXPECT_EQ(canvas->currentscrolly, 3);
    EXPECT_EQ(window->ScrollBar1->value(), 61);

    // Canvas (60, 70) is page (60, 100): the payee is picked up and dragged.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(60, 70));
    EXPECT_EQ(canvas->DraggingItem, 1);
    QMouseEvent drag(QEvent::MouseMove, QPointF(80, 90), canvas->mapToGlobal(QPointF(80, 90)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drag);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(80, 90));
    EXPECT_EQ(canvas->DraggingItem, -1);
    EXPECT_EQ(canvas->ItemNameAndLocations[1], QStringLiteral("Payee-72,119,32.90039"));
}

// The x at which a field's box, as wide as the text, ends at the right edge
// of a letter page's printable area (margins of 18).
double xAtTheRightEdge(const QString& text) {
    return 612 - 18 - QFontMetricsF(LayoutFont::font(12)).horizontalAdvance(text);
}

TEST(WinEditCheckPrintSetupTest, AFieldDraggedPastTheEdgesStaysOnThePage) {
    SetupWindow f;
    WinEditCheckPrintSetup* window = f.open(3);
    CanvCheckEditor* canvas = window->Canvas2;
    // "Amount Text" (33, 128) grabbed 17 right of its start, carried past
    // the right edge of the letter page (612) and of the canvas, then above
    // the top: it stops at the corner of the printable area, where the room
    // it keeps for the widest amount in words is whole inside the margins.
    QString widerLine;
    for (const QString& line : CheckLayout::reservedText(QStringLiteral("Amount Text"), CheckLayout::sampleValues())
                                   ->split(QLatin1Char('\n')))
        if (xAtTheRightEdge(line) < xAtTheRightEdge(widerLine))
            widerLine = line;
    const double edge = xAtTheRightEdge(widerLine);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(50, 124));
    ASSERT_EQ(canvas->DraggingItem, 0);
    const int past = canvas->width() + 300;
    QTest::mouseMove(canvas, QPoint(past, 124));
    CheckLayout::Numbers at = CheckLayout::entryNumbers(canvas->ItemNameAndLocations[0]);
    EXPECT_NEAR(at.x, edge, 1.01);
    EXPECT_EQ(at.y, 128);
    QTest::mouseMove(canvas, QPoint(past, -80));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(past, -80));
    const QString kept = canvas->ItemNameAndLocations[0];
    at = CheckLayout::entryNumbers(kept);
    EXPECT_NEAR(at.x, edge, 1.01);
    EXPECT_EQ(at.y, 18 + 12);
    EXPECT_EQ(at.widthText, QStringLiteral("76.1543"));
    window->PushButton1->click();
    SetupWindow::settle();
    EXPECT_EQ(CheckLayout::parse(f.layoutText(3)).value(0), kept);

    // Opened again, it is where it was left and is picked up at its middle.
    window = f.open(3);
    canvas = window->Canvas2;
    ASSERT_EQ(canvas->ItemNameAndLocations.value(0), kept);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(int(at.x) + 38, 26));
    EXPECT_EQ(canvas->DraggingItem, 0);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(int(at.x) + 38, 26));
}

TEST(WinEditCheckPrintSetupTest, AFieldStoredOffThePageOpensOnItAndCanBeRemoved) {
    SetupWindow f;
    const QStringList stored{"Amount Text-993,128,76.1543", "Payee-52,0,32.90039"};
    f.storeLayout(3, CheckLayout::save(stored));
    WinEditCheckPrintSetup* window = f.open(3);
    CanvCheckEditor* canvas = window->Canvas2;
    // Shown on the page, kept where the user put them until moved.
    EXPECT_EQ(canvas->ItemNameAndLocations, stored);
    window->BevelButton3->click();
    const int middle = int(xAtTheRightEdge(ModDataDoers::getwordsforNumber(1234.56))) + 38;
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(middle, 124));
    window->PushButton1->click();
    SetupWindow::settle();
    EXPECT_EQ(f.layoutText(3), QStringLiteral("<0>Payee-52,0,32.90039<0>"));
}

TEST(WinEditCheckPrintSetupTest, APageSizeChangedAndBackMovesNoField) {
    SetupWindow f;
    // Fields near every edge of a letter page, the amount at the right.
    const QString layout = kSeedText + QStringLiteral("<5>Check Number-560,30,80.4<5><6>Payee Address-40,770,75<6>");
    f.storeLayout(3, layout);
    WinEditCheckPrintSetup* window = f.open(3);
    CanvCheckEditor* canvas = window->Canvas2;
    f.dialogs.confirm = true;
    const struct {
        const char* name;
        QPageSize::PageSizeId id;
    } pages[] = {{"A6", QPageSize::A6}, {"A4", QPageSize::A4}, {"Letter", QPageSize::Letter}};
    for (const auto& page : pages) {
        f.dialogs.chosenLayout = QPageLayout(QPageSize(page.id), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                             QPageLayout::Point);
        window->BevelButton2->click();
        const QSize size = f.dialogs.chosenLayout.fullRectPoints().size();
        ASSERT_EQ(canvas->MyDrawPict.size(), size) << page.name;
        EXPECT_EQ(CheckLayout::save(canvas->ItemNameAndLocations), layout) << page.name;
        canvas->MyDrawPict.save(picturePath(QStringLiteral("check-layout-%1.png").arg(QLatin1String(page.name))));
        // Every field is shown, and picked up, where it is drawn on the
        // smaller page: the amount's field starts left of the printable
        // area's edge by the widest amount.
        const double amountX = 472 + std::min(0.0, size.width() - 18 - 472 - QFontMetricsF(LayoutFont::font(12))
                                                                               .horizontalAdvance(QStringLiteral(
                                                                                   "999,999,999,999.99")));
        canvas->scrollto(0, 0);
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(int(amountX) + 20, 96));
        EXPECT_EQ(canvas->DraggingItem, 3) << page.name;
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(int(amountX) + 20, 96));
    }
    window->PushButton1->click();
    SetupWindow::settle();
    EXPECT_EQ(f.layoutText(3), layout);
}

bool near(QRgb pixel, int grey) {
    return std::abs(qRed(pixel) - grey) <= 3 && std::abs(qGreen(pixel) - grey) <= 3 && std::abs(qBlue(pixel) - grey) <= 3;
}

TEST(WinEditCheckPrintSetupTest, RendersThePageAndTheFullCheck) {
    SetupWindow f;
    WinEditCheckPrintSetup* window = f.open(3);
    QImage sheet = window->grab().toImage();
    const QPoint canvas = window->Canvas2->mapTo(window, QPoint(0, 0));
    EXPECT_TRUE(near(sheet.pixel(canvas + QPoint(5, 5)), 180));        // the top margin band
    EXPECT_TRUE(near(sheet.pixel(canvas + QPoint(18, 300)), 80));      // the frame of the printable area
    EXPECT_TRUE(near(sheet.pixel(canvas + QPoint(300, 300)), 255));    // paper
    window->close();
    SetupWindow::settle();

    window = f.open(0);
    sheet = window->grab().toImage();
    const QPoint check = window->Canvas1->mapTo(window, QPoint(0, 0));
    EXPECT_EQ(check, QPoint(21, 20));
    EXPECT_TRUE(near(sheet.pixel(check + QPoint(4, 120)), 170));  // the check's frame
    EXPECT_TRUE(near(sheet.pixel(check + QPoint(200, 20)), 255));
}

// A press anywhere on the frame the editor draws for a field (its corners,
// its middle, the far end of a wide one, the last lines of an address)
// picks the field up, and a drag moves it by as much as the mouse moved.
TEST(WinEditCheckPrintSetupTest, APressAnywhereOnAFieldsFrameThenADragMovesIt) {
    SetupWindow f;
    QStringList address;
    for (int i = 1; i <= 10; ++i)
        address << QStringLiteral("Line %1 of the address").arg(i);
    Globals::SaveCompanySetting(QStringLiteral("CompanyAddress"), address.join(QLatin1Char('\n')));
    // The amount a little left of its usual place, so that its frame, as
    // wide as the widest amount, stays inside the margins as it is moved.
    f.storeLayout(3, QString(kSeedText).replace(QStringLiteral("Amount-472"), QStringLiteral("Amount-452")) +
                         QStringLiteral("<5>My Address-300,330,68.4<5>"));
    WinEditCheckPrintSetup* window = f.open(3);
    CanvCheckEditor* canvas = window->Canvas2;
    ASSERT_EQ(canvas->currentscrolly, 0);
    // The frames as drawn: after the four margin bands and the printable area.
    const auto drawnFrames = [canvas] {
        RecordingPaintDevice device;
        {
            QPainter g(&device);
            canvas->CreateMyDrawPict(&g, nullptr);
        }
        return device.painted.rects.mid(5);
    };
    canvas->MyDrawPict.save(picturePath(QStringLiteral("check-layout-frames.png")));
    for (const int field : {0, 3, 5}) {
        for (int corner = 0; corner < 4; ++corner) {
            // The frame where the field is now, the last drag having moved it.
            const QRectF frame = drawnFrames().value(field).rect;
            ASSERT_FALSE(frame.isEmpty()) << field;
            const QPointF places[] = {frame.topLeft() + QPointF(1, 1), frame.bottomRight() - QPointF(1, 1),
                                      QPointF(frame.right() - 1, frame.top() + 1), frame.center()};
            const QPointF place = places[corner];
            SCOPED_TRACE(QStringLiteral("field %1 at %2,%3").arg(field).arg(place.x()).arg(place.y()).toStdString());
            const CheckLayout::Numbers before = CheckLayout::entryNumbers(canvas->ItemNameAndLocations[field]);
            const QPoint at = place.toPoint();
            QTest::mousePress(canvas, Qt::LeftButton, {}, at);
            EXPECT_EQ(canvas->DraggingItem, field);
            QTest::mouseMove(canvas, at + QPoint(6, 4));
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, at + QPoint(6, 4));
            const CheckLayout::Numbers after = CheckLayout::entryNumbers(canvas->ItemNameAndLocations[field]);
            EXPECT_EQ(after.x, before.x + 6);
            EXPECT_EQ(after.y, before.y + 4);
        }
    }
}

// A company file written elsewhere may have no check formats at all: the
// editor says so instead of showing an empty canvas.
TEST(WinEditCheckPrintSetupTest, AnEmptyTableOfFormatsIsToldInTheEditor) {
    SetupWindow f;
    f.file.db().execute(QStringLiteral("DELETE FROM CheckPrintFormats"));
    f.file.db().commit();
    f.open(2);
    ASSERT_EQ(f.ui.messages().size(), 1);
    EXPECT_EQ(f.ui.messages().first(), QStringLiteral("This check format is missing from the company file."));
}

}  // namespace
