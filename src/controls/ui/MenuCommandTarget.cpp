/*
 * Finds an action by object name, ignoring case, through a settable hook or else among the
 * application object's descendants.
 */
#include "controls/ui/MenuCommandTarget.h"

#include <QAction>
#include <QCoreApplication>

std::function<QAction*(const QString&)> MenuCommandTarget::findMenuItem;

QAction* MenuCommandTarget::menuItem(const QString& name) {
    // A set hook's answer is final: null from it starts no search.
    if (findMenuItem)
        return findMenuItem(name);
    if (!QCoreApplication::instance())
        return nullptr;
    for (QAction* action : QCoreApplication::instance()->findChildren<QAction*>())
        if (action->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}
