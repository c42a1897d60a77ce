#include "data/BalanceCache.h"

#include "base/FailureLog.h"
#include "base/FileFailureTexts.h"
#include "base/UiService.h"
#include "base/localizations.h"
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

// A store of figures the program makes on its own, after the change they
// follow from was committed, failed: what is pending is undone. The change
// went through; the figures are worked out again the next time they are
// asked for, and the account stays on the balances-pending list until they
// are stored (at the latest, the next opening recomputes it). A lock another
// program holds passes by itself and is not told: a bare database error
// after a save reads as the failure of the save. Anything else (a full disk)
// is told, saying that what was saved is kept.
void dropOwnStore(db::Database& db, const char* where) {
    const db::DatabaseError error = db.lastError();
    const QString text = OpenCompany::instance().DatabaseErrorText();
    if (db.isOpen() && !db.inAction())
        db.rollback();
    FailureLog::swallowed(lcData(), where, error);
    if (error.kind() == db::FailureKind::Busy)
        return;
    // While a file is being opened nothing was saved: the opening works
    // the balances out by itself.
    const QString kept = localizations::getlocalstring(
        OpenCompany::instance().openingUnderWay()
            ? QStringLiteral("The balances worked out from the company file could not be stored in it. They are "
                             "worked out again when they are next needed.")
            : QStringLiteral("What was saved is kept: only the balances worked out from it could not be stored. They "
                             "are worked out again when they are next needed."));
    const QString cause = FileFailureTexts::causeAndRemedy(error.kind());
    Ui::service().message(text, cause.isEmpty() ? kept : kept + QLatin1Char(' ') + cause);
}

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
    // Its own commits are a store the program makes by itself; as part of
    // a caller's action the failure is that action's, and shown.
    if (commitEach_)
        dropOwnStore(db(), "BalanceCache::DirectSink");
    else
        OpenCompany::instance().DisplayDatabaseError(true);
}

bool DirectSink::admit() {
    if (failed_ || skipping_)
        return false;
    // Figures computed from a damaged file are never stored over the ones it
    // still holds, and a read-only file is not written at all.
    if (!OpenCompany::instance().storesAllowed(db())) {
        skipping_ = true;
        return false;
    }
    // A transaction this sink did not begin belongs to an action still under
    // way; its rows may yet be undone.
    if (commitEach_ && !pending_ && db().inTransaction()) {
        skipping_ = true;
        return false;
    }
    return true;
}

DirectSink::Stored& DirectSink::stored(qint64 accountID) {
    for (Stored& s : written_)
        if (s.accountID == accountID)
            return s;
    written_.push_back({accountID, false, false});
    return written_.back();
}

void DirectSink::yearStarts(qint64 accountID, const QString& text) {
    if (!admit())
        return;
    try {
        writeYearStarts(db(), accountID, text);
        pending_ = true;
        stored(accountID).yearStarts = true;
    } catch (const db::DatabaseError&) {
        fail();
    }
}

void DirectSink::currentBalance(qint64 accountID, double value) {
    if (!admit())
        return;
    try {
        writeCurrent(db(), accountID, value);
        pending_ = true;
        stored(accountID).currentBalance = true;
    } catch (const db::DatabaseError&) {
        fail();
    }
}

void DirectSink::computationFailed(qint64 accountID) {
    if (!unread_.contains(accountID))
        unread_.append(accountID);
}

bool DirectSink::commit() {
    pending_ = false;
    QVector<qint64> whole;
    for (const Stored& s : written_)
        if (s.yearStarts && s.currentBalance && !unread_.contains(s.accountID))
            whole.append(s.accountID);
    try {
        BalancesPending::Settle(db(), whole);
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
    skipping_ = false;
    if (commitEach_ && pending_ && !failed_)
        commit();
}

void DirectSink::reset() {
    failed_ = false;
    pending_ = false;
    skipping_ = false;
    written_.clear();
    unread_.clear();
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

void CollectingSink::computationFailed(qint64) { failed_ = true; }

std::vector<Write> CollectingSink::take() {
    std::vector<Write> out;
    out.swap(writes_);
    failed_ = false;
    return out;
}

namespace {

// Writes and commits the figures with the statements that go alongside them;
// the accounts written, or nothing when it failed (rolled back and shown).
std::vector<qint64> apply(db::Database& db, const Handover& handover, const std::vector<Write>& writes) {
    std::vector<qint64> written;
    for (const Write& w : writes)
        if (w.hasYearStarts || w.hasCurrentBalance)
            written.push_back(w.accountID);
    try {
        for (const Write& w : writes) {
            if (w.hasYearStarts)
                writeYearStarts(db, w.accountID, w.yearStarts);
            if (w.hasCurrentBalance)
                writeCurrent(db, w.accountID, w.currentBalance);
        }
        if (handover.alongside)
            handover.alongside(db, written);
    } catch (const db::DatabaseError&) {
        dropOwnStore(db, "BalanceCache::Store");
        return {};
    }
    if (!StoreAllowed() || !db.commit()) {
        dropOwnStore(db, "BalanceCache::Store");
        return {};
    }
    return written;
}

}  // namespace

Token TakeToken() { return Token{OpenCompany::instance().opening(), BalancesPending::LastGeneration()}; }

bool IsCurrent(const Token& token, qint64 accountID) {
    return token.opening != 0 && token.opening == OpenCompany::instance().opening() &&
           BalancesPending::Generation(accountID) <= token.asked;
}

void Store(Handover handover, QObject* context) {
    OpenCompany& app = OpenCompany::instance();
    if (handover.writes.empty() || !context || handover.token.opening == 0 ||
        handover.token.opening != app.opening())
        return;
    if (!app.storesAllowed(*app.OrdersDB))
        return;
    if (app.OrdersDB->inTransaction()) {
        auto shared = std::make_shared<Handover>(std::move(handover));
        QTimer::singleShot(100, context, [shared, context] { Store(std::move(*shared), context); });
        return;
    }
    std::vector<Write> current;
    for (Write& w : handover.writes)
        if (IsCurrent(handover.token, w.accountID) && (!handover.wanted || handover.wanted(w.accountID)))
            current.push_back(std::move(w));
    if (current.empty())
        return;
    const std::vector<qint64> written = apply(*app.OrdersDB, handover, current);
    if (!written.empty() && handover.stored)
        handover.stored(written);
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
