/*
 * Hooks the recurring item windows into EditorOpeners and RecurReminder, so that users of those
 * seams need not include the window classes.
 */
#include "editors/ui/RecurringWindows.h"

#include "base/AppServices.h"
#include "base/EditorOpeners.h"
#include "data/RecurringDue.h"
#include "editors/ui/WinAlertRecur.h"
#include "editors/ui/WinEditRecurringItem.h"

namespace RecurringWindows {

void install() {
    EditorOpeners::factories().newRecurringEditor = []() -> EditorOpeners::RecurringEditor* {
        // The parent is looked up when an editor is made, not at install.
        return new WinEditRecurringItem(AppServices::instance().mainWindow());
    };
    RecurReminder::setSheet(&recurReminderWindow());
}

}  // namespace RecurringWindows
