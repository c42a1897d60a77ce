/*
 * Finds the accounts, people and transactions that carry a companion identifier, and sends import
 * requests over a single shared link. The lookups query the open company's database, and on an
 * exception they log it and return a fallback value, so callers get no error. Starting an import
 * goes from the sync settings to a request text, then to the link held by MyIPC, which is reused
 * while connected and otherwise rebuilt by the installed factory. That factory has to be set
 * before the first request, or the request is dropped without a message.
 */
#include "import/CompanionLookups.h"

#include "base/AppServices.h"
#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "data/AccountInfo.h"
#include "data/AccountType.h"
#include "data/CompanySettings.h"
#include "db/Database.h"

namespace Globals {

namespace {

// The first row's first column as an ID; -1 when there is no row.
qint64 firstId(const QString& sql, const QString& id) {
    // A NULL ID counts as no row. The callers sort by ID, so when several records share an
    // identifier the lowest ID wins.
    const QVariant found = OpenCompany::instance().db().scalar(sql, {id});
    return found.isValid() && !found.isNull() ? found.toLongLong() : -1;
}

int typeOf(qint64 account) {
    AccountInfo info;
    info.AccountNumber = account;
    return info.GetMyType();
}

// A stored value that is not a number reads as 0 through toLongLong, and 0 is itself a meaningful
// mode to the callers below.
qint64 setting(const char* name, int defaultIndex) {
    return Globals::GetCompanySetting(QString::fromLatin1(name), QStringLiteral("number"), defaultIndex).toLongLong();
}

bool flag(const char* name) {
    return Globals::GetCompanySetting(QString::fromLatin1(name), QStringLiteral("boolean"), 9).toBool();
}

// The function-local static is built at its first use, so a factory can be installed without
// depending on the order in which globals are initialised.
CompanionLinkFactory& linkFactory() {
    static CompanionLinkFactory factory;
    return factory;
}

}  // namespace

qint64 GetAccountFromBrannoscopeDebtID(const QString& id) {
    // Without this test an empty identifier would match accounts whose BrannoscopeID is stored as
    // an empty text.
    if (id.isEmpty())
        return -1;
    try {
        return firstId(QStringLiteral("SELECT ID FROM Dorivori WHERE BrannoscopeID = ? ORDER BY ID"), id);
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "Globals::GetAccountFromBrannoscopeDebtID", e);
        return -1;
    }
}

qint64 GetPersonFromBrannoscopeIDAndABID(const QString& companionId, const QString& abId) {
    try {
        qint64 result = -1;
        if (!companionId.isEmpty())
            result = firstId(QStringLiteral("SELECT ID FROM People WHERE BrannoscopeID = ? ORDER BY ID"), companionId);
        // The address-book identifier is tried only after the companion identifier gave nothing.
        // When both are empty no query runs and the answer stays -1.
        if (result == -1 && !abId.isEmpty())
            result = firstId(QStringLiteral("SELECT ID FROM People WHERE AddressBookID = ? ORDER BY ID"), abId);
        return result;
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "Globals::GetPersonFromBrannoscopeIDAndABID", e);
        return -1;
    }
}

qint64 GetAccountFromDCIDandDCtype(const QString& itemId, const QString& typeId) {
    try {
        db::Database& db = OpenCompany::instance().db();
        if (!itemId.isEmpty()) {
            const auto rows = db.query(
                QStringLiteral("SELECT AccountTo, AccountFrom FROM Transactions WHERE BrannoscopeID = ? ORDER BY ID "
                               "LIMIT 1"),
                {itemId});
            if (!rows.empty()) {
                // The sides come in the order of the SELECT, so AccountTo wins when both are
                // Income accounts. A transaction with no Income side falls through to the type
                // lookup.
                for (const QVariant& side : rows.front().values) {
                    const qint64 account = side.toLongLong();
                    if (AccountTypes::is(typeOf(account), AccountType::Income))
                        return account;
                }
            }
        }
        if (!typeId.isEmpty()) {
            const qint64 account =
                firstId(QStringLiteral("SELECT ID FROM Dorivori WHERE BrannoscopeID = ? ORDER BY ID"), typeId);
            if (account != -1)
                return account;
        }
        return setting("BRNSYNCdefaultincome", 10);
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "Globals::GetAccountFromDCIDandDCtype", e);
        return 0;
    }
}

int getImportInfo(const QString& itemId) {
    try {
        const auto rows = OpenCompany::instance().db().query(
            QStringLiteral("SELECT AccountTo, AccountFrom, ID FROM Transactions WHERE BrannoscopeID = ? ORDER BY ID "
                           "LIMIT 1"),
            {itemId});
        if (rows.empty())
            return 1;
        // This test follows the empty-result test on purpose of order: "PY12" without a
        // transaction gives 1, and with one gives 0 whatever its accounts are.
        if (itemId.left(2).compare(QLatin1String("PY"), Qt::CaseInsensitive) == 0)
            return 0;
        for (int side = 0; side < 2; ++side)
            if (AccountTypes::is(typeOf(rows.front().values[side].toLongLong()), AccountType::DorivoriReceivable))
                return 2;
        return 0;
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "Globals::getImportInfo", e);
        // A failed lookup answers the same as an item that has no transaction.
        return 1;
    }
}

QString BrannoscopeImportRequest(qint64 mainMode) {
    switch (mainMode) {
    case 1:
        // With BRNSYNCdcmode at 0 the convert setting is not consulted; any other value lets
        // BRNSYNCdoconvertdebts choose between 04 and 03.
        if (setting("BRNSYNCdcmode", 11) == 0)
            return QStringLiteral("02-DEBTS");
        return flag("BRNSYNCdoconvertdebts") ? QStringLiteral("04-DEBTS") : QStringLiteral("03-DEBTS");
    case 2:
        return QStringLiteral("02-PAYMENTS");
    case 3:
        return flag("BRNSYNCdoconvertinvoices") ? QStringLiteral("04-INVOICES") : QStringLiteral("03-INVOICES");
    default:
        return QString();
    }
}

// Returns a reference to the holder itself, so ConnectedOrNewLink and resetCompanionLink can
// replace or clear the link in place.
std::shared_ptr<CompanionLink>& MyIPC() {
    static std::shared_ptr<CompanionLink> link;
    return link;
}

void setCompanionLinkFactory(CompanionLinkFactory factory) { linkFactory() = std::move(factory); }

bool hasCompanionLinkFactory() { return bool(linkFactory()); }

CompanionLink* ConnectedOrNewLink() {
    std::shared_ptr<CompanionLink>& link = MyIPC();
    if (link && link->IsConnected())
        return link.get();
    if (!linkFactory())
        return nullptr;
    // A link still connecting would send its kept request once it
    // connects; dropping it first means the request goes out once.
    if (link)
        link->abort();
    // The assignment releases the previous link. The raw pointer returned below stays owned by
    // MyIPC, so a caller must not delete it or keep it past the next replacement or reset.
    link = linkFactory()();
    return link.get();
}

void CompanionRequest(const QString& request) {
    if (CompanionLink* link = ConnectedOrNewLink())
        link->DoConnect(request, false);
}

void resetCompanionLink() {
    std::shared_ptr<CompanionLink>& link = MyIPC();
    // Aborting comes before the release because another holder of the shared pointer could keep
    // the link object alive after the reset.
    if (link)
        link->abort();
    link.reset();
}

void DoBrannoscopeImport(const QString& scope) {
    const qint64 mode = setting("BRNSYNCmainmode", 10);
    if (mode == 0) {
        if (auto& show = AppServices::instance().ShowCompanySettingsRow)
            show(4);
        return;
    }
    const QString request = BrannoscopeImportRequest(mode);
    CompanionLink* link = ConnectedOrNewLink();
    if (!link)
        return;
    // The flag has to be set before DoConnect, since a link that is already connected sends its
    // request at once.
    if (scope.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        link->DoNextAsAll = true;
    link->DoConnect(request, false);
}

}  // namespace Globals
