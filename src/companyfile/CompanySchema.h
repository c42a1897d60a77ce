#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {
class Database;
}

// The company file's fixed texts: the statements that build a new file, the
// statements that bring an older file up to date, and the seeded check
// print formats, and the steps of the opening that run them (AppCore keeps
// their documented names and forwards).
namespace CompanySchema {

// The schema version a file is stamped with after its first opening.
constexpr int kCurrentVersion = 2;

// The eleven create statements, in the order a new file runs them.
const QStringList& createStatements();
// The upgrade statements every opening runs; each fails harmlessly when its
// column or table already exists.
const QStringList& upgradeStatements();

// Where each field sits on preprinted check stock, shared by the four
// preprinted formats of a new file.
QString defaultCheckLayout();

// The label of the progress window shown while the fiscal-year pass runs.
QString processYearsLabel();

// Runs the create statements and seeds on the open connection and commits.
// On failure shows "Database Error" with the reason, closes the connection
// and returns false (the caller asks what now).
bool CreateDatabaseFile();
// When the balance indexes missing from a file are built: with the upgrade,
// or later by the caller (FinishDataBaseFile), after one-time work that
// rewrites many rows and would otherwise update the indexes row by row.
enum class Indexes { Now, Later };
// Runs the upgrade statements (their expected failures ignored) and commits;
// with Indexes::Now it then makes sure the balance indexes exist (with the
// progress window while missing ones are built) and brings the marks that
// keep IDs from being given twice, each committed on its own. After a
// failed commit, rolled back, the connection keeps the error; otherwise it
// holds none.
void UpdateDataBaseFile(Indexes indexes = Indexes::Now);
// What UpdateDataBaseFile(Indexes::Later) left: the missing balance indexes,
// then the ID marks, whose seeds read the indexed columns through them.
// Either failing costs this session only speed; both are tried again at the
// next opening. False, told, where the waiting window's events closed the
// company meanwhile (or opened another with its connection): the opening
// goes no further.
bool FinishDataBaseFile();
// The version the file is stamped with; 0 for a file never stamped (no
// row). Nothing when the version could not be read: that is no version.
std::optional<int> ReadVersion(db::Database& db);
// Runs the fiscal-year pass on files older than the current version, then
// stamps the version. A file whose version could not be read is left as it
// is: no pass, no stamp.
void CheckForDBVersionFunctions();
// The fiscal-year pass the version check runs on files older than version 2.
// Tests replace it to count calls; empty, the ledger subsystem's pass runs.
std::function<void()>& fiscalYearPass();

}  // namespace CompanySchema
