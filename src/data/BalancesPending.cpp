#include "data/BalancesPending.h"

#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/AccountBalances.h"
#include "data/BalanceCache.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"
#include "db/Database.h"

#include <QVector>

namespace BalancesPending {

const QString kSettingName = QStringLiteral("BALANCESPENDING");

void Mark(db::Database& db) { Globals::WriteCompanySetting(db, kSettingName, true); }

void Clear(db::Database& db) { Globals::WriteCompanySetting(db, kSettingName, false); }

bool IsMarked() {
    return Globals::GetCompanySetting(kSettingName, QStringLiteral("boolean"), -1).toBool();
}

bool RecomputeAll() {
    db::Database& db = OpenCompany::instance().db();
    QVector<qint64> ids;
    try {
        auto st = db.prepare(QStringLiteral("SELECT ID FROM Dorivori ORDER BY ID"));
        while (st.step())
            ids.append(st.intValue(0));
    } catch (const db::DatabaseError&) {
        LedgerAction::Fail();
        return false;
    }
    // Every account, Income and Expense included: the workers store their
    // year starts and current balance too. The writes stay pending so that
    // the cleared mark is committed with them, never before.
    BalanceCache::DirectSink sink(db, /*commitEach=*/false);
    for (const qint64 id : ids) {
        AccountBalances::CalculateMyBalance(db, sink, id, 0, QDateTime(), QDateTime(), QDateTime(), false, QString(),
                                            -2);
        if (sink.failed())
            return false;  // rolled back and shown by the sink
    }
    return LedgerAction::Run([](db::Database& conn) {
        Clear(conn);
        return true;
    });
}

bool RecomputeIfMarked() {
    if (!OpenCompany::instance().hasOpenCompany() || !IsMarked())
        return true;
    UiService& ui = Ui::service();
    ui.showProgress(QString(), localizations::getlocalstring(QStringLiteral("Updating account balances...")));
    // The progress window goes away even when the recomputation fails.
    struct HideProgress {
        UiService& ui;
        ~HideProgress() { ui.hideProgress(); }
    } hide{ui};
    return RecomputeAll();
}

}  // namespace BalancesPending
