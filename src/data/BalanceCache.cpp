#include "data/BalanceCache.h"

#include "base/OpenCompany.h"
#include "data/BalancesPending.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>
#include <QTimer>

#include <memory>

namespace BalanceCache {

namespace {

// Locale-free number text that SQLite stores as the same double.
QString numberText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

void writeYearStarts(db::Database& db, qint64 id, const QString& text) {
    db.execute(QStringLiteral("UPDATE Dorivori SET YearStartBalances = ? WHERE ID = ? "), {text, id});
}

void writeCurrent(db::Database& db, qint64 id, double value) {
    db.execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = ? WHERE ID = ? "), {numberText(value), id});
}

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

std::function<bool()> g_refused;

}  // namespace

void SetStoreRefused(std::function<bool()> refused) { g_refused = std::move(refused); }

bool StoreAllowed() { return !g_refused || !g_refused(); }

DirectSink::DirectSink(db::Database& db, bool commitEach) : db_(&db), commitEach_(commitEach) {}

DirectSink::DirectSink() : commitEach_(true) {}

db::Database& DirectSink::db() { return db_ ? *db_ : OpenCompany::instance().db(); }

void DirectSink::fail() {
    failed_ = true;
    pending_ = false;
    written_.clear();
    OpenCompany::instance().DisplayDatabaseError(true);
}

void DirectSink::yearStarts(qint64 accountID, const QString& text) {
    if (failed_)
        return;
    try {
        writeYearStarts(db(), accountID, text);
        pending_ = true;
        if (!written_.contains(accountID))
            written_.append(accountID);
    } catch (const db::DatabaseError&) {
        fail();
    }
}

void DirectSink::currentBalance(qint64 accountID, double value) {
    if (failed_)
        return;
    try {
        writeCurrent(db(), accountID, value);
        pending_ = true;
        if (!written_.contains(accountID))
            written_.append(accountID);
    } catch (const db::DatabaseError&) {
        fail();
    }
}

bool DirectSink::commit() {
    pending_ = false;
    try {
        BalancesPending::Settle(db(), written_);
    } catch (const db::DatabaseError&) {
        fail();
        return false;
    }
    written_.clear();
    if (!StoreAllowed() || !db().commit()) {
        fail();
        return false;
    }
    return true;
}

void DirectSink::computationDone() {
    if (commitEach_ && pending_ && !failed_)
        commit();
}

void DirectSink::reset() {
    failed_ = false;
    pending_ = false;
    written_.clear();
}

bool DirectSink::finish() {
    if (failed_)
        return false;
    return !pending_ || commit();
}

Write& CollectingSink::entry(qint64 accountID) {
    for (Write& w : writes_)
        if (w.accountID == accountID)
            return w;
    writes_.push_back(Write{});
    writes_.back().accountID = accountID;
    return writes_.back();
}

void CollectingSink::yearStarts(qint64 accountID, const QString& text) {
    Write& w = entry(accountID);
    w.hasYearStarts = true;
    w.yearStarts = text;
}

void CollectingSink::currentBalance(qint64 accountID, double value) {
    Write& w = entry(accountID);
    w.hasCurrentBalance = true;
    w.currentBalance = value;
}

std::vector<Write> CollectingSink::take() {
    std::vector<Write> out;
    out.swap(writes_);
    return out;
}

std::vector<qint64> Apply(db::Database& db, const std::vector<Write>& writes,
                          const std::function<void(db::Database&)>& alongside) {
    std::vector<qint64> written;
    try {
        for (const Write& w : writes) {
            if (w.hasYearStarts)
                writeYearStarts(db, w.accountID, w.yearStarts);
            if (w.hasCurrentBalance)
                writeCurrent(db, w.accountID, w.currentBalance);
            if (w.hasYearStarts || w.hasCurrentBalance)
                written.push_back(w.accountID);
        }
        if (alongside)
            alongside(db);
    } catch (const db::DatabaseError&) {
        OpenCompany::instance().DisplayDatabaseError(true);
        return {};
    }
    if (!StoreAllowed() || !db.commit()) {
        OpenCompany::instance().DisplayDatabaseError(true);
        return {};
    }
    return written;
}

void ApplyCollected(std::vector<Write> writes, const QString& path, QObject* context) {
    OpenCompany& app = OpenCompany::instance();
    if (writes.empty() || !app.hasOpenCompany() || app.OrdersDB->path() != path)
        return;
    if (app.OrdersDB->inTransaction()) {
        auto shared = std::make_shared<std::vector<Write>>(std::move(writes));
        QTimer::singleShot(100, context, [shared, path, context] { ApplyCollected(std::move(*shared), path, context); });
        return;
    }
    Apply(*app.OrdersDB, writes);
}

namespace {
thread_local CollectingSink t_collector;
}

Sink& ForCurrentThread() {
    if (onMainThread()) {
        static DirectSink direct;
        direct.reset();
        return direct;
    }
    return t_collector;
}

std::vector<Write> TakeCollected() { return t_collector.take(); }

}  // namespace BalanceCache
