#pragma once

#include <QStringList>
#include <QtGlobal>

namespace db {
class Database;
}

// A record's ID names it for the life of the company file: once given, it
// is never given to another record, so nothing that still names a deleted
// record (a window open on it, a row or a setting left by an older version)
// can come to name a new one. SQLite alone gives a new row the highest ID
// plus one, the ID of the newest row if that was deleted; the file keeps
// instead the last ID each table gave (the table RecordIDs), and every row
// goes in with the next one. Triggers kept in the file refuse any insert at
// or below the mark and move the mark on in the same statement, so no road
// can hand out an ID twice, and the mark is as durable as the row itself.
//
// An action that writes many rows pays for the mark once, not per row: its
// first Next sets aside a block of IDs above the mark in RecordIDs
// (Reserved), hands them out from memory, and the action's commit moves the
// mark past every ID it gave and ends the block, in the same transaction.
// The triggers pass a row inside an open block with one look-up; every other
// row, of any program or version, is checked and moves the mark as before.
// An action past its first block takes its table's insert trigger out and
// its commit puts it back: every commit of the file has the triggers. Only
// this connection writes while its block is open, and nothing of it
// outlives the action: a rollback or a kill takes the block with the rows.
// Every insert of the program takes its ID from here; a row put in by
// SQLite's own choice of ID inside an open action is not checked.
namespace RecordIds {

// The tables whose IDs are stored elsewhere (in other rows, settings or an
// open window).
enum class Table { Accounts, People, Transactions, RecurringItems, HistoricalData, CheckPrintFormats };

// The ID the next row of `table` is written with, on the connection (and in
// the transaction) that writes it; IDs given in one transaction rise. Brings
// the marks to a file that lacks them first. Throws db::DatabaseError.
qint64 Next(db::Database& db, Table table);

// The company settings that store an account's ID (as a number).
const QStringList& AccountSettings();

// Brings the marks and their triggers to the file when it lacks any, each
// table's mark seeded above its own highest ID and above every ID that a
// column or setting elsewhere names in it, so that a leftover of an older
// deletion names no later record; triggers of an earlier version are
// replaced by today's. Writes nothing when the file has them all; never
// commits. Throws db::DatabaseError.
void Ensure(db::Database& db);

}  // namespace RecordIds
