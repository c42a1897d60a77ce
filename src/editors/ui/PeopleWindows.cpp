/*
 * Registers lambdas in the shared EditorOpeners factories, so that callers can open these windows
 * without including their headers.
 */
#include "editors/ui/PeopleWindows.h"

#include "base/EditorOpeners.h"
#include "editors/ui/WinMergePeople.h"
#include "editors/ui/WinNewPerson.h"
#include "editors/ui/WinQuickAddPerson.h"

namespace PeopleWindows {

void install() {
    EditorOpeners::factories().newPersonEditor = []() -> EditorOpeners::PersonEditor* { return new WinNewPerson; };
    EditorOpeners::factories().quickAddPerson = [](const QString& typedName) {
        // The dialog lives on the stack: it is destroyed once ShowModal's result is returned.
        WinQuickAddPerson dialog;
        return dialog.ShowModal(typedName);
    };
    EditorOpeners::factories().mergePeople = [](const QList<qint64>& people) { WinMergePeople::open(people); };
}

}  // namespace PeopleWindows
