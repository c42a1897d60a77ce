/*
 * Rebuilds the rows of the account list and answers what a selection, a double click or a menu
 * choice on it means. A row's kind is read from its tags: a special row has a row tag such as
 * OVERVIEW, a heading is marked in the tag of cell 0, and an account keeps its ID there. Row
 * numbers change with a rebuild, so keyOf with rowOf, and rowOfAccount, find a row again by
 * content. Only rebuildRows changes the list; the other functions return a value for the caller to
 * act on.
 */
#include "mainwindow/AccountListCommands.h"

#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "data/PickerFillers.h"
#include "mainwindow/AccountListRows.h"

namespace AccountListCommands {

QString filterWord(const QList<bool>& pressed) {
    static const char* const words[] = {"", "bank", "expense", "bankinc"};
    // The loop stops at the shorter of the list and the four words. For example, false, true, true
    // gives "bank", because index 1 is met before index 2.
    for (int i = 0; i < pressed.size() && i < 4; ++i)
        if (pressed.at(i))
            return QString::fromLatin1(words[i]);
    return {};
}

void rebuildRows(AccountListRows& list, const QString& filter, bool forgetSelection) {
    // Rows without an account read 0, so they come back as the first such
    // row, the company overview.
    const qint64 key =
        forgetSelection || list.ListIndex() == -1 ? -1 : RowTags::asInteger(list.CellTag(list.ListIndex(), 0));
    // Comes before the rows are deleted, since the old index would otherwise point into a
    // different set of rows.
    list.clearSelectionQuietly();
    // Used for the first layout and again as the fallback after a failed read. The two parallel
    // lists are cleared here because DeleteAllRows leaves them alone, and InsertSpecialRow then
    // adds one entry to each per row.
    auto specialRowsOnly = [&list] {
        list.DeleteAllRows();
        list.additionalrowinfo.clear();
        list.accounttypes.clear();
        list.InsertSpecialRow(QStringLiteral("Company Overview"), QStringLiteral("OVERVIEW"), false);
        list.InsertSpecialRow(QStringLiteral("Recurring Transactions"), QStringLiteral("RECURRING"), false);
        list.InsertSpecialRow(QStringLiteral("People"), QStringLiteral("PEOPLE"), false);
    };
    specialRowsOnly();
    {
        // The tree's reads answer no rows when they fail: a tree read from a
        // file that could not be read whole may lack any branch, and is not
        // shown.
        const db::ReadWatch watch(OpenCompany::instance().db());
        for (const QString& name : Globals::GetAssociationsList())
            list.AddAssociation(name, true, filter);
        // AddAssociation compares its argument with the same looked-up word to recognise the
        // ungrouped accounts, so both places have to use the same key.
        list.AddAssociation(localizations::getlocalstring(QStringLiteral("None")), true, filter);
        if (watch.failed())
            specialRowsOnly();
    }
    // Comes before the selection, so that a Change handler runs on a list whose balance entries
    // already match its rows.
    list.UpdateBalances();
    if (key == -1)
        return;
    for (int i = 0; i < list.ListCount(); ++i) {
        if (RowTags::asInteger(list.CellTag(i, 0)) == key) {
            list.setListIndex(i);
            return;
        }
    }
}

Route routeFor(const AccountListRows& list) {
    // Without a selection the tag is empty and matches no name. Headings and accounts also fall
    // through to page 0 with the register.
    const QString tag = list.ListIndex() != -1 ? RowTags::asText(list.RowTag(list.ListIndex())) : QString();
    auto is = [&tag](const char* name) { return tag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("SEARCHROW"))
        return {1, Reload::None};
    if (is("RECURRING"))
        return {2, Reload::RecurringItems};
    if (is("OVERVIEW"))
        return {4, Reload::Overview};
    if (is("PEOPLE"))
        return {3, Reload::People};
    return {0, Reload::Register};
}

bool isAccountRow(const AccountListRows& list, qint64 row) {
    // The range check comes first, so a ListIndex of -1 can be passed in directly and gives false.
    if (row < 0 || row >= list.ListCount())
        return false;
    return !RowTags::isSpecial(list.RowTag(row)) && !RowTags::isAssociation(list.CellTag(row, 0));
}

qint64 selectedAccount(const AccountListRows& list) {
    return isAccountRow(list, list.ListIndex()) ? RowTags::asInteger(list.CellTag(list.ListIndex(), 0)) : 0;
}

qint64 rowOfAccount(const AccountListRows& list, qint64 accountID) {
    for (int i = 0; i < list.ListCount(); ++i)
        if (isAccountRow(list, i) && RowTags::asInteger(list.CellTag(i, 0)) == accountID)
            return i;
    return -1;
}

RowKey keyOf(const AccountListRows& list, qint64 row) {
    if (row < 0 || row >= list.ListCount())
        return {};
    return {list.RowTag(row), list.CellTag(row, 0), list.Cell(row, 0)};
}

qint64 rowOf(const AccountListRows& list, const RowKey& key, qint64 hint) {
    // Checks the range itself, so a hint of -1 or one past the end of a shortened list just fails
    // to match.
    const auto matches = [&](qint64 row) {
        return row >= 0 && row < list.ListCount() && RowTags::same(list.RowTag(row), key.rowTag) &&
               RowTags::same(list.CellTag(row, 0), key.cellTag) && list.Cell(row, 0) == key.text;
    };
    // Two rows can carry equal tags and text. Trying the hint first returns the row that was
    // chosen and not an earlier twin.
    if (matches(hint))
        return hint;
    for (qint64 row = 0; row < list.ListCount(); ++row)
        if (matches(row))
            return row;
    return -1;
}

Opening doubleClickFor(const AccountListRows& list) {
    const qint64 row = list.ListIndex();
    if (row < 0 || row >= list.ListCount())
        return {};
    if (RowTags::isAssociation(list.CellTag(row, 0))) {
        // The sheet gets the heading as shown: for the ungrouped accounts that
        // is the label "Dorivori", which renames only accounts whose own
        // association carries that text.
        const QString stored = list.MyRows[size_t(row)].Association;
        if (stored.compare(localizations::getlocalstring(QStringLiteral("None")), Qt::CaseInsensitive) == 0)
            return {Opening::EditAssociation, list.Cell(row, 0), 0};
        return {Opening::EditAssociation, stored, 0};
    }
    if (RowTags::isSpecial(list.RowTag(row)))
        return {};
    return {Opening::EditAccount, QString(), RowTags::asInteger(list.CellTag(row, 0))};
}

QStringList menuRows(const AccountListRows& list) {
    QStringList rows;
    // The account commands are offered for an account row alone, while the filter rows below are
    // there for any selection.
    if (isAccountRow(list, list.ListIndex()))
        rows << QStringLiteral("View Account In New Window") << QStringLiteral("-") << QStringLiteral("Edit Account...")
             << QStringLiteral("Delete Account...");
    rows << QStringLiteral("-") << QStringLiteral("All Dorivori") << QStringLiteral("Bank/Cash Dorivori")
         << QStringLiteral("Income/Expense Dorivori");
    return rows;
}

Command commandFor(const QString& text) {
    // The reverse of menuRows: a new menu text needs an entry here too, or choosing it yields
    // None. The separator has no entry and gives None as well.
    static const std::pair<const char*, Command> commands[] = {
        {"View Account In New Window", Command::ViewInNewWindow},
        {"Edit Account...", Command::EditAccount},
        {"Delete Account...", Command::DeleteAccount},
        {"All Dorivori", Command::FilterAll},
        {"Bank/Cash Dorivori", Command::FilterBank},
        {"Income/Expense Dorivori", Command::FilterIncomeExpense},
    };
    for (const auto& [name, command] : commands)
        if (text.compare(localizations::getlocalstring(QString::fromLatin1(name)), Qt::CaseInsensitive) == 0)
            return command;
    return Command::None;
}

}  // namespace AccountListCommands
