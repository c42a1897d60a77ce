/*
 * Checks how vCard text becomes contacts and groups, first by giving text straight to
 * VCard::parse, then by reading a file through VCardContactSource. The parse tests cover versions
 * 2.1 to 4.0, joined and encoded lines, made-up identifiers, groups and broken input, and look at
 * the people and groups of the returned VCardBook. The file tests check which files are refused
 * and that one source object sees later changes to its file.
 */
#include "platform/VCardContactSource.h"

#include <QSet>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Expects bare \n in the text: a line that already ends in \r\n would come out with two carriage
// returns. The parameter is a copy because replace changes it in place.
QByteArray crlf(QByteArray text) { return text.replace("\n", "\r\n"); }

QStringList ids(const QList<ContactRecord>& people) {
    QStringList out;
    for (const ContactRecord& r : people)
        out << r.uniqueId;
    return out;
}

// Works only on a record that has emails, since the optional is read without a check; primary is
// an index into entries. The address helper below relies on the same.
QString primaryEmail(const ContactRecord& r) { return r.emails->entries.at(r.emails->primary).value; }
ContactAddress primaryAddress(const ContactRecord& r) { return r.addresses->entries.at(r.addresses->primary).value; }

QStringList phoneLabels(const ContactRecord& r) {
    QStringList out;
    for (const auto& e : r.phones->entries)
        out << e.label + QLatin1Char('=') + e.value;
    return out;
}

}  // namespace

// The same person written in each version must read the same.
TEST(VCardParse, EachVersionGivesNamesCompanyPrimaryEmailAddressAndPhoneLabels) {
    // The versions mark the same facts differently: 2.1 has bare words, 3.0 has TYPE lists or
    // repeated TYPE, and 4.0 has quoted lists, PREF=1 and tel: values. The preferred email and
    // address come second in each card, so a reader that simply takes the first entry fails.
    struct Case {
        const char* version;
        QByteArray text;
    };
    const Case cases[] = {
        {"2.1", "BEGIN:VCARD\nVERSION:2.1\nUID:p1\nN:Lee;Ann;;;\nORG:Acme;Sales\nTITLE:Boss\nNOTE:hi\n"
                "EMAIL;INTERNET:a@first\nEMAIL;INTERNET;PREF:a@pref\n"
                "TEL;WORK;VOICE:1\nTEL;HOME:2\nTEL;CELL:3\nTEL;WORK;FAX:4\n"
                "ADR;HOME:;;Old Rd;Oldtown;;;\nADR;WORK;PREF:;;1 Main St;Town;ST;12345;Land\nEND:VCARD\n"},
        {"3.0", "BEGIN:VCARD\nVERSION:3.0\nUID:p1\nN:Lee;Ann;;;\nORG:Acme;Sales\nTITLE:Boss\nNOTE:hi\n"
                "EMAIL;TYPE=INTERNET:a@first\nEMAIL;TYPE=INTERNET,pref:a@pref\n"
                "TEL;TYPE=WORK,VOICE:1\nTEL;TYPE=HOME:2\nTEL;TYPE=CELL:3\nTEL;TYPE=WORK;TYPE=FAX:4\n"
                "ADR;TYPE=HOME:;;Old Rd;Oldtown;;;\nitem1.ADR;TYPE=WORK,PREF:;;1 Main St;Town;ST;12345;Land\nEND:VCARD\n"},
        {"4.0", "BEGIN:VCARD\nVERSION:4.0\nUID:p1\nN:Lee;Ann;;;\nORG:Acme;Sales\nTITLE:Boss\nNOTE:hi\n"
                "EMAIL:a@first\nEMAIL;PREF=1:a@pref\n"
                "TEL;VALUE=uri;TYPE=\"work,voice\":tel:1\nTEL;VALUE=uri;TYPE=home:TEL:2\nTEL;TYPE=cell:3\n"
                "TEL;VALUE=uri;TYPE=\"work,fax\":tel:4\n"
                "ADR;TYPE=home:;;Old Rd;Oldtown;;;\nADR;TYPE=work;PREF=1:;;1 Main St;Town;ST;12345;Land\nEND:VCARD\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const VCardBook book = VCard::parse(crlf(c.text));
        ASSERT_EQ(book.people.size(), 1);
        const ContactRecord& r = book.people.first();
        EXPECT_EQ(r.uniqueId, "p1");
        EXPECT_EQ(r.firstName, "Ann");
        EXPECT_EQ(r.lastName, "Lee");
        // ORG lists the company and then its units; only the part before the first semicolon is
        // kept.
        EXPECT_EQ(r.organization, "Acme");
        EXPECT_EQ(r.jobTitle, "Boss");
        EXPECT_EQ(r.note, "hi");
        EXPECT_EQ(primaryEmail(r), "a@pref");
        const ContactAddress a = primaryAddress(r);
        // The two empty fields at the start of ADR come before the street and must be counted, or
        // each later part would move to the wrong key.
        EXPECT_EQ(a[ContactAddressKeys::Street], "1 Main St");
        EXPECT_EQ(a[ContactAddressKeys::City], "Town");
        EXPECT_EQ(a[ContactAddressKeys::State], "ST");
        EXPECT_EQ(a[ContactAddressKeys::ZIP], "12345");
        EXPECT_EQ(a[ContactAddressKeys::Country], "Land");
        // VOICE adds nothing to a label, CELL reads as mobile, and WORK with FAX gives one joint
        // label whether the two share a TYPE or not. The tel: prefix is dropped in either case of
        // letters.
        EXPECT_EQ(phoneLabels(r), QStringList({"work=1", "home=2", "mobile=3", "work fax=4"}));
    }
}

TEST(VCardParse, WithoutPreferenceTheFirstEntryIsPrimary) {
    const VCardBook book = VCard::parse("BEGIN:VCARD\nVERSION:3.0\nUID:p\nEMAIL:x@1\nEMAIL:x@2\n"
                                        "ADR:;;A St;;;;\nADR:;;B St;;;;\nEND:VCARD\n");
    EXPECT_EQ(primaryEmail(book.people.first()), "x@1");
    EXPECT_EQ(primaryAddress(book.people.first())[ContactAddressKeys::Street], "A St");
    // A kind of entry the card lacks leaves its optional unset; it does not become an empty list.
    EXPECT_FALSE(book.people.first().phones.has_value());
}

TEST(VCardParse, FoldedEscapedQuotedPrintableAndCharsetValues) {
    // E9 is é in ISO-8859-1 but not valid alone in UTF-8, so the charset must be applied after the
    // bytes are decoded. The = at the line end joins "two" on, while the encoded =0D=0A stays in
    // the note as a real line break.
    const QByteArray latin1Note = QByteArray("NOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Caf=E9 line=0D=0A=\n"
                                             "two\n");
    // A fold loses its line break and the one space after it: "long-" and "id" become "long-id".
    // The escaped semicolon in O\;Brien must not split the name, so unescaping may only follow the
    // split into fields.
    const VCardBook book = VCard::parse(crlf(
        "BEGIN:VCARD\nVERSION:3.0\nUID:long-\n id\nN:O\\;Brien;Se\n \xC3\xA1n;;;\nNOTE:a\\nb\\, c\\\\d\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:2.1\nUID:qp\nN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:M=C3=BCller;J=\n=C3=B6rg\n" +
        latin1Note + "END:VCARD\n"));
    ASSERT_EQ(ids(book.people), QStringList({"long-id", "qp"}));
    EXPECT_EQ(book.people[0].lastName, "O;Brien");
    EXPECT_EQ(book.people[0].firstName, QString::fromUtf8("Se\xC3\xA1n"));
    EXPECT_EQ(book.people[0].note, "a\nb, c\\d");
    EXPECT_EQ(book.people[1].lastName, QString::fromUtf8("M\xC3\xBCller"));
    EXPECT_EQ(book.people[1].firstName, QString::fromUtf8("J\xC3\xB6rg"));
    EXPECT_EQ(book.people[1].note, QString::fromUtf8("Caf\xC3\xA9 line\r\ntwo"));
}

// Each soft break is looked at once. A note of 120,000 soft breaks took the
// reader minutes when each one re-read the whole joined line; read once per
// line it is a blink even under sanitizers.
TEST(VCardParse, ManySoftBreaksReadAsOneValue) {
    constexpr int kBreaks = 120000;
    QByteArray card("BEGIN:VCARD\r\nVERSION:2.1\r\nUID:qp\r\nN:Long;Note\r\nNOTE;ENCODING=QUOTED-PRINTABLE:");
    // Each turn of the loop adds four bytes, and 64 more leave room for the closing lines, so the
    // card is not moved while it grows.
    card.reserve(card.size() + kBreaks * 4 + 64);
    for (int i = 0; i < kBreaks; ++i)
        card += "a=\r\n";
    card += "end\r\nTEL:1\r\nEND:VCARD\r\n";
    const VCardBook book = VCard::parse(card);
    ASSERT_EQ(book.people.size(), 1);
    // The value must hold all 120,000 letters and stop at the first line without a trailing =,
    // leaving the TEL line out of the note.
    EXPECT_EQ(book.people[0].note, QString(kBreaks, QLatin1Char('a')) + QStringLiteral("end"));
    // A folded name that spells the encoding across the fold still counts.
    const VCardBook folded = VCard::parse(crlf("BEGIN:VCARD\nVERSION:2.1\nUID:f\nNOTE;ENCODING=QUOTED-PRI\n"
                                               " NTABLE:x=\ny\nEND:VCARD\n"));
    ASSERT_EQ(folded.people.size(), 1);
    EXPECT_EQ(folded.people[0].note, QStringLiteral("xy"));
}

// Importing a card twice must reach the same person, so a card without UID
// needs an identifier that does not change between reads.
TEST(VCardParse, CardsWithoutUidGetStableNumberedIdentifiers) {
    // The first two cards are identical on purpose: content alone cannot tell them apart, yet both
    // need their own identifier, and a second read must give the same ones in the same order.
    const QByteArray text = "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\nEMAIL:a@x\nEND:VCARD\n"
                            "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\nEMAIL:a@x\nEND:VCARD\n"
                            "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Bo\nEND:VCARD\n";
    const QStringList first = ids(VCard::parse(text).people);
    EXPECT_EQ(first.size(), 3);
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 3);
    EXPECT_EQ(ids(VCard::parse(text).people), first);
}

TEST(VCardParse, GroupCardsAndCategoriesBothGiveGroupsInOrder) {
    const VCardBook book = VCard::parse(
        "BEGIN:VCARD\nVERSION:4.0\nUID:b\nN:B;Bo\nCATEGORIES:Golf,Work\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:4.0\nKIND:group\nFN:Team\nUID:g1\nMEMBER:urn:uuid:c\nMEMBER:b\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:4.0\nUID:c\nN:C;Cy\nCATEGORIES:Work\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:4.0\nKIND:group\nFN:Empty\nUID:g2\nEND:VCARD\n");
    EXPECT_EQ(ids(book.people), QStringList({"b", "c"}));  // group cards are not contacts
    QStringList groups;
    for (const ContactGroup& g : book.groups)
        groups << g.name + QLatin1Char('/') + g.uniqueId + QLatin1Char(':') + g.members.join(QLatin1Char(','));
    // Groups from cards come first, even though Bo's categories stand earlier in the text;
    // categories follow in the order they first appear and use their name as identifier. Team
    // keeps its member order c, b with the urn:uuid: prefix removed, and a group without members
    // is still listed.
    EXPECT_EQ(groups, QStringList({"Team/g1:c,b", "Empty/g2:", "Golf/Golf:b", "Work/Work:b,c"}));
}

TEST(VCardParse, MalformedBinaryAndOverlongLinesAreSkipped) {
    // Ten bytes of text above the limit, besides the NOTE: prefix, make this line too long. Just
    // that line is dropped: the TITLE after it must still be read.
    const QByteArray longNote = "NOTE:" + QByteArray(VCard::MaxLineBytes + 10, 'x') + "\n";
    const VCardBook book = VCard::parse(
        "garbage without colon\nBEGIN:VCARD\nVERSION:3.0\nUID:p\n;:\n:no name\nN:Lee;Ann\n"
        "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\n BBBB\nPHOTO;ENCODING=BASE64:NOTE:sneaky\n" +
        longNote + "TITLE:kept\nEND:VCARD\nEND:VCARD\nTITLE:outside\n");
    ASSERT_EQ(book.people.size(), 1);
    EXPECT_EQ(book.people[0].firstName, "Ann");
    // Neither NOTE text may arrive here. The one inside the photo line belongs to the photo's
    // value, since the first colon already ended the property name.
    EXPECT_EQ(book.people[0].note, "");
    // The second END:VCARD opens or closes nothing, and the title after it lies outside a card, so
    // it must not replace this one.
    EXPECT_EQ(book.people[0].jobTitle, "kept");
}

class VCardFileTest : public ::testing::Test {
protected:
    // Replaces the whole file; leaving the function closes it, so the text is on disk before the
    // test reads it. A failed ASSERT here ends only this helper, not the test that called it.
    void write(const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Has to be declared before path, whose initial value uses it: members are set up in the order
    // they are declared.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("book.vcf"));
};

TEST_F(VCardFileTest, UnreadableEmptyAndOversizedFilesAreRefusedNamingTheFile) {
    // Nothing has been written to the path yet, so this source points at a file that does not
    // exist.
    VCardContactSource missing(path);
    EXPECT_THROW(missing.people(), VCardFileError);
    write("no cards here\n");
    try {
        VCardContactSource(path).people();
        FAIL() << "a file without cards was accepted";
    } catch (const VCardFileError& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(path));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Resizing gives a file one byte above the limit without building that much text in memory.
    ASSERT_TRUE(f.resize(VCard::MaxFileBytes + 1));
    f.close();
    EXPECT_THROW(VCardContactSource(path).people(), VCardFileError);
}

TEST_F(VCardFileTest, TheFileIsReadAgainWhenItChanges) {
    write("BEGIN:VCARD\nUID:a\nN:A;Al\nEND:VCARD\n");
    VCardContactSource source(path);
    EXPECT_EQ(ids(source.people()), QStringList({"a"}));
    // The same source object must notice this. The new text is longer than the old, so the files
    // differ in size even if both writes get the same time stamp.
    write("BEGIN:VCARD\nUID:a\nN:A;Al\nEND:VCARD\nBEGIN:VCARD\nUID:b\nN:B;Bo\nEND:VCARD\n");
    EXPECT_EQ(ids(source.people()), QStringList({"a", "b"}));
    EXPECT_TRUE(source.recordForUniqueId(QStringLiteral("b")).has_value());
    EXPECT_FALSE(source.recordForUniqueId(QStringLiteral("zz")).has_value());
}
