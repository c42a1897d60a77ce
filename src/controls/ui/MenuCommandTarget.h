#pragma once

#include <QString>

#include <functional>

class QAction;

// A control that takes part in menu enabling and commands while it has the
// focus. The menu bar's owner asks the focused control first, before a menu
// shows or a shortcut fires (enableMenuItems), and offers it a chosen item by
// name before its window and the application (menuAction: true when handled).
class MenuCommandTarget {
public:
    virtual ~MenuCommandTarget() = default;
    virtual void enableMenuItems() = 0;
    virtual bool menuAction(const QString& itemName) = 0;

    // The shared menu item of that name (names compare ignoring case), or
    // null. By default the application's actions are searched by object name;
    // the menu bar's owner may install its own lookup.
    static QAction* menuItem(const QString& name);
    static std::function<QAction*(const QString& name)> findMenuItem;
};
