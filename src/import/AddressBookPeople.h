#pragma once

#include "platform/ContactSource.h"
#include "platform/VCardContactSource.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The rules behind the address-book people list, apart from its window.
namespace AddressBookPeople {

// First and last name with a space between; a contact with neither is shown
// by its first e-mail address when it has one.
QString displayName(const ContactRecord& contact);

// Case-insensitive part of the display name; an empty search keeps everyone.
bool matchesSearch(const QString& displayName, const QString& search);

// The contacts a group row lists. No group (the "All" row), a group the book
// no longer has and a group without members all list every contact.
QList<ContactRecord> groupPeople(const QList<ContactRecord>& all, const QList<ContactGroup>& groups,
                                 const QString& groupId);

// The checked contacts, in the order they were checked, kept apart from the
// list so a rebuild for another group or search never loses a check.
class Selection {
public:
    void set(const QString& uniqueId, bool checked);
    bool contains(const QString& uniqueId) const { return set_.contains(uniqueId); }
    const QStringList& ids() const { return ids_; }
    bool isEmpty() const { return ids_.isEmpty(); }
    void clear();

private:
    QStringList ids_;
    QSet<QString> set_;
};

// One row of the people list: the contact, its name and whether it is checked.
struct ListRow {
    QString uniqueId;
    QString name;
    bool checked = false;
};
// The people list for a group row (empty for "All") and a search text, checks
// taken from the selection; in the group's (or the book's) order.
QList<ListRow> listRows(const QList<ContactRecord>& all, const QList<ContactGroup>& groups, const QString& groupId,
                        const QString& search, const Selection& selection);

// The type radios in their order (Employees, Customers, Vendors, Others):
// the People type each gives, and the prompt it puts over the lists.
int importTypeForRadio(int radio);
QString promptForRadio(int radio);

// "2 Person(s) Imported, 1 Persons(s) Updated"
QString summary(int imported, int updated);

}  // namespace AddressBookPeople
