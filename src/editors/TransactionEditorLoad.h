#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Reading one stored transaction for the transaction editor: the row asked
// for, or the head of its split when it is a part, with every part.
namespace TransactionEditorLoad {

// One split line as the editor shows it, oriented to the editor's To account.
struct Line {
    qint64 id = 0;
    qint64 payee = 0;
    QString payeeName;  // empty for no person or a person that is gone
    double amount = 0;
    qint64 fromAccount = 0;
    QString fromName;  // empty for an account that is gone
    qint64 checkNumber = 0;
    QString memo;
    QString paymentMethod;
};

struct Loaded {
    enum class Outcome { Loaded, Missing, Failed };
    Outcome outcome = Outcome::Missing;
    // The transaction shown: the row asked for, or its split's head.
    qint64 shownID = 0;
    // True when the row has parts: the lines are oriented to the head's
    // AccountTo, which becomes the editor's To account.
    bool split = false;
    qint64 accountToID = -1;
    QList<Line> lines;  // the head first, then the parts in ID order
    QDateTime date;     // invalid when the head has no date
    QString notes;
    QByteArray imageData;  // empty for no picture
    QString currency;
    double rate = 0;
};

// Reads transaction `id` oriented to `accountToID`. A part is followed to
// its head once: a head that is itself a part loads as it is found. A
// refused query shows the database error (no rollback) and fails; a missing
// row is no error.
Loaded load(qint64 id, qint64 accountToID);

}  // namespace TransactionEditorLoad
