#include "app/FileTypes.h"
#include "app/ui/App.h"
#include "platform/SingleInstance.h"
#include "platform/WarmStart.h"

int main(int argc, char** argv) {
    WarmStart warm(argc, argv);
    FileTypes::_Initialize();
    App app(argc, argv);
    if (!app.startUp(SingleInstance::documentsFromArguments(QCoreApplication::arguments())))
        return 0;
    return app.exec();
}
