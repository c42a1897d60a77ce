#pragma once

#include "controls/CommandRouter.h"
#include "controls/ui/OpensOnce.h"

#include <QLineEdit>

#include <functional>

class CMCopyPasteCut;

// Makes a single-line field hold a text of any length. Qt's keeps the first
// 32,767 characters of a text set or pasted and drops the rest without a
// word, and a record saved from the field would be stored cut.
void holdWholeTexts(QLineEdit* field);

// Makes a field that can hold only `longest` characters refuse, whole and
// with a word, a paste, a drop or a key that would take it past them. Qt's
// own limit keeps the start of a paste and drops the rest silently. A text
// set by the program is not checked.
void holdTextsUpTo(QLineEdit* field, int longest);

// The program's single-line text field. While focused it enables Edit >
// Select All and selects its whole text for it; a date field calls its date
// hook on focus loss. Its events reach the instance through the Event_*
// handlers (subclasses replace them) and the owner through the callbacks.
class SelectAllEditField : public QLineEdit, public OpensOnce, public CommandTarget {
    Q_OBJECT
public:
    explicit SelectAllEditField(QWidget* parent = nullptr);

    bool isdatefield = false;
    CMCopyPasteCut* mycmmhere = nullptr;  // room for a copy, cut and paste menu
    bool dontdocm = false;
    bool doabbreviations = false;
    QString lastkeydown;

    std::function<void()> Open;
    std::function<bool(int x, int y)> MouseDown;
    std::function<bool(const QString& key)> KeyDown;
    std::function<void()> LostFocus;
    std::function<void()> EnableMenuItems;

    // The Select All command; answers false, as no window or application
    // handler exists for it either.
    bool _editselectAll_Action();
    // The date hook.
    void figuremydate() {}

    // Takes part in the menu routing while focused: Select All is its
    // command, and it enables that item before its owner is asked.
    bool handlesMenuCommand(const QString& name) const override;
    bool runMenuCommand(const QString& name) override;
    void enableMenuItems(MenuBar1& bar) override;

protected:
    void openEvent() override;
    virtual bool Event_MouseDown(int x, int y);
    virtual bool Event_KeyDown(const QString& key);
    virtual void Event_EnableMenuItems(MenuBar1& bar);
    virtual void Event_LostFocus();

    virtual void raiseOpen();
    virtual bool raiseMouseDown(int x, int y);
    virtual bool raiseKeyDown(const QString& key);
    virtual void raiseLostFocus();
    virtual void raiseEnableMenuItems();

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
