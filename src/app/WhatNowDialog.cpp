/*
 * Puts the question that follows a failed opening and turns the pressed button into a choice. ask
 * combines the fixed message with the explanation for the kind of failure, and both go through the
 * localized strings.
 */
#include "app/WhatNowDialog.h"

#include "base/UiService.h"
#include "base/localizations.h"

namespace WhatNowDialog {

QString message() { return localizations::getlocalstring(QStringLiteral("Tallymoor was unable to load the selected file!")); }

QString explanation(int kind, const QString& cause) {
    switch (kind) {
    case 1:
        return localizations::getlocalstring(QStringLiteral(
            "You did not provide the correct password to open the selected file. What would you like to do now?"));
    case 2:
        return localizations::getlocalstring(
            QStringLiteral("It seems that a file was not selected. What would you like to do now?"));
    // Takes every kind but 1 and 2, which ignore the cause.
    default:
        // The failure the message before named, never another one.
        if (!cause.isEmpty())
            return cause + QLatin1Char(' ') +
                   localizations::getlocalstring(QStringLiteral("What would you like to do now?"));
        return localizations::getlocalstring(
            QStringLiteral("It seems Tallymoor does not have permission to access that file."));
    }
}

Choice ask(int kind, const QString& cause) {
    // The order of the labels fixes the numbers tested below: 0 opens another file, 1 quits, 2
    // creates a new one.
    const int pressed = Ui::service().ask(message(), explanation(kind, cause),
                                          {localizations::getlocalstring(QStringLiteral("Open Another File...")),
                                           localizations::getlocalstring(QStringLiteral("Quit Tallymoor")),
                                           localizations::getlocalstring(QStringLiteral("Create New File"))},
                                          0, 1);
    switch (pressed) {
    case 0:
        return Choice::OpenAnotherFile;
    case 2:
        return Choice::CreateNewFile;
    // Covers the Quit button, 1, and any other number that comes back.
    default:
        return Choice::Quit;
    }
}

}  // namespace WhatNowDialog
