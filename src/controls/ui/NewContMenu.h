#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;

// A contextual menu a window keeps as a member: it empties it, adds rows and
// separators in display order and opens it; the chosen row comes back
// through Action with its text and tag. Rows stay until DeleteAllRows.
class NewContMenu : public QObject {
    Q_OBJECT
public:
    explicit NewContMenu(QObject* parent = nullptr);

    struct Row {
        QString text;  // "-" is a separator
        QString tag;
    };
    QList<Row> MyRows;

    // Raises Open, then, when there are rows, pops them up at the pointer and
    // raises Action for the row chosen (none when the menu is dismissed).
    // Returns after the menu has closed.
    void Open();
    void AddRow(const QString& text, const QString& tag);
    void DeleteAllRows();
    void AddSeparator();

    std::function<void()> OpenEvent;  // the menu's Open event
    std::function<void(const QString& text, const QString& tag)> Action;

protected:
    virtual void raiseOpen();
    virtual void raiseAction(const QString& text, const QString& tag);
    // Shows the menu and waits for a choice; null when dismissed.
    virtual QAction* popUp(QMenu& menu);
};
