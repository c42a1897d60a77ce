#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

// The frame kinds windows are tested by (the program's own codes).
enum class FrameKind { Document = 0, MovableModal = 1, ModalDialog = 2, Floating = 3, GlobalFloating = 7, Sheet = 8 };

// The open windows as the shell sees them, front to back, and what it does
// to them. The application answers over its top-level widgets (ordered by
// activation, which Qt does not keep); tests use a fake. Windows are passed
// as QObject so that core code can ask a window for an editor interface it
// implements (dynamic_cast) without knowing widgets.
class WindowService {
public:
    virtual ~WindowService() = default;
    virtual QList<QObject*> frontToBack() = 0;
    virtual FrameKind frameKind(QObject* window) = 0;
    virtual bool isMainWindow(QObject* window) = 0;
    // The window carries the menu bar, whose Window menu brings the main
    // window back.
    virtual bool carriesMenus(QObject*) { return false; }
    virtual void show(QObject* window) = 0;  // shows and brings to the front
    virtual void showAsSheet(QObject* window, QObject* parentWindow) = 0;
    virtual void hide(QObject* window) = 0;
    virtual void close(QObject* window) = 0;
    virtual void minimize(QObject* window) = 0;
    virtual void moveTopLeft(QObject* window, const QPoint& topLeft) = 0;
    virtual void setTitle(QObject* window, const QString& title) = 0;
    // The shared main window and company settings window, or null.
    virtual QObject* mainWindow() = 0;
    virtual QObject* companySettingsWindow() = 0;
    // A window brought forward while an application-modal window runs
    // must take input; an open one gets no show event to be seen by.
    virtual void keepUsableUnderModal(QObject* window) = 0;
};

// The service while none is installed: no windows, and nothing happens to
// any. Fakes derive from it and answer only what they are about.
class NoWindows : public WindowService {
public:
    QList<QObject*> frontToBack() override { return {}; }
    FrameKind frameKind(QObject*) override { return FrameKind::Document; }
    bool isMainWindow(QObject*) override { return false; }
    void show(QObject*) override {}
    void showAsSheet(QObject*, QObject*) override {}
    void hide(QObject*) override {}
    void close(QObject*) override {}
    void minimize(QObject*) override {}
    void moveTopLeft(QObject*, const QPoint&) override {}
    void setTitle(QObject*, const QString&) override {}
    QObject* mainWindow() override { return nullptr; }
    QObject* companySettingsWindow() override { return nullptr; }
    void keepUsableUnderModal(QObject*) override {}
};

namespace Windows {
WindowService& service();  // never null: an empty default until installed
void install(WindowService* service);
// Asks every open window to close, from the last in the list to the first;
// `keep` (the window that started a switch of files) stays open.
void closeAllLastToFirst(const QObject* keep = nullptr);
// True while closeAllLastToFirst runs: a window's close is then the
// program's, not the user's.
bool closingAll();
// App.checkclosecalendarwindows, which editors call as they close: the
// calendar pop-ups close with the focus, so none is left open to close.
void checkclosecalendarwindows();
}  // namespace Windows
