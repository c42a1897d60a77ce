/*
 * Asks the maker's site for a newer version and turns its reply into an outcome to show.
 * checkforupdates hands the request to a replaceable sender; read interprets a reply on its own,
 * without touching the network. The caller's wantAlert flag decides whether a failed check or an
 * up-to-date answer is reported or passes silently.
 */
#include "mainwindow/UpdateCheck.h"

#include "base/OpenCompany.h"
#include "base/RunState.h"
#include "base/AppInfo.h"
#include "base/localizations.h"
#include "mainwindow/MainWindowSeams.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace Globals {
bool WantToAlertAfterUpdateCheck = false;
}

namespace UpdateCheck {

QUrl requestUrl() {
    QUrl url(AppInfo::siteUrl(QStringLiteral("tyupdate.php")));
    QUrlQuery query;
    // The maker's script tells editions apart by this value; it expects the
    // one the program has always sent.
    query.addQueryItem(QStringLiteral("os"), QStringLiteral("Mac"));
    query.addQueryItem(QStringLiteral("myvn"), MainWindowSeams::shortVersion());
    url.setQuery(query);
    return url;
}

QUrl releaseNotesUrl() {
    QUrl url(AppInfo::siteUrl(QStringLiteral("tyupdate.php")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("myvn"), MainWindowSeams::shortVersion());
    query.addQueryItem(QStringLiteral("viewstyle"), QStringLiteral("1"));
    url.setQuery(query);
    return url;
}

// Accepts one to four groups of one to four digits: "2.10.3" passes, "2.1b" and "2." do not.
bool isPlainVersion(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,4}(\\.\\d{1,4}){0,3}$"));
    return pattern.match(text).hasMatch();
}

namespace {

// Uses up the request for an alert, so one request leads to one failure message at most.
Outcome failed(bool& wantAlert) {
    Outcome out;
    if (wantAlert)
        out.kind = Outcome::CheckFailed;
    wantAlert = false;
    return out;
}

QString majorPart(const QString& version) { return version.section(QLatin1Char('.'), 0, 0); }

}  // namespace

Outcome read(const Reply& reply, const QString& runningVersion, bool& wantAlert) {
    if (reply.networkError || reply.httpStatus < 200 || reply.httpStatus > 299)
        return failed(wantAlert);
    const QString content = reply.content.trimmed();
    if (content.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        Outcome out;
        if (wantAlert)
            out.kind = Outcome::UpToDate;
        wantAlert = false;
        return out;
    }
    // Beta builds announce no update.
    if (runningVersion.contains(QLatin1Char('b'), Qt::CaseInsensitive))
        return {};
    // The version stands inside an HTML comment. For "<!-- 3.1 -->", open is 0 and close is 9, so
    // five characters from position 4 are taken and trimmed to "3.1".
    const qsizetype open = content.indexOf(QLatin1String("<!--"));
    const qsizetype close = open < 0 ? -1 : content.indexOf(QLatin1String("-->"), open + 4);
    if (open < 0 || close < 0)
        return failed(wantAlert);
    const QString offered = content.mid(open + 4, close - open - 4).trimmed();
    // The text goes into the announcement's label, so anything but a plain version counts as a
    // failed check.
    if (!isPlainVersion(offered))
        return failed(wantAlert);
    if (offered.compare(runningVersion, Qt::CaseInsensitive) == 0)
        return {};
    Outcome out;
    out.kind = Outcome::Announce;
    out.announcement.version = offered;
    out.announcement.label = localizations::getlocalstring(QStringLiteral("Tallymoor")) + QLatin1Char(' ') + offered;
    // From 2.9 to 3.0 the first parts differ and this is true; from 2.9 to 2.10 it is false.
    out.announcement.newMajor = majorPart(offered) != majorPart(runningVersion);
    out.announcement.releaseNotes = releaseNotesUrl();
    return out;
}

}  // namespace UpdateCheck

namespace Globals {

void checkforupdates() {
    // Store builds leave before any request is made.
    if (RunState::instance().APPSTOREBUILD)
        return;
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0000608"));
    if (auto& send = MainWindowSeams::seams().SendUpdateRequest)
        send(UpdateCheck::requestUrl());
}

}  // namespace Globals
