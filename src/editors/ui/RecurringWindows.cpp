#include "editors/ui/RecurringWindows.h"

#include "base/EditorOpeners.h"
#include "data/RecurringDue.h"
#include "editors/ui/WinAlertRecur.h"
#include "editors/ui/WinEditRecurringItem.h"
#include "mainwindow/ui/WinMain.h"

namespace RecurringWindows {

void install() {
    EditorOpeners::factories().newRecurringEditor = []() -> EditorOpeners::RecurringEditor* {
        return new WinEditRecurringItem(WinMain::existing());
    };
    RecurReminder::setSheet(&recurReminderWindow());
}

}  // namespace RecurringWindows
