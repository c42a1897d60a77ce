#pragma once

#include "controls/CommandRouter.h"
#include "mainwindow/UpdateCheck.h"

#include <QHash>
#include <QString>

#include <functional>

// The application object's menu commands, bound to the items by name (case
// ignored). Each guarded command only beeps while the company-password
// prompt is open. A command whose service another subsystem has not
// provided yet is not reachable, so its item shows disabled.
class AppCommands : public CommandTarget {
public:
    AppCommands();

    bool handlesMenuCommand(const QString& name) const override;
    bool runMenuCommand(const QString& name) override;
    void enableMenuItems(MenuBar1& bar) override;

    // Report number per report item, delimited kind per delimited item,
    // companion request per companion item.
    static const QHash<QString, int>& reportNumbers();
    static const QHash<QString, int>& delimitedKinds();
    static const QHash<QString, QString>& companionRequests();
    // Every name the application registers a command under, as registered.
    QStringList commandNames() const;
    bool isGuarded(const QString& name) const;

private:
    struct Command {
        QString name;  // as registered
        bool guarded = true;
        std::function<bool()> available;
        std::function<bool()> action;
    };
    void add(const QString& name, bool guarded, std::function<bool()> available, std::function<bool()> action);
    QHash<QString, Command> commands_;  // keyed by the lower-case name
    QStringList order_;
};
