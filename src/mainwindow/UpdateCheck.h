#pragma once

#include "base/HTTPSocket.h"

#include <QString>
#include <QUrl>

// The update check: the request the program sends and the reading of the
// reply. Replies come from outside and are read defensively: only a 2xx page
// saying "none" or carrying a plain version number between "<!--" and "-->"
// counts as an answer.
namespace Globals {
// Set by the Check For Updates command and never cleared: a reply saying no
// newer version exists is announced only while it is true.
extern bool WantToAlertAfterUpdateCheck;
}  // namespace Globals

namespace UpdateCheck {

// The maker's update script with os and the running version.
QUrl requestUrl();
// The release notes of the running version (whatever version is offered).
QUrl releaseNotesUrl();
// Digits separated by single dots, at most four parts of at most four
// digits: the only kind of text from the reply the program shows.
bool isPlainVersion(const QString& text);

// What the update window shows for an offered version.
struct Announcement {
    QString version;       // myupdateversion
    QString label;         // StaticText1, "Tallymoor 4.2" (plain text)
    bool newMajor = false;  // warningtext visible
    QUrl releaseNotes;      // loaded into the notes view
};

struct Outcome {
    enum Kind { Nothing, UpToDate, CheckFailed, Announce } kind = Nothing;
    Announcement announcement;
};

// Reads a reply for the running version. `wantAlert` is the flag the user's
// own check sets: cleared after "none" and after a failed check (both then
// say so once).
Outcome read(const Reply& reply, const QString& runningVersion, bool& wantAlert);

inline constexpr const char* kUpToDateMessage = "Tallymoor is up to date.";
inline constexpr const char* kFailedMessage =
    "Tallymoor could not check for updates. Please check your internet connection and try again later.";

}  // namespace UpdateCheck

namespace Globals {
// Sends the update request on the main window's socket; nothing in a store
// build. Returns at once: the main window reads the reply.
void checkforupdates();
}  // namespace Globals
