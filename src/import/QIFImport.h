#pragma once

#include "import/ImportText.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace ModDataDoers {
// Enters the transactions of a QIF file into one account the user picks
// first. The mode is not used. Shows its own messages; changes nothing
// unless the whole file reads.
void importQIFFile(const QString& file, const QString& mode);

// A line's value: its code dropped, then one leading tab; for "T" and "$"
// lines one leading "$", "€" or "£" too. Nothing is trimmed.
QString GetValueFromQIFString(const QString& line);
}  // namespace ModDataDoers

// The reading of a QIF file, apart from the company file: the records that
// become transactions, in file order.
namespace QIF {

// One part of a split record: its "S" line and the "E" and "$" lines after
// it, up to the next "S".
struct Split {
    QString category;
    QString memo;
    double amount = 0;
};

struct Record {
    int line = 0;  // the record's first line
    QString date;
    int dateLine = 0;
    QString payee;
    QString category;
    QString memo;
    double amount = 0;
    bool splitStarted = false;
    QVector<Split> splits;
};

// False with the problem (an amount out of range or not whole in the file's
// one notation, amounts of two notations, a line the shared reader refuses)
// naming its line. Records of list sections (accounts, categories,
// classes, memorized items) are passed over. A last record left open (no
// "^" after it) is kept when it has a date and an amount; otherwise its
// first line goes to `unfinishedFrom` (0: none left out).
bool parse(const QString& text, QVector<Record>& records, ImportText::Problem& problem,
           int* unfinishedFrom = nullptr);

}  // namespace QIF
