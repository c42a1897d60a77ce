#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace db {
class Database;
}

// One account's transactions in a date range as tab-separated text: a
// heading line, a line per transaction in date order, an empty line and the
// total, lines ended by CR and none after the total. A field holding a tab,
// a double quote or a line break is enclosed in double quotes, its own
// doubled, so the delimited import reads it back with its default
// qualifier; every other field is written as it is.
namespace AccountExport {

// The text for the range the two date fields hold; a field that reads as no
// date leaves its side open, and a range ending on a day takes all of it.
// A read that failed, here or in a look-up under it, passes on as
// db::DatabaseError: no text is made of what could be read.
QString exportText(qint64 accountID, const QString& fromText, const QString& toText);

// The same read on `db` (a worker's connection too). `moved` (when given)
// hears the rows written so far and the rows there are, and answers false
// to stop: then nothing (nullopt) is answered.
std::optional<QString> exportText(db::Database& db, qint64 accountID, const QString& fromText,
                                  const QString& toText,
                                  const std::function<bool(qint64 done, qint64 total)>& moved);

// Writes the text as UTF-8 (no byte-order mark) beside the target and moves
// it into place, so a failure leaves an existing file as it was. False, with
// the reason, when the file could not be written.
bool writeText(const QString& path, const QString& text, QString& error);

// Both: the export of the window's Export button, read and written on a
// thread and read-only connection of its own under the waiting window, which
// shows how far it has come and offers Cancel. False (and the reason shown)
// when the file could not be written, or when the company file could not be
// read whole; false, told nothing, on Cancel. Whenever it is false nothing
// is written, a file already there stays as it was.
bool exporttotext(qint64 accountID, const QString& path, const QString& fromText, const QString& toText);

// Tests: runs on the thread that reads an export's rows, just before they
// are read (nullptr: nothing runs).
void SetBeforeRowsAreRead(std::function<void()> hook);

}  // namespace AccountExport
