/*
 * Feeds hand-built contacts, groups and checks to the address book list code and compares the
 * names, ids and rows that come back. The tests start with the single steps (naming a contact,
 * matching a search, picking a group's people, keeping the checks) and then run them together
 * through listRows. Order is part of what is compared, for groups and for the selection alike.
 * Each test builds its own data, so they can run in any order.
 */
#include "import/AddressBookPeople.h"

#include <gtest/gtest.h>

using namespace AddressBookPeople;

namespace {

// The emails member is filled in only when an address is given, so a contact built without one has
// no email list at all rather than an empty one.
ContactRecord person(const QString& id, const QString& first, const QString& last, QStringList emails = {}) {
    ContactRecord r;
    r.uniqueId = id;
    r.firstName = first;
    r.lastName = last;
    if (!emails.isEmpty()) {
        r.emails.emplace();
        for (const QString& e : emails)
            r.emails->entries.append({ContactLabels::Work, e});
    }
    return r;
}

QStringList ids(const QList<ContactRecord>& people) {
    QStringList out;
    for (const ContactRecord& r : people)
        out << r.uniqueId;
    return out;
}

}  // namespace

TEST(AddressBookPeople, DisplayNames) {
    struct Case {
        ContactRecord contact;
        QString shown;
    };
    // The space between the names stays even when one is blank, hence "John " and " Smith". The
    // first email stands in only when both names are empty, and with no email either the lone
    // space is left.
    const Case cases[] = {
        {person("1", "John", ""), "John "},
        {person("2", "", "Smith"), " Smith"},
        {person("3", "John", "Smith", {"j@x"}), "John Smith"},
        {person("4", "", "", {"first@x", "second@x"}), "first@x"},
        {person("5", "", ""), " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayName(c.contact), c.shown) << c.contact.uniqueId.toStdString();
}

TEST(AddressBookPeople, SearchFilter) {
    struct Case {
        QString shown;
        QString search;
        bool kept;
    };
    const Case cases[] = {
        {"John Smith", "", true},   {"John Smith", "smi", true}, {"John Smith", "OHN S", true},
        {"John Smith", "acme", false}, {"j@x.org", " ", false}, {"John Smith", " ", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesSearch(c.shown, c.search), c.kept) << c.shown.toStdString() << " / " << c.search.toStdString();
}

TEST(AddressBookPeople, GroupRowsListTheirMembersOrEveryone) {
    const QList<ContactRecord> all = {person("a", "A", ""), person("b", "B", ""), person("c", "C", "")};
    // "gone" matches no contact and must be skipped. The members are listed c before a, so the
    // result shows whether the group's own order is kept.
    const QList<ContactGroup> groups = {{"Team", "g1", {"c", "gone", "a"}}, {"Empty", "g2", {}}};
    EXPECT_EQ(ids(groupPeople(all, groups, "")), QStringList({"a", "b", "c"}));
    EXPECT_EQ(ids(groupPeople(all, groups, "g1")), QStringList({"c", "a"}));
    // A group without members lists everyone, just as an unknown group id does.
    EXPECT_EQ(ids(groupPeople(all, groups, "g2")), QStringList({"a", "b", "c"}));
    EXPECT_EQ(ids(groupPeople(all, groups, "unknown")), QStringList({"a", "b", "c"}));
}

TEST(AddressBookPeople, SelectionKeepsCheckOrderOnceEach) {
    Selection s;
    s.set("b", true);
    s.set("a", true);
    s.set("b", true);  // the same contact checked from a second group
    EXPECT_EQ(s.ids(), QStringList({"b", "a"}));
    s.set("b", false);
    // Unchecking an id that was never checked must change nothing.
    s.set("zz", false);
    EXPECT_EQ(s.ids(), QStringList({"a"}));
    EXPECT_TRUE(s.contains("a"));
    EXPECT_FALSE(s.contains("b"));
    s.clear();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_FALSE(s.contains("a"));
}

TEST(AddressBookPeople, ListRowsCombineGroupSearchAndChecks) {
    const QList<ContactRecord> all = {person("a", "Ann", "Lee"), person("b", "Bob", "Lane"), person("c", "Cy", "Ray"),
                                      person("d", "", "", {"ann@mail"})};
    const QList<ContactGroup> groups = {{"Team", "g1", {"c", "a", "d"}}};
    Selection checked;
    // Checked in the reverse of list order, so the last expectation can tell check order from row
    // order.
    checked.set("d", true);
    checked.set("b", true);
    auto shown = [&](const QString& group, const QString& search) {
        QStringList out;
        for (const ListRow& row : listRows(all, groups, group, search, checked))
            out << row.uniqueId + (row.checked ? "+" : "") + "|" + row.name;
        return out;
    };
    EXPECT_EQ(shown("", ""), (QStringList{"a|Ann Lee", "b+|Bob Lane", "c|Cy Ray", "d+|ann@mail"}));
    // Bob Lane also contains "an" but is outside the group, and Cy Ray is in the group but does
    // not match.
    EXPECT_EQ(shown("g1", "AN"), (QStringList{"a|Ann Lee", "d+|ann@mail"}));
    EXPECT_EQ(shown("", "la"), (QStringList{"b+|Bob Lane"}));
    // A check hidden by the group or search stays in the selection.
    EXPECT_EQ(shown("g1", "zzz"), QStringList{});
    EXPECT_EQ(checked.ids(), (QStringList{"d", "b"}));
}

TEST(AddressBookPeople, TypeRadiosGiveTheTypeAndPrompt) {
    struct Case {
        int radio, type;
        QString prompt;
    };
    // The type is neither the radio's index nor a fixed step from it: 0 gives 1, 1 gives 2, 2
    // gives 0 and 3 gives 3.
    const Case cases[] = {{0, 1, "Check all people you'd like to import as \"Employees.\""},
                          {1, 2, "Check all people you'd like to import as \"Customers.\""},
                          {2, 0, "Check all people you'd like to import as \"Vendors.\""},
                          {3, 3, "Check all people you'd like to import as \"Others.\""}};
    for (const Case& c : cases) {
        EXPECT_EQ(importTypeForRadio(c.radio), c.type) << c.radio;
        EXPECT_EQ(promptForRadio(c.radio), c.prompt) << c.radio;
    }
    EXPECT_EQ(summary(2, 1), "2 Person(s) Imported, 1 Persons(s) Updated");
}
