#pragma once

#include <functional>

class QPrinter;
class QWidget;

// The print and page-setup dialogs every printout goes through. The
// application shows the system's dialogs; tests install a fake that cancels,
// or confirms with the printer turned to a PDF file.
class PrintDialogService {
public:
    virtual ~PrintDialogService() = default;
    // True when the user confirmed; the printer then holds their choices.
    virtual bool print(QPrinter& printer, QWidget* parent) = 0;
    virtual bool pageSetup(QPrinter& printer, QWidget* parent) = 0;
};

namespace PrintDialogs {
// The seam in use; never null (the system's dialogs until one is installed).
PrintDialogService& service();
void install(PrintDialogService* service);  // not owned; nullptr restores the system's
// The page setup every printout uses (App.GlobalPageSetup): the application
// installs where it keeps it; empty while there is no application.
std::function<QPrinter*()>& globalPageSetup();
// That page setup, made with the system's defaults when there is none yet;
// null without an application.
QPrinter* sharedPageSetup();
}  // namespace PrintDialogs
