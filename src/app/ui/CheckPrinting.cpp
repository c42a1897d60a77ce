/*
 * Prints the check for a transaction and opens the window that edits a check format. Printing
 * first asks for a plan, which ends in nothing, a message or a print. The part picker and page
 * setup it uses are shared function-local statics returned by reference, so a caller can replace
 * them for the rest of the run.
 */
#include "app/ui/CheckPrinting.h"

#include "app/ui/App.h"
#include "base/UiService.h"
#include "checks/ui/CanvCheckEditor.h"
#include "checks/ui/CanvCheckView.h"
#include "checks/ui/WinEditCheckPrintSetup.h"

#include <QPrinter>

CheckForTransaction::PartPicker& CheckPrinting::splitPartPicker() {
    static CheckForTransaction::PartPicker picker;
    return picker;
}

std::function<QPrinter*()>& CheckPrinting::pageSetup() {
    static std::function<QPrinter*()> setup = [] { return App::instance() ? App::instance()->GlobalPageSetup() : nullptr; };
    return setup;
}

void Globals::PrintCheckForTransaction(qint64 transactionID) {
    using CheckForTransaction::Plan;
    const Plan plan = CheckForTransaction::plan(transactionID, CheckPrinting::splitPartPicker());
    switch (plan.outcome) {
    case Plan::Outcome::Nothing:
        return;
    case Plan::Outcome::Message:
        Ui::service().message(plan.message);
        return;
    case Plan::Outcome::Print:
        break;
    }
    // Format 0 is drawn directly by CanvCheckView; any other format goes through an editor that
    // must load the check before it prints.
    if (plan.format == 0) {
        QPrinter* printer = CheckPrinting::pageSetup() ? CheckPrinting::pageSetup()() : nullptr;
        // Used when the hook is empty or returns null, as the default one does without an App.
        QPrinter fallback;
        CanvCheckView::PrintFullCheck(&plan.check, printer ? *printer : fallback, nullptr);
        return;
    }
    CanvCheckEditor editor;
    editor.CheckFormatTypeInteger = plan.format;
    editor.MODENOW = 1;
    if (editor.LoadTransactionAsCheck(&plan.check, false, nullptr, true))
        editor.DoPrint();
}

void Globals::EditCheckFormat(QWidget* parent, int formatType) {
    WinEditCheckPrintSetup* window = WinEditCheckPrintSetup::shared(parent);
    window->MyTypeFor = formatType;
    window->LoadInType();
    window->open();
}
