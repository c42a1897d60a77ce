/*
 * Builds the version texts and web addresses that the version windows show. A version containing
 * the nightly mark is treated apart: its identifier goes into the nightly page's query, and the
 * about line shows it as it stands. The functions keep no state, and the pages all take their base
 * from AppInfo::siteUrl.
 */
#include "app/VersionPages.h"

#include "base/AppInfo.h"

#include <QSysInfo>
#include <QUrlQuery>

#ifndef TALLYMOOR_LONG_VERSION_TEXT
#define TALLYMOOR_LONG_VERSION_TEXT ""
#endif

namespace VersionPages {

namespace {
const QLatin1String kNightlyMark("nb");
}

QString longVersion() {
    const QString built = QString::fromUtf8(TALLYMOOR_LONG_VERSION_TEXT);
    // A build given no long text falls back to the short version.
    return built.isEmpty() ? AppInfo::shortVersion() : built;
}

QUrl downloadUrl() { return QUrl(AppInfo::siteUrl(QStringLiteral("software/download/tallymoor.dmg"))); }

QString nightlyBuildId(const QString& longVersion) {
    const qsizetype first = longVersion.indexOf(kNightlyMark, 0, Qt::CaseInsensitive);
    if (first < 0)
        return {};
    const qsizetype start = first + kNightlyMark.size();
    const qsizetype next = longVersion.indexOf(kNightlyMark, start, Qt::CaseInsensitive);
    // A length of -1 takes the rest. For "4.2nb17nb3" the identifier starts at 5 and the next mark
    // is at 7, which gives "17".
    return longVersion.mid(start, next < 0 ? -1 : next - start);
}

QUrl nightlyPageUrl(const QString& longVersion) {
    QUrl url(AppInfo::siteUrl(QStringLiteral("tallymoor/nightly.php")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("moreinfo"), QStringLiteral("NA"));
    const QString id = nightlyBuildId(longVersion);
    // A null value would drop the "=" of an empty identifier.
    query.addQueryItem(QStringLiteral("dlid"), id.isNull() ? QStringLiteral("") : id);
    // For "4.2nb17" the query is "moreinfo=NA&dlid=17".
    url.setQuery(query);
    return url;
}

QUrl homePageUrl() { return QUrl(AppInfo::siteUrl(QString())); }

// This is the word size the program was built for, so a 32-bit build says "32-bit" on a 64-bit
// system too.
QString wordSizeText() { return QStringLiteral("%1-bit").arg(QSysInfo::WordSize); }

QString aboutVersionLine(const QString& shortVersion) {
    if (shortVersion.contains(kNightlyMark, Qt::CaseInsensitive))
        return shortVersion;
    return QStringLiteral("version ") + shortVersion + QStringLiteral(" (") + wordSizeText() + QLatin1Char(')');
}

QString aboutBuildLine(int build) {
    return QLatin1Char('\r') + QStringLiteral("Build ") + QString::number(build) + QStringLiteral(" (") +
           wordSizeText() + QLatin1Char(')');
}

}  // namespace VersionPages
