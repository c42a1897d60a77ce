#include "data/ModYearSplit.h"

#include "base/BackgroundJob.h"
#include "base/OpenCompany.h"
#include "base/Clock.h"
#include "base/FailureLog.h"
#include "base/UiService.h"
#include "data/AccountBalances.h"
#include "data/BalanceCache.h"
#include "data/BalanceKinds.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"
#include "data/LedgerDates.h"
#include "db/BulkWork.h"
#include "db/SqlFunctions.h"
#include "format/DateHelper.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <optional>

namespace ModYearSplit {

qint64 CurrentSelectedFiscalYear = AllYears;

namespace {

const QString kRowSep = QStringLiteral("<rowsep>");
const QString kColSep = QStringLiteral("<colSep>");

QString yearText(qint64 year) { return QString::number(year); }

// The fiscal years of the dates the program reads: a year ends in the
// calendar year of its last day, one later than its first.
bool yearRowsCanHave(qint64 year) {
    return year >= DateHelper::kFirstYearRead && year <= qint64(DateHelper::kLastYearRead) + 1;
}

// Reads a stored year value: integers as they are, text by its leading digits,
// empty as 0.
qint64 readYear(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    if (v.typeId() == QMetaType::Double)
        return qint64(v.toDouble());
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : qint64(v.toString().trimmed().toDouble());
}

// The leading number of a text, read without the locale; 0 when it starts
// with none ("12.5abc" gives 12.5).
double leadingNumber(const QString& text) {
    const QString t = text.trimmed();
    int end = 0;
    bool digits = false;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    while (end < t.size() && t[end].isDigit()) {
        ++end;
        digits = true;
    }
    if (end < t.size() && t[end] == u'.') {
        ++end;
        while (end < t.size() && t[end].isDigit()) {
            ++end;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    int expEnd = end;
    if (expEnd < t.size() && (t[expEnd] == u'e' || t[expEnd] == u'E')) {
        ++expEnd;
        if (expEnd < t.size() && (t[expEnd] == u'-' || t[expEnd] == u'+'))
            ++expEnd;
        const int expDigits = expEnd;
        while (expEnd < t.size() && t[expEnd].isDigit())
            ++expEnd;
        if (expEnd > expDigits)
            end = expEnd;
    }
    return QLocale::c().toDouble(t.left(end));
}

// Fiscal years are plain integers, 0 and negative ones included, each the
// one before the next; QDate has no year 0 (the year before 1 is -1). Years
// are counted the plain way here and mapped at the edge.
int qdateYear(qint64 year) { return int(year <= 0 ? year - 1 : year); }
qint64 plainYear(const QDate& date) { return date.year() < 0 ? date.year() + 1 : date.year(); }

// The start of the window that opens in calendar year s.
QDate windowStart(qint64 s, int startMonth, int startDay) {
    return QDate(qdateYear(s), startMonth, 1).addDays(startDay - 1);
}

}  // namespace

qint64 FiscalYearForDate(const QDateTime& date, int startMonth, int startDay) {
    if (!date.isValid())
        return 0;
    const QDate d = date.date();
    qint64 s = plainYear(d);
    if (d < windowStart(s, startMonth, startDay))
        --s;
    else if (d >= windowStart(s + 1, startMonth, startDay))
        ++s;
    // The number is the calendar year of the window's last day.
    return plainYear(windowStart(s + 1, startMonth, startDay).addDays(-1));
}

qint64 GetFiscalYearForDate(const QDateTime& date) {
    if (!date.isValid())
        return 0;
    int m, d;
    LedgerDates::settingMonthDay(QStringLiteral("FiscalYearStartDate"), m, d);
    return FiscalYearForDate(date, m, d);
}

void FiscalYearDateRange(qint64 year, int startMonth, int startDay, QDateTime& startDate,
                         QDateTime& endDate) {
    // The window that opens in calendar year s ends in s or s + 1; pick the s
    // whose window ends in the asked year.
    qint64 s = year;
    if (plainYear(windowStart(s + 1, startMonth, startDay).addDays(-1)) != year)
        --s;
    startDate = LedgerDates::startOfDay(windowStart(s, startMonth, startDay));
    endDate = DateHelper::endOfDay(windowStart(s + 1, startMonth, startDay).addDays(-1));
}

void GetFiscalYearDateRange(qint64 year, QDateTime& startDate, QDateTime& endDate) {
    int m, d;
    LedgerDates::settingMonthDay(QStringLiteral("FiscalYearStartDate"), m, d);
    FiscalYearDateRange(year, m, d, startDate, endDate);
}

QVector<qint64> ReadListOfFiscalYears(db::Database& db, bool fillGaps) {
    QVector<qint64> years;
    auto st = db.prepare(QStringLiteral("SELECT * FROM FiscalYears ORDER BY YearNumber"));
    const int col = st.columnIndex(QStringLiteral("YearNumber"));
    while (col >= 0 && st.step()) {
        const qint64 y = readYear(st.value(col));
        // A list an earlier version wrote may hold a year no row can have.
        if (yearRowsCanHave(y) && !years.contains(y))
            years.append(y);
    }
    std::sort(years.begin(), years.end());
    if (fillGaps && years.size() >= 2) {
        const qint64 first = years.first();
        const qint64 last = years.last();
        years.clear();
        years.reserve(int(last - first + 1));
        for (qint64 y = first; y <= last; ++y)
            years.append(y);
    }
    return years;
}

QVector<qint64> GetListOfFiscalYears(db::Database& db, bool fillGaps) {
    try {
        return ReadListOfFiscalYears(db, fillGaps);
    } catch (const db::DatabaseError& e) {
        // A failed query lists nothing.
        FailureLog::swallowed(lcData(), "ModYearSplit::GetListOfFiscalYears", e);
        return {};
    }
}

QVector<qint64> GetListOfFiscalYears(bool fillGaps) {
    return GetListOfFiscalYears(OpenCompany::instance().db(), fillGaps);
}

qint64 MaxFiscalYear(db::Database& db) {
    const QVector<qint64> years = GetListOfFiscalYears(db, false);
    return years.isEmpty() ? 0 : years.last();
}

qint64 MaxFiscalYear() { return MaxFiscalYear(OpenCompany::instance().db()); }

QString GetFiscalYearSQLFilter() {
    const qint64 year = CurrentSelectedFiscalYear;
    if (year > 0)
        return QStringLiteral(" AND FiscalYear = '") + yearText(year) + QStringLiteral("' ");
    return QString();
}

qint64 GetFiscalYearFromTransactionID(qint64 transactionID) {
    db::Database& db = OpenCompany::instance().db();
    try {
        auto st = db.prepare(QStringLiteral("SELECT FiscalYear FROM Transactions WHERE ID = ? "));
        st.bindInt(1, transactionID);
        if (st.step())
            return readYear(st.value(0));
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "ModYearSplit::GetFiscalYearFromTransactionID", e);
    }
    return 0;
}

QString GetCombinedYearStartBalanceString(const QVector<qint64>* years, const QVector<double>* balances) {
    if (!years || !balances)
        return QString();
    QString text;
    for (int i = 0; i < years->size(); ++i) {
        if (!text.isEmpty())
            text += kRowSep;
        const double balance = i < balances->size() ? balances->at(i) : 0.0;
        // Shortest text that reads back to the same double, without the
        // user's locale.
        text += yearText(years->at(i)) + kColSep + QString::number(balance, 'g', QLocale::FloatingPointShortest);
    }
    return text;
}

QString GetCombinedYearStartBalanceString(const QVector<qint64>& years, const QVector<double>& balances) {
    return GetCombinedYearStartBalanceString(&years, &balances);
}

double GetYearStartBalanceFromString(const QString& text, qint64 fiscalYear) {
    const QString wanted = yearText(fiscalYear);
    const QStringList rows = text.split(kRowSep, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    for (const QString& row : rows) {
        const QStringList fields = row.split(kColSep, Qt::KeepEmptyParts, Qt::CaseInsensitive);
        if (fields.first() == wanted)
            return fields.size() > 1 ? leadingNumber(fields.at(1)) : 0.0;
    }
    return 0.0;
}

namespace {

// Adds a year the rows hold, read as stored, to the list once: only a year
// a date can give. A row without one (0) or with a year no date the program
// reads gives would make the list run from it to today, every year between.
void addYear(QVector<qint64>& years, const QVariant& stored) {
    const qint64 y = readYear(stored);
    if (yearRowsCanHave(y) && !years.contains(y))
        years.append(y);
}

// The years given, with today's, ascending.
QVector<qint64> withThisYear(QVector<qint64> years) {
    const qint64 thisYear = GetFiscalYearForDate(Clock::now());
    if (!years.contains(thisYear))
        years.append(thisYear);
    std::sort(years.begin(), years.end());
    return years;
}

// The years the rows hold, with today's, ascending. Throws what the query throws.
QVector<qint64> yearsOfTheRows(db::Database& db) {
    QVector<qint64> years;
    auto st = db.prepare(QStringLiteral("SELECT DISTINCT FiscalYear FROM Transactions"));
    while (st.step())
        addYear(years, st.value(0));
    return withThisYear(years);
}

void replaceYearList(db::Database& db, const QVector<qint64>& years) {
    db.execute(QStringLiteral("DELETE FROM FiscalYears WHERE 1"));
    auto ins = db.prepare(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (?)"));
    for (const qint64 y : years) {
        ins.reset();
        ins.bindInt(1, y);
        ins.run();
    }
}

// The connection and its count of transactions begun when the pass last
// committed the year list with the rows' years: while no write has followed,
// the list needs no second reading of every row.
struct ListedWith {
    const db::Database* db = nullptr;
    QString path;
    quint64 transactions = 0;
};
ListedWith s_listed;

bool listStillCurrent(const db::Database& db) {
    return s_listed.db == &db && s_listed.path == db.path() && !db.inTransaction() &&
           s_listed.transactions == db.transactionsBegun();
}

}  // namespace

bool PutYearsIntoTransactions(const QDateTime& newStart) {
    s_listed = {};
    db::Database* listedOn = nullptr;
    const bool done = LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        // A new start is stored with the years it gives, never without them.
        if (newStart.isValid())
            Globals::WriteCompanySetting(db, QStringLiteral("FiscalYearStartDate"), newStart);
        int m, d;
        // The setting is read once for the whole pass.
        LedgerDates::settingMonthDay(QStringLiteral("FiscalYearStartDate"), m, d);
        // The year list follows the rows in the same commit: left for a
        // later one, a session ending in between would keep it stale.
        const auto rowsDone = [&](const QVector<qint64>& years) {
            replaceYearList(db, years);
            listedOn = &db;
            return true;
        };
        // Every account's year starts move with its rows' years; the pass's
        // caller recomputes them (ProcessAndSplitYears), and an opening
        // after a kill in between finds them owed.
        owed.addEveryAccount(EveryYear);
        owed.recomputedByCaller();
        // One UPDATE with the rule as a function of the stored date: reading
        // every row out and writing it back by ID took a minute on a large
        // ledger. An undated row keeps its year; a row whose year is already
        // right is not written again.
        // The start comes in as bound values, so every definition is the same
        // rule: one left from an earlier pass (a connection busy with another
        // statement refuses a new one) gives the same years. A ledger holds a
        // few thousand distinct dates, and reading one as a local date-time
        // costs more than the row's update, so each is read once per start.
        struct Known {
            int month = 0, day = 0;
            QHash<QByteArray, QVariant> years;
        };
        const auto known = std::make_shared<Known>();
        const auto fiscalYear = [known](const db::FunctionArgs& args) {
            const int month = int(args.intValue(1)), day = int(args.intValue(2));
            if (month != known->month || day != known->day) {
                known->years.clear();
                known->month = month;
                known->day = day;
            }
            // Looked up by the stored bytes as SQLite hands them over: no
            // copy for the many rows whose date is known.
            const QByteArray raw = args.rawText(0);
            const auto found = known->years.constFind(raw);
            if (found != known->years.constEnd())
                return *found;
            const QDateTime when = DateHelper::fromSqlText(QString::fromUtf8(raw));
            const QVariant year = when.isValid() ? QVariant(FiscalYearForDate(when, month, day)) : QVariant();
            known->years.insert(QByteArray(raw.constData(), raw.size()), year);
            return year;
        };
        // Should SQLite refuse it the first time, the UPDATE fails with its
        // message and the action is rolled back.
        db::defineFunction(db, QStringLiteral("TallymoorFiscalYear"), 3, fiscalYear);
        const db::BulkWorkScope bulk(db);
        // A range of IDs at a time, each a few hundredths of a second, with
        // the progress window told between them: the window moves and takes
        // its events, and Cancel there undoes the whole pass (the new start
        // with it). The indexes that carry the year are kept up as the rows
        // change rather than built anew afterwards, which would take
        // seconds in one statement. An undated row keeps its year; a row
        // whose year is already right is not written again, so the first
        // opening of a file whose rows carry their years writes nothing.
        //
        // Whether a row's year changes depends on its date and its stored
        // year alone, and a ledger holds a few thousand such pairs: one pass
        // collecting them tells, with the rule read once per pair rather
        // than once per row, and stops at the first pair that changes (a new
        // first month moves many). The first opening of a file written
        // elsewhere, whose rows carry their years already, then writes
        // nothing and reads no row twice: the pairs list the years, and
        // SQLite reads them from a balance index, in less time than the rows.
        // Most pairs are met early, and the read then goes on over the
        // rest of the rows without finding another: on a large ledger most
        // of a second in one step, so it runs on a thread of its own while
        // the window takes its events (and its Cancel, which stops the read).
        UiService& ui = Ui::service();
        QVector<qint64> years;
        {
            bool anyChanges = false;
            if (!db::runAsideUnlessCancelled(
                    db,
                    [&](db::Database& db) {
                        auto pairs =
                            db.prepare(QStringLiteral("SELECT DISTINCT DateCreated, FiscalYear FROM Transactions"));
                        auto changes = db.prepare(
                            QStringLiteral("SELECT ?4 IS NOT coalesce(TallymoorFiscalYear(?3, ?1, ?2), ?4)"));
                        while (!anyChanges && pairs.step()) {
                            changes.reset();
                            changes.bindAll({m, d, pairs.value(0), pairs.value(1)});
                            anyChanges = changes.step() && changes.intValue(0) != 0;
                            addYear(years, pairs.value(1));
                        }
                    },
                    [&ui] {
                        ui.progressMoved(0, 0);
                        return ui.progressCancelled();
                    }))
                return false;  // undone whole
            if (!anyChanges)
                return rowsDone(withThisYear(years));
            years.clear();
        }
        auto update = db.prepare(QStringLiteral(
            "UPDATE Transactions SET FiscalYear = TallymoorFiscalYear(DateCreated, ?1, ?2) WHERE ID BETWEEN ?3 AND "
            "?4 AND FiscalYear IS NOT coalesce(TallymoorFiscalYear(DateCreated, ?1, ?2), FiscalYear)"));
        // The slice's years, read while its pages are at hand.
        auto sliceYears = db.prepare(
            QStringLiteral("SELECT DISTINCT FiscalYear FROM Transactions WHERE ID BETWEEN ?1 AND ?2"));
        const auto [first, last] = db::RowSlices::transactionIds(db);
        db::RowSlices slices;
        for (qint64 from = first; from <= last;) {
            const qint64 to = std::min(last, from + slices.next() - 1);
            // Each slice runs aside: on a busy machine one that was sized to
            // a few hundredths of a second may take seconds, and the window
            // takes its events (its wheel turning, its Cancel answering)
            // every few hundredths of a second all the same.
            if (!db::runAsideUnlessCancelled(
                    db,
                    [&](db::Database&) {
                        update.reset();
                        update.bindAll({m, d, from, to});
                        update.run();
                        sliceYears.reset();
                        sliceYears.bindAll({from, to});
                        while (sliceYears.step())
                            addYear(years, sliceYears.value(0));
                    },
                    // The count stands while the slice runs; the window
                    // takes its events as Cancel is looked for.
                    [&ui] { return ui.progressCancelled(); }))
                return false;  // undone whole
            slices.done(to - from + 1);
            from = to + 1;
            ui.progressMoved(from - first, last - first + 1);
            if (ui.progressCancelled())
                return false;  // undone whole
        }
        // The commit writes and syncs the rows' pages and their indexes,
        // most of the file, and folds the log into it: on a large ledger
        // that is most of a second, spent while the window keeps taking its
        // events. It can no longer be stopped.
        ui.progressCancelTakenAway();
        db.commitAside([&ui] { ui.progressMoved(0, 0); });
        return rowsDone(withThisYear(years));
    });
    if (done && listedOn)
        s_listed = {listedOn, listedOn->path(), listedOn->transactionsBegun()};
    return done;
}

bool ProcessAndSplitYears(bool selectCurrentYear) {
    db::Database& db = OpenCompany::instance().db();
    const qint64 thisYear = GetFiscalYearForDate(Clock::now());
    // The list is replaced whole or not at all, unless the pass just before
    // committed it with the rows' years and nothing was written since.
    if (!listStillCurrent(db)) {
        const bool listed = LedgerAction::Run([&](db::Database& db) {
            replaceYearList(db, yearsOfTheRows(db));
            return true;
        });
        if (!listed)
            return false;
    }
    s_listed = {};
    if (selectCurrentYear)
        CurrentSelectedFiscalYear = thisYear;
    return GrabAllAccountYearStartingBalances();
}

namespace {

// Every listed account's figures over every year, summed side by side on the
// workers' connections, in the order of `ids`. Empty when the sums cannot run
// there: the file has no path of its own to open again, or a worker failed.
std::optional<std::vector<BalanceCache::Write>> sumEveryYearSideBySide(const QVector<qint64>& ids) {
    const QString path = BackgroundJob::openCompanyPath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    const int groups = std::min(int(ids.size()), std::max(1, QThread::idealThreadCount()));
    using Writes = std::vector<std::pair<int, std::vector<BalanceCache::Write>>>;
    std::vector<std::function<Writes(BackgroundJob::Context&)>> works;
    std::atomic<qint64> summed{0};
    for (int g = 0; g < groups; ++g) {
        works.push_back([&ids, &summed, g, groups](BackgroundJob::Context& ctx) {
            Writes writes;
            for (int i = g; i < ids.size(); i += groups) {
                BalanceCache::CollectingSink sink;
                AccountBalances::CalculateMyBalance(ctx.db(), sink, ids[i], BalanceKinds::Balance, QDateTime(),
                                                    QDateTime(), QDateTime(), false, QString(), EveryYear);
                writes.emplace_back(i, sink.take());
                ++summed;
            }
            return writes;
        });
    }
    std::vector<std::vector<BalanceCache::Write>> byAccount(ids.size());
    // The progress window moves with the accounts summed and takes its
    // events while the workers sum.
    UiService& ui = Ui::service();
    const auto moved = [&ui, &summed, &ids] { ui.progressMoved(summed.load(), ids.size()); };
    try {
        for (Writes& group : BackgroundJob::runSideBySide(works, moved))
            for (auto& [i, writes] : group)
                byAccount[i] = std::move(writes);
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "ModYearSplit::sumEveryYearSideBySide", e);
        return std::nullopt;
    }
    std::vector<BalanceCache::Write> all;
    for (auto& writes : byAccount)
        std::move(writes.begin(), writes.end(), std::back_inserter(all));
    return all;
}

}  // namespace

bool GrabAllAccountYearStartingBalances() {
    db::Database& db = OpenCompany::instance().db();
    QVector<qint64> ids;
    try {
        // Income and Expense accounts too: their registers start a chosen
        // year from the stored year start as well, and the pass owes them
        // figures under the new years like every other account.
        auto st = db.prepare(QStringLiteral("SELECT ID FROM Dorivori ORDER BY ID"));
        while (st.step())
            ids.append(st.intValue(0));
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "ModYearSplit::GrabAllAccountYearStartingBalances", e);
        return true;  // nothing to recompute
    }
    // One write action for every account, committed once.
    BalanceCache::DirectSink sink(db, /*commitEach=*/false);
    // Each account's rows are read on their own, most of a second in all over
    // a large ledger: with nothing pending on the company file the sums run
    // side by side, and the figures are stored here in the same order.
    if (ids.size() > 1 && !db.inTransaction()) {
        if (const auto writes = sumEveryYearSideBySide(ids)) {
            for (const BalanceCache::Write& w : *writes) {
                if (w.hasYearStarts)
                    sink.yearStarts(w.accountID, w.yearStarts);
                if (w.hasCurrentBalance)
                    sink.currentBalance(w.accountID, w.currentBalance);
                sink.computationDone();
                if (sink.failed())
                    return false;
            }
            // The commit folds the log into the file, which on a busy
            // machine takes a few tenths of a second: the window goes on
            // taking its events meanwhile.
            if (!writes->empty())
                db.commitAside([] { Ui::service().progressMoved(0, 0); });
            return sink.finish();
        }
    }
    for (const qint64 id : ids) {
        AccountBalances::CalculateMyBalance(db, sink, id, BalanceKinds::Balance, QDateTime(), QDateTime(),
                                            QDateTime(), false, QString(), EveryYear);
        if (sink.failed())
            return false;
    }
    return sink.finish();
}

}  // namespace ModYearSplit
