/*
 * Serves an address book held in memory by scanning its records in order, and keeps the single
 * source the program shares, built on first request by the factory installed last.
 */
#include "platform/ContactSource.h"

QString ContactRecord::valueForProperty(const QString& property) const {
    if (property == ContactProperties::FirstName)
        return firstName;
    if (property == ContactProperties::LastName)
        return lastName;
    if (property == ContactProperties::Organization)
        return organization;
    if (property == ContactProperties::Note)
        return note;
    if (property == ContactProperties::JobTitle)
        return jobTitle;
    return QString();
}

// Returns a copy, so changing it leaves the stored record alone. If two records share an
// identifier, the first wins.
std::optional<ContactRecord> InMemoryContactSource::recordForUniqueId(const QString& uniqueId) {
    for (const ContactRecord& record : records)
        if (record.uniqueId == uniqueId)
            return record;
    return std::nullopt;
}

QList<ContactRecord> InMemoryContactSource::people() {
    QList<ContactRecord> out;
    for (const ContactRecord& record : records)
        if (record.isPerson)
            out << record;
    return out;
}

namespace Platform {
namespace {
struct ContactStore {
    ContactSourceFactory factory;
    std::unique_ptr<ContactSource> source;
};
ContactStore& store() {
    static ContactStore s;
    return s;
}
}  // namespace

ContactSource* contactSource() {
    ContactStore& s = store();
    // A factory that returns null is asked again at the next call, because only a made source is
    // kept.
    if (!s.source && s.factory)
        s.source = s.factory();
    return s.source.get();
}

void setContactSourceFactory(ContactSourceFactory factory) {
    // Destroys the kept source, so pointers obtained earlier from contactSource() must not be used
    // afterwards.
    store().source.reset();
    store().factory = std::move(factory);
}
}  // namespace Platform
