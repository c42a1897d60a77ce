#include "app/ui/App.h"

#include "app/Exceptions.h"
#include "app/localizations.h"
#include "companyfile/ui/CompanyFileWindows.h"

#include <QDebug>

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tallymoor"));
    setApplicationVersion(QStringLiteral("4.1.1"));
    setOrganizationName(QStringLiteral("Corvane Software"));
    Ui::install(&ui_);
    CompanyFileWindows::install();
}

App::~App() {
    Ui::install(nullptr);
    if (core().OrdersDB)
        core().OrdersDB.reset();
}

App* App::instance() { return qobject_cast<App*>(QCoreApplication::instance()); }

bool App::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const TallymoorException& e) {
        reportUnhandled(e.kindName(), QString::fromStdString(e.what()));
    } catch (const db::DatabaseError& e) {
        reportUnhandled(QStringLiteral("an error"), e.message());
    } catch (const std::exception& e) {
        reportUnhandled(QStringLiteral("an error"), QString::fromStdString(e.what()));
    }
    return false;
}

void App::reportUnhandled(const QString& kindName, const QString& detail) {
    qWarning().noquote() << "Unhandled" << kindName << detail << core().traceTrail().join(QLatin1Char(','));
    Ui::service().message(QStringLiteral("Tallymoor has encountered %1.").arg(kindName), detail);
}
