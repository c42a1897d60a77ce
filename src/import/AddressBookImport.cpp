/*
 * Copies contacts from an address book into the People table, one by unique identifier or a
 * checked set as a single ledger action. importSelected lists the whole book first, then passes
 * identifiers one at a time to importAddressBookPersonMBS, which looks each contact up again
 * through Platform::contactSource() instead of using the record already listed. The book handed in
 * and the platform's source therefore have to hold the same identifiers. chooseBook decides what
 * that source is by installing a factory for the chosen vCard file.
 */
#include "import/AddressBookImport.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/LedgerAction.h"
#include "data/RecordIds.h"
#include "db/Database.h"
#include "import/ImportRun.h"
#include "platform/ContactSource.h"
#include "platform/VCardContactSource.h"

#include <QFileInfo>

namespace ModDataDoers {

QString abtrystring(const ContactRecord& person, const QString& property) { return person.valueForProperty(property); }

QString abtrylabel(const std::optional<ContactMultiValue<QString>>& values, const QString& label) {
    if (!values)
        return QString();
    for (const auto& entry : values->entries)
        if (entry.label.compare(label, Qt::CaseInsensitive) == 0)
            return entry.value;
    return QString();
}

namespace {

// The columns written, in the order of the statements below.
struct PersonValues {
    QString first, last, company, email, street, city, state, zip, country;
    QString work, home, mobile, fax, note, title;
    // Both statements bind by position: these fifteen values come first and the type is the
    // sixteenth. A field added or moved here has to move in the UPDATE and the INSERT alike, or
    // values land in the wrong columns without an error.
    QVariantList list() const {
        return {first, last, company, email, street, city, state, zip, country, work, home, mobile, fax, note, title};
    }
};

// Whatever the contact lacks stays an empty string here. An update writes all these columns, so a
// value since removed from the contact also replaces what the person had.
PersonValues read(const ContactRecord& person) {
    PersonValues v;
    v.first = abtrystring(person, ContactProperties::FirstName);
    v.last = abtrystring(person, ContactProperties::LastName);
    v.company = abtrystring(person, ContactProperties::Organization);
    v.note = abtrystring(person, ContactProperties::Note);
    v.title = abtrystring(person, ContactProperties::JobTitle);
    if (person.emails) {
        const qint64 p = person.emails->primary;
        // `primary` is an index into the entries. One that is negative or past the end leaves the
        // e-mail empty; the first entry is not taken instead.
        if (p >= 0 && p < person.emails->entries.size())
            v.email = person.emails->entries[p].value;
    }
    if (person.addresses) {
        const qint64 p = person.addresses->primary;
        if (p >= 0 && p < person.addresses->entries.size()) {
            const ContactAddress& a = person.addresses->entries[p].value;
            v.street = a.value(ContactAddressKeys::Street);
            v.zip = a.value(ContactAddressKeys::ZIP);
            v.city = a.value(ContactAddressKeys::City);
            v.state = a.value(ContactAddressKeys::State);
            v.country = a.value(ContactAddressKeys::Country);
        }
    }
    v.work = abtrylabel(person.phones, ContactLabels::Work);
    v.home = abtrylabel(person.phones, ContactLabels::Home);
    v.mobile = abtrylabel(person.phones, ContactLabels::Mobile);
    v.fax = abtrylabel(person.phones, ContactLabels::WorkFax);
    return v;
}

}  // namespace

int importAddressBookPersonMBS(const std::optional<QString>& contact, int type) {
    if (!contact)
        return 0;
    PersonValues values;
    // Only the reading of the contact is guarded: a failure there is logged and answered as 0. The
    // database work stands below, outside the try, so that its errors reach the caller.
    try {
        ContactSource* ab = Platform::contactSource();
        if (!ab)
            return 0;
        const std::optional<ContactRecord> record = ab->recordForUniqueId(*contact);
        if (!record || !record->isPerson)
            return 0;
        OpenCompany::instance().addcurrentmethod(QStringLiteral("0000978"));
        values = read(*record);
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "ModDataDoers::importAddressBookPersonMBS", e);
        return 0;
    }
    OpenCompany& company = OpenCompany::instance();
    if (!company.hasOpenCompany())
        return 0;
    db::Database& db = company.db();
    // When several people carry the same identifier, the one with the lowest ID is refreshed and
    // the others stay as they are.
    const QVariant found =
        db.scalar(QStringLiteral("SELECT ID FROM People WHERE AddressBookID = ? ORDER BY ID LIMIT 1"), {*contact});
    QVariantList params = values.list();
    // The type is written on an update too: a person imported as 2 and imported again as 0 ends up
    // as 0.
    params << type;
    if (found.isValid()) {
        params << found;
        db.execute(QStringLiteral("UPDATE People SET FirstName = ?, LastName = ?, Company = ?, Email = ?, "
                                  "Address1 = ?, City = ?, State = ?, Zip = ?, Country = ?, Phone1 = ?, "
                                  "Phone2 = ?, Mobile = ?, Fax = ?, Notes = ?, Title = ?, Type = ? WHERE ID = ?"),
                   params);
        return 1;
    }
    // These two follow the type because AddressBookID and ID are the last columns of the INSERT.
    // The new ID comes from RecordIds::Next within the same run.
    params << *contact << RecordIds::Next(db, RecordIds::Table::People);
    db.execute(QStringLiteral("INSERT INTO People (FirstName, LastName, Company, Email, Address1, City, State, Zip, "
                              "Country, Phone1, Phone2, Mobile, Fax, Notes, Title, Type, AddressBookID, ID) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               params);
    return 2;
}

}  // namespace ModDataDoers

namespace AddressBookImport {

std::optional<Counts> importSelected(ContactSource& book, const AddressBookPeople::Selection& selected, int type) {
    Counts counts;
    // Up from the command: the book may be read again before its people are
    // written.
    const ImportText::ReadingProgress preparing(localizations::getlocalstring(QStringLiteral("Importing:")));
    QList<ContactRecord> people;
    try {
        people = book.people();
    } catch (const std::exception& e) {
        // The book could not be read: nothing is written.
        FailureLog::swallowed(lcData(), "AddressBookImport::importSelected", e);
        Ui::service().message(QString::fromStdString(e.what()));
        return std::nullopt;
    }
    // Made here, not by the first person written aside.
    Platform::contactSource();
    // The total is the whole book, not the selection, since unchecked contacts are stepped over
    // one by one as well.
    ImportRun::Progress progress(localizations::getlocalstring(QStringLiteral("Importing:")), people.size());
    const bool ok = LedgerAction::Run([&](db::Database& db) {
        try {
            qsizetype next = 0;
            // Handles one contact per call and answers whether more remain; `next` lives outside
            // so the place is kept between calls. With two contacts the first call answers true
            // and the second false. The opening test covers an empty book. A result of 0 raises
            // neither count.
            const auto nextPerson = [&] {
                if (next >= people.size())
                    return false;
                const ContactRecord& contact = people[next++];
                if (selected.contains(contact.uniqueId)) {
                    const int result = ModDataDoers::importAddressBookPersonMBS(contact.uniqueId, type);
                    if (result == 2)
                        ++counts.imported;
                    else if (result == 1)
                        ++counts.updated;
                }
                return next < people.size();
            };
            if (!progress.write(db, nextPerson))
                return false;  // undone whole
            progress.commitAside(db);
            return true;
        } catch (const db::DatabaseError&) {
            // Passed on so that the action itself deals with a database failure. This handler has
            // to stand before the general one, which would report it as a trouble with the book.
            throw;
        } catch (const std::exception& e) {
            // The book could not be read half-way: nothing of the run stays.
            FailureLog::swallowed(lcData(), "AddressBookImport::importSelected", e);
            Ui::service().message(QString::fromStdString(e.what()));
            return false;
        }
    });
    // The counts may already have been raised for people whose rows were then rolled back, so they
    // are not handed out.
    if (!ok)
        return std::nullopt;
    return counts;
}

namespace {
QString& lastFolder() {
    static QString folder;
    return folder;
}
}  // namespace

bool chooseBook() {
    const QString path = Ui::service().chooseOpenFile(
        localizations::getlocalstring(QStringLiteral("Choose an Address Book")), lastFolder(),
        localizations::getlocalstring(QStringLiteral("vCard")), {QStringLiteral("vcf")});
    if (path.isEmpty())
        return false;
    // Remembered before the file is tried, so after an unreadable file the next dialog still opens
    // in its folder.
    lastFolder() = QFileInfo(path).absolutePath();
    try {
        VCardContactSource book(path);
        // Read only to see whether it throws; the list is dropped. As this comes before the
        // factory is replaced, a bad file leaves the former address book in use.
        book.people();
    } catch (const std::exception& e) {
        Ui::service().message(QString::fromStdString(e.what()));
        return false;
    }
    // The path is captured by value because the factory outlives this call. Each source it makes
    // is built from the path again, not from the `book` tried above.
    Platform::setContactSourceFactory([path] { return std::make_unique<VCardContactSource>(path); });
    return true;
}

}  // namespace AddressBookImport
