/*
 * Holds historical amounts in memory under text keys and replaces the stored rows in one go.
 * loadSaved fills an Entries through keyFor, while periods builds the list rows with monthKey or
 * yearKey, so both arrive at the same key text and valueOf can match an amount to its row. Month
 * and year keys can sit in one Entries together, and save writes both kinds whatever the mode.
 * confirmAmount turns typed text into a number that fits an Entry; the database changes only in
 * save.
 */
#include "editors/HistoricalData.h"

#include "base/Clock.h"
#include "base/localizations.h"
#include "controls/ControlKeys.h"
#include "base/OpenCompany.h"
#include "data/CheckNumbers.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"
#include "data/NamedRecords.h"
#include "data/RecordIds.h"
#include "db/Database.h"
#include "format/Formatters.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"

#include <QSet>
#include <QStringList>

namespace HistoricalData {

namespace {
// Lower bound for both yearChoices and loadSettings, and the fallback year, so the fallback is an
// offered choice.
constexpr int kFirstYear = 1980;

QString lastField(const QString& key) {
    const int dash = key.lastIndexOf(QLatin1Char('-'));
    return dash < 0 ? key : key.mid(dash + 1);
}
}  // namespace

QString monthKey(int year, int month, qint64 account) {
    return QStringLiteral("%1-%2-%3").arg(year).arg(month).arg(account);
}

QString yearKey(int year, qint64 account) { return QStringLiteral("%1-%2").arg(year).arg(account); }

// Numbers are printed without padding, as monthKey and yearKey do; otherwise a stored "2005-03"
// would never match the key a listed period looks up. One field that is not a number, including an
// empty one, stops the rebuilding for the whole text.
QString keyFor(const QString& dateInfo, qint64 account) {
    const QStringList fields = dateInfo.split(QLatin1Char('-'));
    QStringList numbers;
    for (const QString& field : fields) {
        bool ok = false;
        const int n = field.toInt(&ok);
        if (!ok) return dateInfo + QLatin1Char('-') + QString::number(account);
        numbers << QString::number(n);
    }
    return numbers.join(QLatin1Char('-')) + QLatin1Char('-') + QString::number(account);
}

// An absent key and an entry held at 0 both give 0; indexOf tells them apart.
double Entries::valueOf(const QString& key) const {
    const int i = indexOf(key);
    return i < 0 ? 0 : entries_[i].amount;
}

void Entries::append(const Entry& entry) {
    // The index is the size before the entry is added, so this must run before entries_.append. A
    // duplicate key keeps its earlier index.
    if (!first_.contains(entry.key)) first_.insert(entry.key, int(entries_.size()));
    accounts_[lastField(entry.key)] += 1;
    entries_.append(entry);
}

void Entries::set(const Entry& entry) {
    const int i = indexOf(entry.key);
    if (i < 0) {
        append(entry);
        return;
    }
    // Only the amount changes: a row read as "2005-03" keeps that text for the next save, and the
    // account count stays right because no entry was added.
    entries_[i].amount = entry.amount;
}

void Entries::clear() {
    entries_.clear();
    first_.clear();
    accounts_.clear();
}

// Counts entries, not amounts, so an account whose entries were all set to 0 still answers true
// until clear.
bool Entries::hasAccount(qint64 account) const { return accounts_.value(QString::number(account)) > 0; }

void loadSaved(db::Database& db, Entries& entries) {
    // With duplicate keys, the ID order decides which row comes first and is therefore the one
    // that valueOf reads and set changes.
    auto st = db.prepare(QStringLiteral(
        "SELECT AccountFor, Amount, DateInfo FROM HistoricalData WHERE AccountFor IN (SELECT ID FROM Dorivori) "
        "ORDER BY ID"));
    while (st.step()) {
        Entry e;
        e.account = st.intValue(0);
        e.amount = st.doubleValue(1);
        e.dateInfo = st.textValue(2);
        e.key = keyFor(e.dateInfo, e.account);
        entries.append(e);
    }
}

bool save(const Entries& entries, int mode, int startMonth, int startYear, const QHash<qint64, QString>& names) {
    QVector<NamedRecords::Named> named;
    // Names each account once, however many periods it has amounts for.
    QSet<qint64> listed;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& e = entries.at(i);
        if (e.amount != 0 && !listed.contains(e.account)) {
            listed.insert(e.account);
            named.append({NamedRecords::Kind::Account, e.account, names.value(e.account)});
        }
    }
    // Lives outside the action so that the message below can still use what the check found.
    NamedRecords::Answer answer;
    const bool saved = LedgerAction::Run([&](db::Database& db) {
        // The check comes before the DELETE, so a missing account ends the action with the old
        // rows untouched.
        answer = NamedRecords::inFile(db, named);
        if (!answer.present())
            return false;
        db.execute(QStringLiteral("DELETE FROM HistoricalData WHERE 1"));
        auto insert =
            db.prepare(QStringLiteral("INSERT INTO HistoricalData (AccountFor, Amount, DateInfo, ID) VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < entries.size(); ++i) {
            const Entry& e = entries.at(i);
            // An amount set to 0 disappears from the table here, as its old row is already
            // deleted.
            if (e.amount == 0) continue;
            // One prepared statement serves all rows and has to be reset before new values are
            // bound.
            insert.reset();
            insert.bindInt(1, e.account);
            insert.bindDouble(2, e.amount);
            insert.bindText(3, e.dateInfo);
            insert.bindInt(4, RecordIds::Next(db, RecordIds::Table::HistoricalData));
            insert.run();
        }
        Globals::WriteCompanySetting(db, QStringLiteral("HistoricalDataMode"), mode);
        Globals::WriteCompanySetting(db, QStringLiteral("HistoricalDataStartMonth"), startMonth);
        Globals::WriteCompanySetting(db, QStringLiteral("HistoricalDataStartYear"), startYear);
        return true;
    });
    if (!saved)
        NamedRecords::tell(answer, NamedRecords::nothingSaved());
    return saved;
}

Settings loadSettings() {
    Settings s;
    s.mode = Globals::GetCompanySetting(QStringLiteral("HistoricalDataMode"), QStringLiteral("number"), 4).toInt();
    // Any stored value but 1 means by month.
    if (s.mode != 1) s.mode = 0;
    const int year =
        Globals::GetCompanySetting(QStringLiteral("HistoricalDataStartYear"), QStringLiteral("number"), 5).toInt();
    const int thisYear = Clock::today().year();
    // The current year is out of range: in 2024, a stored 2023 is kept, but 2024 gives 1980.
    s.startYear = (year >= kFirstYear && year < thisYear) ? year : kFirstYear;
    const int month =
        Globals::GetCompanySetting(QStringLiteral("HistoricalDataStartMonth"), QStringLiteral("number"), 6).toInt();
    s.startMonth = (month >= 1 && month <= 12) ? month : 1;
    return s;
}

QVector<int> yearChoices() {
    QVector<int> years;
    for (int y = kFirstYear; y < Clock::today().year(); ++y) years << y;
    return years;
}

QVector<Period> periods(int mode, int startYear, int startMonth, qint64 account) {
    QVector<Period> rows;
    const QDate today = Clock::today();
    if (mode == 1) {
        // Year rows ignore startMonth, and a start in the current year or later gives an empty
        // list.
        for (int y = startYear; y < today.year(); ++y)
            rows << Period{QString::number(y), yearKey(y, account), QString::number(y)};
        return rows;
    }
    const QDate limit(today.year(), today.month(), 1);
    // Both dates are the first of a month, so the current month is left out: on 15 March 2024, a
    // start of December 2023 lists December, January and February. The isValid test matters
    // because an invalid QDate sorts before valid ones and addMonths leaves it invalid, so a month
    // such as 13 would loop forever without it.
    for (QDate d(startYear, startMonth, 1); d.isValid() && d < limit; d = d.addMonths(1)) {
        rows << Period{Formatters::getmonthtext(d.month(), false) + QLatin1Char(' ') + QString::number(d.year()),
                       monthKey(d.year(), d.month(), account),
                       QStringLiteral("%1-%2").arg(d.year()).arg(d.month())};
    }
    return rows;
}

QString amountText(double amount) {
    if (amount == 0) return QString();
    return Formatters::formatmoney(ModDataDoers::cstb(amount, false), false, false, QString());
}

Confirmed confirmAmount(const QString& typed) {
    Confirmed c;
    if (!Globals::TypedAmountTaken(typed, localizations::getlocalstring(QStringLiteral("The amount")))) {
        c.refused = true;
        return c;
    }
    // Comes after the refusal check, so a 0 here stands for accepted text. shown and amount keep
    // their empty defaults.
    if (LocaleNumber::readBounded(typed, LocaleNumber::kLargestAmount).value == 0) {
        c.zero = true;
        return c;
    }
    c.shown = Formatters::formatmoney(typed, false, false, QString());
    // Reading back the shown text keeps the held amount equal to what the cell displays.
    c.amount = LocaleNumber::readBounded(c.shown, LocaleNumber::kLargestAmount).value;
    return c;
}

int nextEditRow(const QString& key, int selectedRow, int rowCount) {
    const int code = ControlKeys::code(key);
    const bool opens = code == ControlKeys::Tab.unicode() || code == ControlKeys::Return.unicode() ||
                       code == ControlKeys::Enter.unicode() || code == ControlKeys::DownArrow.unicode();
    // With 3 rows, row 1 leads to 2, and row 2 gives -1. With no selection (-1), an empty list
    // compares -1 with -1 and stops, while a single row compares -1 with 0 and opens row 0.
    if (!opens || selectedRow >= rowCount - 1) return -1;
    return selectedRow < 0 ? 0 : selectedRow + 1;
}

QString signHint(const QString& typeName) {
    // Any type name other than Expense, in whatever letter case, gets the income text.
    if (typeName.compare(QLatin1String("Expense"), Qt::CaseInsensitive) == 0)
        return localizations::getlocalstring(
            QStringLiteral("A positive amount for an Expense account is adding to the total expenses."));
    return localizations::getlocalstring(
        QStringLiteral("A positive amount for an Income account is adding to the total income."));
}

}  // namespace HistoricalData
