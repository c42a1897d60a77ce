#pragma once

#include "app/AppCore.h"
#include "app/ui/QtUiService.h"

#include <QApplication>

// The application object: one per run. It owns the open company's state
// (through AppCore) and answers the UI seam with real dialogs.
class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    static App* instance();
    AppCore& core() { return AppCore::instance(); }

    // Failures no method handled end up here instead of ending the program.
    bool notify(QObject* receiver, QEvent* event) override;
    void reportUnhandled(const QString& kindName, const QString& detail);

private:
    QtUiService ui_;
};
