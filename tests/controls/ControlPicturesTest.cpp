/*
 * Shows shared controls one at a time, grabs each as an image, saves it and checks a few pixels,
 * sizes or texts. The fixture does the showing and saving and keeps each image under its name, so
 * a test can look at it after the file is written. The list is checked by colour at chosen points,
 * the other controls by their text, picture size or mere presence.
 */
#include "ControlsTestPrinters.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "controls/ui/moneyfield.h"
#include "support/Pins.h"
#include "support/Waits.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Renders each shared control as the windows place it. Set
// TALLYMOOR_PICTURES_DIR to a folder to keep the pictures for a look;
// otherwise they go to a temporary folder and only their checks count.
namespace {

class ControlPicturesTest : public ::testing::Test {
protected:
    // Waits until the window is exposed and handles pending events before grabbing, so the picture
    // shows the settled layout. Saving again under the same name replaces both the file and the
    // kept image.
    QString save(QWidget& widget, const QString& name) {
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget, kWorkDeadlineMs));
        QCoreApplication::processEvents();
        const QImage image = widget.grab().toImage();
        const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR")
                                   ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                                   : temp.path();
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name + ".png");
        EXPECT_TRUE(image.save(path));
        pictures.insert(name, image);
        return path;
    }
    // Removed with its contents when the fixture is destroyed, after each test.
    QTemporaryDir temp;
    QHash<QString, QImage> pictures;
    // Fixes the grouping and decimal signs that the money field's expected text depends on.
    PinnedLocale locale{"en_US"};
};

TEST_F(ControlPicturesTest, StripedListWithShadingAndHighlight) {
    alternatelistbox list;
    list.setColumnCount(3);
    list.setHasHeading(true);
    list.setHeading(0, "Date");
    list.setHeading(1, "Payee");
    list.setHeading(2, "Amount");
    list.setColumnWidths({90, 140, 90});
    list.setDefaultRowHeight(20);
    list.resize(340, 160);
    list.alternatecolumncolors = true;
    list.docolumnhighlighting = true;
    list.highlightedcolumn = 2;
    list.AddRow(QStringList{"1/2/2024", "Corner Shop", "12.50"});
    list.AddRow(QStringList{"1/3/2024", "Smith & Sons", "1,200.00"});
    list.AddRow(QStringList{"1/4/2024", "Rent", "800.00"});
    save(list, "alternatelistbox");
    // The viewport is grabbed without the header, so y counts from the first row: with rows of 20
    // px, y = 10 is in row 0 and y = 30 in row 1. Columns begin at x = 0, 90 and 230, so 89 is the
    // last pixel of the first column, where the separator runs, and 300 lies in the highlighted
    // one.
    const QImage image = list.viewport()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(80, 10)), alternatelistbox::StripeColor);  // row 0, column 0
    EXPECT_EQ(QColor(image.pixel(80, 30)), alternatelistbox::ShadeColor);   // row 1, column 0
    EXPECT_EQ(QColor(image.pixel(89, 30)), alternatelistbox::SeparatorColor);
    EXPECT_EQ(QColor(image.pixel(300, 30)), alternatelistbox::HighlightColor);
    EXPECT_EQ(list.rowHeight(0), 20);
}

TEST_F(ControlPicturesTest, FieldsButtonsAndCombo) {
    moneyfield money;
    money.isthisamoneyfield = true;
    money.setText("1234.5");
    money.calculatemyval();
    money.resize(120, 22);
    save(money, "moneyfield");
    EXPECT_EQ(money.text(), "1,234.50");

    B11ComboBox combo;
    combo.addItems({"Bank", "Bills"});
    QFont font = combo.font();
    font.setPointSize(12);
    combo.setFont(font);
    // The size is fixed after the larger font is set, so the box must stay 20 px high whatever the
    // font would ask for.
    combo.setFixedSize(269, 20);
    combo.setCurrentIndex(0);
    save(combo, "B11ComboBox");
    // A grab is measured in device pixels, so the expected size is scaled by the screen's ratio.
    EXPECT_EQ(pictures.value("B11ComboBox").size(), QSize(269, 20) * combo.devicePixelRatioF());

    LocalizedPushButton button("Save");
    save(button, "LocalizedPushButton");
    LocalizedStaticText label("Amount You Owe:");
    save(label, "LocalizedStaticText");
    for (const char* name : {"moneyfield", "LocalizedPushButton", "LocalizedStaticText"})
        EXPECT_FALSE(pictures.value(QString::fromLatin1(name)).isNull()) << name;
}

}  // namespace
