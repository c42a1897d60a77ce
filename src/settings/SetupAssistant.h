#pragma once

#include <QString>
#include <QVector>

namespace db {
class Database;
}

// What the new-company setup assistant decides and writes, without a
// control: the accounts it adds when it opens and when it is left, the
// preset account sets, where a chosen file goes, the people list and the
// transaction count. Every write is one all-or-nothing action on the open
// company; a failure is rolled back and shown, and reported as false.
namespace SetupAssistant {

// "Capital Stock" and "Opening Balance Equity" (Equity, top level, no
// association), each only when no account of that name exists in any letter
// case. True once committed, also when nothing was missing.
bool AddEquityAccounts();

// "Default Bank Account", "Default Expense Account" and "Default Income
// Account", each only when the company has no account of its type (inactive
// and sub-accounts count). The bank's StartDate is Clock::now(). Commits only
// when something was added; true unless a write failed.
bool CheckSetupBasicDorivori();

// ---- preset account sets ----------------------------------------------------

struct PresetEntry {
    QString name;      // after the text lookup
    int type = 0;      // 3 Income or 4 Expense
    bool sub = false;  // goes under the last top-level entry before it
};
// The 23 entries, in the order they are looked up and added.
QVector<PresetEntry> presetTable();

struct PresetRow {
    QString text;  // after the text lookup
    int tag = 0;
};
// The rows of the preset pop-up: both sets, income only, expenses only.
QVector<PresetRow> presetRows();

// Adds the entries of the set with this tag (1 income only, 2 expenses only,
// anything else both) that no account carries exactly (case counts). A sub
// entry goes under its parent entry when that is a top-level Expense account
// (the parents the account window offers), else at the top level. One
// action: a failed lookup or insert leaves none of the set. True once
// committed.
bool DoAddPresetList(int tag);

// ---- files chosen on the pages ----------------------------------------------

enum class ImportPage { Dorivori, People, Transactions };

struct FileRoute {
    enum Kind { Nothing, IIF, QIF, Delimited } kind = Nothing;
    QString mode;       // the IIF import's mode
    int importAs = -1;  // the delimited import's "Import as:" row
};
// Where a file chosen with a page's "Import From File..." goes; an empty
// name (a cancelled dialog) goes nowhere.
FileRoute routeFile(ImportPage page, const QString& file);

// ---- people and transactions --------------------------------------------------

struct PersonRow {
    QString name;   // PayeeInfo::GetNameFrom
    qint64 id = 0;  // the cell tag
    QString group;  // "Vendors" ... "Other", empty for another type
};
// Every person, by type; the order inside a type is the database's.
// Passes a database failure on.
QVector<PersonRow> peopleRows(db::Database& db);

// "<n> Entered Transactions", every row (each split part) counted. Passes a
// database failure on.
QString transactionCountText(db::Database& db);

}  // namespace SetupAssistant
