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

struct Record {
    QString date;
    QString payee;
    QString category;
    QString memo;
    double amount = 0;
    bool splitStarted = false;
    QStringList splitCategories;
    QVector<double> splitAmounts;
    QStringList splitMemos;
};

// False with the problem (an amount out of range) naming its line. Records
// of list sections (accounts, categories, classes, memorized items) are
// passed over.
bool parse(const QStringList& lines, QVector<Record>& records, ImportText::Problem& problem);

}  // namespace QIF
