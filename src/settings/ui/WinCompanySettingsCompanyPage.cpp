// The company information and dates pages of the company settings window:
// what their controls store as the user changes them.

#include "settings/ui/WinCompanySettings.h"

#include "base/OpeningHooks.h"
#include "base/RunState.h"
#include "base/AppServices.h"
#include "base/Clock.h"
#include "base/UiService.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "data/CompanySettings.h"
#include "data/ModFiscalDates.h"
#include "platform/PlatformServices.h"
#include "settings/CompanySettingsRules.h"
#include "settings/ui/WinCompanySettingsParts.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>

// ---- company information page ---------------------------------------------------

void WinCompanySettings::storeText(const QString& setting, const QString& text) {
    if (IsLoading) return;
    Globals::SaveCompanySetting(setting, text);
}

void WinCompanySettings::EDcompanyname_TextChange() {
    if (IsLoading) return;
    Globals::SaveCompanySetting(QStringLiteral("CompanyName"), EDcompanyname->text());
    if (RunState::instance().HASOPENEDMAINWIN && OpeningHooks::instance().updateCompanyName)
        OpeningHooks::instance().updateCompanyName();
}

void WinCompanySettings::EDlglname_GotFocus() {
    if (!EDlglname->text().isEmpty()) return;
    EDlglname->setText(EDcompanyname->text());
    EDlglname->setSelection(0, EDlglname->text().size());
}

void WinCompanySettings::EDlglname_TextChange() {
    storeText(QStringLiteral("LegalCompanyName"), EDlglname->text());
}
void WinCompanySettings::EDtaxid_TextChange() {
    storeText(QStringLiteral("TaxID"), EDtaxid->text());
}
void WinCompanySettings::EDemail_TextChange() {
    storeText(QStringLiteral("CompanyEmail"), EDemail->text());
}
void WinCompanySettings::EDaddress_TextChange() {
    storeText(QStringLiteral("CompanyAddress"), EDaddress->toPlainText());
}

void WinCompanySettings::ARAPradio_Action(int index) {
    const bool use = index == 0;
    ARAPEXP->setText(CompanySettingsRules::arapExplanation(use));
    if (IsLoading) return;
    if (!CompanySettingsRules::SetUseDorivoriPayable(use)) return;  // rolled back and shown
    if (use && IsCreation) IRFloadaccounts();
}

void WinCompanySettings::StaticText38_MouseDown() {
    Platform::services().openUrl(QUrl(QStringLiteral("https://en.wikipedia.org/wiki/Accounts_receivable")));
    Platform::services().openUrl(QUrl(QStringLiteral("https://en.wikipedia.org/wiki/Accounts_payable")));
}

void WinCompanySettings::PushButton19_Action() {
    if (AppServices::instance().SetCompanyPassword) AppServices::instance().SetCompanyPassword();
}

// ---- dates page ---------------------------------------------------------------------

void WinCompanySettings::PopTYstart_Change() {
    const int row = PopTYstart->currentIndex();
    if (IsLoading || row < 0) return;
    Globals::SaveCompanySetting(QStringLiteral("TaxYearStartDate"),
                                CompanySettingsRules::monthStartDate(Clock::now(), row));
}

void WinCompanySettings::restoreFiscalMonth() {
    LoadingScope loading(IsLoading);
    PopFYStart->setCurrentIndex(ModFiscalDates::ThisFiscalYearStart().date().month() - 1);
}

void WinCompanySettings::PopFYStart_Change() {
    const int row = PopFYStart->currentIndex();
    if (IsLoading || row < 0) return;
    const QDateTime start = CompanySettingsRules::monthStartDate(Clock::now(), row);
    if (IsCreation) {
        // The assistant keeps the user's choice; the pass is quick on the
        // few rows a new company holds.
        if (!CompanySettingsRules::RunFiscalYearPass(start)) restoreFiscalMonth();
        return;
    }
    UiService& ui = Ui::service();
    const int answer = ui.ask(
        L(QStringLiteral("Are you sure you want to change your Fiscal Year?")),
        L(QStringLiteral("This will update all transactions and accounts in your database to recalculate balances for "
                         "the new fiscal year settings. This may take a while depending on the size of your "
                         "database.")),
        {L(QStringLiteral("Save")), L(QStringLiteral("Cancel"))}, 0, 1);
    if (answer != 0) {
        restoreFiscalMonth();
        return;
    }
    // Until the rows' years are committed, Cancel leaves everything as it
    // was; from there the change stands and only the balances follow.
    ui.showCancellableProgress(QString(), L(QStringLiteral("Updating Database. This may take several minutes "
                                                           "depending on the size of your database.")));
    struct HideProgress {
        UiService& ui;
        ~HideProgress() { ui.hideProgress(); }
    } hide{ui};
    // The month is stored with the years it gives: a pass that fails or is
    // cancelled leaves the month as it was, and the pop-up shows it again.
    if (!CompanySettingsRules::RunFiscalYearPass(start, [&ui] { ui.progressCancelTakenAway(); }))
        restoreFiscalMonth();
}
