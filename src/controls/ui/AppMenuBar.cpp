/*
 * Turns the tree of model items into Qt menus and actions, and copies text, visibility and
 * enabling from the items to the actions. The constructor builds everything once through build and
 * makeAction; after that, refresh lets the command router do the enabling on the model and sync
 * carries the result over. itemActions_ ties each item to its action and drives sync, while
 * actions_ and menus_ serve lookups by lower-case name. When the model's structure generation
 * moves on, sync first refills the submenus listed in dynamicItems_.
 */
#include "controls/ui/AppMenuBar.h"

#include "controls/CommandRouter.h"
#include "controls/MenuBar1.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {
AppMenuBar* s_shared = nullptr;
// The function-local static is made on first use, so setMaker works even while other files'
// statics are still being initialised.
std::function<void()>& maker() {
    static std::function<void()> made;
    return made;
}
}  // namespace

AppMenuBar* AppMenuBar::shared() {
    // The maker's result is not looked at: it has to construct an AppMenuBar, whose constructor
    // sets s_shared. If it makes none, the answer is null and the next call runs it again.
    if (!s_shared && maker())
        maker()();
    return s_shared;
}

void AppMenuBar::setMaker(std::function<void()> make) { maker() = std::move(make); }

AppMenuBar::AppMenuBar(MenuBar1& model, Handlers handlers, QObject* parent)
    : QObject(parent), model_(model), handlers_(std::move(handlers)) {
    s_shared = this;
    holder_ = std::make_unique<QMenuBar>();
    for (int i = 0; i < model_.count(); ++i) {
        MenuItem* top = model_.child(i);
        auto* menu = new QMenu(top->Text);
        menu->setObjectName(top->Name);
        menus_.insert(top->Name.toLower(), menu);
        topMenus_ << menu;
        itemActions_.insert(top, menu->menuAction());
        build(top, menu);
        connect(menu, &QMenu::aboutToShow, this, [this] { refresh(true); });
        holder_->addMenu(menu);
    }
    // Noted before sync runs below, which would otherwise take the fresh menus for outdated and
    // refill the dynamic ones.
    builtGeneration_ = model_.structureGeneration();
    if (qApp) {
        connect(qApp, &QApplication::focusChanged, this, [this] { refresh(false); });
        qApp->installEventFilter(this);
    }
    sync();
}

AppMenuBar::~AppMenuBar() {
    if (s_shared == this)
        s_shared = nullptr;
    // The top menus have no parent and a menu bar does not own the menus added to it, so they are
    // deleted here, after the bar that shows them. Their submenus and actions are their children
    // and go with them.
    holder_.reset();
    qDeleteAll(topMenus_);
}

QAction* AppMenuBar::makeAction(MenuItem* item, QMenu* into) {
    QAction* action = nullptr;
    if (item->isSeparator()) {
        action = into->addSeparator();
    } else {
        action = into->addAction(item->Text);
        if (!item->KeyboardShortcut.isEmpty()) {
            const QKeySequence keys(MenuItem::platformShortcut(item->KeyboardShortcut));
            action->setShortcut(keys);
            action->setShortcutContext(Qt::ApplicationShortcut);
            // Modifiers and key share one number: Ctrl+S is 0x04000000 with 0x53, so 0x04000053,
            // and eventFilter builds the same number from the key event. An empty sequence would
            // enter 0.
            if (!keys.isEmpty())
                shortcutKeys_.insert(keys[0].toCombined());
        }
        switch (item->kind) {
        case MenuItem::Kind::AppleMenu:
            action->setMenuRole(item->Name == QLatin1String("FileAboutTallymoor") ? QAction::AboutRole
                                                                                   : QAction::ApplicationSpecificRole);
            break;
        case MenuItem::Kind::Prefs:
            action->setMenuRole(QAction::PreferencesRole);
            break;
        case MenuItem::Kind::Quit:
            action->setMenuRole(QAction::QuitRole);
            break;
        case MenuItem::Kind::Plain:
            // Without NoRole, Qt on macOS guesses a role from the item's text and may move the
            // item to the application menu.
            action->setMenuRole(QAction::NoRole);
            break;
        }
        // Choosing an item: the quit item quits; every other item goes to
        // the command routing by name (copied: dynamic items are rebuilt).
        const bool quit = item->kind == MenuItem::Kind::Quit;
        const QString name = item->Name;
        const QVariant tag = item->Tag;
        connect(action, &QAction::triggered, this, [this, quit, name, tag] {
            refresh(false);
            if (quit) {
                if (handlers_.quit)
                    handlers_.quit();
            } else if (handlers_.chosen) {
                handlers_.chosen(name, tag);
            }
            // Runs from the event loop, once the command has returned, so the actions show what it
            // changed.
            QTimer::singleShot(0, this, [this] { refresh(false); });
        });
    }
    action->setObjectName(item->Name);
    itemActions_.insert(item, action);
    return action;
}

void AppMenuBar::build(MenuItem* item, QMenu* into) {
    for (int i = 0; i < item->count(); ++i) {
        MenuItem* c = item->child(i);
        // An alwaysSubmenu item gets its menu even without children, so that rebuildDynamic has
        // one to fill later.
        if (c->isSubmenu() || c->alwaysSubmenu) {
            QMenu* sub = into->addMenu(c->Text);
            sub->setObjectName(c->Name);
            sub->menuAction()->setObjectName(c->Name);
            menus_.insert(c->Name.toLower(), sub);
            itemActions_.insert(c, sub->menuAction());
            actions_.insert(c->Name.toLower(), sub->menuAction());
            if (c->alwaysSubmenu)
                dynamicItems_ << c;
            build(c, sub);
        } else {
            QAction* action = makeAction(c, into);
            if (!c->Name.isEmpty())
                actions_.insert(c->Name.toLower(), action);
        }
    }
}

void AppMenuBar::rebuildDynamic() {
    for (MenuItem* item : std::as_const(dynamicItems_)) {
        QMenu* sub = menus_.value(item->Name.toLower());
        if (!sub)
            continue;
        // Forget the actions of the items that are gone before rebuilding.
        for (auto it = itemActions_.begin(); it != itemActions_.end();) {
            // Matched by action, not by item: the key may point to an item already gone, so it is
            // never dereferenced.
            if (sub->actions().contains(it.value()))
                it = itemActions_.erase(it);
            else
                ++it;
        }
        const auto old = sub->actions();
        for (QAction* a : old) {
            sub->removeAction(a);
            // Deletion is deferred because the rebuild can run inside the triggered signal of one
            // of these very actions. Those still in actions_ only leave the menu, as deleting them
            // would leave a dangling pointer there.
            if (!actions_.values().contains(a))
                a->deleteLater();
        }
        for (int i = 0; i < item->count(); ++i)
            makeAction(item->child(i), sub);
    }
    builtGeneration_ = model_.structureGeneration();
}

QMenuBar* AppMenuBar::makeMenuBar(QWidget* window) {
    auto* bar = new QMenuBar(window);
    for (QMenu* menu : std::as_const(topMenus_))
        bar->addMenu(menu);
    return bar;
}

QAction* AppMenuBar::action(const QString& name) const { return actions_.value(name.toLower()); }

QMenu* AppMenuBar::menu(const QString& name) const { return menus_.value(name.toLower()); }

void AppMenuBar::refresh(bool full) {
    CommandRouter::instance().enableMenuItems(model_, full);
    sync();
}

void AppMenuBar::choiceChanged() {
    // Deferred and merged: a list fills or empties with many changes, and
    // the enabling reads the rows it is changing.
    AppMenuBar* menus = s_shared;
    if (!menus || menus->refreshQueued_)
        return;
    menus->refreshQueued_ = true;
    QTimer::singleShot(0, menus, [menus] {
        // Cleared before the refresh, so a change reported during it queues another run instead of
        // being lost.
        menus->refreshQueued_ = false;
        menus->refresh(false);
    });
}

bool AppMenuBar::eventFilter(QObject* watched, QEvent* event) {
    // The shortcut map asks the focused control first with this event, then
    // looks the key up among the enabled actions: whatever changed since the
    // last enabling (a row chosen, a cell opened, a window shown) is
    // reflected before the key is matched, so the key does what the menu
    // item would.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Qt::KeyboardModifiers mods = key->modifiers();
        // A keypad key carries an extra modifier that would spoil the match: Ctrl with keypad 5
        // arrives as 0x24000035, the shortcut is stored as 0x04000035.
        mods.setFlag(Qt::KeypadModifier, false);
        if (shortcutKeys_.contains(QKeyCombination(mods, Qt::Key(key->key())).toCombined()) ||
            mods.testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            refresh(false);
    }
    return QObject::eventFilter(watched, event);
}

void AppMenuBar::sync() {
    // Must come before the loop, which reads every item in itemActions_, including any that have
    // since left the model.
    if (builtGeneration_ != model_.structureGeneration())
        rebuildDynamic();
    for (auto it = itemActions_.cbegin(); it != itemActions_.cend(); ++it) {
        const MenuItem* item = it.key();
        QAction* action = it.value();
        if (!item->isSeparator() && action->text() != item->Text)
            action->setText(item->Text);
        action->setVisible(item->Visible);
        action->setEnabled(item->Enabled);
    }
}
