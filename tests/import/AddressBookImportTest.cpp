/*
 * Checks the way from an address book contact to a row in People. The single import looks a
 * contact up by its unique id, finds the row through AddressBookID, and returns 0 for nothing
 * written, 1 for an updated row and 2 for a new one; it leaves the commit to its caller. The
 * import of a selection uses one transaction for the whole run and commits or takes back
 * everything. The contacts come from a source made by a factory set on Platform, which the
 * fixtures replace, or from a card file the user picks.
 */
#include "ImportFixture.h"

#include "import/AddressBookImport.h"

#include "base/OpenCompany.h"

#include <QFileInfo>

using ModDataDoers::importAddressBookPersonMBS;

namespace {

ContactRecord fullContact() {
    ContactRecord c;
    // The apostrophe would end an SQL string if the id were pasted into the statement, so finding
    // the row again proves it is passed as a value.
    c.uniqueId = QStringLiteral("AB-1'x");
    c.firstName = QStringLiteral("Ann");
    c.lastName = QStringLiteral("Lee");
    c.organization = QStringLiteral("Acme");
    c.note = QStringLiteral("note");
    c.jobTitle = QStringLiteral("Boss");
    // The number after the entries is the index of the primary one. Index 1 picks a@work, although
    // the home address comes first.
    c.emails = ContactMultiValue<QString>{{{QStringLiteral("home"), QStringLiteral("a@home")},
                                           {QStringLiteral("work"), QStringLiteral("a@work")}},
                                          1};
    // Phones are chosen by label and not by the primary index. "WORK" comes before "work", so 1
    // goes to Phone1; home goes to Phone2, mobile to Mobile and the work fax to Fax. The main
    // number, the home fax and the pager end up in no column.
    c.phones = ContactMultiValue<QString>{{{QStringLiteral("main"), QStringLiteral("0")},
                                           {QStringLiteral("WORK"), QStringLiteral("1")},
                                           {QStringLiteral("work"), QStringLiteral("1b")},
                                           {QStringLiteral("home"), QStringLiteral("2")},
                                           {QStringLiteral("mobile"), QStringLiteral("3")},
                                           {QStringLiteral("home fax"), QStringLiteral("4")},
                                           {QStringLiteral("work fax"), QStringLiteral("5")},
                                           {QStringLiteral("pager"), QStringLiteral("6")}},
                                          0};
    // The primary index picks the work address here. It has no state, so that column is stored
    // empty, and its two-line street goes into Address1 with the line break kept.
    c.addresses = ContactMultiValue<ContactAddress>{
        {{QStringLiteral("home"), {{ContactAddressKeys::Street, QStringLiteral("Old Rd")}}},
         {QStringLiteral("work"),
          {{ContactAddressKeys::Street, QStringLiteral("1 Main St\nSuite 2")},
           {ContactAddressKeys::ZIP, QStringLiteral("12345")},
           {ContactAddressKeys::City, QStringLiteral("Town")},
           {ContactAddressKeys::Country, QStringLiteral("Land")}}}},
        1};
    return c;
}

}  // namespace

class AddressBookImportTest : public ImportFixture {
protected:
    AddressBookImportTest() {
        // Counts how often a source is made. The source is kept after the first use, so it refers
        // back to the fixture instead of holding a copy of the contacts.
        Platform::setContactSourceFactory([this] {
            ++made;
            auto source = std::make_unique<ForwardingSource>();
            source->owner = this;
            return source;
        });
        // An entry that is not a person, to show that a known id alone is not enough for an
        // import.
        ContactRecord group;
        group.uniqueId = QStringLiteral("G-1");
        group.isPerson = false;
        book.records = {fullContact(), group};
    }
    // The factory holds a pointer to this fixture and must be gone before the fixture is.
    ~AddressBookImportTest() override { Platform::setContactSourceFactory({}); }

    // Passes the calls on to the fixture's book, so a contact changed during a test is seen
    // through a source made earlier. The owner is not owned; it has to outlive the source.
    struct ForwardingSource : ContactSource {
        std::optional<ContactRecord> recordForUniqueId(const QString& id) override {
            return owner->book.recordForUniqueId(id);
        }
        QList<ContactRecord> people() override { return owner->book.people(); }
        AddressBookImportTest* owner = nullptr;
    };

    // The columns of the matching rows as "name=value". A null column is left out while an empty
    // one appears as "State=", so a test can tell "not written" from "written empty". The ID is
    // skipped because its value says nothing about the contact.
    QStringList person(const QString& abId) {
        const auto found = db().query(QStringLiteral("SELECT * FROM People WHERE AddressBookID = ?"), {abId});
        QStringList out;
        for (const db::Row& row : found)
            for (int i = 0; i < row.names.size(); ++i)
                if (!row.values[i].isNull() && row.names[i] != QLatin1String("ID"))
                    out << row.names[i] + QLatin1Char('=') + row.values[i].toString();
        return out;
    }

    InMemoryContactSource book;
    int made = 0;
};

TEST_F(AddressBookImportTest, ANewContactIsAddedWithEveryMappedColumn) {
    // The result 2 stands for a new row.
    EXPECT_EQ(importAddressBookPersonMBS(QStringLiteral("AB-1'x"), 0), 2);
    // Address2 and the other columns the import doesn't write are missing from the list, since
    // they are null in a new row.
    EXPECT_EQ(person(QStringLiteral("AB-1'x")),
              (QStringList{"Company=Acme", "Type=0", "Address1=1 Main St\nSuite 2", "AddressBookID=AB-1'x",
                           "City=Town", "Country=Land", "Email=a@work", "Fax=5", "FirstName=Ann", "LastName=Lee",
                           "Mobile=3", "Notes=note", "Phone1=1", "Phone2=2", "State=", "Title=Boss", "Zip=12345"}));
    // The trail ends with this code after a write. A later test uses its absence as proof that no
    // write was attempted.
    EXPECT_EQ(OpenCompany::instance().traceTrail().last(), QStringLiteral("0000978"));
    EXPECT_TRUE(db().inTransaction());  // the caller commits
}

TEST_F(AddressBookImportTest, ImportingAgainUpdatesTheSameRowAndKeepsWhatItDoesNotWrite) {
    ASSERT_EQ(importAddressBookPersonMBS(QStringLiteral("AB-1'x"), 0), 2);
    const qint64 id = count(QStringLiteral("SELECT ID FROM People"));
    // Fills columns the import doesn't write, so their loss would show if the row were replaced
    // instead of updated.
    db().execute(QStringLiteral("UPDATE People SET Address2 = ?, BrannoscopeID = ?, CreditCard = ?, Other1 = ?, "
                                "Other2 = ?, SyncingMode = ?"),
                 {QStringLiteral("a2"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("o1"),
                  QStringLiteral("o2"), 1});
    ContactRecord& c = book.records[0];
    // After the first removal the second work number moves up to index 1, so the same call removes
    // both.
    c.phones->entries.removeAt(1);
    c.phones->entries.removeAt(1);  // both work numbers
    // Far past the two entries. The import must then store no address, and not fall back on the
    // first one.
    c.emails->primary = 7;          // names no entry
    c.lastName.clear();
    // Returns 1 for an update, and the type given with the call replaces the old one, 0 becoming
    // 2.
    EXPECT_EQ(importAddressBookPersonMBS(QStringLiteral("AB-1'x"), 2), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM People")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT ID FROM People")), id);
    const QStringList p = person(QStringLiteral("AB-1'x"));
    // Columns the import does write are overwritten even when the contact has nothing for them:
    // phone, email and last name from the first run become empty.
    for (const char* kept : {"Address2=a2", "BrannoscopeID=b", "CreditCard=c", "Other1=o1", "Other2=o2",
                             "SyncingMode=1", "Type=2", "Phone1=", "Email=", "LastName="})
        EXPECT_TRUE(p.contains(QString::fromLatin1(kept))) << kept;
    EXPECT_EQ(made, 1);  // the address book is opened once
}

TEST_F(AddressBookImportTest, NothingIsWrittenWithoutAPerson) {
    // The trail is shared by the whole program and may hold the code from an earlier import.
    OpenCompany::instance().clearTraceTrail();
    // No id, an unknown id and a group each give 0, with no error raised.
    EXPECT_EQ(importAddressBookPersonMBS(std::nullopt, 0), 0);
    EXPECT_EQ(importAddressBookPersonMBS(QStringLiteral("unknown"), 0), 0);
    EXPECT_EQ(importAddressBookPersonMBS(QStringLiteral("G-1"), 0), 0);
    // The calls above have already made a source. Taking the factory away must drop that one too,
    // or the known contact below would still be found.
    Platform::setContactSourceFactory({});
    EXPECT_EQ(importAddressBookPersonMBS(QStringLiteral("AB-1'x"), 0), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM People")), 0);
    EXPECT_FALSE(OpenCompany::instance().traceTrail().contains(QStringLiteral("0000978")));
}

TEST_F(AddressBookImportTest, AContactWithoutListsIsStillAdded) {
    ContactRecord bare;
    // Phones, emails and addresses are left unset, which differs from empty lists. The row is
    // still added, with empty text in the phone column.
    bare.uniqueId = QStringLiteral("bare");
    bare.firstName = QStringLiteral("Bo");
    book.records << bare;
    EXPECT_EQ(importAddressBookPersonMBS(QStringLiteral("bare"), 3), 2);
    EXPECT_TRUE(person(QStringLiteral("bare")).contains(QStringLiteral("Phone1=")));
}

TEST_F(AddressBookImportTest, ARefusedWritePassesOnAsTheDatabaseError) {
    // Makes the database refuse the insert. The error reaches the caller as an exception, so it
    // can't be mistaken for the result 0, which means there was no person to write.
    inject(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON People BEGIN SELECT RAISE(ABORT, 'full'); END"));
    EXPECT_THROW(importAddressBookPersonMBS(QStringLiteral("AB-1'x"), 0), db::DatabaseError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM People")), 0);
}

TEST(AddressBookLabels, FirstMatchIgnoringCase) {
    const ContactMultiValue<QString> phones{{{QStringLiteral("Work"), QStringLiteral("1")},
                                             {QStringLiteral("work"), QStringLiteral("2")}},
                                            0};
    // Label and search text are compared without regard to case, and the first of two equal labels
    // wins. A label that isn't there and a list that isn't there both give empty text.
    EXPECT_EQ(ModDataDoers::abtrylabel(phones, QStringLiteral("WORK")), QStringLiteral("1"));
    EXPECT_EQ(ModDataDoers::abtrylabel(phones, QStringLiteral("home")), QString());
    EXPECT_EQ(ModDataDoers::abtrylabel(std::nullopt, QStringLiteral("work")), QString());
}

namespace {
// A contact with just an id and a first name, enough to follow which rows were written and in what
// order.
ContactRecord named(const QString& id, const QString& first) {
    ContactRecord c;
    c.uniqueId = id;
    c.firstName = first;
    return c;
}
}  // namespace

class AddressBookImportRunTest : public ImportFixture {
protected:
    AddressBookImportRunTest() {
        book.records = {named("p1", "Ann"), named("p2", "Bob"), named("p3", "Cy"), named("p4", "Dee")};
        // Here the source gets a copy of the contacts at the moment it is made, so later changes
        // to the book would not reach it. These tests leave the book as it is.
        Platform::setContactSourceFactory([this] {
            auto source = std::make_unique<InMemoryContactSource>();
            source->records = book.records;
            return source;
        });
    }
    // The factory refers to this fixture's book, so it is removed before the book goes away.
    ~AddressBookImportRunTest() override { Platform::setContactSourceFactory({}); }

    // "first:type" of every person, in the order written.
    QStringList people() {
        QStringList out;
        for (const db::Row& row : db().query(QStringLiteral("SELECT FirstName, Type FROM People ORDER BY ID")))
            out << row.values[0].toString() + ":" + row.values[1].toString();
        return out;
    }

    InMemoryContactSource book;
};

TEST_F(AddressBookImportRunTest, WritesCheckedContactsInBookOrderAndCounts) {
    // Checked in the order p3, then p1, with an id in between that the book doesn't have. The rows
    // follow the book, and the unknown id is passed over and counted as neither imported nor
    // updated.
    AddressBookPeople::Selection selected;
    for (const char* id : {"p3", "gone", "p1"})
        selected.set(QString::fromLatin1(id), true);
    const auto first = AddressBookImport::importSelected(*Platform::contactSource(), selected, 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->imported, 2);
    EXPECT_EQ(first->updated, 0);
    EXPECT_EQ(people(), (QStringList{"Ann:2", "Cy:2"}));
    // Unlike the single import, the run commits its own work.
    EXPECT_EQ(committed(QStringLiteral("People")), 2);

    // Importing again updates with the new type and adds the new check.
    selected.set("p2", true);
    // The earlier checks are still set, so p1 and p3 are updated and p2 is new. Updated rows keep
    // their ID, which is why Bob comes last although he stands second in the book.
    const auto again = AddressBookImport::importSelected(*Platform::contactSource(), selected, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(AddressBookPeople::summary(again->imported, again->updated), "1 Person(s) Imported, 2 Persons(s) Updated");
    EXPECT_EQ(people(), (QStringList{"Ann:0", "Cy:0", "Bob:0"}));
}

TEST_F(AddressBookImportRunTest, AFailureHalfWayLeavesNoPersonWritten) {
    // Refuses the third contact only, so two inserts have already succeeded when the run fails.
    // Both must be taken back.
    inject(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON People WHEN NEW.FirstName = 'Cy' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    AddressBookPeople::Selection selected;
    for (const char* id : {"p1", "p2", "p3", "p4"})
        selected.set(QString::fromLatin1(id), true);
    // The failure is reported by an empty result and one message that carries the database's own
    // text; no exception leaves the call.
    EXPECT_FALSE(AddressBookImport::importSelected(*Platform::contactSource(), selected, 1));
    EXPECT_TRUE(people().isEmpty());
    EXPECT_EQ(committed(QStringLiteral("People")), 0);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].contains("refused"));
}

TEST_F(AddressBookImportRunTest, TheChosenFileBecomesTheBook) {
    // Cancel, a file that holds no card, then a readable one.
    EXPECT_FALSE(AddressBookImport::chooseBook());
    ui.files << write("empty.vcf", QByteArray("nothing here\n"));
    EXPECT_FALSE(AddressBookImport::chooseBook());
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].contains("empty.vcf"));
    // A refused file must not empty or replace the book, so the four contacts of the factory are
    // still there.
    EXPECT_EQ(Platform::contactSource()->people().size(), 4);  // the book in use stays
    // The open company's own file is refused as the import refuses it.
    ui.files << file.path();
    EXPECT_FALSE(AddressBookImport::chooseBook());
    ASSERT_EQ(ui.messages().size(), 2);
    EXPECT_EQ(ui.messages()[1], QStringLiteral("The company file that is open can't be imported."));
    EXPECT_EQ(Platform::contactSource()->people().size(), 4);
    ui.files << write("book.vcf", QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:v1\r\nN:Lee;Ann;;;\r\nEND:VCARD\r\n"));
    EXPECT_TRUE(AddressBookImport::chooseBook());
    EXPECT_EQ(ui.shown.last().kind, "open");
    // The chosen file takes the place of the old book and is not added to it: one contact remains,
    // not five.
    ASSERT_EQ(Platform::contactSource()->people().size(), 1);
    EXPECT_EQ(Platform::contactSource()->people()[0].uniqueId, "v1");
    // The next choice starts in the folder of this one.
    struct FolderUi : ScriptedUi {
        QString chooseOpenFile(const QString& caption, const QString& folder, const QString& typeName,
                               const QStringList& extensions) override {
            folders << folder;
            return ScriptedUi::chooseOpenFile(caption, folder, typeName, extensions);
        }
        QStringList folders;
    } dialogs;
    // Nothing is queued, so this choice is cancelled, but the starting folder has been noted by
    // then.
    AddressBookImport::chooseBook();
    EXPECT_EQ(dialogs.folders, QStringList{QFileInfo(file.path()).absolutePath()});
}

// A vCard 4.0 card that gives its numbers as tel: URIs puts the numbers
// themselves into the person's phone fields.
TEST_F(AddressBookImportRunTest, NumbersGivenAsTelUrisAreStoredAsNumbers) {
    // The last line names two types, work and fax, which together count as the work fax. It must
    // go to Fax and not compete with the first line for Phone1.
    ui.files << write("uri.vcf", QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nUID:u1\r\nN:Lee;Ann;;;\r\n"
                                            "TEL;VALUE=uri;TYPE=work:tel:+1-555-000-0001\r\n"
                                            "TEL;VALUE=uri;TYPE=home:tel:+1-555-000-0002\r\n"
                                            "TEL;VALUE=uri;TYPE=cell:tel:+1-555-123-4567\r\n"
                                            "TEL;VALUE=uri;TYPE=\"work,fax\":tel:+1-555-000-0004\r\n"
                                            "END:VCARD\r\n"));
    ASSERT_TRUE(AddressBookImport::chooseBook());
    AddressBookPeople::Selection selected;
    selected.set(QStringLiteral("u1"), true);
    ASSERT_TRUE(AddressBookImport::importSelected(*Platform::contactSource(), selected, 2));
    const db::Row row = db().query(QStringLiteral("SELECT Phone1, Phone2, Mobile, Fax FROM People WHERE "
                                                  "AddressBookID = 'u1'"))
                            .at(0);
    // The "tel:" in front is gone, while the plus sign and the dashes are kept as given.
    EXPECT_EQ(row.values[0].toString(), QStringLiteral("+1-555-000-0001"));
    EXPECT_EQ(row.values[1].toString(), QStringLiteral("+1-555-000-0002"));
    EXPECT_EQ(row.values[2].toString(), QStringLiteral("+1-555-123-4567"));
    EXPECT_EQ(row.values[3].toString(), QStringLiteral("+1-555-000-0004"));
}
