#include "data/AccountBalances.h"

#include "base/OpenCompany.h"
#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/FailureLog.h"
#include "base/localizations.h"
#include "data/AccountType.h"
#include "data/BalanceCache.h"
#include "data/BalanceKinds.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/LedgerDates.h"
#include "format/DateHelper.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"
#include "db/BulkWork.h"
#include "data/ModPrefs.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstring>
#include <optional>

namespace AccountBalances {

namespace {

using LedgerMoney::convert;
using LedgerMoney::sameCurrency;

// What one computation reads of the account's own row.
struct AccountRow {
    bool found = false;
    bool unreadable = false;  // the read failed: nothing is known of the account
    int type = AccountTypes::code(AccountType::Bank);
    QString currency;
    double startingBalance = 0.0;
    QString yearStartBalances;
    double currentBalance = 0.0;
};

AccountRow readAccount(db::Database& db, qint64 id) {
    AccountRow a;
    try {
        auto st = db.prepare(QStringLiteral(
            "SELECT Type, Currency, StartingBalance, YearStartBalances, CurrentBalance "
            "FROM Dorivori WHERE ID = ?"));
        st.bindInt(1, id);
        if (st.step()) {
            a.found = true;
            a.type = int(st.intValue(0));
            a.currency = st.textValue(1);
            a.startingBalance = AccountTypes::countedOpeningBalance(a.type, st.doubleValue(2));
            a.yearStartBalances = st.textValue(3);
            a.currentBalance = st.doubleValue(4);
        }
    } catch (const db::DatabaseError& e) {
        // Shown as a Bank account without rows, but never stored as one.
        FailureLog::swallowed(lcData(), "AccountBalances::readAccount", e);
        a.unreadable = true;
    }
    return a;
}

std::function<void(db::Database&, qint64)> g_beforeRows;

double startingBalanceOf(const AccountRow& a, const QString& currency, qint64 fiscalYear) {
    // No single year: the account's own opening balance.
    const bool fromOpening = fiscalYear == ModYearSplit::AllYears || fiscalYear == ModYearSplit::AllTime ||
                             fiscalYear == ModYearSplit::EveryYear;
    const double balance =
        fromOpening ? a.startingBalance : ModYearSplit::GetYearStartBalanceFromString(a.yearStartBalances, fiscalYear);
    if (currency.isEmpty() || sameCurrency(a.currency, currency))
        return balance;
    return convert(a.currency, currency, balance, 0.0);
}

bool storesYear(const QString& yearStarts, qint64 year) {
    const QString head = QString::number(year) + QStringLiteral("<colsep>");
    if (yearStarts.startsWith(head, Qt::CaseInsensitive))
        return true;
    return yearStarts.contains(QStringLiteral("<rowsep>") + head, Qt::CaseInsensitive);
}

double cents(double v) { return std::round(v * 100.0) / 100.0; }

// A row's DateCreated as SQLite orders it: NULL first, then numbers, then
// text and blobs byte by byte (the binary collation). The columns are those of
// the balance query: the date at 4 and its storage class at 6.
struct RowDate {
    enum Class { Null = 0, Integer = 1, Real = 2, Text = 3, Blob = 4 };
    int storage = Null;
    qint64 integer = 0;
    double real = 0.0;
    QByteArray bytes;

    void read(const db::Statement& st) {
        storage = int(st.intValue(6));
        if (storage == Integer)
            integer = st.intValue(4);
        else if (storage == Real)
            real = st.doubleValue(4);
        else if (storage != Null)
            bytes = st.blobValue(4);  // the stored UTF-8 bytes, unconverted
    }

    static int rank(int storage) { return storage == Real ? Integer : storage; }

    // An integer against a real, exactly (no rounding of large integers).
    static int compareIntegerReal(qint64 i, double r) {
        if (r < -9223372036854775808.0)
            return 1;
        if (r >= 9223372036854775808.0)
            return -1;
        const qint64 whole = qint64(r);
        if (i != whole)
            return i < whole ? -1 : 1;
        const double fraction = r - double(whole);
        return fraction > 0 ? -1 : fraction < 0 ? 1 : 0;
    }

    int compare(const RowDate& o) const {
        if (rank(storage) != rank(o.storage))
            return rank(storage) < rank(o.storage) ? -1 : 1;
        switch (storage) {
        case Null:
            return 0;
        case Integer:
            if (o.storage == Integer)
                return integer < o.integer ? -1 : integer > o.integer ? 1 : 0;
            return compareIntegerReal(integer, o.real);
        case Real:
            if (o.storage == Integer)
                return -compareIntegerReal(o.integer, real);
            return real < o.real ? -1 : real > o.real ? 1 : 0;
        default: {
            const qsizetype common = std::min(bytes.size(), o.bytes.size());
            const int c = common > 0 ? std::memcmp(bytes.constData(), o.bytes.constData(), size_t(common)) : 0;
            if (c != 0)
                return c < 0 ? -1 : 1;
            return bytes.size() < o.bytes.size() ? -1 : bytes.size() > o.bytes.size() ? 1 : 0;
        }
        }
    }
};

struct Computation {
    db::Database& db;
    BalanceCache::Sink& sink;
    QDate today;
    QSet<qint64> visited;
    // Something the balance rests on could not be read (here or in a
    // sub-account): the sum is not the balance, and none is given.
    bool failed = false;
};

// What a balance is asked for. Sub-accounts are asked the same, once their
// parent has settled the currency and the fiscal year against its own row.
struct BalanceQuery {
    int kind = BalanceKinds::Balance;
    QDateTime asOf;
    QDateTime rangeStart;
    QDateTime rangeEnd;
    bool includeSubs = false;
    QString currencyID;
    qint64 fiscalYear = ModYearSplit::AllTime;
    // Income and Expense figures include the historical data's period totals.
    bool withHistoricalData = true;
};

bool isHighOrLowMark(int kind) { return kind == BalanceKinds::AllTimeHigh || kind == BalanceKinds::AllTimeLow; }

// "trans" becomes the account's currency, and a positive year that cannot
// start from a stored year start becomes every year.
void settle(db::Database& db, const AccountRow& acct, BalanceQuery& q) {
    if (q.currencyID.compare(QLatin1String("trans"), Qt::CaseInsensitive) == 0)
        q.currencyID = acct.currency;
    // Only kind 0 may start from the latest year's stored start; every other
    // positive year recomputes every year.
    if (q.fiscalYear > 0 && !(q.kind == BalanceKinds::Balance && q.fiscalYear == ModYearSplit::MaxFiscalYear(db)))
        q.fiscalYear = ModYearSplit::EveryYear;
    // Without a stored start for that year the shortcut would count from 0.
    if (q.fiscalYear > 0 && !AccountTypes::isIncomeOrExpense(acct.type) &&
        !storesYear(acct.yearStartBalances, q.fiscalYear))
        q.fiscalYear = ModYearSplit::EveryYear;
}

// The running sum with its high and low marks and, when every year is
// recomputed, the balance each listed year starts from.
struct Tally {
    explicit Tally(double start) : running(start), highest(start), lowest(start) {}

    double running;
    double highest;
    double lowest;

    bool recordYears = false;
    QVector<qint64> years;
    QVector<double> yearStarts;
    int position = 0;  // the listed year the rows have reached

    void recordYearStarts(const QVector<qint64>& listed) {
        recordYears = true;
        years = listed;
        yearStarts.fill(0.0, years.size());
        if (!years.isEmpty())
            yearStarts[0] = running;
    }
    void mark() {
        if (running > highest)
            highest = running;
        if (running < lowest)
            lowest = running;
    }
    // A row of the given fiscal year; rows come in date order when years are
    // recorded.
    void add(qint64 year, double amount) {
        if (recordYears) {
            // A row of a year before the first listed one (an import reaching
            // back, before the year list is refreshed) is part of what the
            // first listed year starts from, as it is part of the balance.
            if (position == 0 && !years.isEmpty() && year < years.first()) {
                running += amount;
                yearStarts[0] = running;
                mark();
                return;
            }
            while (position < years.size() && year > years[position]) {
                ++position;
                if (position < years.size())
                    yearStarts[position] = running;
            }
        }
        running += amount;
        mark();
    }
    // The years after the last row start where the rows end.
    void closeYears() {
        for (int i = position + 1; i < years.size(); ++i)
            yearStarts[i] = running;
    }
};

// Which of the account's transaction rows count and how.
struct RowsAsked {
    qint64 account = 0;
    BalanceKinds::Period period;
    QString conversion;  // the currency the amounts are summed in
    double sign = 1.0;   // applied to what the account receives
    bool inDateOrder = false;
    // Above 0: only the rows of the fiscal years before this one.
    qint64 beforeYear = 0;
};

// One row as it counts for the account.
struct Counted {
    qint64 id;
    qint64 year;
    double amount;  // signed for the account, in the asked currency
};

class RowReader {
public:
    RowReader(const RowsAsked& asked, bool withYears)
        : toConversion_(asked.conversion), sign_(asked.sign), withIds_(asked.inDateOrder), withYears_(withYears) {}
    Counted operator()(const db::Statement& st, bool receives) {
        const double amount = toConversion_(st.textValue(1), st.doubleValue(0), st.doubleValue(2)) * sign_;
        return Counted{withIds_ ? st.intValue(5) : 0, withYears_ ? st.intValue(3) : 0, receives ? amount : -amount};
    }

private:
    LedgerMoney::RowConverter toConversion_;
    double sign_;
    bool withIds_;
    bool withYears_;
};

// Rows in date, then ID order: take every row of the earliest date left in
// either half, then count them by ID.
void mergeInDateOrder(db::Statement& received, db::Statement& given, RowReader& read, Tally& tally) {
    struct Half {
        db::Statement& st;
        bool receives;
        bool live = false;
        RowDate date;
        void next() {
            live = st.step();
            if (live)
                date.read(st);
        }
    };
    Half halves[2] = {{received, true, false, {}}, {given, false, false, {}}};
    halves[0].next();
    halves[1].next();
    std::vector<Counted> sameDay;
    while (halves[0].live || halves[1].live) {
        const bool receivedFirst =
            !halves[1].live || (halves[0].live && halves[0].date.compare(halves[1].date) <= 0);
        const RowDate day = halves[receivedFirst ? 0 : 1].date;
        sameDay.clear();
        for (Half& h : halves) {
            while (h.live && h.date.compare(day) == 0) {
                sameDay.push_back(read(h.st, h.receives));
                h.next();
            }
        }
        if (sameDay.size() > 1)
            std::sort(sameDay.begin(), sameDay.end(), [](const Counted& x, const Counted& y) { return x.id < y.id; });
        for (const Counted& row : sameDay)
            tally.add(row.year, row.amount);
    }
}

// Sums the account's transaction rows into the tally. False when the rows
// could not be read: then nothing of them is to be stored.
bool sumRows(db::Database& db, const RowsAsked& asked, Tally& tally) {
    // Two halves, each read from its own covering index: the rows the account
    // receives and the rows it only gives (a transfer to itself counts once,
    // as received).
    QString dates;
    QVariantList dateParams;
    if (asked.period.start.isValid()) {
        dates += QStringLiteral(" AND DateCreated >= ? ");
        dateParams << LedgerDates::toSqlDate(asked.period.start);
    }
    if (asked.period.end.isValid()) {
        dates += QStringLiteral(" AND DateCreated <= ? ");
        dateParams << LedgerDates::toSqlDateTime(asked.period.end);
    }
    if (asked.beforeYear > 0) {
        dates += QStringLiteral(" AND FiscalYear < ? ");
        dateParams << asked.beforeYear;
    }
    // Each index gives its half in date order for free; ordering by ID as well
    // would make SQLite sort within every date, so same-date rows are put in
    // ID order here, which needs the date's storage class to compare dates.
    const QString columns =
        QStringLiteral("SELECT Amount, Currency, ExchangeRate, FiscalYear, DateCreated, ID") +
        (asked.inDateOrder ? QStringLiteral(", CASE typeof(DateCreated) WHEN 'text' THEN 3 WHEN 'null' THEN 0 "
                                            "WHEN 'integer' THEN 1 WHEN 'real' THEN 2 ELSE 4 END")
                           : QString()) +
        QStringLiteral(" FROM Transactions ");
    const QString order = asked.inDateOrder ? QStringLiteral(" ORDER BY DateCreated") : QString();
    QVariantList receivedParams;
    receivedParams << asked.account << dateParams;
    QVariantList givenParams;
    givenParams << asked.account << asked.account << dateParams;

    try {
        if (g_beforeRows)
            g_beforeRows(db, asked.account);
        auto received = db.prepare(columns + QStringLiteral("WHERE AccountTo = ? ") + dates + order);
        received.bindAll(receivedParams);
        auto given =
            db.prepare(columns + QStringLiteral("WHERE AccountFrom = ? AND AccountTo IS NOT ? ") + dates + order);
        given.bindAll(givenParams);
        RowReader read(asked, tally.recordYears);
        if (asked.inDateOrder) {
            mergeInDateOrder(received, given, read, tally);
        } else {
            // A plain sum takes one half after the other.
            while (received.step()) {
                const Counted row = read(received, true);
                tally.add(row.year, row.amount);
            }
            while (given.step()) {
                const Counted row = read(given, false);
                tally.add(row.year, row.amount);
            }
        }
        return true;
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "AccountBalances::sumRows", e);
        return false;
    }
}

// The caches hold the account's own currency over its whole history.
void storeCaches(BalanceCache::Sink& sink, qint64 id, const BalanceQuery& q, bool ownCurrency, Tally& tally) {
    const bool wholeHistory = (q.kind == BalanceKinds::Balance || isHighOrLowMark(q.kind)) && !q.asOf.isValid();
    bool wrote = false;
    if (tally.recordYears && ownCurrency && wholeHistory) {
        tally.closeYears();
        sink.yearStarts(id, ModYearSplit::GetCombinedYearStartBalanceString(tally.years, tally.yearStarts));
        wrote = true;
    }
    if (q.kind == BalanceKinds::Balance && !q.asOf.isValid() && ownCurrency) {
        sink.currentBalance(id, tally.running);
        wrote = true;
    }
    if (wrote)
        sink.computationDone();
}

// Historical data (period totals entered for the time before the company's
// rows) change only Income and Expense balances.
bool addHistoricalData(db::Database& db, qint64 id, int type, const BalanceKinds::Period& period, Tally& tally) {
    const int mode =
        Globals::GetCompanySetting(QStringLiteral("HistoricalDataMode"), QStringLiteral("number"), 4).toInt();
    try {
        auto st = db.prepare(QStringLiteral("SELECT AccountFor, Amount, DateInfo from HistoricalData WHERE AccountFor = ? "
                                            "ORDER BY DateInfo "));
        st.bindInt(1, id);
        while (st.step()) {
            const QStringList parts = st.textValue(2).split(u'-');
            const int year = int(parts.value(0).trimmed().toDouble());
            const int month = mode == 0 ? int(parts.value(1).trimmed().toDouble()) : 1;
            // The period's first day at 00:00:00, so the result does not
            // depend on the time of day the balance is asked at.
            const QDateTime when = LedgerDates::startOfDay(DateHelper::makeDate(year, month, 1));
            const bool counts = (!period.start.isValid() || when >= period.start) &&
                                (!period.end.isValid() || when <= period.end);
            if (counts) {
                // Entered as the balance shows it.
                const double amount = cents(st.doubleValue(1));
                tally.running += AccountTypes::balanceShownNegated(type) ? -amount : amount;
            }
            tally.mark();
        }
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "AccountBalances::addHistoricalData", e);
        return false;
    }
    return true;
}

std::optional<double> compute(Computation& c, qint64 id, BalanceQuery q);

// Each sub-account's balance, as it shows, is added to the running sum; the
// marks stay those of the account's own rows.
void addSubAccounts(Computation& c, qint64 id, int type, const BalanceQuery& q, Tally& tally) {
    std::vector<qint64> children;
    try {
        auto st = c.db.prepare(QStringLiteral("SELECT ID FROM Dorivori WHERE AccountAttachedTo = ? ORDER BY Type, Name"));
        st.bindInt(1, id);
        while (st.step())
            children.push_back(st.intValue(0));
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "AccountBalances::addSubAccounts", e);
        c.failed = true;
    }
    for (const qint64 child : children) {
        if (c.visited.contains(child))
            continue;  // a stored link that closes a loop
        const std::optional<double> sub = compute(c, child, q);
        const double value = sub ? cents(*sub) : 0.0;
        tally.running += AccountTypes::balanceShownNegated(type) ? -value : value;
    }
}

// One account's balance before formatting; nullopt for the early exit.
std::optional<double> compute(Computation& c, qint64 id, BalanceQuery q) {
    c.visited.insert(id);
    const AccountRow acct = readAccount(c.db, id);
    settle(c.db, acct, q);
    const int type = acct.type;

    const bool wholeBalanceKind = q.kind == BalanceKinds::Balance || isHighOrLowMark(q.kind);
    // Income and Expense accounts keep no balance to start a year from.
    if (wholeBalanceKind && AccountTypes::isIncomeOrExpense(type) && q.fiscalYear > 0)
        return std::nullopt;
    Tally tally(wholeBalanceKind ? startingBalanceOf(acct, q.currencyID, q.fiscalYear) : 0.0);
    // What this computation would store is known only when everything it
    // rests on could be read.
    bool readable = !acct.unreadable;
    if (q.fiscalYear == ModYearSplit::EveryYear) {
        QVector<qint64> years;
        try {
            years = ModYearSplit::ReadListOfFiscalYears(c.db, true);
        } catch (const db::DatabaseError& e) {
            FailureLog::swallowed(lcData(), "AccountBalances::fiscalYears", e);
            readable = false;
        }
        tally.recordYearStarts(years);
    }

    RowsAsked rows;
    rows.account = id;
    rows.period = BalanceKinds::PeriodFor(q.kind, q.asOf, q.rangeStart, q.rangeEnd, {type},
                                          q.fiscalYear, c.today);
    // The latest-year shortcut counts every row from that year's start on, so
    // the stored balance still covers rows dated after the listed years.
    if (q.fiscalYear > 0 && !q.asOf.isValid())
        rows.period.end = QDateTime();
    rows.conversion = q.currencyID.isEmpty() ? acct.currency : q.currencyID;
    rows.sign = AccountTypes::balanceIsOwed(type) ? -1.0 : 1.0;
    // Date order matters only for the year starts and the high and low marks.
    rows.inDateOrder = tally.recordYears || isHighOrLowMark(q.kind);

    if (!sumRows(c.db, rows, tally))
        readable = false;
    if (readable)
        storeCaches(c.sink, id, q, sameCurrency(rows.conversion, acct.currency), tally);
    else
        c.sink.computationFailed(id);
    if (!readable)
        c.failed = true;
    if (q.withHistoricalData && AccountTypes::isIncomeOrExpense(type) &&
        !addHistoricalData(c.db, id, type, rows.period, tally))
        c.failed = true;
    if (q.includeSubs && ModPrefs::IncludeSubAccountTotalsinTicker)
        addSubAccounts(c, id, type, q, tally);

    // An Income account shows its running sum turned over, so the highest
    // balance it shows is the lowest sum and the other way round.
    const bool turned = AccountTypes::balanceShownNegated(type);
    if (q.kind == BalanceKinds::AllTimeHigh)
        return turned ? -tally.lowest : tally.highest;
    if (q.kind == BalanceKinds::AllTimeLow)
        return turned ? -tally.highest : tally.lowest;
    return turned ? -tally.running : tally.running;
}

}  // namespace

namespace {

QString balanceText(db::Database& db, BalanceCache::Sink& sink, qint64 accountID, const BalanceQuery& q) {
    Computation c{db, sink, Clock::today(), {}, false};
    const std::optional<double> value = compute(c, accountID, q);
    // A sum of the rows that could be read is no balance: it is never shown.
    return value && !c.failed ? LedgerMoney::moneyText(*value) : QString();
}

}  // namespace

QString CalculateMyBalance(db::Database& db, BalanceCache::Sink& sink, qint64 accountID, int kind,
                           const QDateTime& asOf, const QDateTime& rangeStart, const QDateTime& rangeEnd,
                           bool includeSubAccounts, const QString& currencyID, qint64 fiscalYear) {
    return balanceText(db, sink, accountID,
                       BalanceQuery{.kind = kind,
                                    .asOf = asOf,
                                    .rangeStart = rangeStart,
                                    .rangeEnd = rangeEnd,
                                    .includeSubs = includeSubAccounts,
                                    .currencyID = currencyID,
                                    .fiscalYear = fiscalYear});
}

QString CalculateMovedInRange(db::Database& db, BalanceCache::Sink& sink, qint64 accountID,
                              const QDateTime& rangeStart, const QDateTime& rangeEnd, const QString& currencyID) {
    return balanceText(db, sink, accountID,
                       BalanceQuery{.kind = BalanceKinds::ExplicitRange,
                                    .asOf = {},
                                    .rangeStart = rangeStart,
                                    .rangeEnd = rangeEnd,
                                    .currencyID = currencyID,
                                    .fiscalYear = ModYearSplit::AllTime,
                                    .withHistoricalData = false});
}

QString CalculateMyBalance(qint64 accountID, int kind, const QDateTime& asOf, const QDateTime& rangeStart,
                           const QDateTime& rangeEnd, bool includeSubAccounts, const QString& currencyID,
                           qint64 fiscalYear) {
    return CalculateMyBalance(OpenCompany::instance().db(), BalanceCache::ForCurrentThread(), accountID, kind, asOf,
                              rangeStart, rangeEnd, includeSubAccounts, currencyID, fiscalYear);
}

namespace {

// What GetMyBalance answers without reading the account's rows, and otherwise
// the currency it sums them in.
struct BalanceAsked {
    std::optional<QString> text;
    QString currency;
};

// A stored balance still owed a recomputation (a change committed a moment
// ago, the opening's recount) is behind the rows: the rows are summed
// instead, so no display shows the old figure until the new one lands.
bool storedBalanceIsCurrent(db::Database& db, qint64 accountID) {
    try {
        return !BalancesPending::IsMarked(db, accountID);
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "AccountBalances::storedBalanceIsCurrent", e);
        return false;
    }
}

BalanceAsked lookUpBalance(db::Database& db, qint64 accountID, const QDateTime& date, const QString& currencyID) {
    const AccountRow acct = readAccount(db, accountID);
    BalanceAsked asked{std::nullopt, currencyID};
    if (asked.currency.compare(QLatin1String("trans"), Qt::CaseInsensitive) == 0)
        asked.currency = acct.currency;
    if (AccountTypes::isIncomeOrExpense(acct.type))
        asked.text = QString();
    else if (!date.isValid() && cents(acct.currentBalance) != 0.0 &&
             acct.currency.compare(asked.currency, Qt::CaseInsensitive) == 0 && storedBalanceIsCurrent(db, accountID))
        asked.text = LedgerMoney::moneyText(acct.currentBalance);
    return asked;
}

}  // namespace

std::optional<QString> GetMyBalanceWithoutRows(db::Database& db, qint64 accountID, const QDateTime& date,
                                               const QString& currencyID) {
    return lookUpBalance(db, accountID, date, currencyID).text;
}

QString GetMyBalance(db::Database& db, BalanceCache::Sink& sink, qint64 accountID, const QDateTime& date,
                     const QString& currencyID) {
    const BalanceAsked asked = lookUpBalance(db, accountID, date, currencyID);
    if (asked.text)
        return *asked.text;
    return CalculateMyBalance(db, sink, accountID, BalanceKinds::Balance, date, {}, {}, false, asked.currency,
                              ModYearSplit::AllTime);
}

QString GetMyBalance(qint64 accountID, const QDateTime& date, const QString& currencyID) {
    return GetMyBalance(OpenCompany::instance().db(), BalanceCache::ForCurrentThread(), accountID, date, currencyID);
}

double GetStartingBalance(db::Database& db, qint64 accountID, const QString& currency, qint64 fiscalYear) {
    AccountRow a;
    try {
        auto st = db.prepare(
            QStringLiteral("SELECT StartingBalance , YearStartBalances , Currency , Type FROM Dorivori WHERE ID = ?"));
        st.bindInt(1, accountID);
        if (st.step()) {
            a.startingBalance = AccountTypes::countedOpeningBalance(int(st.intValue(3)), st.doubleValue(0));
            a.yearStartBalances = st.textValue(1);
            a.currency = st.textValue(2);
        }
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "AccountBalances::GetStartingBalance", e);
        return currency.isEmpty() ? 0.0 : convert(QString(), currency, 0.0, 0.0);
    }
    return startingBalanceOf(a, currency, fiscalYear);
}

double GetStartingBalance(qint64 accountID, const QString& currency, qint64 fiscalYear) {
    return GetStartingBalance(OpenCompany::instance().db(), accountID, currency, fiscalYear);
}

std::optional<double> YearStartFromRows(db::Database& db, qint64 accountID, qint64 fiscalYear) {
    const AccountRow acct = readAccount(db, accountID);
    if (acct.unreadable)
        return std::nullopt;
    Tally tally(acct.startingBalance);
    if (fiscalYear <= 0)
        return tally.running;  // no single year: the opening balance alone
    RowsAsked rows;
    rows.account = accountID;
    rows.conversion = acct.currency;
    rows.sign = AccountTypes::balanceIsOwed(acct.type) ? -1.0 : 1.0;
    rows.beforeYear = fiscalYear;
    if (!sumRows(db, rows, tally))
        return std::nullopt;
    return tally.running;
}

double ValueForAccount(qint64 transactionID, qint64 accountID, bool& include, QString& otherAccount) {
    db::Database* db = nullptr;
    try {
        db = &OpenCompany::instance().db();
    } catch (...) {
        // No company open: no row to list.
        include = false;
        return 0.0;
    }
    return ValueForAccount(*db, transactionID, accountID, include, otherAccount);
}

double ValueForAccount(db::Database& db, qint64 transactionID, qint64 accountID, bool& include,
                       QString& otherAccount) {
    try {
        auto nameOf = [&db](qint64 id) {
            return db.scalar(QStringLiteral("SELECT Name FROM Dorivori WHERE ID = ?"), {id}).toString();
        };
        auto row = db.prepare(QStringLiteral(
            "SELECT AccountTo, AccountFrom, TransactionAttachedTo, Amount, Currency, ExchangeRate "
            "FROM Transactions WHERE ID = ?"));
        row.bindInt(1, transactionID);
        if (!row.step()) {
            include = false;
            return 0.0;
        }
        const qint64 to = row.intValue(0);
        const qint64 from = row.intValue(1);
        const qint64 attachedTo = row.intValue(2);
        const bool receives = to == accountID;
        const bool gives = from == accountID;
        if (receives)
            otherAccount = nameOf(from);
        if (gives)
            otherAccount = nameOf(to);
        if (!receives && !gives) {
            include = false;
            return 0.0;
        }
        const AccountRow acct = readAccount(db, accountID);
        if (!acct.found)
            throw NilObjectException();
        const double s = AccountTypes::exportCountsReceiptsNegative(acct.type) ? -1.0 : 1.0;
        LedgerMoney::RowConverter toAccount(acct.currency);
        const double a = toAccount(row);
        const double base = receives ? s * a : -s * a;

        if (attachedTo == 0)
            return base;
        if (attachedTo != -2) {
            otherAccount = localizations::getlocalstring(QStringLiteral("- split -"));
            auto headSt = db.prepare(QStringLiteral("SELECT AccountTo, AccountFrom FROM Transactions WHERE ID = ?"));
            headSt.bindInt(1, attachedTo);
            if (headSt.step() && (headSt.intValue(0) == accountID || headSt.intValue(1) == accountID)) {
                include = false;
                return 0.0;
            }
            return base;
        }
        auto parts = db.prepare(QStringLiteral(
            "SELECT Amount, AccountTo, Currency, ExchangeRate from Transactions WHERE TransactionAttachedTo = ?"));
        parts.bindInt(1, transactionID);
        if (!parts.step())
            return base;
        if (to != accountID)
            return base;
        otherAccount = localizations::getlocalstring(QStringLiteral("- split -"));
        double total = base;
        do {
            const double p = toAccount(parts);
            if (parts.intValue(1) == to)
                total += s * p;
            else
                total -= s * p;
        } while (parts.step());
        return total;
    } catch (const db::DatabaseError& e) {
        // A row that could not be read is no row left out: the caller's
        // whole read is not whole.
        if (e.isUnreadable())
            throw;
        FailureLog::swallowed(lcData(), "AccountBalances::ValueForAccount", e);
        include = false;
        return 0.0;
    } catch (...) {
        // An account that is gone leaves the row out as well.
        include = false;
        return 0.0;
    }
}

namespace {

struct IndexDefinition {
    const char* name;
    const char* create;
};

const IndexDefinition kIndexes[] = {
    {"TransactionsAccountToDate",
     "CREATE INDEX IF NOT EXISTS TransactionsAccountToDate ON Transactions "
     "(AccountTo, DateCreated, Amount, Currency, ExchangeRate, FiscalYear)"},
    {"TransactionsAccountFromDate",
     "CREATE INDEX IF NOT EXISTS TransactionsAccountFromDate ON Transactions "
     "(AccountFrom, DateCreated, AccountTo, Amount, Currency, ExchangeRate, FiscalYear)"},
    {"DorivoriAccountAttachedTo",
     "CREATE INDEX IF NOT EXISTS DorivoriAccountAttachedTo ON Dorivori (AccountAttachedTo)"},
    {"HistoricalDataAccountFor", "CREATE INDEX IF NOT EXISTS HistoricalDataAccountFor ON HistoricalData (AccountFor)"},
    // A changed rate moves the figures of the accounts holding rows in that
    // currency: they are found by a few look-ups per currency here, never by
    // reading every row (a rate is stored at each key typed). Rows without a
    // currency or in the first currency every company has are left out, so
    // building it sorts only the rows in other currencies.
    {"TransactionsCurrencyAccounts",
     "CREATE INDEX IF NOT EXISTS TransactionsCurrencyAccounts ON Transactions (Currency, AccountTo, AccountFrom) "
     "WHERE Currency > '' AND Currency <> 'CU-1111'"},
    // A split's parts are found, changed and removed through their head.
    {"TransactionsTransactionAttachedTo",
     "CREATE INDEX IF NOT EXISTS TransactionsTransactionAttachedTo ON Transactions (TransactionAttachedTo)"},
    // Companion items and invoices are found by the companion's ID, which
    // few rows have: only those are kept, and building it sorts only them
    // (a look-up by a value implies one is there).
    {"TransactionsBrannoscopeID",
     "CREATE INDEX IF NOT EXISTS TransactionsBrannoscopeID ON Transactions (BrannoscopeID) "
     "WHERE BrannoscopeID IS NOT NULL"},
};

// Whether the table has every column the index is built over: a file from an
// older version may lack one, and then the index is not made for it (the
// queries it serves could not run there either).
bool schemaCarries(db::Database& db, const IndexDefinition& index) {
    static const QRegularExpression onTable(QStringLiteral(" ON (\\w+) \\(([^)]*)\\)"));
    const QRegularExpressionMatch m = onTable.match(QString::fromLatin1(index.create));
    if (!m.hasMatch())
        return true;
    const QStringList columns = db.columnNames(m.captured(1));
    for (const QString& column : m.captured(2).split(QLatin1Char(',')))
        if (!columns.contains(column.trimmed(), Qt::CaseInsensitive))
            return false;
    return true;
}

// The create statements of the indexes the file lacks and can carry.
std::vector<const char*> missingIndexes(db::Database& db) {
    std::vector<const char*> missing;
    for (const IndexDefinition& index : kIndexes) {
        bool present = false;
        try {
            present = db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? "
                                               "COLLATE NOCASE"),
                                {QString::fromLatin1(index.name)})
                          .isValid();
        } catch (const db::DatabaseError&) {
            // Unknown: building with IF NOT EXISTS settles it either way.
        }
        if (!present && schemaCarries(db, index))
            missing.push_back(index.create);
    }
    return missing;
}

}  // namespace

bool BalanceIndexesMissing(db::Database& db) { return !missingIndexes(db).empty(); }

void EnsureBalanceIndexes(db::Database& db, const std::function<void()>& beforeBuilding,
                          const std::function<void()>& turn) {
    const std::vector<const char*> missing = missingIndexes(db);
    if (missing.empty())
        return;
    // Building an index reads the whole table, seconds on a large file,
    // so the caller gets to say so first.
    if (beforeBuilding)
        beforeBuilding();
    const db::BulkWorkScope sorting(db, db::BulkWorkScope::Work::Sorting);
    // A build is where a full disk shows (it sorts into temporary files);
    // SQLite may then have rolled the caller's whole transaction back, so
    // the failure goes to the caller.
    const auto build = [&missing](db::Database& db) {
        for (const char* create : missing)
            db.execute(QString::fromLatin1(create));
    };
    if (turn)
        db.runAside(build, turn);
    else
        build(db);
}

void SetBeforeRowsAreRead(std::function<void(db::Database&, qint64)> hook) { g_beforeRows = std::move(hook); }


}  // namespace AccountBalances
