#include "import/ImportText.h"

#include "support/Pins.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <vector>

namespace {

struct DecodeCase {
    const char* name;
    QByteArray bytes;
};

QByteArray utf16Bytes(const QString& text, bool little, bool mark = true) {
    QByteArray out;
    if (mark)
        out += little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
        out += little ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return out;
}

// Characters of one, two, three and four UTF-8 bytes, a U+FEFF in the
// middle, and line ends: every part size cuts some sequence.
const QString kDecodedText = QStringLiteral("Caf\u00E9 \u20AC12,50\r\n\U0001F600 na\u00EFve\uFEFFend\n\u00FC");

const std::vector<DecodeCase>& decodeCases() {
    static const std::vector<DecodeCase> all{
        {"UTF-8 without a mark", kDecodedText.toUtf8()},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + kDecodedText.toUtf8()},
        {"UTF-8 with its mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF" + kDecodedText.toUtf8()},
        {"UTF-8 with its mark, a sequence cut short", "\xEF\xBB\xBF" "ab\xE2\x82" "cd\xC3"},
        {"UTF-8 with its mark, a stray continuation byte", "\xEF\xBB\xBF" "ab\x80\x80\x80\x80\x80" "cd"},
        {"UTF-16 LE", utf16Bytes(kDecodedText, true)},
        {"UTF-16 BE", utf16Bytes(kDecodedText, false)},
        {"UTF-16 LE marked twice", utf16Bytes(QStringLiteral("\uFEFF") + kDecodedText, true)},
        {"UTF-16 LE, an odd last byte", utf16Bytes(kDecodedText, true) + "x"},
        {"UTF-16 BE, a lone high surrogate", utf16Bytes(QStringLiteral("ab"), false) + "\xD8\x3D" "\x00" "c"},
        {"UTF-16 LE, a lone low surrogate", utf16Bytes(QStringLiteral("ab"), true) + "\x00\xDE" "c\x00"},
        {"Windows-1252: invalid UTF-8 at the very end", kDecodedText.toUtf8() + "\xE2\x82"},
        {"Windows-1252: a lead byte and a plain byte", kDecodedText.toUtf8() + "\xC3" "A" + kDecodedText.toUtf8()},
        {"Windows-1252 throughout", QByteArray("Caf\xE9 \x80" "12,50 \x93quoted\x94\r\n\x81\x8D\x8F\x90\x9D")},
        {"Windows-1252: a four-byte lead with five continuations", "ab\xF0\x9F\x98\x80\x80\x80" "cd"},
        {"an overlong sequence", "a\xC0\xAF" "b"},
        {"an encoded surrogate", "a\xED\xA0\x80" "b"},
        {"empty", QByteArray()},
        {"only a UTF-8 mark", "\xEF\xBB\xBF"},
        {"only a UTF-16 mark", "\xFF\xFE"},
    };
    return all;
}

}  // namespace

// Decoded a part at a time, a file gives exactly the text it gives decoded
// whole, wherever the parts are cut: through a UTF-8 sequence or a UTF-16
// code unit or surrogate pair, at a U+FEFF that is text and no mark, and at
// a byte that makes a file unmarked Windows-1252 from its first byte on.
TEST(DecodeInParts, EveryPartSizeGivesTheWholeFilesText) {
    for (const DecodeCase& c : decodeCases()) {
        SCOPED_TRACE(c.name);
        const QString whole = ImportText::decode(c.bytes);
        for (qsizetype part = 1; part <= c.bytes.size() + 1; ++part) {
            SCOPED_TRACE(part);
            QString text = QStringLiteral("left over");
            ASSERT_TRUE(ImportText::decode(c.bytes, text, part));
            ASSERT_EQ(text, whole);
        }
    }
}

// The table reaches each reading it is meant to: a valid file and its
// marks as Unicode, the rest as Windows-1252 from the first byte on.
TEST(DecodeInParts, TheCasesReadAsTheyAreMeant) {
    EXPECT_EQ(ImportText::decode(decodeCases()[0].bytes), kDecodedText);
    EXPECT_EQ(ImportText::decode(decodeCases()[1].bytes), kDecodedText);
    EXPECT_EQ(ImportText::decode(decodeCases()[5].bytes), kDecodedText);
    EXPECT_EQ(ImportText::decode(decodeCases()[6].bytes), kDecodedText);
    const QString cp1252 = ImportText::decode(decodeCases()[11].bytes);
    EXPECT_TRUE(cp1252.startsWith(QStringLiteral("Caf\u00C3\u00A9"))) << "the whole file, not only its end";
    EXPECT_TRUE(cp1252.endsWith(QStringLiteral("\u00E2\u201A")));
    EXPECT_EQ(ImportText::decode(decodeCases()[13].bytes),
              QStringLiteral("Caf\u00E9 \u20AC12,50 \u201Cquoted\u201D\r\n\u0081\u008D\u008F\u0090\u009D"));
}

// Cancel on the reading's window stops the decoding between two parts, of
// a Unicode file and of a Windows-1252 one alike; the text is left alone.
TEST(DecodeInParts, CancelStopsTheDecodingBetweenParts) {
    ScriptedUi ui;
    const PinnedMoment passed(PinnedMoment::Always);
    for (const QByteArray& bytes : {QByteArray(4096, 'a'), QByteArray(4096, 'a') + "\xE9"}) {
        const ImportText::ReadingProgress reading;
        ui.pressCancel = true;
        ui.cancelLooks = 0;
        QString text = QStringLiteral("kept");
        EXPECT_FALSE(ImportText::decode(bytes, text, 1024));
        EXPECT_EQ(text, QStringLiteral("kept"));
        EXPECT_EQ(ui.cancelLooks, 1) << "stopped at its first look";
        EXPECT_TRUE(ui.progressVisible);
    }
    EXPECT_FALSE(ui.progressVisible);
    // Left to run, the same reading decodes the whole.
    ui.pressCancel = false;
    const ImportText::ReadingProgress reading;
    QString text;
    EXPECT_TRUE(ImportText::decode(QByteArray(4096, 'a'), text, 1024));
    EXPECT_EQ(text, QString(4096, u'a'));
    EXPECT_GE(ui.cancelLooks, 4) << "a look for each part";
}
