#pragma once

#include "db/Database.h"

#include <QString>

// What the user is told when the company file could not be read, written or
// opened for a reason of the file or of the machine under it, by the kind of
// the failure (db::classifyFailure). Every text passes through the text
// lookup.
namespace FileFailureTexts {

// One sentence naming the cause, fit for a failed read or write alike
// ("The disk that holds the company file is full."); empty for a failure of
// the statement itself (db::FailureKind::Other).
QString cause(db::FailureKind kind);

// What the user can do about it; empty where nothing helps but a backup.
QString remedy(db::FailureKind kind);

// The cause followed by the remedy.
QString causeAndRemedy(db::FailureKind kind);

// A read of the open company's file that failed: the message, what it
// means for the displays, and that followed by SQLite's own code and
// message.
QString readFailedText(db::FailureKind kind);
QString meaning(db::FailureKind kind);
QString readFailedExplanation(db::FailureKind kind, int code, const QString& message);

// What a display of figures shows in their place when its run could not
// read the company file (gone, or the read failed).
QString figuresNotReadText();

// A file that could not be opened as a company file, for the kinds that are
// the file's or the machine's; empty for the others. The cause alone says
// that and why, without the remedy.
QString notOpenedExplanation(db::FailureKind kind);
QString notOpenedCause(db::FailureKind kind);

// A command stopped by a failure of the file or the machine: that it was
// not done and nothing of it was saved, the cause, and what it means or
// what helps.
QString stoppedExplanation(db::FailureKind kind);

// The open company's file may be read but not written.
QString readOnlyText();
QString readOnlyExplanation();

// The open company's file is no longer where it was opened (deleted, its
// folder removed, its disk gone), named by `name`: a save that stopped for
// it, or the finding alone; and what follows when it is not saved elsewhere.
QString goneText(const QString& name, bool saveStopped);
QString goneExplanation();
// The open company's file, named by `name`, was moved into a folder that
// cannot be written, where SQLite cannot keep its working files: what goes
// on meanwhile and what helps.
QString movedToUnwritableFolderText(const QString& name);
QString movedToUnwritableFolderExplanation();

// The same, asked on the way out of the company (quitting, closing, opening
// another): what each answer does.
QString goneLeavingExplanation();
QString goneNotSavedText(const QString& name);

}  // namespace FileFailureTexts
