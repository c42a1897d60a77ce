#pragma once

#include "base/WindowService.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// The application's windows front to back. Qt keeps no stacking order, so
// the registry remembers the order in which windows were activated. A window
// may state its frame kind in the property "frameKind" (the program's codes)
// and mark itself the main window with "isMainWindow"; otherwise tool
// windows count as floating, window-modal dialogs as sheets and modal ones
// as modal dialogs.
//
// It also watches every window the application shows, so that one opened
// while a modal window runs stays usable, and no push button but a
// window's default takes Return.
class WindowRegistry : public QObject, public WindowService {
    Q_OBJECT
public:
    explicit WindowRegistry(QObject* parent = nullptr);

    QList<QObject*> frontToBack() override;
    FrameKind frameKind(QObject* window) override;
    bool isMainWindow(QObject* window) override;
    bool carriesMenus(QObject* window) override;
    void show(QObject* window) override;
    void showAsSheet(QObject* window, QObject* parentWindow) override;
    void hide(QObject* window) override;
    void close(QObject* window) override;
    void minimize(QObject* window) override;
    void moveTopLeft(QObject* window, const QPoint& topLeft) override;
    void setTitle(QObject* window, const QString& title) override;
    QObject* mainWindow() override;
    QObject* companySettingsWindow() override;
    void keepUsableUnderModal(QObject* window) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool counts(const QWidget* w);
    static void keepUsableUnderModal(QWidget* w);
    // A window went: once the events of the moment are through, the
    // application hears whether none is left.
    void checkForNoWindowLeft();
    bool noWindowCheckPending_ = false;
    QWidget* topLevelNamed(const QString& name) const;
    QList<QPointer<QWidget>> order_;  // most recently activated first
};
