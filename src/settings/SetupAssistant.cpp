/*
 * Sets up a new company's accounts and answers what the assistant's pages ask about files, people
 * and transactions. The three account writers each run inside one LedgerAction::Run, look up what
 * exists first and insert only what is missing, so running them again adds no duplicates.
 * presetRows() supplies the tags that DoAddPresetList() takes, and that function walks
 * presetTable() in order, since a sub entry depends on the top-level entry before it. Names pass
 * through the text lookup before they are compared or stored, so an account named in another
 * language does not count as present.
 */
#include "settings/SetupAssistant.h"

#include "base/Clock.h"
#include "base/localizations.h"
#include "data/AccountType.h"
#include "data/LedgerAction.h"
#include "data/PayeeInfo.h"
#include "data/RecordIds.h"
#include "db/Database.h"

#include <array>

namespace {

QString L(const QString& text) {
    return localizations::getlocalstring(text);
}

const QString kIncomeExpenseTotals = QStringLiteral("7,17,13,20,9,18,");
const QString kBankTotals = QStringLiteral("0,2,3,5,7,4,");

// Whether an account of that name exists in any letter case. A failed
// query passes on: it must never read as "missing" and add a second one.
bool hasAccountNamedNoCase(db::Database& db, const QString& name) {
    // SQLite's NOCASE folds only the ASCII letters, so names that differ in the case of an
    // accented letter count as two accounts.
    auto st = db.prepare(QStringLiteral("SELECT ID FROM Dorivori WHERE Name = ? COLLATE NOCASE LIMIT 1"));
    st.bindText(1, name);
    return st.step();
}

}  // namespace

namespace SetupAssistant {

bool AddEquityAccounts() {
    return LedgerAction::Run([](db::Database& db) {
        for (const char* literal : {"Capital Stock", "Opening Balance Equity"}) {
            const QString name = L(QString::fromLatin1(literal));
            if (hasAccountNamedNoCase(db, name))
                continue;
            // The -1 in AccountAttachedTo marks a top-level account, the same value
            // DoAddPresetList() tests for.
            db.execute(QStringLiteral("INSERT INTO Dorivori (Name, Type, AccountAttachedTo, Association, ID) VALUES "
                                      "(?, ?, ?, ?, ?)"),
                       {name, AccountTypes::code(AccountType::Equity), -1, QStringLiteral("None"),
                        RecordIds::Next(db, RecordIds::Table::Accounts)});
        }
        // Committed also when nothing was added, as the window expects.
        return true;
    });
}

bool CheckSetupBasicDorivori() {
    const QDateTime now = Clock::now();
    // Kept outside the action because the action also returns false when there is nothing to
    // commit. With all three types present, committed is false and this is true, so the function
    // reports success; after a failed write both are false.
    bool nothingMissing = false;
    const bool committed = LedgerAction::Run([&](db::Database& db) {
        bool bank = false;
        bool income = false;
        bool expense = false;
        auto st = db.prepare(QStringLiteral("SELECT Type FROM Dorivori"));
        // The flags are tested before step(), so no further row is read once all three types have
        // been seen.
        while (!(bank && income && expense) && st.step()) {
            // A NULL type would read as 0, the number bankAccounts() selects by, and an account
            // without a type would pass for a bank.
            if (st.isNull(0))
                continue;
            const qint64 type = st.intValue(0);
            bank = bank || type == AccountTypes::code(AccountType::Bank);
            income = income || type == AccountTypes::code(AccountType::Income);
            expense = expense || type == AccountTypes::code(AccountType::Expense);
        }
        // The loop can stop with rows still unread, so the SELECT is closed before the same table
        // is written.
        st.reset();
        const QString insert = QStringLiteral(
            "INSERT INTO Dorivori (Name, Type, TotalsFields, Association, AccountAttachedTo, StartDate, Taxable, "
            "Inactive, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QString none = QStringLiteral("None");
        // The bank account alone gets a start date, and it is not taxable; the expense and income
        // accounts store NULL and 1 there.
        if (!bank)
            db.execute(insert, {L(QStringLiteral("Default Bank Account")), AccountTypes::code(AccountType::Bank),
                                kBankTotals, none, -1, now, 0, 0, RecordIds::Next(db, RecordIds::Table::Accounts)});
        if (!expense)
            db.execute(insert, {L(QStringLiteral("Default Expense Account")), AccountTypes::code(AccountType::Expense),
                                kIncomeExpenseTotals, none, -1, QVariant(), 1, 0,
                                RecordIds::Next(db, RecordIds::Table::Accounts)});
        if (!income)
            db.execute(insert, {L(QStringLiteral("Default Income Account")), AccountTypes::code(AccountType::Income),
                                kIncomeExpenseTotals, none, -1, QVariant(), 1, 0,
                                RecordIds::Next(db, RecordIds::Table::Accounts)});
        // The flags still describe the company before the inserts, so any account added makes this
        // false and the action commits.
        nothingMissing = bank && income && expense;
        return !nothingMissing;
    });
    return committed || nothingMissing;
}

QVector<PresetEntry> presetTable() {
    struct Literal {
        const char* name;
        AccountType type;
        bool sub;
    };
    // Order carries meaning: a sub entry belongs to the nearest entry above it that is not one, so
    // "Water" goes under "Utility Expenses". Keep the array size equal to the number of entries: a
    // larger size compiles and leaves entries with a null name at the end.
    static constexpr std::array<Literal, 23> kTable{{
        {"General Income", AccountType::Income, false},
        {"Commission Income", AccountType::Income, false},
        {"Sales Income", AccountType::Income, false},
        {"Automobile Expenses", AccountType::Expense, false},
        {"Bank Service Charges", AccountType::Expense, false},
        {"Charitable Contributions", AccountType::Expense, false},
        {"Depreciation", AccountType::Expense, false},
        {"Equipment Rental", AccountType::Expense, false},
        {"Insurance", AccountType::Expense, false},
        {"Payment Processing Fees", AccountType::Expense, false},
        {"Permits and Licenses", AccountType::Expense, false},
        {"Miscellaneous Expenses", AccountType::Expense, false},
        {"Office Supplies", AccountType::Expense, false},
        {"Professional Fees", AccountType::Expense, false},
        {"Accounting Fees", AccountType::Expense, true},
        {"Legal Fees", AccountType::Expense, true},
        {"Other Professional Fees", AccountType::Expense, true},
        {"Rent", AccountType::Expense, false},
        {"Telephone Expenses", AccountType::Expense, false},
        {"Travel and Entertainment", AccountType::Expense, false},
        {"Utility Expenses", AccountType::Expense, false},
        {"Gas and Electric Expenses", AccountType::Expense, true},
        {"Water", AccountType::Expense, true},
    }};
    QVector<PresetEntry> out;
    out.reserve(int(kTable.size()));
    for (const Literal& entry : kTable)
        out.append({L(QString::fromLatin1(entry.name)), AccountTypes::code(entry.type), entry.sub});
    return out;
}

QVector<PresetRow> presetRows() {
    return {{L(QStringLiteral("General Income and Expense Set")), 0},
            {L(QStringLiteral("General Income Set")), 1},
            {L(QStringLiteral("General Expense Set")), 2}};
}

bool DoAddPresetList(int tag) {
    // No entry has type -1, so any tag other than 1 and 2 leaves nothing out. The tag names the
    // set wanted, and the variable holds the opposite type: tag 1, income only, leaves out
    // Expense.
    int leftOut = -1;
    if (tag == 1)
        leftOut = AccountTypes::code(AccountType::Expense);
    else if (tag == 2)
        leftOut = AccountTypes::code(AccountType::Income);
    const QVector<PresetEntry> table = presetTable();
    return LedgerAction::Run([&](db::Database& db) {
        // Carries the account for sub entries from one pass to the next; -1 puts them at the top
        // level.
        qint64 parent = -1;
        for (const PresetEntry& entry : table) {
            if (entry.type == leftOut)
                continue;
            // Exact and case-sensitive: "general income" is another account.
            auto find = db.prepare(
                QStringLiteral("SELECT ID, Type, AccountAttachedTo FROM Dorivori WHERE Name = ? ORDER BY ID"));
            find.bindText(1, entry.name);
            // Several accounts may share a name, so the rows are searched for one that can be a
            // parent. If ID 4 is an Income account and ID 9 a top-level Expense account of the
            // same name, the entry counts as existing and 9 becomes the parent. With two suitable
            // accounts, the lower ID wins.
            bool exists = false;
            qint64 usableParent = -1;
            while (find.step()) {
                exists = true;
                // Only a top-level Expense account takes Expense sub-accounts:
                // under any other its children's totals would mix types.
                const bool topLevelExpense = !find.isNull(1) &&
                                             find.intValue(1) == AccountTypes::code(AccountType::Expense) &&
                                             !find.isNull(2) && find.intValue(2) == -1;
                if (topLevelExpense) {
                    usableParent = find.intValue(0);
                    break;
                }
            }
            find.reset();
            // An existing account is left as it is, but an existing top-level entry still decides
            // the parent: its usable ID, or -1 when none fits. An existing sub entry leaves the
            // parent alone, so the entries after it still find it.
            if (exists) {
                if (!entry.sub)
                    parent = usableParent;
                continue;
            }
            db.execute(QStringLiteral("INSERT INTO Dorivori (Name, Type, AccountAttachedTo, Association, ID) VALUES "
                                      "(?, ?, ?, ?, ?)"),
                       {entry.name, entry.type, entry.sub ? parent : qint64(-1), QStringLiteral("None"),
                        RecordIds::Next(db, RecordIds::Table::Accounts)});
            // Must directly follow the insert, before another one changes the last row id. If
            // "Professional Fees" is inserted as row 52, the three fee entries after it are
            // attached to 52, until "Rent" replaces the parent.
            if (!entry.sub)
                parent = entry.type == AccountTypes::code(AccountType::Expense) ? db.lastInsertRowId() : qint64(-1);
        }
        return true;
    });
}

FileRoute routeFile(ImportPage page, const QString& file) {
    FileRoute route;
    if (file.isEmpty())
        return route;
    const auto endsWith = [&file](const char* suffix) {
        return file.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
    };
    // Only the ending of the name is looked at, not the contents. The order decides: .iif is
    // recognised on every page but .qif only on the transactions page, so "x.qif" chosen on the
    // people page becomes a delimited import with row 3.
    if (endsWith(".iif")) {
        route.kind = FileRoute::IIF;
        // The transactions page leaves the mode empty, and importAs stays -1 because only the
        // delimited import uses it.
        route.mode = page == ImportPage::Dorivori ? QStringLiteral("dorivori")
                     : page == ImportPage::People ? QStringLiteral("people")
                                                  : QString();
        return route;
    }
    if (page == ImportPage::Transactions && endsWith(".qif")) {
        route.kind = FileRoute::QIF;
        return route;
    }
    route.kind = FileRoute::Delimited;
    // Rows of the delimited import's "Import as:": 0 accounts, 1 transactions,
    // 3 the first people row (after the separator).
    route.importAs = page == ImportPage::Dorivori ? 0 : page == ImportPage::People ? 3 : 1;
    return route;
}

QVector<PersonRow> peopleRows(db::Database& db) {
    // The position in this list is the stored Type number, 0 for Vendors to 3 for Other, so the
    // order must not change.
    const QStringList groups{L(QStringLiteral("Vendors")), L(QStringLiteral("Employees")),
                             L(QStringLiteral("Customers")), L(QStringLiteral("Other"))};
    QVector<PersonRow> out;
    // The reads below go by column position counted from 0, so they must change together with this
    // list.
    auto st = db.prepare(QStringLiteral("SELECT Type, ID, FirstName, LastName, Company FROM People ORDER BY Type"));
    while (st.step()) {
        PersonRow row;
        row.name = PayeeInfo::GetNameFrom(st.textValue(2), st.textValue(3), st.textValue(4));
        row.id = st.intValue(1);
        // NULL becomes -1 so that a person without a type is not shown as a vendor. Such a person,
        // or one with type 7, is still listed, with an empty group.
        const qint64 type = st.isNull(0) ? -1 : st.intValue(0);
        if (type >= 0 && type < groups.size())
            row.group = groups.at(int(type));
        out.append(row);
    }
    return out;
}

QString transactionCountText(db::Database& db) {
    const qint64 count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong();
    // QString::number uses no locale grouping: 1234 rows give "1234" and then the translated
    // words.
    return QString::number(count) + QLatin1Char(' ') + L(QStringLiteral("Entered Transactions"));
}

}  // namespace SetupAssistant
