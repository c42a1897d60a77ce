#include "data/BalancesPending.h"

#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/AccountBalances.h"
#include "data/AccountType.h"
#include "data/BalanceCache.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"
#include "data/LedgerMoney.h"
#include "db/Database.h"
#include "format/ModCurrency.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <map>
#include <utility>

namespace BalancesPending {

const QString kSettingName = QStringLiteral("BALANCESPENDING");
const QString kAccountsSettingName = QStringLiteral("BALANCESPENDINGACCOUNTS");

namespace {

// Main thread only, as every write is.
std::map<qint64, quint64> g_generations;
quint64 g_lastGeneration = 0;
MarkUndo* g_undo = nullptr;

QString listText(const QVector<qint64>& accounts) {
    QStringList parts;
    parts.reserve(accounts.size());
    for (const qint64 id : accounts)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

void writeList(db::Database& db, const QVector<qint64>& accounts) {
    Globals::WriteCompanySetting(db, kAccountsSettingName, listText(accounts));
}

}  // namespace

std::optional<QVector<qint64>> MarkOpeningFieldsRecount() {
    static const QString kDoneName = QStringLiteral("OPENINGFIELDSCOUNTED");
    OpenCompany& company = OpenCompany::instance();
    if (!company.hasOpenCompany() || company.companyReadOnly() ||
        Globals::GetCompanySetting(kDoneName, QStringLiteral("boolean"), -1).toBool())
        return QVector<qint64>();
    QVector<qint64> accounts;
    const bool marked = LedgerAction::Run([&accounts](db::Database& db) {
        accounts.clear();
        for (const db::Row& r : db.query(QStringLiteral("SELECT ID, Type, StartDate, StartingBalance FROM Dorivori "
                                                        "WHERE StartDate IS NOT NULL OR StartingBalance <> 0"))) {
            const int type = r.value(QStringLiteral("Type")).toInt();
            const double opening = r.value(QStringLiteral("StartingBalance")).toDouble();
            const bool dated = !r.value(QStringLiteral("StartDate")).isNull() && !AccountTypes::isIncomeOrExpense(type);
            if (dated || AccountTypes::countedOpeningBalance(type, opening) != opening)
                accounts << r.value(QStringLiteral("ID")).toLongLong();
        }
        MarkAccounts(db, accounts);
        Globals::WriteCompanySetting(db, kDoneName, true);
        return true;
    });
    if (!marked)
        return std::nullopt;
    return accounts;
}

void Mark(db::Database& db) { Globals::WriteCompanySetting(db, kSettingName, true); }

QVector<qint64> MarkedAccounts(db::Database& db) {
    QVector<qint64> out;
    auto st = db.prepare(QStringLiteral("SELECT SettingStringValue FROM CompanySettings WHERE SettingName = ? LIMIT 1"));
    st.bindText(1, kAccountsSettingName);
    if (!st.step() || st.isNull(0))
        return out;
    QSet<qint64> seen;
    for (const QString& part : st.textValue(0).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok && !seen.contains(id)) {
            seen.insert(id);
            out.append(id);
        }
    }
    return out;
}

void MarkAccounts(db::Database& db, const QVector<qint64>& accounts) {
    if (accounts.isEmpty())
        return;
    for (const qint64 id : accounts) {
        quint64& number = g_generations[id];
        if (g_undo)
            g_undo->replaced_.append({id, number});
        number = ++g_lastGeneration;
    }
    // Accounts already listed cost no write: a burst of actions on one
    // account writes the list once.
    QVector<qint64> listed = MarkedAccounts(db);
    QSet<qint64> known(listed.cbegin(), listed.cend());
    const qsizetype before = listed.size();
    for (const qint64 id : accounts)
        if (!known.contains(id)) {
            known.insert(id);
            listed.append(id);
        }
    if (listed.size() != before)
        writeList(db, listed);
}

void Settle(db::Database& db, const QVector<qint64>& accounts) {
    if (accounts.isEmpty())
        return;
    QVector<qint64> listed = MarkedAccounts(db);
    const qsizetype before = listed.size();
    const QSet<qint64> settled(accounts.cbegin(), accounts.cend());
    listed.erase(std::remove_if(listed.begin(), listed.end(), [&](qint64 id) { return settled.contains(id); }),
                 listed.end());
    if (listed.size() != before)
        writeList(db, listed);
}

void Clear(db::Database& db) {
    Globals::WriteCompanySetting(db, kSettingName, false);
    if (!MarkedAccounts(db).isEmpty())
        writeList(db, {});
}

quint64 Generation(qint64 account) {
    const auto it = g_generations.find(account);
    return it == g_generations.end() ? 0 : it->second;
}

quint64 LastGeneration() { return g_lastGeneration; }

MarkUndo::MarkUndo() : outer_(std::exchange(g_undo, this)) {}

MarkUndo::~MarkUndo() {
    g_undo = outer_;
    if (!kept_)
        undo();
    else if (outer_)
        outer_->replaced_ += replaced_;  // within a larger action they stand or fall with it
}

void MarkUndo::undo() {
    // Latest first, so an account marked twice gets its first number back.
    // The highest number handed out stays: a later one must still be new.
    for (auto it = replaced_.crbegin(); it != replaced_.crend(); ++it) {
        if (it->second == 0)
            g_generations.erase(it->first);
        else
            g_generations[it->first] = it->second;
    }
    replaced_.clear();
}

void MarkUndo::keep() { kept_ = true; }

bool IsMarked() {
    if (!OpenCompany::instance().hasOpenCompany())
        return false;
    if (Globals::GetCompanySetting(kSettingName, QStringLiteral("boolean"), -1).toBool())
        return true;
    try {
        return !MarkedAccounts(OpenCompany::instance().db()).isEmpty();
    } catch (const db::DatabaseError&) {
        return false;
    }
}

bool IsMarked(db::Database& db, qint64 account) {
    auto st = db.prepare(QStringLiteral("SELECT SettingName, SettingBooleanValue, SettingStringValue "
                                        "FROM CompanySettings WHERE SettingName = ? OR SettingName = ?"));
    st.bindText(1, kSettingName);
    st.bindText(2, kAccountsSettingName);
    const QString id = QString::number(account);
    while (st.step()) {
        if (st.textValue(0) == kSettingName) {
            if (!st.isNull(1) && st.intValue(1) != 0)
                return true;
        } else if (!st.isNull(2)) {
            for (const QString& part : st.textValue(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (part.trimmed() == id)
                    return true;
        }
    }
    return false;
}

namespace {

// Recomputes the accounts (every one when `every`) and settles them in one
// commit with the recomputed figures.
bool recompute(bool every, QVector<qint64> ids) {
    db::Database& db = OpenCompany::instance().db();
    try {
        if (every) {
            ids.clear();
            auto st = db.prepare(QStringLiteral("SELECT ID FROM Dorivori ORDER BY ID"));
            while (st.step())
                ids.append(st.intValue(0));
        }
    } catch (const db::DatabaseError&) {
        LedgerAction::Fail();
        return false;
    }
    // Every account, Income and Expense included: the workers store their
    // year starts and current balance too. The writes stay pending so that
    // the cleared mark is committed with them, never before. An account
    // removed since it was listed has nothing to recompute.
    //
    // Under a waiting window (an opening's), the window is told after each
    // account how many are done and takes its events there: one account's
    // rows a pass, never every account's in one.
    BalanceCache::DirectSink sink(db, /*commitEach=*/false);
    const bool waiting = Ui::Waiting::up();
    qsizetype done = 0;
    for (const qint64 id : ids) {
        AccountBalances::CalculateMyBalance(db, sink, id, 0, QDateTime(), QDateTime(), QDateTime(), false, QString(),
                                            -2);
        if (sink.failed())
            return false;  // rolled back and shown by the sink
        if (waiting)
            Ui::service().progressMoved(++done, ids.size());
    }
    if (!BalanceCache::StoreAllowed()) {
        LedgerAction::Fail();
        return false;
    }
    // An account whose rows could not be read keeps its place on the list;
    // the failure is shown once the others are stored.
    const QVector<qint64>& unread = sink.unread();
    QVector<qint64> recomputed;
    for (const qint64 id : ids)
        if (!unread.contains(id))
            recomputed.append(id);
    const bool committed = LedgerAction::Run([&](db::Database& conn) {
        if (every) {
            Clear(conn);
            MarkAccounts(conn, unread);
        } else {
            Settle(conn, recomputed);
        }
        return true;
    });
    if (committed && !unread.isEmpty()) {
        OpenCompany::instance().DisplayDatabaseError(false);
        return false;
    }
    return committed;
}

}  // namespace

bool RecomputeAll() { return recompute(true, {}); }

bool RecomputeAccounts(const QVector<qint64>& accounts) { return recompute(false, accounts); }

bool RecomputeIfMarked(QVector<qint64>* later) {
    if (!OpenCompany::instance().hasOpenCompany())
        return true;
    const bool whole = Globals::GetCompanySetting(kSettingName, QStringLiteral("boolean"), -1).toBool();
    QVector<qint64> accounts;
    try {
        accounts = MarkedAccounts(OpenCompany::instance().db());
    } catch (const db::DatabaseError&) {
        accounts.clear();  // a file without the list has nothing listed
    }
    if (whole && later)
        later->clear();  // recomputed here with every other account
    if (later && !whole)
        accounts.erase(std::remove_if(accounts.begin(), accounts.end(),
                                      [later](qint64 id) { return later->contains(id); }),
                       accounts.end());
    if (!whole && accounts.isEmpty())
        return true;
    // The progress window goes away even when the recomputation fails.
    const Ui::Waiting window(localizations::getlocalstring(QStringLiteral("Updating account balances...")));
    return whole ? RecomputeAll() : RecomputeAccounts(accounts);
}

}  // namespace BalancesPending
