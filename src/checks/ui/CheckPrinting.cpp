/*
 * Starts the printing of a transaction's check and opens the format editor.
 * CheckForTransaction::plan decides whether there is nothing to do, a message to show or a check
 * to print. Format 0 then goes to the full check view, any other format to a CanvCheckEditor that
 * is never shown. Both ways report values too small to read through refuseUnreadable.
 */
#include "checks/ui/CheckPrinting.h"

#include "base/UiService.h"
#include "base/localizations.h"
#include "checks/ui/CanvCheckEditor.h"
#include "checks/ui/CanvCheckView.h"
#include "checks/ui/WinEditCheckPrintSetup.h"
#include "controls/ui/PrintDialogs.h"

#include <QPrinter>

// Returns the stored function itself, so assigning to the result changes the setup for later
// calls. The default asks for the global setup at each call, not once, and gives null when there
// is none.
std::function<QPrinter*()>& CheckPrinting::pageSetup() {
    static std::function<QPrinter*()> setup = [] {
        const auto& global = PrintDialogs::globalPageSetup();
        return global ? global() : nullptr;
    };
    return setup;
}

void CheckPrinting::refuseUnreadable(const QStringList& fields, Remedy remedy) {
    // A check printed with a value too small to read is no check: nothing
    // is printed, and the user learns which value keeps it from printing.
    const QString tooSmall =
        localizations::getlocalstring(QStringLiteral("On this paper there is not room enough to print %1 readably."));
    const QString remedyText = localizations::getlocalstring(
        remedy == Remedy::Move ? QStringLiteral("Move it in the check format, or choose a larger paper.")
                               : QStringLiteral("Shorten it, or choose a larger paper."));
    Ui::service().message(localizations::getlocalstring(QStringLiteral("The check was not printed.")),
                          tooSmall.arg(fields.join(QStringLiteral(", "))) + QLatin1Char(' ') + remedyText);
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
    if (plan.format == 0) {
        // The setup function or the printer it returns may be null; the default printer then
        // stands in for this one print.
        QPrinter* printer = CheckPrinting::pageSetup() ? CheckPrinting::pageSetup()() : nullptr;
        QPrinter fallback;
        CanvCheckView::PrintFullCheck(&plan.check, printer ? *printer : fallback, nullptr);
        return;
    }
    // The mode is set before the layout is read, because the field texts are built for it. Loading
    // without drawing leaves the field list empty, and DoPrint then fills it with this check's
    // values.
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
