/*
 * Reads the account hierarchy from the Dorivori table and turns account types into names and
 * picture names. A caller takes the roots of one association from topLevelAccounts and passes each
 * to walk, which reports the account and its descendants through a callback. The type and iconCode
 * of each reported node are then the input for typeName and the two icon lookups. Nothing is
 * cached here, so each call reads the database again.
 */
#include "controls/AccountTree.h"

#include "base/RunState.h"
#include "db/Database.h"


namespace AccountTree {

namespace {

// "None" and the empty name are the same group to nobody else, so the NULL
// rows join the empty name only.
const QString kTopLevelSql = QStringLiteral(
    "SELECT Type, ID, Name FROM Dorivori WHERE IFNULL(Association, '') = ?1 COLLATE NOCASE "
    "AND AccountAttachedTo = -1 ORDER BY Type, Name%1");

// Carries one walk. path holds only the ancestors of the account being visited, so it stops loops
// but does not filter out accounts seen in other branches. The two references borrow walk's
// arguments.
struct Visitor {
    db::Database& db;
    const std::function<void(const Node&)>& visit;
    QSet<qint64> path;

    void run(qint64 id, const QString& name, int depth, bool subs) {
        if (path.contains(id))
            return;
        Node node;
        node.id = id;
        node.name = name;
        node.depth = depth;
        try {
            auto st = db.prepare(QStringLiteral("SELECT Type, TaxAccount FROM Dorivori WHERE ID = ?1"));
            st.bindInt(1, id);
            if (st.step()) {
                node.type = int(st.intValue(0));
                node.tax = !st.isNull(1) && st.intValue(1) != 0;
                node.iconCode = node.tax ? -1 : node.type;
            }
        } catch (const db::DatabaseError&) {
            // The row keeps its place with no type.
        }
        visit(node);
        if (!subs)
            return;
        // Children are gathered first so that the statement is gone before the recursion and its
        // callbacks begin.
        QVector<std::pair<qint64, QString>> children;
        try {
            auto st = db.prepare(
                QStringLiteral("SELECT ID, Name FROM Dorivori WHERE AccountAttachedTo = ?1 ORDER BY Type, Name"));
            st.bindInt(1, id);
            while (st.step())
                children.append({st.intValue(0), st.textValue(1)});
        } catch (const db::DatabaseError&) {
            // A read that fails halfway drops the children already gathered, so they are reported
            // together or not at all.
            children.clear();
        }
        // With 5 above 8 and 8 above 5, path is {5, 8} when 5 comes up again, and that second run
        // returns without a visit.
        path.insert(id);
        for (const auto& [childID, childName] : children)
            run(childID, childName, depth + 1, true);
        path.remove(id);
    }
};

}  // namespace

QVector<TopLevel> topLevelAccounts(db::Database& db, const QString& association, NameOrder order) {
    QVector<TopLevel> out;
    try {
        // The collation lands behind Name, the last sort key, and so leaves the ordering by Type
        // alone.
        auto st = db.prepare(kTopLevelSql.arg(order == NameOrder::IgnoringCase ? QStringLiteral(" COLLATE NOCASE")
                                                                                : QString()));
        st.bindText(1, association);
        while (st.step())
            out.append({st.intValue(1), st.textValue(2), int(st.intValue(0))});
    } catch (const db::DatabaseError&) {
        out.clear();
    }
    return out;
}

void walk(db::Database& db, qint64 id, const QString& name, int depth, bool subs,
          const std::function<void(const Node&)>& visit) {
    Visitor{db, visit, {}}.run(id, name, depth, subs);
}

QString typeName(int type) {
    const RunState& app = RunState::instance();
    if (type < 0 || type > 9 || type >= app.AccountTypeID.size())
        return {};
    return app.AccountTypeNames.value(app.AccountTypeID.at(type));
}

namespace {
// names must hold ten entries, as codes 0 to 9 index it directly. The test for -1 has to precede
// the range check, which would answer it with an empty name.
QString pictureFor(qint64 code, const char* const* names) {
    if (code == -1)
        return QStringLiteral("bicontaxes32");
    if (code < 0 || code > 9)
        return {};
    return QString::fromLatin1(names[code]);
}
}  // namespace

QString listIconName(qint64 code) {
    static const char* const names[] = {"IMGBankAccount", "IMGCash",  "IMGCreditCard", "IMGReceivable",
                                        "IMGPayable",     "IMGDorivoriReceivable", "IMGDorivoriPayable",
                                        "IMGAsset",       "IMGLiability", "IMGEquity"};
    return pictureFor(code, names);
}

QString boxIconName(qint64 code) {
    static const char* const names[] = {"a20BankAccount", "a20Cash",  "a20CreditCard", "a20Income",
                                        "a20Expense",     "a20DorivoriReceivable", "a20DorivoriPayable",
                                        "a20Asset",       "a20Liability", "a20Equity"};
    return pictureFor(code, names);
}

}  // namespace AccountTree
