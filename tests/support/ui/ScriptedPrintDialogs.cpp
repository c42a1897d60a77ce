#include "ScriptedPrintDialogs.h"

#include <QPrinter>

ScriptedPrintDialogs::ScriptedPrintDialogs() : pdfPath(dir_.filePath(QStringLiteral("printed.pdf"))) {
    PrintDialogs::install(this);
}

ScriptedPrintDialogs::~ScriptedPrintDialogs() { PrintDialogs::install(nullptr); }

bool ScriptedPrintDialogs::print(QPrinter& printer, QWidget*) {
    ++printDialogs;
    shownLayout = printer.pageLayout();
    if (!confirm)
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    // The PDF engine may start from its own page; keep the one shown.
    printer.setPageLayout(shownLayout);
    return true;
}

bool ScriptedPrintDialogs::pageSetup(QPrinter& printer, QWidget*) {
    ++pageSetupDialogs;
    shownLayout = printer.pageLayout();
    if (confirm && chosenLayout.isValid())
        printer.setPageLayout(chosenLayout);
    return confirm;
}
