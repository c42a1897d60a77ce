#include "controls/ui/PrintDialogs.h"

#include "base/AppServices.h"
#include "controls/ui/ChildDialog.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {
class SystemPrintDialogs : public PrintDialogService {
public:
    bool print(QPrinter& printer, QWidget* parent) override {
        ChildDialog<QPrintDialog> dialog(&printer, parent);
        return dialog.exec();
    }
    bool pageSetup(QPrinter& printer, QWidget* parent) override {
        ChildDialog<QPageSetupDialog> dialog(&printer, parent);
        return dialog.exec();
    }
};

SystemPrintDialogs systemDialogs;
PrintDialogService* installed = nullptr;
}  // namespace

namespace PrintDialogs {
PrintDialogService& service() { return installed ? *installed : systemDialogs; }
void install(PrintDialogService* service) { installed = service; }
std::function<QPrinter*()>& globalPageSetup() {
    static std::function<QPrinter*()> setup;
    return setup;
}
QPrinter* sharedPageSetup() {
    const auto& setup = globalPageSetup();
    if (!setup)
        return nullptr;
    if (!setup() && AppServices::instance().NewPageSetup)
        AppServices::instance().NewPageSetup();
    return setup();
}
}  // namespace PrintDialogs
