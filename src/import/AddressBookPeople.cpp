/*
 * Works out the rows of the people list and the wording around it. listRows narrows the book by
 * group, then by search text, and takes each check mark from a Selection that is kept apart from
 * the rows. The radio functions share one table, so the type and the prompt for a radio agree.
 */
#include "import/AddressBookPeople.h"

#include "base/localizations.h"

#include <QHash>

namespace AddressBookPeople {

QString displayName(const ContactRecord& contact) {
    const QString name = contact.firstName + QLatin1Char(' ') + contact.lastName;
    // The space is always added, so the name equals a single space only when both parts are empty.
    // With no e-mail entry either, that lone space is the name.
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
    // Rows follow the order of the group's members, and members the book lacks are skipped. Should
    // two contacts share an identifier, the later one is found.
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < all.size(); ++i)
        index.insert(all[i].uniqueId, i);
    QList<ContactRecord> out;
    for (const QString& member : group->members)
        if (const auto it = index.constFind(member); it != index.cend())
            out << all[*it];
    return out;
}

// The list keeps the order and the set answers look-ups, so both change together. Checking twice
// adds nothing; A and B checked, then A unchecked and checked again, gives B, A.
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

QList<ListRow> listRows(const QList<ContactRecord>& all, const QList<ContactGroup>& groups, const QString& groupId,
                        const QString& search, const Selection& selection) {
    QList<ListRow> rows;
    for (const ContactRecord& contact : groupPeople(all, groups, groupId)) {
        const QString name = displayName(contact);
        if (matchesSearch(name, search))
            rows << ListRow{contact.uniqueId, name, selection.contains(contact.uniqueId)};
    }
    return rows;
}

namespace {
struct TypeRadio {
    int type;
    const char* word;
};
// The index is the radio's position, not the type: radio 2 gives type 0. Both functions below test
// against 4, so a further row needs both changed.
constexpr TypeRadio kTypeRadios[] = {{1, "Employees"}, {2, "Customers"}, {0, "Vendors"}, {3, "Others"}};
}  // namespace

int importTypeForRadio(int radio) { return radio >= 0 && radio < 4 ? kTypeRadios[radio].type : 1; }

QString promptForRadio(int radio) {
    const char* word = radio >= 0 && radio < 4 ? kTypeRadios[radio].word : kTypeRadios[0].word;
    // The word goes in before the look-up, so each radio's whole sentence is its own text to
    // translate.
    return localizations::getlocalstring(QStringLiteral("Check all people you'd like to import as \"%1.\"")
                                             .arg(QLatin1String(word)));
}

QString summary(int imported, int updated) {
    return QString::number(imported) + QLatin1Char(' ') +
           localizations::getlocalstring(QStringLiteral("Person(s) Imported")) + QStringLiteral(", ") +
           QString::number(updated) + QLatin1Char(' ') +
           localizations::getlocalstring(QStringLiteral("Persons(s) Updated"));
}

}  // namespace AddressBookPeople
