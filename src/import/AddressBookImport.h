#pragma once

#include "import/AddressBookPeople.h"
#include "platform/ContactSource.h"

#include <QString>

#include <optional>

namespace ModDataDoers {

// Adds the address-book contact with that unique identifier as a person of
// `type`, or refreshes the person imported from it before: 2 added, 1
// updated, 0 nothing written (no contact, no address book, an identifier
// that names no person, a store that cannot be read). A lookup or write the
// company file refuses passes on as db::DatabaseError, for the caller to
// roll back and show. Never commits.
int importAddressBookPersonMBS(const std::optional<QString>& contact, int type);

// A person's text for a ContactProperties name; empty when it has none.
QString abtrystring(const ContactRecord& person, const QString& property);
// The value of the first entry whose label matches (case ignored); empty
// when there is no list or no such entry.
QString abtrylabel(const std::optional<ContactMultiValue<QString>>& values, const QString& label);

}  // namespace ModDataDoers

// The address-book import run and the choice of the book it reads.
namespace AddressBookImport {

struct Counts {
    int imported = 0;
    int updated = 0;
};

// Writes every selected contact of the book, in the book's order (hidden and
// unlisted ones included, identifiers the book no longer has skipped), as
// people of `type`, all as one action. None when the run failed: everything
// it wrote is rolled back and the error shown.
std::optional<Counts> importSelected(ContactSource& book, const AddressBookPeople::Selection& selected, int type);

// Asks for a vCard file, starting in the folder of the last one chosen in
// this run, and makes it the address book. False when the user cancels, or
// when the file cannot be read or holds no card (a message names it).
bool chooseBook();

}  // namespace AddressBookImport
