#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ReportSurface;

// The transactions whose payee a person is, as the person editor lists and
// prints them.
namespace PersonTransactions {

struct Row {
    qint64 id = 0;
    QStringList cells;  // short date, account from, account to, amount text
};

// One row per Transactions row naming the person as payee (heads and parts
// alike), in the order the database returns them; rows without a date are
// left out. The amount is in the default currency. A refused query, or one
// that fails part way or could not read the file, gives nothing: no list,
// which is not the empty list of a person without transactions. selectList
// is the application's list of transaction columns.
std::optional<QList<Row>> load(qint64 personID, const QString& selectList);

// The amount as the list shows it: two decimals, the user's separators, a
// sign only when negative, no digit before the point below 1 (".50").
QString amountText(double amount);

// The printout's headings, through the text lookup.
QStringList headings();
// The title: the person's display name, a blank and "Transactions".
QString title(const QString& first, const QString& last, const QString& company);

// Lays the list out on printed pages: the title on the first page, the
// headings on every page, then the rows, 16 points apart. pageHeight is the
// paper's height in points; a new page follows a row only when its bottom is
// reached and another row follows.
void print(ReportSurface& g, const QString& title, const QList<QStringList>& rows, double pageHeight);
// Where the "Account To" column starts on a page of width w.
int accountToColumn(int width);

QString emptyListMessage();  // through the text lookup
// What the printout says, after that the company file could not be read,
// when the list could not be.
QString unreadListMessage();

}  // namespace PersonTransactions
