#pragma once

#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

namespace db {
class Database;
}

// The account tree as both account lists read it: the top-level accounts of
// one association, and each account followed at once by its whole subtree.
// Association names are bound and matched ignoring case; an association
// stored as NULL counts as the empty one.
namespace AccountTree {

struct TopLevel {
    qint64 id = 0;
    QString name;
    int type = 0;
};

// Top-level accounts (AccountAttachedTo -1) of the association, by type,
// then by name: ignoring case (the drawn list) or by character code (the
// list box).
enum class NameOrder { IgnoringCase, ByCharacterCode };
QVector<TopLevel> topLevelAccounts(db::Database& db, const QString& association, NameOrder order);

// One account row as a list shows it.
struct Node {
    qint64 id = 0;
    QString name;
    int depth = 0;
    int type = -1;       // -1 when the account's own row cannot be read
    bool tax = false;    // TaxAccount
    int iconCode = -1;   // the type, or -1 for a tax account or an unread row
};

// Visits the account and, with subs, its sub-accounts depth first (children
// by type, then by name with case counting). An account already on the path
// is skipped, so a link back to an ancestor cannot loop. A query the database
// refuses counts as no rows.
void walk(db::Database& db, qint64 id, const QString& name, int depth, bool subs,
          const std::function<void(const Node&)>& visit);

// The type's name for type codes 0-9 (App.AccountTypeNames through
// App.AccountTypeID); empty for any other code.
QString typeName(int type);

// The base name of the drawn list's picture for an icon code ("IMGCash",
// "bicontaxes32"), or empty for none.
QString listIconName(qint64 code);
// The list box's picture ("a20Cash", "bicontaxes32"), or empty for none.
QString boxIconName(qint64 code);

}  // namespace AccountTree
