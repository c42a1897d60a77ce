/*
 * Reads and writes the check format of bank accounts, prepares new currency rows and typed rates,
 * and builds and judges the exchange rate request. A reply is parsed into a throwaway table, so
 * judging it leaves the caller's currency data alone; usable() and refusal() each parse it anew.
 * The number draw and the network sender are process-wide function objects handed out by
 * reference, so assigning to either changes later calls everywhere.
 */
#include "settings/CompanySettingsPages.h"

#include "base/AppInfo.h"
#include "base/FailureLog.h"
#include "base/localizations.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "data/LedgerAction.h"
#include "format/CurrencyTable.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"
#include "base/HTTPSocket.h"

#include <QRandomGenerator>
#include <QUrlQuery>

namespace CheckFormats {

QList<BankRow> bankAccounts() {
    QList<BankRow> rows;
    try {
        auto st = OpenCompany::instance().db().prepare(QStringLiteral(
            "SELECT Name, ID, CheckPrintFormat FROM Dorivori WHERE Type = ? ORDER BY Name COLLATE NOCASE"));
        st.bindInt(1, 0);
        while (st.step()) {
            BankRow row;
            row.name = st.textValue(QStringLiteral("Name"));
            row.id = st.intValue(QStringLiteral("ID"));
            // NULL reads as 0, as check printing reads it.
            row.format = int(st.intValue(QStringLiteral("CheckPrintFormat")));
            rows.append(row);
        }
    } catch (const db::DatabaseError& e) {
        // The error ends here in the log, so a caller cannot tell a failed read from a company
        // with few or no bank accounts.
        FailureLog::swallowed(lcData(), "CheckFormats::bankAccounts", e);
    }
    return rows;
}

bool SetCheckPrintFormat(qint64 accountId, int format) {
    return LedgerAction::Run([&](db::Database& db) {
        // The values bind in the order of the question marks: format first, then ID. An ID that
        // matches no account updates nothing and still returns true.
        db.execute(QStringLiteral("UPDATE Dorivori SET CheckPrintFormat = ? WHERE ID = ?"), {format, accountId});
        return true;
    });
}

}  // namespace CheckFormats

namespace CurrencyEdits {

std::function<int()>& drawCurrencyNumber() {
    // The upper bound is exclusive, so 999999 is the largest draw and every number has six digits.
    static std::function<int()> draw = [] { return int(QRandomGenerator::global()->bounded(100000, 1000000)); };
    return draw;
}

QString newCurrencyId(const QList<QStringList>& rows) {
    const auto taken = [&](const QString& id) {
        // value(0) yields an empty string for a row without cells, so such a row never matches a
        // drawn ID and never reads out of range.
        for (const QStringList& row : rows)
            if (row.value(0).compare(id, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // There is no limit on the attempts: a replacement draw must sooner or later give a free
    // number, or this never returns.
    for (;;) {
        const QString id = QString::number(drawCurrencyNumber()());
        if (!taken(id))
            return id;
    }
}

QStringList newCurrencyRow(const QString& id) {
    // The ID must stay in cell 0, where newCurrencyId() looks for numbers already in use.
    return {id, QStringLiteral("$"), QStringLiteral("USD"), ModDataDoers::FRMtostdblfromdouble(1), QStringLiteral("0"),
            QString(), QString()};
}

LocaleNumber::AmountReading typedRate(const QString& text) {
    return LocaleNumber::readInRange(text, CurrencyTable::kMinRate, CurrencyTable::kMaxRate);
}

void tellRateRefused(const LocaleNumber::AmountReading& reading, const QString& typed) {
    // Told once the field has let the focus go: a message box opened from
    // inside the focus change would take events meant for the window.
    Ui::tellLaterRefusal(LocaleNumber::refusalMessage(reading.problem, typed, CurrencyTable::kMinRate, CurrencyTable::kMaxRate),
                  LocaleNumber::rangeFieldTakes(localizations::getlocalstring(QStringLiteral("The exchange rate")),
                                                CurrencyTable::kMinRate, CurrencyTable::kMaxRate));
}

}  // namespace CurrencyEdits

namespace CurrencyService {

QUrl requestUrl(const QString& onlineTag) {
    QUrl url(AppInfo::siteUrl(QStringLiteral("currencies/index.php")));
    // The tag comes from the service's own list: every character that means
    // something in a query ("&", "=", "+", "#", a blank) travels encoded.
    QUrlQuery query;
    // Encoded by hand because QUrlQuery leaves a "+" as it is, and many servers read that as a
    // blank: "A+B" goes out as "A%2BB".
    query.addQueryItem(QStringLiteral("oid"), QString::fromLatin1(QUrl::toPercentEncoding(onlineTag)));
    url.setQuery(query);
    return url;
}

bool usable(const UpdateCheck::Reply& reply) {
    if (reply.networkError || reply.tooLarge || reply.httpStatus < 200 || reply.httpStatus >= 300)
        return false;
    // A page of the right status that lists no currency at all (a portal's
    // or proxy's HTML page) is no answer either.
    CurrencyTable probe;
    // The parser's result is not consulted here; a rate out of range is reported by refusal().
    probe.parsepageintocurrencies(reply.content);
    return !probe.onlinecurrencydata.isEmpty();
}

QString refusal(const UpdateCheck::Reply& reply) {
    if (reply.networkError || reply.tooLarge || reply.httpStatus < 200 || reply.httpStatus >= 300)
        return QString();
    CurrencyTable probe;
    if (probe.parsepageintocurrencies(reply.content))
        return QString();
    return localizations::getlocalstring(
        QStringLiteral("The exchange rates could not be updated: the reply holds a rate that is out of range."));
}

void sendOverNetwork(HTTPSocket& socket, const QUrl& url) {
    socket.GetLatest(url);
}

std::function<void(HTTPSocket& socket, const QUrl& url)>& send() {
    static std::function<void(HTTPSocket&, const QUrl&)> sender = sendOverNetwork;
    return sender;
}

}  // namespace CurrencyService
