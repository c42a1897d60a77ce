#pragma once

#include <QString>

#include <optional>

namespace db {
class Database;
}

// The company password in LoginInfo.PWS. It is kept as a salted PBKDF2 hash
// of the case-folded password ("pbkdf2-sha256$<iterations>$<salt>$<hash>",
// base64), since typed passwords are compared ignoring case. Files written
// before hashing hold the password as typed; those rows are still accepted
// and are replaced by a hash after the next successful entry. The password
// itself is never logged, traced or shown.
namespace CompanyPassword {

constexpr int kIterations = 100000;

// The stored value of the first LoginInfo row; empty (no password) when the
// file has no LoginInfo table or no row. Nothing when it could not be read or
// no company is open; the connection then keeps the database error.
std::optional<QString> readStored(db::Database* db);

// True when `typed` is the password `stored` protects, letter case ignored
// and nothing trimmed. An empty stored value matches only an empty text.
bool matches(const QString& typed, const QString& stored);

// The stored form of a new password.
QString hash(const QString& password, int iterations = kIterations);
bool isHashed(const QString& stored);

// Replaces every LoginInfo row with the hash of `password` (none when it is
// empty) and commits, as one action. On a failure everything is rolled back,
// the database error is shown when `showError` is set, and false returned.
bool store(db::Database& db, const QString& password, bool showError = true);

// After a successful entry: a stored plain value is replaced by its hash.
// Best effort; a failure is rolled back quietly and the plain row stays.
void upgradeLegacy(db::Database& db, const QString& stored);

// The OK step of the set-password dialog: checks the current password
// against `toMatch`, then the two new entries, then stores. Shows the
// dialog's messages through the UI seam.
enum class ChangeResult { WrongCurrent, Mismatch, Updated, Removed, Failed };
ChangeResult applyChange(const QString& current, const QString& newPassword, const QString& repeat,
                         const QString& toMatch);

}  // namespace CompanyPassword
