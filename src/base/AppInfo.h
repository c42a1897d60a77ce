#pragma once

#include <QString>

// The running version and the maker's web site.
namespace AppInfo {

inline constexpr int MajorVersion = 4;
inline constexpr int MinorVersion = 1;
inline constexpr int BugVersion = 1;
inline constexpr int NonReleaseVersion = 2182;
QString shortVersion();  // "4.1.1"

// A page on the maker's web site; the base address is a preference
// (AppServices::SiteBaseAddress) with an HTTPS default.
QString siteUrl(const QString& path);

// The Transactions columns without ImageData; ExchangeRate stands twice.
extern const QString TransactionFieldsWithoutImage;

}  // namespace AppInfo
