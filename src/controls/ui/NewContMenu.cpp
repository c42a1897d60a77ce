#include "controls/ui/NewContMenu.h"

#include "controls/ui/OwnedMenu.h"

#include <QCursor>
#include <QMenu>

NewContMenu::NewContMenu(QObject* parent) : QObject(parent) {}

void NewContMenu::AddRow(const QString& text, const QString& tag) { MyRows.append(Row{text, tag}); }

void NewContMenu::DeleteAllRows() { MyRows.clear(); }

void NewContMenu::AddSeparator() { MyRows.append(Row{QStringLiteral("-"), QString()}); }

void NewContMenu::Open() {
    raiseOpen();
    if (MyRows.isEmpty())
        return;
    // The menu goes with the window this menu belongs to: closing it while
    // the menu is up answers nothing, and nothing here is touched after.
    OwnedMenu menu(this);
    // Separators keep their places, also first or last, as the rows were added.
    menu->setSeparatorsCollapsible(false);
    const QList<Row> rows = MyRows;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).text == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        // Row texts are data: an "&" is shown, not taken as a mnemonic.
        QString shown = rows.at(i).text;
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        menu->addAction(shown)->setData(i);
    }
    QAction* chosen = popUp(*menu);
    if (!menu.isAlive() || !chosen || chosen->isSeparator())
        return;
    const Row& row = rows.at(chosen->data().toInt());
    raiseAction(row.text, row.tag);
}

void NewContMenu::raiseOpen() {
    if (OpenEvent)
        OpenEvent();
}

void NewContMenu::raiseAction(const QString& text, const QString& tag) {
    if (Action)
        Action(text, tag);
}

QAction* NewContMenu::popUp(QMenu& menu) { return menu.exec(QCursor::pos()); }
