/*
 * Supplies the version text, web addresses built on a configurable base, and a column list for
 * transaction queries.
 */
#include "base/AppInfo.h"

#include "base/AppServices.h"

namespace AppInfo {

const QString TransactionFieldsWithoutImage = QStringLiteral(
    "FiscalYear, ExchangeRate, ID, TransactionAttachedTo, AccountFrom, AccountTo, Payee, DateCreated, Amount, "
    "ExchangeRate, Currency, Reconciled, CheckNumber, Memo, PaymentMethod, BrannoscopeID, BrannoscopeType, "
    "ExtraNotes");

QString shortVersion() {
    return QStringLiteral("%1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion);
}

// The path is appended as it stands, so it should not begin with a slash: a base ending in "com"
// and "help" give "com/help".
QString siteUrl(const QString& path) {
    const auto& services = AppServices::instance();
    QString base = services.SiteBaseAddress ? services.SiteBaseAddress() : QString();
    if (base.isEmpty()) base = QStringLiteral("https://www.corvanesoftware.com/");
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return base + path;
}

}  // namespace AppInfo
