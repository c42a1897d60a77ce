#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

// Paying bills (type 6) and receiving expected payments (type 5): the open
// items standing in the payable or receivable accounts, the rules of the
// payment window's list, and the writes that move the chosen items onto a
// real account.
namespace PayBills {

// The window's texts for a type, looked up; empty for any other type.
struct TypeTexts {
    QString title;
    QString explanation;
    QString accountCaption;
    QString otherAccountHeading;  // heading of column 3
};
TypeTexts textsFor(int type);

// The amount the list shows for a row: negated when the payable account is
// on the To side or the receivable account on the From side. The save stores
// a shown amount back by the same rule.
double shownAmount(int type, bool aparOnToSide, double amount);
// Plain money text: two decimals, the locale's separators, "-" only when
// negative, no symbol.
QString moneyText(double value);

// One row of an item as the file held it: the item is every row of its
// split (the head and its parts), or the row alone.
struct ItemLine {
    qint64 id = 0;
    qint64 from = 0;
    qint64 to = 0;
    qint64 payee = 0;
    double amount = 0;
    QString currency;  // as stored
    QString date;      // DateCreated as stored
    double rate = 0;   // ExchangeRate as stored (NULL: 0)
};

// A listed item as the file held it when the list was read: OK pays it
// only while the file still holds it so.
struct Listed {
    qint64 apar = 0;   // the payable or receivable account it was listed under
    qint64 other = 0;  // its other account
    double shown = 0;  // its amount as listed, unrounded
    qint64 payee = 0;
    QString currency;  // as stored
    double rate = 0;   // as stored
    QString date;      // DateCreated as stored
    QString text;      // date, person, account and amount as listed
    QString day;       // the Date cell as listed
    qint64 group = 0;  // the split it is a line of (its head), else itself
    // Every line of the whole item, in ID order: a line added, removed or
    // changed anywhere in it is a change of the item.
    QVector<ItemLine> whole;
};

// One row of the list: its cells and the tags the window keeps with them.
struct OpenItem {
    qint64 id = 0;          // tag of column 0
    QString date;           // column 1
    qint64 groupKey = 0;    // tag of column 1: own ID, or the head's for a part
    QString payee;          // column 2
    bool part = false;      // tag of column 2
    QString otherAccount;   // column 3
    qint64 otherID = 0;     // tag of column 3
    QString num;            // column 4
    QString memo;           // column 5
    QString amount;         // column 6
    QString currency;       // column 7
    Listed listed{};
    QStringList cells() const;
};

// Every transaction touching an account of the type, account by account,
// each split part directly under its head (parts read later stand higher)
// or at the end when its head is not listed. A transaction between two such
// accounts is listed once for each. A query the database refuses, or a read
// that could not read the file, gives no rows at all.
QVector<OpenItem> IRFloadtransactions(int type);

// The rows ticked or unticked with `row`: every other row of its group.
QVector<int> linkedRows(const QVector<qint64>& groupKeys, int row);

// The cells the user can edit in place: Date (1), Num (4), Memo (5), Amount (6).
bool isEditable(int column);
// The editable cell a Tab (or, backwards, a Shift+Tab) moves on to from the
// one being edited: the next editable column of the row, then the first of
// the next row; past the last row round to the first.
struct CellSpot {
    int row = -1;
    int column = -1;
};
CellSpot nextEditableCell(int row, int column, int rowCount, bool backwards);

// What an in-place edit of column 1 (Date), 4 (Num), 5 (Memo) or 6 (Amount)
// gives: the value taken and the text the list shows for it; nothing to
// take (an empty or 0 Num: the cell keeps what it showed); or text refused
// with a word, which stays in its cell for the user to mend or drop. A
// date that cannot be read and an amount that rounds to no cent are
// refused; an amount is taken as the cents it will be stored as.
struct CellEdit {
    enum Outcome { Taken, Unchanged, Refused };
    Outcome outcome = Unchanged;
    QString text;
    QVariant value;  // QDateTime, qint64, QString or double (to the cent)
};
CellEdit cellAfterEdit(int column, const QString& typed);

// The currency and rate an item is in, paid or still owed, from what its row
// stores: a row that names no currency is the default one's at rate 1. The
// rest of a part payment is stored in them and the balance line converts by
// them, so the line shows what the payment will move.
struct ItemCurrency {
    QString currency;
    double rate = 1;
};
ItemCurrency itemCurrency(const QString& storedCurrency, double storedRate);

// The grey balance line under the paying-account box.
struct BalanceLine {
    bool visible = false;
    QString text;
    double total = 0;
    double balance = 0;
};
// Paying takes the ticked amounts (in the paying account's currency) out of
// the paying account and receiving adds them; for a credit card, whose
// balance is the amount owed, the other way round.
BalanceLine balanceLine(int type, int payingType, double balance, const QVector<double>& ticked);
// A ticked amount as the list shows it, with the currency it is in.
struct TickedAmount {
    QString amount;
    ItemCurrency in{};
};
// The same for the account in the box (0: none chosen, and the line hides),
// from its current balance, each amount converted into the account's own
// currency as the account's figures will count it.
BalanceLine CalcBalanceFromPayments(int type, qint64 payingAccount, const QVector<TickedAmount>& ticked);

// What the user set in the editable cells of a row, each as the value it
// will be stored as; none where the cell still shows the item as listed,
// even when a value typed equals the listed one it stays typed.
struct TypedCells {
    std::optional<QDateTime> date;
    std::optional<qint64> num;
    std::optional<QString> memo;
    std::optional<double> amount;  // to the cent
};

// A ticked row as the save reads it.
struct TickedRow {
    qint64 id = 0;
    qint64 otherID = 0;
    TypedCells typed{};
    // The item as listed, the save's check against the file.
    Listed listed{};
};
// The amount a ticked row pays, as it will be stored: the one typed, else
// the one listed, to the cent.
double payAmount(const TickedRow& row);
// An item read afresh with what the user typed in its row shown in its
// cells, the amount only when `amountKept`. The item stays as now listed,
// for the next check.
OpenItem withTyped(OpenItem now, const TypedCells& typed, bool amountKept);

// What stays owed of a bill of `billed` (its stored Amount) when `paid` (in
// the same sign) is paid of it: the difference to the cent when less is paid
// than the bill; 0 when the bill is paid whole, when more is paid (the amount
// paid then stands for the bill) or when the two are of opposite signs.
double restOwed(double billed, double paid);

// How a save ended.
struct Paid {
    bool ok = false;
    // Accounts recalculated, in first-seen order.
    QVector<qint64> touched;
    // Ticked items the file no longer holds as listed, deleted ones among
    // them: nothing was written, and the list shows them (and every line of
    // their items) as they now stand, a deleted one no longer, with what the
    // user typed in them.
    QVector<qint64> changed;
    // Of those, the rows whose typed amount is more than the item now owes
    // (they show what it owes), and the items left unticked for it.
    QVector<qint64> amountsDropped;
    QVector<qint64> untickedGroups;
};
// Moves each ticked item onto the paying account in one action: every item
// compared with the file first, every update checked, one commit; open
// registers hear of each row afterwards, then the touched accounts are
// recalculated. A paid row gets the paying account on the side the payable
// or receivable account held, the amount and date of its row, its Num and
// Memo only where the user changed them in the list, the payment method
// only when one is given; everything else stays as the file holds it.
// An item paid in part stays owed for the rest: an item of its own (with
// the bill's accounts, person, date, memo and currency; a split of its own,
// its lines adding up to the rest, when the bill was a split) stands where
// the bill stood, so the expense or income keeps the bill's whole amount.
// An item is paid as a whole: every line of a split paid is dated with
// the payment's date, the date typed on any of its lines, else the one
// listed on its head (or on its first line ticked). A transaction is
// written once; a row is skipped when its other side is the paying account
// itself. A row whose amount rounds to no cent, or is of the other sign than
// the item, is refused with a word and nothing is written. Nothing is written (the reason shown,
// everything rolled back) when a ticked item is no longer on file or no
// longer as listed (its amount, accounts, person, currency, rate or date changed
// elsewhere, or a line of its split added, removed or changed; each item
// told once with every change found in it), when a split paid would still
// hold a line on an account of the type (a payment never holds what is
// still owed, whatever was ticked), when the paying account (shown as
// `payingName`) is no longer on file or could not be read, or the database
// refused.
Paid PayItems(int type, qint64 payingAccount, const QString& payingName, const QString& paymentMethod,
              const QVector<TickedRow>& rows);

}  // namespace PayBills
