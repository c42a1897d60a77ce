#pragma once

#include <QList>
#include <QString>

#include <functional>

class MenuBar1;

// Something that handles menu commands: the focused control, the front
// window or the application. Command names are matched ignoring case.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual bool handlesMenuCommand(const QString& name) const = 0;
    // Runs the command; true means handled (the routing stops there).
    virtual bool runMenuCommand(const QString& name) = 0;
    // May change single items after the automatic rule has run.
    virtual void enableMenuItems(MenuBar1&) {}
};

// Routes a menu command to the focused control, then the front window, then
// the application, and computes the automatic enabling of the menu bar from
// the same chain, so an item shows enabled exactly when choosing it reaches
// a handler.
class CommandRouter {
public:
    static CommandRouter& instance();

    // The focused control and its window, nearest first; the application
    // installs one over the focus widget, tests a fake.
    std::function<QList<CommandTarget*>()> focusChain;
    CommandTarget* application = nullptr;

    QList<CommandTarget*> chain() const;
    bool isReachable(const QString& name) const;
    // Returns whether some target handled the command.
    bool dispatch(const QString& name);
    // Applies the automatic rule to every item, then lets the application,
    // the window and the control adjust single items. Without the
    // application's handler (a focus change) the company caption and the
    // account submenu keep what they showed.
    void enableMenuItems(MenuBar1& bar, bool includeApplication = true);
};
