#pragma once

#include "controls/ui/PrintDialogs.h"

#include <QPageLayout>
#include <QString>
#include <QTemporaryDir>

// The print dialogs for tests: installs itself for its lifetime, counts the
// dialogs shown and answers from `confirm`. A confirmed print dialog sends
// the printout to a PDF file in a temporary folder (`pdfPath`) on the paper
// chosen in it (`paperInDialog`, when one is set); a confirmed page setup
// applies `chosenLayout` when one is set.
//
//     ScriptedPrintDialogs dialogs;
//     dialogs.confirm = true;
//     ... print ...
//     dialogs.pdfPath  // read it back with pdftotext
class ScriptedPrintDialogs : public PrintDialogService {
public:
    ScriptedPrintDialogs();
    ~ScriptedPrintDialogs() override;

    bool print(QPrinter& printer, QWidget* parent) override;
    bool pageSetup(QPrinter& printer, QWidget* parent) override;

    bool confirm = false;
    QPageLayout chosenLayout;   // invalid: the page setup stays as it was
    QPageLayout paperInDialog;  // invalid: the print dialog keeps the paper shown
    QString pdfPath;
    int printDialogs = 0;
    int pageSetupDialogs = 0;
    QPageLayout shownLayout;  // the printer's page layout when a dialog opened

private:
    QTemporaryDir dir_;
};
