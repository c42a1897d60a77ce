#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// One entry of the menu bar: a menu title, an item, a submenu or a separator.
class MenuItem {
public:
    enum class Kind { Plain, AppleMenu, Prefs, Quit };

    QString Name;              // unique in the bar; the key of its command
    QString Text;              // "&" before the access letter; "-" = separator
    QString KeyboardShortcut;  // "Cmd+Option+N"; empty for none
    Kind kind = Kind::Plain;
    bool AutoEnable = true;
    bool Visible = true;
    bool Enabled = true;
    QVariant Tag;

    bool isSeparator() const { return Text == QLatin1String("-"); }
    bool isSubmenu() const { return !children_.empty(); }
    // An item filled at run time that shows as a submenu even when empty.
    bool alwaysSubmenu = false;

    MenuItem* parent() const { return parent_; }
    int count() const { return static_cast<int>(children_.size()); }
    MenuItem* child(int index) const { return children_.at(static_cast<size_t>(index)).get(); }
    MenuItem* append(std::unique_ptr<MenuItem> item);
    void remove(int index);
    // The item with this name at any depth below this one (case ignored).
    MenuItem* find(const QString& name) const;

    // "Cmd" is Ctrl here and "Option" is Alt; the result is QKeySequence text.
    static QString platformShortcut(const QString& shortcut);

    virtual ~MenuItem() = default;

private:
    MenuItem* parent_ = nullptr;
    std::vector<std::unique_ptr<MenuItem>> children_;
};

// The one menu bar of the program: File, Edit, Company, Reports, Window and
// Help. Windows that show a menu bar show this one (through their own
// QMenuBar over the shared actions). The model is plain data so that the
// enabling rules and the dispatch are tested without widgets.
class MenuBar1 : public MenuItem {
public:
    // Built on the first call; the same instance afterwards.
    static MenuBar1& instance();

    // Bumped whenever items are added or removed, so views know to rebuild.
    int structureGeneration() const { return generation_; }
    void structureChanged() { ++generation_; }

private:
    MenuBar1();
    void Constructor();
    void Untitled0();  // File
    void Untitled1();  // Edit
    void Untitled2();  // Company
    void Untitled3();  // Reports
    void Untitled4();  // Window
    void Untitled5();  // Help
    // Makes an item and appends it to the menu found by parentPath (names
    // from the bar downwards), setting name, enabling, caption, visibility
    // and then the shortcut, in that order.
    MenuItem* add(const QStringList& parentPath, const QString& name, const QString& caption,
                  const QString& shortcut = {}, Kind kind = Kind::Plain);
    int generation_ = 0;
};
