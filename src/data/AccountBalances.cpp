#include "data/AccountBalances.h"

#include "base/OpenCompany.h"
#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/localizations.h"
#include "data/BalanceCache.h"
#include "data/BalanceKinds.h"
#include "data/CompanySettings.h"
#include "data/LedgerDates.h"
#include "format/DateHelper.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"
#include "settings/ModPrefs.h"

#include <QSet>

#include <algorithm>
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
    int type = 0;
    QString currency;
    QDateTime startDate;
    double startingBalance = 0.0;
    QString yearStartBalances;
    double currentBalance = 0.0;
};

AccountRow readAccount(db::Database& db, qint64 id) {
    AccountRow a;
    try {
        auto st = db.prepare(QStringLiteral(
            "SELECT Type, Currency, StartDate, StartingBalance, YearStartBalances, CurrentBalance "
            "FROM Dorivori WHERE ID = ?"));
        st.bindInt(1, id);
        if (st.step()) {
            a.found = true;
            a.type = int(st.intValue(0));
            a.currency = st.textValue(1);
            a.startDate = DateHelper::fromSqlText(st.textValue(2));
            a.startingBalance = st.doubleValue(3);
            a.yearStartBalances = st.textValue(4);
            a.currentBalance = st.doubleValue(5);
        }
    } catch (const db::DatabaseError&) {
        // An unreadable account counts as a Bank account without rows.
    }
    return a;
}

double startingBalanceOf(const AccountRow& a, const QString& currency, qint64 fiscalYear) {
    double balance = (fiscalYear == 0 || fiscalYear == -1 || fiscalYear == -2)
                         ? a.startingBalance
                         : ModYearSplit::GetYearStartBalanceFromString(a.yearStartBalances, fiscalYear);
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
};

// One account's balance before formatting; nullopt for the early exit.
std::optional<double> compute(Computation& c, qint64 id, int kind, const QDateTime& asOf,
                              const QDateTime& rangeStart, const QDateTime& rangeEnd, bool includeSubs,
                              QString currencyID, qint64 fiscalYear) {
    c.visited.insert(id);
    const AccountRow acct = readAccount(c.db, id);

    if (currencyID.compare(QLatin1String("trans"), Qt::CaseInsensitive) == 0)
        currencyID = acct.currency;

    // Only kind 0 may start from the latest year's stored start; every other
    // positive year recomputes every year.
    if (fiscalYear > 0 && !(kind == BalanceKinds::Balance && fiscalYear == ModYearSplit::MaxFiscalYear(c.db)))
        fiscalYear = -2;
    const int type = acct.type;
    const bool incomeOrExpense = type == 3 || type == 4;
    // Without a stored start for that year the shortcut would count from 0.
    if (fiscalYear > 0 && !incomeOrExpense && !storesYear(acct.yearStartBalances, fiscalYear))
        fiscalYear = -2;

    const bool recordYears = fiscalYear == -2;
    QVector<qint64> years;
    QVector<double> yearStarts;
    if (recordYears) {
        years = ModYearSplit::GetListOfFiscalYears(c.db, true);
        yearStarts.fill(0.0, years.size());
    }

    const double sign = (type == 2 || type == 8 || type == 9) ? -1.0 : 1.0;
    const QString conversion = currencyID.isEmpty() ? acct.currency : currencyID;

    const bool wholeBalanceKind =
        kind == BalanceKinds::Balance || kind == BalanceKinds::AllTimeHigh || kind == BalanceKinds::AllTimeLow;
    double startBalance = 0.0;
    if (wholeBalanceKind) {
        if (incomeOrExpense && fiscalYear > 0)
            return std::nullopt;
        startBalance = startingBalanceOf(acct, currencyID, fiscalYear);
    }

    BalanceKinds::Period period =
        BalanceKinds::PeriodFor(kind, asOf, rangeStart, rangeEnd, {type, acct.startDate}, fiscalYear, c.today);
    // The latest-year shortcut counts every row from that year's start on, so
    // the stored balance still covers rows dated after the listed years.
    if (fiscalYear > 0 && !asOf.isValid())
        period.end = QDateTime();

    double running = startBalance;
    double highest = startBalance;
    double lowest = startBalance;

    // The caches hold the account's own currency over its whole history.
    const bool ownCurrency = sameCurrency(conversion, acct.currency);
    const bool wholeHistory = wholeBalanceKind && !asOf.isValid();

    // Two halves, each read from its own covering index: the rows the account
    // receives and the rows it only gives (a transfer to itself counts once,
    // as received).
    QString dates;
    QVariantList dateParams;
    if (period.start.isValid()) {
        dates += QStringLiteral(" AND DateCreated >= ? ");
        dateParams << LedgerDates::toSqlDate(period.start);
    }
    if (period.end.isValid()) {
        dates += QStringLiteral(" AND DateCreated <= ? ");
        dateParams << LedgerDates::toSqlDateTime(period.end);
    }
    // Date order matters only for the year starts and the high and low marks;
    // a plain sum takes one half after the other.
    const bool inDateOrder =
        recordYears || kind == BalanceKinds::AllTimeHigh || kind == BalanceKinds::AllTimeLow;
    // Each index gives its half in date order for free; ordering by ID as well
    // would make SQLite sort within every date, so same-date rows are put in
    // ID order here, which needs the date's storage class to compare dates.
    const QString columns =
        QStringLiteral("SELECT Amount, Currency, ExchangeRate, FiscalYear, DateCreated, ID") +
        (inDateOrder ? QStringLiteral(", CASE typeof(DateCreated) WHEN 'text' THEN 3 WHEN 'null' THEN 0 "
                                      "WHEN 'integer' THEN 1 WHEN 'real' THEN 2 ELSE 4 END")
                     : QString()) +
        QStringLiteral(" FROM Transactions ");
    const QString order = inDateOrder ? QStringLiteral(" ORDER BY DateCreated") : QString();
    QVariantList receivedParams;
    receivedParams << id << dateParams;
    QVariantList givenParams;
    givenParams << id << id << dateParams;

    if (recordYears && !years.isEmpty())
        yearStarts[0] = running;

    bool queried = false;
    int position = 0;
    try {
        auto received = c.db.prepare(columns + QStringLiteral("WHERE AccountTo = ? ") + dates + order);
        received.bindAll(receivedParams);
        auto given = c.db.prepare(columns + QStringLiteral("WHERE AccountFrom = ? AND AccountTo IS NOT ? ") +
                                  dates + order);
        given.bindAll(givenParams);
        LedgerMoney::RowConverter toConversion(conversion);
        struct Counted {
            qint64 id;
            qint64 year;
            double amount;  // signed for the account, in the asked currency
        };
        auto read = [&](const db::Statement& st, bool receives) {
            const double amount = toConversion(st.textValue(1), st.doubleValue(0), st.doubleValue(2)) * sign;
            return Counted{inDateOrder ? st.intValue(5) : 0, recordYears ? st.intValue(3) : 0,
                           receives ? amount : -amount};
        };
        auto add = [&](const Counted& row) {
            if (recordYears) {
                while (position < years.size() && row.year > years[position]) {
                    ++position;
                    if (position < years.size())
                        yearStarts[position] = running;
                }
            }
            running += row.amount;
            if (running > highest)
                highest = running;
            if (running < lowest)
                lowest = running;
        };
        if (inDateOrder) {
            // Rows in date, then ID order: take every row of the earliest date
            // left in either half, then count them by ID.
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
                    std::sort(sameDay.begin(), sameDay.end(),
                              [](const Counted& x, const Counted& y) { return x.id < y.id; });
                for (const Counted& row : sameDay)
                    add(row);
            }
        } else {
            while (received.step())
                add(read(received, true));
            while (given.step())
                add(read(given, false));
        }
        queried = true;
    } catch (const db::DatabaseError&) {
        // No record set: nothing is summed and nothing is stored.
    }

    if (queried) {
        bool wrote = false;
        if (recordYears && ownCurrency && wholeHistory) {
            for (int i = position + 1; i < years.size(); ++i)
                yearStarts[i] = running;
            c.sink.yearStarts(id, ModYearSplit::GetCombinedYearStartBalanceString(years, yearStarts));
            wrote = true;
        }
        if (kind == BalanceKinds::Balance && !asOf.isValid() && ownCurrency) {
            c.sink.currentBalance(id, running);
            wrote = true;
        }
        if (wrote)
            c.sink.computationDone();
    }

    // Historical data change only Income and Expense balances.
    if (incomeOrExpense) {
        const int mode = Globals::GetCompanySetting(QStringLiteral("HistoricalDataMode"), QStringLiteral("number"), 4)
                             .toInt();
        try {
            auto st = c.db.prepare(
                QStringLiteral("SELECT AccountFor, Amount, DateInfo from HistoricalData WHERE AccountFor = ? "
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
                    const double amount = cents(st.doubleValue(1));
                    running += type == 3 ? -amount : amount;
                }
                if (running > highest)
                    highest = running;
                if (running < lowest)
                    lowest = running;
            }
        } catch (const db::DatabaseError&) {
        }
    }

    if (includeSubs && ModPrefs::IncludeSubAccountTotalsinTicker) {
        std::vector<qint64> children;
        try {
            auto st = c.db.prepare(QStringLiteral("SELECT ID FROM Dorivori WHERE AccountAttachedTo = ? ORDER BY Type, Name"));
            st.bindInt(1, id);
            while (st.step())
                children.push_back(st.intValue(0));
        } catch (const db::DatabaseError&) {
        }
        for (const qint64 child : children) {
            if (c.visited.contains(child))
                continue;  // a stored link that closes a loop
            const std::optional<double> sub =
                compute(c, child, kind, asOf, rangeStart, rangeEnd, includeSubs, currencyID, fiscalYear);
            const double value = sub ? cents(*sub) : 0.0;
            running += type == 3 ? -value : value;
        }
    }

    double result = kind == BalanceKinds::AllTimeHigh ? highest : kind == BalanceKinds::AllTimeLow ? lowest : running;
    if (type == 3 && kind != BalanceKinds::AllTimeHigh && kind != BalanceKinds::AllTimeLow)
        result = -result;
    return result;
}

}  // namespace

QString CalculateMyBalance(db::Database& db, BalanceCache::Sink& sink, qint64 accountID, int kind,
                           const QDateTime& asOf, const QDateTime& rangeStart, const QDateTime& rangeEnd,
                           bool includeSubAccounts, const QString& currencyID, qint64 fiscalYear) {
    Computation c{db, sink, Clock::today(), {}};
    const std::optional<double> value =
        compute(c, accountID, kind, asOf, rangeStart, rangeEnd, includeSubAccounts, currencyID, fiscalYear);
    return value ? LedgerMoney::moneyText(*value) : QString();
}

QString CalculateMyBalance(qint64 accountID, int kind, const QDateTime& asOf, const QDateTime& rangeStart,
                           const QDateTime& rangeEnd, bool includeSubAccounts, const QString& currencyID,
                           qint64 fiscalYear) {
    return CalculateMyBalance(OpenCompany::instance().db(), BalanceCache::ForCurrentThread(), accountID, kind, asOf,
                              rangeStart, rangeEnd, includeSubAccounts, currencyID, fiscalYear);
}

QString GetMyBalance(db::Database& db, BalanceCache::Sink& sink, qint64 accountID, const QDateTime& date,
                     const QString& currencyID) {
    const AccountRow acct = readAccount(db, accountID);
    QString currency = currencyID;
    if (currency.compare(QLatin1String("trans"), Qt::CaseInsensitive) == 0)
        currency = acct.currency;
    if (acct.type == 3 || acct.type == 4)
        return QString();
    if (date.isValid())
        return CalculateMyBalance(db, sink, accountID, BalanceKinds::Balance, date, {}, {}, false, currency, -1);
    const QString stored = LedgerMoney::moneyText(acct.currentBalance);
    if (cents(acct.currentBalance) == 0.0 || acct.currency.compare(currency, Qt::CaseInsensitive) != 0)
        return CalculateMyBalance(db, sink, accountID, BalanceKinds::Balance, {}, {}, {}, false, currency, -1);
    return stored;
}

QString GetMyBalance(qint64 accountID, const QDateTime& date, const QString& currencyID) {
    return GetMyBalance(OpenCompany::instance().db(), BalanceCache::ForCurrentThread(), accountID, date, currencyID);
}

double GetStartingBalance(db::Database& db, qint64 accountID, const QString& currency, qint64 fiscalYear) {
    AccountRow a;
    try {
        auto st = db.prepare(QStringLiteral("SELECT StartingBalance , YearStartBalances , Currency FROM Dorivori WHERE ID = ?"));
        st.bindInt(1, accountID);
        if (st.step()) {
            a.startingBalance = st.doubleValue(0);
            a.yearStartBalances = st.textValue(1);
            a.currency = st.textValue(2);
        }
    } catch (const db::DatabaseError&) {
        return currency.isEmpty() ? 0.0 : convert(QString(), currency, 0.0, 0.0);
    }
    return startingBalanceOf(a, currency, fiscalYear);
}

double GetStartingBalance(qint64 accountID, const QString& currency, qint64 fiscalYear) {
    return GetStartingBalance(OpenCompany::instance().db(), accountID, currency, fiscalYear);
}

double ValueForAccount(qint64 transactionID, qint64 accountID, bool& include, QString& otherAccount) {
    try {
        db::Database& db = OpenCompany::instance().db();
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
        const double s = (acct.type == 3 || acct.type == 4 || acct.type == 8 || acct.type == 9) ? -1.0 : 1.0;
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
    } catch (...) {
        include = false;
        return 0.0;
    }
}

void EnsureBalanceIndexes(db::Database& db, const std::function<void()>& beforeBuilding) {
    static const struct {
        const char* name;
        const char* create;
    } indexes[] = {
        {"TransactionsAccountToDate",
         "CREATE INDEX IF NOT EXISTS TransactionsAccountToDate ON Transactions "
         "(AccountTo, DateCreated, Amount, Currency, ExchangeRate, FiscalYear)"},
        {"TransactionsAccountFromDate",
         "CREATE INDEX IF NOT EXISTS TransactionsAccountFromDate ON Transactions "
         "(AccountFrom, DateCreated, AccountTo, Amount, Currency, ExchangeRate, FiscalYear)"},
        {"DorivoriAccountAttachedTo", "CREATE INDEX IF NOT EXISTS DorivoriAccountAttachedTo ON Dorivori (AccountAttachedTo)"},
        {"HistoricalDataAccountFor", "CREATE INDEX IF NOT EXISTS HistoricalDataAccountFor ON HistoricalData (AccountFor)"},
        // A split's parts are found, changed and removed through their head.
        {"TransactionsTransactionAttachedTo",
         "CREATE INDEX IF NOT EXISTS TransactionsTransactionAttachedTo ON Transactions (TransactionAttachedTo)"},
    };
    bool told = false;
    for (const auto& index : indexes) {
        bool present = false;
        try {
            present = db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? "
                                               "COLLATE NOCASE"),
                                {QString::fromLatin1(index.name)})
                          .isValid();
        } catch (const db::DatabaseError&) {
            // Unknown: building with IF NOT EXISTS settles it either way.
        }
        if (present)
            continue;
        // Building an index reads the whole table, seconds on a large file,
        // so the caller gets to say so first.
        if (!told && beforeBuilding)
            beforeBuilding();
        told = true;
        db.executeScript(QString::fromLatin1(index.create));
    }
}

}  // namespace AccountBalances
