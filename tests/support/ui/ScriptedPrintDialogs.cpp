/*
 * Stands in for the print dialogs by registering itself as the service, then recording each
 * request before answering it, so refused dialogs are counted too.
 */
#include "ScriptedPrintDialogs.h"

#include <QPrinter>

ScriptedPrintDialogs::ScriptedPrintDialogs() {
    // The folder is removed with this object, so the PDF must be read before then.
    pdfPath = dir_.filePath(QStringLiteral("printed.pdf"));
    PrintDialogs::install(this);
}

// Unregisters first, so that no pointer to a destroyed object stays installed.
ScriptedPrintDialogs::~ScriptedPrintDialogs() { PrintDialogs::install(nullptr); }

bool ScriptedPrintDialogs::print(QPrinter& printer, QWidget*) {
    ++printDialogs;
    shownLayout = printer.pageLayout();
    if (!confirm)
        return false;
    // Switching to the PDF engine must keep the page and origin shown.
    const bool fullPage = printer.fullPage();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setPageLayout(paperInDialog.isValid() ? paperInDialog : shownLayout);
    printer.setFullPage(fullPage);
    return true;
}

bool ScriptedPrintDialogs::pageSetup(QPrinter& printer, QWidget*) {
    ++pageSetupDialogs;
    shownLayout = printer.pageLayout();
    if (confirm && chosenLayout.isValid())
        printer.setPageLayout(chosenLayout);
    return confirm;
}
