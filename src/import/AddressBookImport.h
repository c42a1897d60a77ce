#pragma once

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
