#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The user's address book, as the person import reads it. Linux has no
// system-wide store, so an implementation reads one of its own (vCard files);
// tests fill an in-memory one. Every value is text; what a value is called
// (labels, address keys) is fixed by the constants below, whatever the store
// calls it.
namespace ContactLabels {
inline const QString Work = QStringLiteral("work");
inline const QString Home = QStringLiteral("home");
inline const QString Mobile = QStringLiteral("mobile");
inline const QString WorkFax = QStringLiteral("work fax");
inline const QString HomeFax = QStringLiteral("home fax");
inline const QString Main = QStringLiteral("main");
inline const QString Pager = QStringLiteral("pager");
}  // namespace ContactLabels

namespace ContactAddressKeys {
inline const QString Street = QStringLiteral("Street");
inline const QString ZIP = QStringLiteral("ZIP");
inline const QString City = QStringLiteral("City");
inline const QString State = QStringLiteral("State");
inline const QString Country = QStringLiteral("Country");
}  // namespace ContactAddressKeys

// The plain text values of a person.
namespace ContactProperties {
inline const QString FirstName = QStringLiteral("First");
inline const QString LastName = QStringLiteral("Last");
inline const QString Organization = QStringLiteral("Organization");
inline const QString Note = QStringLiteral("Note");
inline const QString JobTitle = QStringLiteral("JobTitle");
}  // namespace ContactProperties

// A list of values that each carry a label, one of them marked primary. The
// primary index is kept as the store gives it and may name no entry.
template <typename Value>
struct ContactMultiValue {
    struct Entry {
        QString label;
        Value value;
    };
    QList<Entry> entries;
    qint64 primary = 0;
};

using ContactAddress = QMap<QString, QString>;  // ContactAddressKeys -> text

// One record of the address book: a person or a group.
struct ContactRecord {
    QString uniqueId;
    bool isPerson = true;
    QString firstName;
    QString lastName;
    QString organization;
    QString note;
    QString jobTitle;
    // Absent when the person has no value of that kind at all.
    std::optional<ContactMultiValue<QString>> emails;
    std::optional<ContactMultiValue<QString>> phones;
    std::optional<ContactMultiValue<ContactAddress>> addresses;

    // The text of a ContactProperties value; empty for any other name.
    QString valueForProperty(const QString& property) const;
};

// A group of the address book (in a vCard file: a KIND:group card or a
// CATEGORIES value).
struct ContactGroup {
    QString name;
    QString uniqueId;
    QStringList members;  // person identifiers, in the order the store gives them
};

class ContactSource {
public:
    virtual ~ContactSource() = default;
    // The record with that unique identifier, person or group; none when the
    // store does not know it. A store that cannot be read throws.
    virtual std::optional<ContactRecord> recordForUniqueId(const QString& uniqueId) = 0;
    // Every person, in the store's order (the import window's list).
    virtual QList<ContactRecord> people() = 0;
    // Every group, in the store's order; a store without groups has none.
    virtual QList<ContactGroup> groups() { return {}; }
};

// A store held in memory: the tests' address book, and a base for stores
// that read everything at once.
class InMemoryContactSource : public ContactSource {
public:
    std::optional<ContactRecord> recordForUniqueId(const QString& uniqueId) override;
    QList<ContactRecord> people() override;
    QList<ContactGroup> groups() override { return groupList; }
    QList<ContactRecord> records;
    QList<ContactGroup> groupList;
};

namespace Platform {
// The address book of this run, made on first use by the installed factory
// and then kept; null when no factory is installed.
ContactSource* contactSource();
using ContactSourceFactory = std::function<std::unique_ptr<ContactSource>()>;
// Installs the factory and drops a source made by an earlier one.
void setContactSourceFactory(ContactSourceFactory factory);
}  // namespace Platform
