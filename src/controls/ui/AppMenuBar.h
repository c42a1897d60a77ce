#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>

#include <functional>
#include <memory>

class MenuBar1;
class MenuItem;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The menus and actions of MenuBar1, built once. Every window that shows a
// menu bar gets its own QMenuBar over these same menus; shortcuts are
// application-wide, so they also work in windows without a menu bar. The
// enabling runs before a menu shows, whenever the focus moves, when a list
// changes its chosen row and before a key that is a shortcut is looked up,
// so a shortcut acts exactly where its menu item would.
class AppMenuBar : public QObject {
    Q_OBJECT
public:
    // What choosing an item does: the quit item asks the application to
    // quit; every other item goes to the application's command handling.
    struct Handlers {
        std::function<void()> quit;
        std::function<void(const QString& name, const QVariant& tag)> chosen;
    };
    AppMenuBar(MenuBar1& model, Handlers handlers, QObject* parent = nullptr);
    ~AppMenuBar() override;

    // The menus of the running application (one per run), made by the maker
    // when first asked for; null while there is neither: windows made
    // without it show no menu bar.
    static AppMenuBar* shared();
    // What makes the shared menus when they are first asked for (none: they
    // are only ever made by hand).
    static void setMaker(std::function<void()> maker);

    // A new menu bar for this window, showing the shared menus.
    QMenuBar* makeMenuBar(QWidget* window);
    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    QList<QMenu*> topMenus() const { return topMenus_; }

    // Runs the enabling (with the application's handler when full) and
    // brings the actions up to date with the model.
    void refresh(bool full = true);
    void sync();

    // What a command acts on changed without the focus moving (a list's
    // chosen row): the enabling runs again once the change is complete.
    static void choiceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(MenuItem* item, QMenu* into);
    QAction* makeAction(MenuItem* item, QMenu* into);
    void rebuildDynamic();
    MenuBar1& model_;
    Handlers handlers_;
    QHash<QString, QAction*> actions_;  // by lower-case name, fixed items only
    QHash<QString, QMenu*> menus_;
    QHash<const MenuItem*, QAction*> itemActions_;
    QList<MenuItem*> dynamicItems_;
    QList<QMenu*> topMenus_;
    std::unique_ptr<QMenuBar> holder_;  // never shown: keeps the shortcuts alive
    int builtGeneration_ = -1;
    QSet<int> shortcutKeys_;  // the first key of every shortcut, combined
    bool refreshQueued_ = false;
};
