#pragma once

#include <QString>
#include <QUrl>

// The texts and web pages of the version windows: the new-version window,
// the nightly-build notice and the about window. Every page is on the
// maker's web site (HTTPS by default) with its query encoded.
namespace VersionPages {

// App.LongVersion: the short version, unless the build was given a long one
// (a nightly build: version, "nb", its identifier on the web site).
QString longVersion();

// The installer offered by the new-version window.
QUrl downloadUrl();
// The build identifier of a nightly build: the text after the first "nb" up
// to the next "nb" or the end.
QString nightlyBuildId(const QString& longVersion);
QUrl nightlyPageUrl(const QString& longVersion);
QUrl homePageUrl();

// "64-bit" on a 64-bit build.
QString wordSizeText();
// The about window's lines: "version 4.1.1 (64-bit)", or a nightly's short
// version unchanged; and CR + "Build 2182 (64-bit)".
QString aboutVersionLine(const QString& shortVersion);
QString aboutBuildLine(int build);

}  // namespace VersionPages
