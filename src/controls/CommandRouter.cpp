#include "controls/CommandRouter.h"

#include "controls/MenuBar1.h"

CommandRouter& CommandRouter::instance() {
    static CommandRouter router;
    return router;
}

QList<CommandTarget*> CommandRouter::chain() const {
    QList<CommandTarget*> out;
    if (focusChain)
        out = focusChain();
    if (application)
        out.append(application);
    return out;
}

bool CommandRouter::isReachable(const QString& name) const {
    if (name.isEmpty())
        return false;
    for (CommandTarget* t : chain())
        if (t && t->handlesMenuCommand(name))
            return true;
    return false;
}

bool CommandRouter::dispatch(const QString& name) {
    // A handler that answers false passes the command on to the next one
    // that has it; the application is the last stop.
    for (CommandTarget* t : chain()) {
        if (t && t->handlesMenuCommand(name) && t->runMenuCommand(name))
            return true;
    }
    return false;
}

namespace {
void applyAutomatic(MenuItem* item, const CommandRouter& router) {
    for (int i = 0; i < item->count(); ++i) {
        MenuItem* c = item->child(i);
        if (c->AutoEnable) {
            // Titles, submenus and the quit item are enabled by the menu
            // system itself; separators are never chosen.
            const bool structural = c->isSubmenu() || c->alwaysSubmenu || c->parent() == &MenuBar1::instance() ||
                                    c->kind == MenuItem::Kind::Quit || c->isSeparator();
            if (!structural)
                c->Enabled = router.isReachable(c->Name);
            else if (!c->isSeparator())
                c->Enabled = true;
        }
        // An item without automatic enabling keeps what its enabling
        // handler last gave it.
        applyAutomatic(c, router);
    }
}
}  // namespace

void CommandRouter::enableMenuItems(MenuBar1& bar, bool includeApplication) {
    applyAutomatic(&bar, *this);
    const QList<CommandTarget*> targets = chain();
    // Application first, then window, then control: they touch different
    // items, and the nearest gets the last word.
    for (auto it = targets.crbegin(); it != targets.crend(); ++it)
        if (*it && (includeApplication || *it != application))
            (*it)->enableMenuItems(bar);
}
