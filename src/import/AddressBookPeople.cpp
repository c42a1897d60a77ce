#include "import/AddressBookPeople.h"

#include <QHash>

namespace AddressBookPeople {

QString displayName(const ContactRecord& contact) {
    const QString name = contact.firstName + QLatin1Char(' ') + contact.lastName;
    if (name == QLatin1String(" ") && contact.emails && !contact.emails->entries.isEmpty())
        return contact.emails->entries.first().value;
    return name;
}

bool matchesSearch(const QString& displayName, const QString& search) {
    return search.isEmpty() || displayName.contains(search, Qt::CaseInsensitive);
}

QList<ContactRecord> groupPeople(const QList<ContactRecord>& all, const QList<ContactGroup>& groups,
                                 const QString& groupId) {
    if (groupId.isEmpty())
        return all;
    const ContactGroup* group = nullptr;
    for (const ContactGroup& g : groups)
        if (g.uniqueId == groupId) {
            group = &g;
            break;
        }
    if (!group || group->members.isEmpty())
        return all;
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < all.size(); ++i)
        index.insert(all[i].uniqueId, i);
    QList<ContactRecord> out;
    for (const QString& member : group->members)
        if (const auto it = index.constFind(member); it != index.cend())
            out << all[*it];
    return out;
}

void Selection::set(const QString& uniqueId, bool checked) {
    if (checked && !set_.contains(uniqueId)) {
        set_.insert(uniqueId);
        ids_ << uniqueId;
    } else if (!checked && set_.remove(uniqueId)) {
        ids_.removeAll(uniqueId);
    }
}

void Selection::clear() {
    ids_.clear();
    set_.clear();
}

}  // namespace AddressBookPeople
