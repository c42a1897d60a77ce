/*
 * Puts together what the user reads when the company file fails, from short sentences chosen by
 * db::FailureKind. cause() and remedy() hold the basic sentences, and the longer explanations
 * combine them through joined(), which drops the empty ones. An empty string therefore means
 * "nothing to say for this kind" and can be passed along without a check. Damage is handled apart
 * in most of the combinations, because its advice is to open a backup and remedy() has none for
 * it. The functions keep no state and only return text; showing it is up to the caller.
 */
#include "base/FileFailureTexts.h"

#include "base/localizations.h"

#include <QStringList>

namespace FileFailureTexts {

namespace {

// The English sentence itself is handed to the lookup, so rewording a literal changes what is
// looked up. It is read as Latin-1: a character outside ASCII in a UTF-8 source would arrive
// garbled.
QString text(const char* english) { return localizations::getlocalstring(QString::fromLatin1(english)); }

// Sentences one after the other, the empty ones left out.
QString joined(const QStringList& sentences) {
    // Filtering before the join avoids stray spaces: {"A.", "", "B."} gives "A. B.", and a list of
    // empty sentences gives an empty string.
    QStringList said;
    for (const QString& sentence : sentences)
        if (!sentence.isEmpty())
            said << sentence;
    return said.join(QLatin1Char(' '));
}

}  // namespace

QString cause(db::FailureKind kind) {
    // There is no default branch, so a compiler that warns about unhandled enum values can point
    // out a kind added later. Other leaves the switch and gives the empty string.
    switch (kind) {
    case db::FailureKind::Damage:
        return text("The company file is damaged.");
    case db::FailureKind::OutOfMemory:
        return text("There was not enough memory.");
    case db::FailureKind::NoTemporaryFolder:
        return text("There is no folder for temporary files that can be written to.");
    case db::FailureKind::DiskFull:
        return text("The disk that holds the company file is full.");
    case db::FailureKind::DiskUnavailable:
        return text("The disk that holds the company file did not answer.");
    case db::FailureKind::Busy:
        return text("Another program is using the company file.");
    case db::FailureKind::ReadOnly:
        return text("The company file is read-only: nothing can be saved in it.");
    case db::FailureKind::FolderReadOnly:
        return text("The folder that holds the company file cannot be written.");
    case db::FailureKind::Other:
        break;
    }
    return {};
}

QString remedy(db::FailureKind kind) {
    switch (kind) {
    case db::FailureKind::OutOfMemory:
        return text("Close other windows or programs, then try again.");
    case db::FailureKind::NoTemporaryFolder:
        return text("Make the folder for temporary files (TMPDIR, or else /var/tmp or /tmp) one that can be "
                    "written to, then try again.");
    case db::FailureKind::DiskFull:
        return text("Make room on the disk, then try again.");
    case db::FailureKind::DiskUnavailable:
        return text("If the disk was removed or disconnected, connect it again, then try again.");
    case db::FailureKind::Busy:
        return text("Try again once the other program is done with it.");
    case db::FailureKind::FolderReadOnly:
        return text("Tallymoor keeps its working files beside the company file while it is open. Copy the "
                    "company file to a folder where you may change files, such as your Documents folder, and open "
                    "the copy; or get permission to change the folder, then open it again.");
    // No general remedy here: for damage, meaning() and notOpenedExplanation() give the backup
    // advice themselves, and for a read-only file readOnlyExplanation() says what to do.
    case db::FailureKind::Damage:
    case db::FailureKind::ReadOnly:
    case db::FailureKind::Other:
        break;
    }
    return {};
}

QString causeAndRemedy(db::FailureKind kind) { return joined({cause(kind), remedy(kind)}); }

QString readFailedText(db::FailureKind kind) {
    // Damage is named at once in the message; for the other kinds the message stays general, and
    // meaning() gives the cause in the explanation below it.
    if (kind == db::FailureKind::Damage)
        return cause(kind);
    return text("The company file could not be read.");
}

QString meaning(db::FailureKind kind) {
    if (kind == db::FailureKind::Damage)
        return text("Part of it could not be read: what needs that part is left empty, and none of the figures "
                    "it holds is written over. Open a backup copy of the company file.");
    // For DiskFull this reads: the disk is full, what needed that read is left empty, make room
    // and try again. For Other only the middle sentence remains, as cause and remedy are both
    // empty.
    return joined({cause(kind), text("What needed that read is left empty."), remedy(kind)});
}

QString readFailedExplanation(db::FailureKind kind, int code, const QString& message) {
    // Appended with + instead of arg(), so a percent sign in SQLite's message stays as it is. The
    // code and message follow after a blank line and do not pass through the lookup.
    return meaning(kind) + QStringLiteral("\n\nSQLite error ") + QString::number(code) + QStringLiteral(": ") +
           message;
}

QString figuresNotReadText() { return text("The figures could not be read from the company file."); }

QString notOpenedCause(db::FailureKind kind) {
    if (kind == db::FailureKind::Damage)
        return text("The file could not be opened: it is damaged, or it is not a database.");
    // Comes after the damage case, which has its own wording. A kind that IsUnreadable() turns
    // down gives an empty text, so the general sentence never stands there without a reason.
    if (!db::DatabaseError::IsUnreadable(kind))
        return {};
    return joined({text("The file could not be opened."), cause(kind)});
}

QString notOpenedExplanation(db::FailureKind kind) {
    // The backup advice is conditional because a damaged file and one that was never a database
    // end up in the same kind.
    if (kind == db::FailureKind::Damage)
        return joined({notOpenedCause(kind), text("If it is a company file, open a backup copy of it.")});
    return joined({notOpenedCause(kind), remedy(kind)});
}

QString stoppedExplanation(db::FailureKind kind) {
    // For damage, meaning() leaves out the cause, so naming it before does not repeat it. For the
    // other kinds meaning() would say the cause twice and speak of a read, so only the remedy
    // follows.
    return joined({text("What was asked was not done, and nothing of it was saved."), cause(kind),
                   kind == db::FailureKind::Damage ? meaning(kind) : remedy(kind)});
}

QString readOnlyText() { return text("The company file is read-only."); }

QString readOnlyExplanation() {
    return text("Tallymoor shows what it holds but cannot save anything in it, and stores none of the figures it "
                "works out. To work in it, copy it to a folder where you may change files, or get permission to "
                "change it, then open it again.");
}

QString goneText(const QString& name, bool saveStopped) {
    // The name is put in after the lookup, so a translated sentence must keep its %1. With
    // saveStopped the outcome comes first: "Nothing was saved." and then where the file went.
    const QString gone = text("The company file \"%1\" is no longer where it was opened.").arg(name);
    return saveStopped ? text("Nothing was saved.") + QLatin1Char(' ') + gone : gone;
}

QString goneExplanation() {
    return text("It was deleted, replaced by another file, or its folder was removed, or the disk that holds it is "
                "gone. Nothing more can be saved in it. Tallymoor still holds everything that was saved in it: save "
                "it as a new company file to keep it and go on working.");
}

QString movedToUnwritableFolderText(const QString& name) {
    return text("The company file \"%1\" was moved to a folder that cannot be written.").arg(name);
}

QString movedToUnwritableFolderExplanation() {
    // Borrows the remedy for a read-only folder, since the same steps help: copy the file to a
    // writable folder or get permission to change this one.
    return joined({text("What is saved still goes into it, but its figures cannot be read there."),
                   remedy(db::FailureKind::FolderReadOnly)});
}

QString goneLeavingExplanation() {
    // Differs from goneExplanation() in its deadline: on the way out, what the program still holds
    // lasts only until the company is closed, so the text says what not saving costs.
    return text("It was deleted, replaced by another file, or its folder was removed, or the disk that holds it is "
                "gone. Tallymoor still holds everything that was saved in it until the company is closed: save it "
                "as a new company file to keep it. If you don't save it, what was saved in it is lost.");
}

QString goneNotSavedText(const QString& name) {
    return text("The company \"%1\" was not saved as a new company file: nothing more is saved in it, and what "
                "was saved in it is lost once it is closed.")
        .arg(name);
}

}  // namespace FileFailureTexts
