/*
 * Checks conversions of plain values: booleans to text and back, pictures to JPEG bytes and back
 * in memory, and the copying of lists. Bad input is answered with false, empty bytes or a null
 * picture rather than an error.
 */
#include "format/ModDataDoers.h"

#include "base/Exceptions.h"
#include "FormatTestPrinters.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(BooleanTextTest, WritesLowerCaseAndReadsOnlyTrue) {
    EXPECT_EQ(ModDataDoers::BooleanToString(true), QStringLiteral("true"));
    EXPECT_EQ(ModDataDoers::BooleanToString(false), QStringLiteral("false"));
    for (const char* yes : {"true", "TRUE", "True", "tRuE"})
        EXPECT_TRUE(ModDataDoers::StringToBoolean(QString::fromLatin1(yes))) << yes;
    // Case is ignored but spaces are not trimmed, and "1" and "yes" count as false like other
    // unknown text.
    for (const char* no : {" true", "true ", "1", "yes", "", "false"})
        EXPECT_FALSE(ModDataDoers::StringToBoolean(QString::fromLatin1(no))) << no;
}

TEST(PictureBytesTest, RoundTripInMemoryWithoutTemporaryFiles) {
    // A temporary folder of this test's own: other tests running at the same
    // time write into the shared one.
    QTemporaryDir privateTemp;
    ASSERT_TRUE(privateTemp.isValid());
    const QByteArray oldTemp = qgetenv("TMPDIR");
    // On Unix QDir::temp() follows this variable, so it has to be set before the folder is listed.
    qputenv("TMPDIR", QFile::encodeName(privateTemp.path()));
    const QStringList before = QDir::temp().entryList(QDir::Files);
    ASSERT_TRUE(before.isEmpty());
    // JPEG loses detail, so the way back is judged by the size and not by the pixels. Neither 37
    // nor 21 is a multiple of the format's 8-pixel blocks, so padding left in the result would
    // show.
    QImage picture(37, 21, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));

    const QByteArray bytes = ModDataDoers::ImageToString(picture);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));  // a JPEG stream
    const QImage back = ModDataDoers::StringToImage(bytes);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), picture.size());

    EXPECT_TRUE(ModDataDoers::ImageToString(QImage()).isEmpty());
    EXPECT_TRUE(ModDataDoers::StringToImage(QByteArray()).isNull());
    EXPECT_TRUE(ModDataDoers::StringToImage(QByteArray("not a picture at all")).isNull());
    // Listed after the failing conversions too, so a file left behind by one of them would also be
    // noticed.
    EXPECT_EQ(QDir::temp().entryList(QDir::Files), before);
    // A null array means the variable was not set at all, which differs from set but empty, so it
    // is removed again instead of being set to nothing.
    if (oldTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
}

TEST(CopyArrayTest, DestinationTakesTheSourcesLengthAndStaysSeparate) {
    QStringList source{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Longer than the source, so old entries left at the end would show.
    QStringList destination(6, QStringLiteral("old"));
    ModDataDoers::CopyArray(source, destination);
    EXPECT_EQ(destination, source);
    // Qt lists share their data until one is written to. This write must give the source its own
    // data and leave the copy as it was.
    source[0] = QStringLiteral("changed");
    EXPECT_EQ(destination[0], QStringLiteral("a"));

    QList<double> numbers{1.5, 2.5, 3.5};
    QList<double> copy(6, 9.0);
    ModDataDoers::CopyArray(numbers, copy);
    ASSERT_EQ(copy.size(), 3);
    numbers[2] = 0;
    EXPECT_EQ(copy[2], 3.5);
    // An empty source empties the destination; it doesn't leave the three old numbers.
    ModDataDoers::CopyArray(QList<double>(), copy);
    EXPECT_TRUE(copy.isEmpty());
}

}  // namespace
