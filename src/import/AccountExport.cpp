#include "import/AccountExport.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/UserLocale.h"
#include "base/localizations.h"
#include "data/AccountBalances.h"
#include "data/LedgerDates.h"
#include "data/PayeeInfo.h"
#include "db/Database.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/ModDataDoers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

namespace AccountExport {

namespace {

QString tr(const char* text) {
    return localizations::getlocalstring(QString::fromUtf8(text));
}

QString money(double value) {
    return Formatters::formatmoney(ModDataDoers::cstb(value), false, false, QString());
}

// The seam's progress window for a long export: shown from the 2,000th row,
// updated every 1,000, hidden at the end.
class Progress {
public:
    ~Progress() {
        if (shown_) Ui::service().hideProgress();
    }
    void advance() {
        if (++rows_ < 2000 || rows_ % 1000 != 0) return;
        shown_ = true;
        Ui::service().showProgress(tr("Export"), tr("Exporting:") + QStringLiteral(" ") + QString::number(rows_));
    }

private:
    qint64 rows_ = 0;
    bool shown_ = false;
};

QString field(const QString& text) {
    static const QRegularExpression needsQuotes(QStringLiteral("[\t\"\r\n]"));
    if (!text.contains(needsQuotes)) return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

QString exportText(qint64 accountID, const QString& fromText, const QString& toText) {
    QDateTime start, end;
    const bool hasStart = ModDataDoers::parsedateb(fromText, start, false) && start.isValid();
    const bool hasEnd = ModDataDoers::parsedateb(toText, end, false) && end.isValid();

    QString sql = QStringLiteral(
        "SELECT ID, DateCreated, Payee, Memo FROM Transactions "
        "WHERE (AccountTo = ? OR AccountFrom = ?)");
    QVariantList params{accountID, accountID};
    if (hasStart) {
        sql += QStringLiteral(" AND datetime(DateCreated) >= ?");
        params << LedgerDates::toSqlDateTime(start);
    }
    if (hasEnd) {
        // The end day counts whole: a row stored late that day is inside.
        sql += QStringLiteral(" AND datetime(DateCreated) < ?");
        params << LedgerDates::toSqlDateTime(LedgerDates::startOfDay(end.date().addDays(1)));
    }
    sql += QStringLiteral(" ORDER BY DateCreated, ID");

    const QString tab = QStringLiteral("\t"), cr = QStringLiteral("\r");
    QString text = field(tr("Date")) + tab + field(tr("Payee")) + tab + field(tr("Account")) + tab +
                   field(tr("Amount")) + tab + field(tr("Memo")) + cr;
    double total = 0;
    QHash<qint64, QString> payees;
    // The system's short date ("1/5/24" in the US).
    const QLocale locale = UserLocale::get();
    db::Database& db = OpenCompany::instance().db();
    // Look-ups deeper down may answer a plain value when their read fails;
    // the watch sees the file that could not be read behind them.
    const db::ReadWatch watch(db);
    auto rows = db.prepare(sql);
    rows.bindAll(params);
    Progress progress;
    while (rows.step()) {
        progress.advance();
        bool include = true;
        QString account;
        const double value = AccountBalances::ValueForAccount(rows.intValue(0), accountID, include, account);
        if (!include) continue;
        const qint64 payeeID = rows.intValue(2);
        auto payee = payees.constFind(payeeID);
        if (payee == payees.constEnd())
            payee = payees.insert(payeeID, payeeID > 0 ? PayeeInfo::ReadName(db, payeeID) : QString());
        text += field(locale.toString(DateHelper::fromSqlText(rows.textValue(1)).date(), QLocale::ShortFormat)) +
                tab + field(*payee) + tab + field(account) + tab + field(money(value)) + tab +
                field(rows.textValue(3)) + cr;
        total += value;
    }
    if (watch.failed()) throw db.lastError();
    text += cr + tab + tab + field(tr("Total")) + tab + field(money(total));
    return text;
}

bool writeText(const QString& path, const QString& text, QString& error) {
    // Written over, the open company's file would be gone from under its
    // connection.
    if (OpenCompany::instance().isCompanyFile(path)) {
        error = tr("The company file that is open can't be replaced.");
        return false;
    }
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool exporttotext(qint64 accountID, const QString& path, const QString& fromText, const QString& toText) {
    QString text;
    try {
        text = exportText(accountID, fromText, toText);
    } catch (const db::DatabaseError& e) {
        // Part of the account is not the account: no file is written (one
        // already there stays as it was), and the user is told why once.
        FailureLog::swallowed(lcData(), "AccountExport::exporttotext", e);
        OpenCompany::instance().tellCommandStopped(
            tr("The account was not exported: no file was written."));
        return false;
    }
    QString error;
    if (writeText(path, text, error)) return true;
    Ui::service().message(tr("The file could not be written."), error);
    return false;
}

}  // namespace AccountExport
