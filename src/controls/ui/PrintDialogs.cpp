#include "controls/ui/PrintDialogs.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {
class SystemPrintDialogs : public PrintDialogService {
public:
    bool print(QPrinter& printer, QWidget* parent) override {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    bool pageSetup(QPrinter& printer, QWidget* parent) override {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

SystemPrintDialogs systemDialogs;
PrintDialogService* installed = nullptr;
}  // namespace

namespace PrintDialogs {
PrintDialogService& service() { return installed ? *installed : systemDialogs; }
void install(PrintDialogService* service) { installed = service; }
}  // namespace PrintDialogs
