#include "import/AccountExport.h"

#include "base/BackgroundJob.h"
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

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

#include <atomic>
#include <vector>

namespace AccountExport {

namespace {

QString tr(const char* text) {
    return localizations::getlocalstring(QString::fromUtf8(text));
}

QString money(double value) {
    return Formatters::formatmoney(ModDataDoers::cstb(value), false, false, QString());
}

std::function<void()>& beforeRowsAreRead() {
    static std::function<void()> hook;
    return hook;
}

QString field(const QString& text) {
    static const QRegularExpression needsQuotes(QStringLiteral("[\t\"\r\n]"));
    if (!text.contains(needsQuotes)) return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

QString exportText(qint64 accountID, const QString& fromText, const QString& toText) {
    return *exportText(OpenCompany::instance().db(), accountID, fromText, toText, {});
}

std::optional<QString> exportText(db::Database& db, qint64 accountID, const QString& fromText,
                                  const QString& toText,
                                  const std::function<bool(qint64 done, qint64 total)>& moved) {
    QDateTime start, end;
    const bool hasStart = ModDataDoers::parsedateb(fromText, start, false) && start.isValid();
    const bool hasEnd = ModDataDoers::parsedateb(toText, end, false) && end.isValid();

    QString where = QStringLiteral(" FROM Transactions WHERE (AccountTo = ? OR AccountFrom = ?)");
    QVariantList params{accountID, accountID};
    if (hasStart) {
        where += QStringLiteral(" AND datetime(DateCreated) >= ?");
        params << LedgerDates::toSqlDateTime(start);
    }
    if (hasEnd) {
        // The end day counts whole: a row stored late that day is inside.
        where += QStringLiteral(" AND datetime(DateCreated) < ?");
        params << LedgerDates::toSqlDateTime(LedgerDates::startOfDay(end.date().addDays(1)));
    }

    const QString tab = QStringLiteral("\t"), cr = QStringLiteral("\r");
    QString text = field(tr("Date")) + tab + field(tr("Payee")) + tab + field(tr("Account")) + tab +
                   field(tr("Amount")) + tab + field(tr("Memo")) + cr;
    double total = 0;
    QHash<qint64, QString> payees;
    // The system's short date ("1/5/24" in the US).
    const QLocale locale = UserLocale::get();
    // Look-ups deeper down may answer a plain value when their read fails;
    // the watch sees the file that could not be read behind them.
    const db::ReadWatch watch(db);
    qint64 done = 0, rowsThere = 0;
    bool stopped = false;
    const auto goOn = [&] {
        stopped = stopped || (moved && !moved(done, rowsThere));
        return !stopped;
    };
    try {
        // The rows are sorted before the first comes: Cancel is heard
        // while they are.
        const std::optional<db::InterruptCheck> stop =
            moved ? std::make_optional<db::InterruptCheck>(db, [&goOn] { return !goOn(); }) : std::nullopt;
        if (moved) {
            auto count = db.prepare(QStringLiteral("SELECT COUNT(*)") + where);
            count.bindAll(params);
            if (count.step())
                rowsThere = count.intValue(0);
            if (!goOn())
                return std::nullopt;
        }
        if (beforeRowsAreRead())
            beforeRowsAreRead()();
        auto rows = db.prepare(QStringLiteral("SELECT ID, DateCreated, Payee, Memo") + where +
                               QStringLiteral(" ORDER BY DateCreated, ID"));
        rows.bindAll(params);
        while (rows.step()) {
            ++done;
            if (!goOn())
                return std::nullopt;
            bool include = true;
            QString account;
            const double value = AccountBalances::ValueForAccount(db, rows.intValue(0), accountID, include, account);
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
    } catch (const db::DatabaseError&) {
        if (!stopped)
            throw;
        // Stopped in the middle of a statement: that is the Cancel.
        db.clearError();
        return std::nullopt;
    }
    if (watch.failed()) throw db.lastError();
    text += cr + tab + tab + field(tr("Total")) + tab + field(money(total));
    return text;
}

namespace {

// The text as UTF-8 beside the target, moved into place unless
// `keepGoing` (when given) answers false before: then nothing is left.
bool saveText(const QString& path, const QString& text, QString& error, const std::function<bool()>& keepGoing) {
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (keepGoing && !keepGoing()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

bool writeText(const QString& path, const QString& text, QString& error) {
    // Written over, the open company's file would be gone from under its
    // connection.
    if (OpenCompany::instance().isCompanyFile(path)) {
        error = tr("The company file that is open can't be replaced.");
        return false;
    }
    return saveText(path, text, error, {});
}

bool exporttotext(qint64 accountID, const QString& path, const QString& fromText, const QString& toText) {
    // Written over, the open company's file would be gone from under its
    // connection: refused before anything is read.
    if (OpenCompany::instance().isCompanyFile(path)) {
        Ui::service().message(tr("The file could not be written."),
                              tr("The company file that is open can't be replaced."));
        return false;
    }
    struct Exported {
        bool written = false;
        bool stopped = false;
        std::optional<db::DatabaseError> unread;
        QString error;
    };
    // The busiest account's rows take seconds to read and sort: they are
    // read aside, the window taking its events and moving by the clock
    // meanwhile, and Cancel leaves no file.
    std::atomic<qint64> done{0}, total{0};
    std::atomic<bool> cancel{false};
    Ui::WaitingAfterAMoment window(tr("Exporting..."), Ui::Waiting::Cancel::Offered);
    QElapsedTimer since;
    since.start();
    const auto turn = [&] {
        if (!window.shown() && since.elapsed() < Ui::WaitingAfterAMoment::kMomentMs)
            return;
        window.show();
        Ui::service().progressMoved(done.load(), total.load());
        if (window.cancelled())
            cancel = true;
    };
    const std::vector<Exported> results = BackgroundJob::runSideBySide<Exported>(
        {[&](BackgroundJob::Context& ctx) {
            Exported out;
            const auto goOn = [&] { return !cancel.load() && !ctx.cancelled(); };
            std::optional<QString> text;
            try {
                text = exportText(ctx.db(), accountID, fromText, toText, [&](qint64 rows, qint64 of) {
                    done = rows;
                    total = of;
                    return goOn();
                });
            } catch (const db::DatabaseError& e) {
                out.unread = e;
                return out;
            }
            if (!text) {
                out.stopped = true;
                return out;
            }
            out.written = saveText(path, *text, out.error, goOn);
            out.stopped = !out.written && out.error.isEmpty();
            return out;
        }},
        turn);
    const Exported result = results.empty() ? Exported{} : results.front();
    if (result.written) return true;
    if (result.stopped) return false;
    if (result.unread) {
        // Part of the account is not the account: no file is written (one
        // already there stays as it was), and the user is told why once.
        FailureLog::swallowed(lcData(), "AccountExport::exporttotext", *result.unread);
        // The reading thread's report of what it could not read waits in
        // the queue: taken now, it is told in this one message.
        if (QCoreApplication* app = QCoreApplication::instance())
            QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
        OpenCompany::instance().tellCommandStopped(
            tr("The account was not exported: no file was written."));
        return false;
    }
    Ui::service().message(tr("The file could not be written."), result.error);
    return false;
}

void SetBeforeRowsAreRead(std::function<void()> hook) { beforeRowsAreRead() = std::move(hook); }

}  // namespace AccountExport
