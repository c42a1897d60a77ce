/*
 * Builds the rows of the account tree in a list box model and works out where each row's icon and
 * text go. FillTree clears everything, then adds the associations and the ungrouped accounts; both
 * routes end in AddAccount, which appends one row per node that AccountTree::walk reports.
 * additionalrowinfo and accounttypes run parallel to the model's rows, so code that adds a row
 * must append to both. GetAccountIconName and placeText later read them by row number.
 */
#include "controls/AccountTreeRows.h"

#include "base/OpenCompany.h"
#include "controls/ListBoxModel.h"
#include "data/NameLookups.h"
#include "data/PickerFillers.h"
#include "controls/RowTags.h"
#include "controls/AccountTree.h"

// The filter is tested on top-level accounts only; the sub-accounts of a matching account come
// along whatever their type.
void AccountTreeRows::FillTree(const QString& filter) {
    IsLoading = true;
    auto empty = [this] {
        model_.DeleteAllRows();
        additionalrowinfo.clear();
        accounttypes.clear();
    };
    empty();
    // The tree's reads answer no rows when they fail: a tree read from a
    // file that could not be read whole may lack any branch, and is not
    // offered.
    const db::ReadWatch watch(OpenCompany::instance().db());
    for (const QString& name : Globals::GetAssociationsList())
        AddAssociation(name, true, filter);
    for (const AccountTree::TopLevel& account : AccountTree::topLevelAccounts(
             OpenCompany::instance().db(), QStringLiteral("None"), AccountTree::NameOrder::ByCharacterCode))
        if (Globals::checkAccountMatchTypeFilter(account.type, filter))
            AddAccount(account.id, account.name, 0, true);
    // Failure is checked once all reads are done, and the rows already added are then thrown away
    // with their array entries.
    if (watch.failed())
        empty();
    IsLoading = false;
}

void AccountTreeRows::addListRow(const QString& name, const QVariant& rowTag) {
    if (isforselection) {
        model_.AddRow(QStringList{QStringLiteral(" "), name});
        model_.setRowTag(model_.LastIndex(), rowTag);
    } else {
        model_.AddRow(name);
    }
}

void AccountTreeRows::AddAssociation(const QString& association, bool, const QString& filter) {
    bool headed = false;
    for (const AccountTree::TopLevel& account : AccountTree::topLevelAccounts(
             OpenCompany::instance().db(), association, AccountTree::NameOrder::ByCharacterCode)) {
        if (!Globals::checkAccountMatchTypeFilter(account.type, filter))
            continue;
        // The header waits for the first account that passes the filter, so an association without
        // a match adds no row.
        if (!headed) {
            headed = true;
            addListRow(association, QStringLiteral("association"));
            if (isforselection)
                model_.setCellType(model_.LastIndex(), 0, ListBoxModel::TypeNormal);
            // placeText recognises a header by this cell tag, in either mode.
            model_.setCellTag(model_.LastIndex(), 0, QStringLiteral("association"));
            additionalrowinfo.append(QVariant(qint64(0)));
            // The icon code -1 also stands for the tax picture, which is why placeText rules out
            // headers before it asks for an icon.
            accounttypes.append(-1);
        }
        AddAccount(account.id, account.name, 1, true);
    }
}

void AccountTreeRows::AddAccount(qint64 id, const QString& name, qint64 depth, bool withSubs) {
    AccountTree::walk(OpenCompany::instance().db(), id, name, int(depth), withSubs,
                      [this](const AccountTree::Node& node) {
                          addListRow(node.name, node.id);
                          const int row = model_.LastIndex();
                          model_.setCellTag(row, 0, node.id);
                          additionalrowinfo.append(QVariant(qint64(node.depth)));
                          accounttypes.append(node.iconCode);
                          if (isforsetup && model_.ColumnCount() > 1)
                              model_.setCell(row, 1, AccountTree::typeName(node.type));
                      });
}

QString AccountTreeRows::GetAccountIconName(qint64 row) const {
    if (row < 0 || row >= accounttypes.size())
        return {};
    return AccountTree::boxIconName(accounttypes.at(row));
}

// An account at depth 2 has an indent of 36: with icons the picture goes to 36 and the name to 59,
// without them the name goes to 37. An account with no picture keeps the offset of 23, so names of
// one depth line up.
AccountTreeRows::TextPlacement AccountTreeRows::placeText(int row, bool icons) const {
    TextPlacement p;
    if (row < 0 || row >= additionalrowinfo.size() || row >= model_.ListCount())
        return p;
    p.draws = true;
    const int indent = int(RowTags::asInteger(additionalrowinfo.at(row))) * 18;
    const bool header = RowTags::isAssociation(model_.CellTag(row, 0));
    int offset = 1;
    if (icons && !header) {
        offset = 23;
        if (!GetAccountIconName(row).isEmpty())
            p.iconX = indent;
    }
    p.textX = indent + offset;
    return p;
}
