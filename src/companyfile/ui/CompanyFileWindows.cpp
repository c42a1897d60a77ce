#include "companyfile/ui/CompanyFileWindows.h"

#include "app/AppCore.h"
#include "companyfile/ui/WinOpenFile.h"
#include "companyfile/ui/WinPasswordEntry.h"
#include "platform/ui/DbusFileManager.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

static void initCompanyFileResources() { Q_INIT_RESOURCE(companyfile); }

namespace CompanyFileWindows {

void install() {
    initCompanyFileResources();
    static DbusFileManager fileManager;
    FileManagerBridge::install(&fileManager);
    auto& hooks = AppCore::instance().opening;
    hooks.passwordPrompt = [](const QString& stored) {
        WinPasswordEntry prompt;
        return prompt.DoModal(stored);
    };
    hooks.closeAllWindows = closeAllWindows;
}

const QPixmap& lock70() {
    static const QPixmap picture = [] {
        initCompanyFileResources();
        return QPixmap(QStringLiteral(":/companyfile/lock70.png"));
    }();
    return picture;
}

void closeAllWindows(bool keepOpenFileWindows) {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            windows.append(w);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget* w = *it;
        if (!w || (keepOpenFileWindows && qobject_cast<WinOpenFile*>(w)))
            continue;
        w->close();
    }
}

}  // namespace CompanyFileWindows
