#pragma once

#include "import/ImportText.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ModDataDoers {
// Reads an IIF file into the open company: mode "" takes the transaction
// groups, "dorivori" the accounts, "people" the people (case ignored). Shows
// its own messages; changes nothing unless the whole file reads.
void importQuickBooksFile(const QString& file, const QString& mode);

// Mode 0 removes one enclosing pair of double quotes, 1 of single quotes; a
// text that is one quote alone becomes empty. Other modes change nothing.
QString TrimQuotes(const QString& text, int mode);

// The account type code, as text, of an IIF account type; "-1" for a type
// that is not imported.
QString GetTallymoorTypeNumberFromQuickbooksType(const QString& iifType);
}  // namespace ModDataDoers

// The reading of an IIF file, apart from the company file: what a run of
// each mode would write, in file order.
namespace IIF {

enum class Mode { Transactions, Accounts, People, Nothing };
Mode modeFromText(const QString& mode);

struct Split {
    QString account;
    QString name;
    double amount = 0;  // as the file gives it
    QString memo;
};

struct Group {
    QString headDate;
    int headDateLine = 0;  // the line that gave the head date; without one, the group's first line
    QString headAccount;
    QVector<Split> splits;
};

struct Account {
    QString name;
    QString description;
    QString type;  // the IIF type text
    double openingBalance = 0;
};

struct Person {
    int type = 0;  // People.Type
    // People columns and their values, in the order the header names them;
    // a column may stand twice.
    QVector<QPair<QString, QString>> fields;
};

struct Parsed {
    QVector<Group> groups;
    // The line of the first split line after the last ENDTRNS (0: none):
    // the file ends inside a transaction, whose lines are not imported.
    int unfinishedFrom = 0;
    QVector<Account> accounts;
    QVector<Person> people;
};

// Reads the text's lines for one mode, the amounts in the file's one
// notation; false with the problem naming its line: an amount out of range
// or not whole in that notation, amounts of two notations, or a line the
// shared reader refuses.
bool parse(const QString& text, Mode mode, Parsed& parsed, ImportText::Problem& problem);

}  // namespace IIF
