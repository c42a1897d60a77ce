#include "base/WindowService.h"

#include <QPointer>

namespace {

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
};

NoWindows noWindows;
WindowService* current = nullptr;

}  // namespace

namespace Windows {

WindowService& service() { return current ? *current : noWindows; }

void install(WindowService* service) { current = service; }

void closeAllLastToFirst(const QObject* keep) {
    // A window may take others with it when it closes.
    QList<QPointer<QObject>> windows;
    for (QObject* window : service().frontToBack())
        windows << window;
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (*it && *it != keep)
            service().close(*it);
}

}  // namespace Windows
