#include "editors/ui/AccountWindows.h"

#include "base/AppServices.h"
#include "base/EditorOpeners.h"
#include "data/NameLookups.h"
#include "editors/ui/WinEditAssociation.h"
#include "editors/ui/WinNewAccount.h"
#include "editors/ui/WinSelectAccountByName.h"

#include <QApplication>
#include <QPointer>

namespace AccountWindows {

namespace {

// A modal window over whichever window is in front, dropped once it has
// answered.
template <typename W>
qint64 runModal(const std::function<void(W&)>& setup, const QString& name) {
    QPointer<W> window = new W;
    setup(*window);
    const qint64 result = window->ShowModal(name);
    if (window)
        window->deleteLater();
    return result;
}

}  // namespace

void install() {
    EditorOpeners::Factories& f = EditorOpeners::factories();
    f.newAccountEditor = []() -> EditorOpeners::AccountEditor* {
        auto* window = new WinNewAccount(AppServices::instance().mainWindow());
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
    f.newAccountModal = [](const QString& name) {
        return runModal<WinNewAccount>([](WinNewAccount&) {}, name);
    };
    f.sharedAssociationEditor = []() -> EditorOpeners::AssociationEditor* { return WinEditAssociation::instance(); };
    // One window for every question of an account: the missing name's and
    // the imports' From, To and default account alike.
    Globals::setSelectAccountByNamePrompt([](const QString& name, int modein) {
        return runModal<WinSelectAccountByName>([modein](WinSelectAccountByName& w) { w.modein = modein; }, name);
    });
}

}  // namespace AccountWindows
