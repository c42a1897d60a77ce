#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

namespace db {
class Database;
}

// Monthly or yearly totals of income and expense accounts for the time before
// the company's own transactions, as the historical data editor holds them
// between opening and OK.
namespace HistoricalData {

// One amount for one account and period. The account and the stored period
// text travel with the amount, so a save writes back exactly what was read or
// typed, whatever the mode pop-up says by then.
struct Entry {
    QString key;       // "year-month-ID" or "year-ID"
    qint64 account = 0;
    QString dateInfo;  // "2005-3" or "2005"
    double amount = 0;
};

// "2005-3-57" / "2005-57", and the DateInfo texts "2005-3" / "2005".
QString monthKey(int year, int month, qint64 account);
QString yearKey(int year, qint64 account);
// The key of a stored row: a DateInfo whose fields read as numbers is rebuilt
// from them ("2005-03" gives "2005-3-57"); any other text is kept as it is.
QString keyFor(const QString& dateInfo, qint64 account);

// The entries in their array order, with a hash of key to first index beside
// them so that thousands of rows open and list at once.
class Entries {
public:
    int size() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const Entry& at(int i) const { return entries_[i]; }
    // The first entry of the key, or -1.
    int indexOf(const QString& key) const { return first_.value(key, -1); }
    double valueOf(const QString& key) const;
    // Appends, even for a key already held (duplicate stored rows stay two).
    void append(const Entry& entry);
    // Sets the first entry of the key, or appends a new one.
    void set(const Entry& entry);
    void clear();
    // True when any key's last "-" field is the account ID, whatever the period.
    bool hasAccount(qint64 account) const;

private:
    QVector<Entry> entries_;
    QHash<QString, int> first_;
    QHash<QString, int> accounts_;  // last key field -> count
};

// Appends every stored row of an account in the file (LOADanysavedHD); it
// does not clear first. A row an older version left behind for an account
// it deleted is no account's history and is not read (the next save drops it).
void loadSaved(db::Database& db, Entries& entries);

// Replaces the stored rows by the non-zero entries and stores the mode, start
// month and start year, all as one action: on a failure everything is rolled
// back, the error shown, and false returned. Every account the non-zero
// entries name is found in the file first, in the same action: one deleted
// while the window was open writes nothing and is told by its name in
// `names` (the window's list), and false is returned.
bool save(const Entries& entries, int mode, int startMonth, int startYear,
          const QHash<qint64, QString>& names = {});

// The stored settings, each falling back as the pop-ups do.
struct Settings {
    int mode = 0;          // 0 by month, 1 by year
    int startYear = 2005;
    int startMonth = 1;
};
Settings loadSettings();
// The start years offered: 1980 up to the year before today's.
QVector<int> yearChoices();

// One row of the interval list.
struct Period {
    QString text;  // "March 2005" or "2005"
    QString key;
    QString dateInfo;
};
// From the start up to the month (or year) before today's.
QVector<Period> periods(int mode, int startYear, int startMonth, qint64 account);

// The Amount cell of a listed period: money text for a non-zero amount, empty
// otherwise.
QString amountText(double amount);

// What confirming a typed amount does. Empty text, or 0, blanks the cell and
// sets an entry already held to 0 (none is added); text that reads as no
// amount the program takes is refused with a word (the cell shows what it
// held); any other text is shown as money and the amount read back from what
// is shown, so 0.001 shows ".00", is held as 0, and still marks its account.
struct Confirmed {
    bool refused = false;  // told; the entry stays as it was
    bool zero = false;     // nothing typed that counts
    QString shown;
    double amount = 0;
};
Confirmed confirmAmount(const QString& typed);

// The row whose Amount cell a key pressed in the interval list opens: Return,
// Enter, Tab and down open the row after the selected one (the first with no
// selection); -1 on the last row, in an empty list and for any other key.
int nextEditRow(const QString& key, int selectedRow, int rowCount);

// The sign hint under the lists for an account of that type name.
QString signHint(const QString& typeName);

}  // namespace HistoricalData
