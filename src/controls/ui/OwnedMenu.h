#pragma once

#include <QPointer>

class QMenu;
class QObject;

// A pop-up menu run by a control: made on the heap as a child of the
// control's nearest widget, so that a window closed while the menu's own
// event loop runs (its Close Window shortcut, a timer) takes the menu with it
// and the menu's exec answers nothing. A menu kept on the stack under a widget
// would be freed twice, and code after the exec would reach a freed control:
// after the exec, the owner asks isAlive() before it touches anything of its
// own.
class OwnedMenu {
public:
    explicit OwnedMenu(QObject* owner);
    // A menu already made with its owner as an ancestor.
    OwnedMenu(QMenu* made, QObject* owner);
    ~OwnedMenu();
    OwnedMenu(const OwnedMenu&) = delete;
    OwnedMenu& operator=(const OwnedMenu&) = delete;

    QMenu& operator*() const { return *menu_; }
    QMenu* operator->() const { return menu_; }
    // The owner and the menu are still there.
    bool isAlive() const { return owner_ && menu_; }

private:
    QPointer<QObject> owner_;
    QPointer<QMenu> menu_;
};
