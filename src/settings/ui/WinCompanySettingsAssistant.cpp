// The setup assistant's side of the company settings window: moving through
// the sections, leaving and finishing, and the pages that add accounts,
// people and transactions to the new company.

#include "base/OpenCompany.h"
#include "base/OpeningHooks.h"
#include "companyfile/SampleData.h"
#include "base/AppServices.h"
#include "base/CompanySetupLists.h"
#include "base/EditorOpeners.h"
#include "base/FailureLog.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "import/CompanionLookups.h"
#include "controls/ui/LBmainwin.h"
#include "settings/SetupAssistant.h"
#include "settings/ui/CompanySettingsPictures.h"
#include "settings/ui/WinCompanySettings.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {

QString L(const QString& text) {
    return localizations::getlocalstring(text);
}

// The windows the sample data opened (the chart window), brought in front
// of the main window once the new-company flow shows it.
QList<QPointer<QWidget>>& sampleWindows() {
    // The list outlives the setup window, which is already deleted when the timer reads it.
    // QPointer entries turn null when their window is destroyed, so a window closed in the
    // meantime leaves no dangling pointer.
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void raiseSampleWindows() {
    // Swapping with an empty local list takes the windows and clears the shared list in one step,
    // so a second call finds nothing and returns early.
    QList<QPointer<QWidget>> windows;
    windows.swap(sampleWindows());
    if (windows.isEmpty())
        return;
    // The main window comes first, so that the windows raised below end up in front of it.
    if (AppServices::instance().ShowMainWindow)
        AppServices::instance().ShowMainWindow();
    for (const QPointer<QWidget>& w : windows) {
        if (!w || !w->isVisible())
            continue;
        w->raise();
        w->activateWindow();
    }
}

// These three values index the pages array in importFileFrom and must keep its order. They are not
// page numbers of the window, where the same pages are 5, 6 and 7.
constexpr int kDorivoriPage = 0;
constexpr int kPeoplePage = 1;
constexpr int kTransactionsPage = 2;

}  // namespace

// Fills the hooks that the window's own methods call. The hook lambdas capture nothing and get the
// window as an argument, so they can be installed before a window exists and stay valid after one
// is destroyed.
void WinCompanySettings::installAssistant() {
    Hooks& h = hooks();
    h.LoadPresetList = [](WinCompanySettings& w) {
        // Filling reports no change: nothing reacts to the pop-up but the
        // "Add Selected Preset" button.
        const QSignalBlocker block(w.PopupMenu1);
        w.PopupMenu1->clear();
        // The tag travels as item data, which DoAddPresetList reads back through currentData().
        for (const SetupAssistant::PresetRow& row : SetupAssistant::presetRows())
            w.PopupMenu1->addItem(row.text, row.tag);
        w.PopupMenu1->setCurrentIndex(0);
    };
    h.AssistantSetup = [](WinCompanySettings& w) {
        // A failure is rolled back and shown; the assistant goes on without.
        SetupAssistant::AddEquityAccounts();
        // Reloaded after AddEquityAccounts, so that the list includes the accounts it has just
        // added.
        w.IRFloadaccounts();
        w.EnableAssistantButtons();
    };
    h.IRFloadaccounts = [](WinCompanySettings& w) {
        try {
            w.ListDorivori->FillTree(QString());
        } catch (const std::exception& e) {
            FailureLog::swallowed(lcData(), "WinCompanySettings::IRFloadaccounts", e);
        }
        // Stands outside the try block, so the flush also runs after a fill that failed partway.
        w.ListDorivori->rows().flushPendingRows();
    };
    h.CheckSetupBasicDorivori = [](WinCompanySettings&) {
        // Shown and rolled back on a failure; the window still closes.
        SetupAssistant::CheckSetupBasicDorivori();
    };
    h.CheckForClose = [](WinCompanySettings&) {
        const int answer = Ui::service().ask(
            L(QStringLiteral("Are you sure you'd like to exit the setup assistant?")),
            L(QStringLiteral("If you leave now, Tallymoor will automatically generate a few basic accounts and setup a "
                             "default empty company. You can come back to modify company settings later via the "
                             "Company Menu.")),
            {L(QStringLiteral("Yes")), L(QStringLiteral("Cancel"))}, 0, 1);
        // The answer is the index into the button list: 0 is "Yes" and lets the window close, 1 is
        // "Cancel" and keeps it open.
        return answer == 0;
    };

    OpeningHooks& opening = OpeningHooks::instance();
    opening.showCompanySettingsModal = [] {
        // ShowModal returns only once the window has closed. The zero-delay timer then waits for
        // the event loop, so the raising runs after this function has returned to its caller.
        const bool closed = instance()->ShowModal();
        // After the new-company flow has shown the main window.
        QTimer::singleShot(0, qApp, raiseSampleWindows);
        return closed;
    };
    // A quit while the assistant is open goes through its close handler,
    // whose "Cancel" stops the quit.
    QuitGuard::set([] {
        // Uses existing() and not instance(), because a quit must not create the window just to
        // ask about it.
        WinCompanySettings* w = existing();
        // True lets the quit go on: there is no window, it is hidden, it is in settings mode, or
        // the assistant has already been finished.
        if (!w || !w->isVisible() || !w->IsCreation || w->IsFinished)
            return true;
        return w->close();
    });
    // The link is looked up or made at the time of the request, and without one the request is
    // dropped silently.
    CompanySetupSeams::instance().CompanionRequest = [](const QString& request) {
        if (CompanionLink* link = Globals::ConnectedOrNewLink())
            link->DoConnect(request, true);
    };
}

void WinCompanySettings::connectAssistant() {
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    connect(PushButton5, &QPushButton::clicked, this, [this] { PushButton5_Action(); });
    connect(PushButton6, &QPushButton::clicked, this, [this] { DoAddPresetList(); });
    connect(PushButton7, &QPushButton::clicked, this, [this] { PushButton7_Action(); });
    connect(PushButton8, &QPushButton::clicked, this, [this] { PushButton8_Action(); });
    connect(PushButton9, &QPushButton::clicked, this, [this] { PushButton9_Action(); });
    connect(PushButton10, &QPushButton::clicked, this, [this] { PushButton10_Action(); });
    connect(PushButton11, &QPushButton::clicked, this, [this] { PushButton11_Action(); });
    connect(PushButton18, &QPushButton::clicked, this, [this] { PushButton18_Action(); });
    // The three companion buttons share one handler and differ only in the request string they
    // pass.
    connect(PushButton14, &QPushButton::clicked, this,
            [this] { CompanionButton_Action(QStringLiteral("01-DEBTCREDITTYPES")); });
    connect(PushButton15, &QPushButton::clicked, this,
            [this] { CompanionButton_Action(QStringLiteral("01-CLIENTCONTACTS")); });
    connect(PushButton16, &QPushButton::clicked, this,
            [this] { CompanionButton_Action(QStringLiteral("01-EMPLOYEES")); });
    // DoubleClick is an assigned callback, not a signal: assigning it again replaces the handler
    // instead of adding a second one.
    ListDorivori->DoubleClick = [this] { ListDorivori_DoubleClick(); };
    ListPeople->DoubleClick = [this] { ListPeople_DoubleClick(); };
}

// The services are read at the moment of the call, so one that is filled in later leaves its
// button disabled until this runs again.
void WinCompanySettings::EnableAssistantButtons() {
    const AppServices& s = AppServices::instance();
    const CompanySetupSeams& setup = CompanySetupSeams::instance();
    // Both parts are needed: installAssistant fills CompanionRequest whether or not a link can be
    // made, so that seam alone would enable buttons that do nothing.
    const bool companion = bool(setup.CompanionRequest) && Globals::hasCompanionLinkFactory();
    PushButton4->setEnabled(s.importQuickBooksFile || setup.ShowDelimitedImportFile);
    PushButton7->setEnabled(s.importQuickBooksFile || setup.ShowDelimitedImportFile);
    // Only the transactions page counts the QIF importer. If importQIFFile is the one importer
    // present, this button is enabled while PushButton4 and PushButton7 stay disabled.
    PushButton10->setEnabled(s.importQuickBooksFile || s.importQIFFile || setup.ShowDelimitedImportFile);
    PushButton5->setEnabled(EditorOpeners::canEditAccount());
    PushButton8->setEnabled(EditorOpeners::canEditPerson());
    PushButton9->setEnabled(bool(setup.ShowAddressBookImport));
    PushButton11->setEnabled(bool(s.ShowHistoricalData));
    for (QPushButton* b : {PushButton14, PushButton15, PushButton16})
        b->setEnabled(companion);
}

bool WinCompanySettings::ShowModal() {
    DoCreationSetup();
    setWindowModality(Qt::ApplicationModal);
    // The window deletes itself when exec() returns (WA_DeleteOnClose).
    exec();
    // The object is gone here, so no member may be touched. The constant also means that callers
    // cannot tell finishing from leaving by the result.
    return true;
}

void WinCompanySettings::Canvas1_Paint(QPainter& g, int width, int height) {
    CompanySettingsPictures::paintHeader(g, QSize(width, height), MyscalingFactor(),
                                         CompanySettingsPictures::IMGCompanyTop(),
                                         CompanySettingsPictures::IMGCompanyTop2x());
}

// ---- moving through the sections ----------------------------------------------

void WinCompanySettings::PushButton1_Action() {
    const int row = ListBox8->ListIndex();
    // With five rows, row 3 gives 5 != 4 and moves on to row 4; there 5 == 5 and the code goes on
    // to finishing. With no row selected the index is -1, so a filled list moves to row 0.
    if (ListBox8->ListCount() != row + 1) {
        ListBox8->setListIndex(row + 1);
        return;
    }
    // The caption decides whether the last row may finish. It is compared with the localized word,
    // so whoever sets the caption must use the same "Finish" key.
    if (PushButton1->text().compare(L(QStringLiteral("Finish")), Qt::CaseInsensitive) != 0)
        return;
    // Set before close(), because the quit guard and the closing code can then tell a finished
    // assistant from an abandoned one.
    IsFinished = true;
    CheckSetupBasicDorivori();
    close();
}

void WinCompanySettings::PushButton2_Action() {
    const int row = ListBox8->ListIndex();
    // Both row 0 and no selection (-1) leave the list where it is.
    if (row > 0)
        ListBox8->setListIndex(row - 1);
}

void WinCompanySettings::PushButton3_Action() {
    // IsFinished stays false here, unlike in the Finish path, so this counts as leaving early.
    close();
}

// ---- accounts page -------------------------------------------------------------------

void WinCompanySettings::DoAddPresetList() {
    // No selected row leaves out nothing, as tag 0 does.
    const int tag = PopupMenu1->currentIndex() >= 0 ? PopupMenu1->currentData().toInt() : 0;
    SetupAssistant::DoAddPresetList(tag);
    IRFloadaccounts();
}

void WinCompanySettings::ListDorivori_DoubleClick() {
    const int row = ListDorivori->ListIndex();
    if (row < 0)
        return;
    // An association heading's tag makes the opener do nothing.
    Globals::EditAccount(ListDorivori->CellTag(row, 0), true);
}

void WinCompanySettings::PushButton5_Action() {
    // An account id comes from a row's tag; -1 stands in its place to ask for a new account.
    Globals::EditAccount(-1, true);
}

// Shared by the three import buttons. The chosen file and the page together give a route, which
// names the importer and how it is to be called. The page must be 0 to 2, as it is not checked
// before it indexes the array.
void WinCompanySettings::importFileFrom(int page) {
    const SetupAssistant::ImportPage pages[] = {SetupAssistant::ImportPage::Dorivori,
                                                SetupAssistant::ImportPage::People,
                                                SetupAssistant::ImportPage::Transactions};
    const QString file = Ui::service().chooseOpenFile({}, {}, {}, {});
    const SetupAssistant::FileRoute route = SetupAssistant::routeFile(pages[page], file);
    const AppServices& s = AppServices::instance();
    // A case returns once its importer has taken the file. A break means that importer is absent
    // and leads to the beep at the end.
    switch (route.kind) {
        case SetupAssistant::FileRoute::Nothing:
            return;
        case SetupAssistant::FileRoute::IIF:
            // The import reloads this window's three lists itself.
            if (s.importQuickBooksFile)
                return s.importQuickBooksFile(file, route.mode);
            break;
        case SetupAssistant::FileRoute::QIF:
            if (s.importQIFFile)
                return s.importQIFFile(file, QString());
            break;
        case SetupAssistant::FileRoute::Delimited:
            if (auto& show = CompanySetupSeams::instance().ShowDelimitedImportFile)
                return show(route.importAs, file, true);
            break;
    }
    // The import this file needs is not in this build.
    Ui::service().beep();
}

void WinCompanySettings::PushButton4_Action() {
    importFileFrom(kDorivoriPage);
}

// ---- people page ------------------------------------------------------------------------

void WinCompanySettings::IRFloadPeople() {
    // Cleared before the read, so a failed read cannot leave people from an earlier load on show.
    ListPeople->DeleteAllRows();
    try {
        for (const SetupAssistant::PersonRow& row : SetupAssistant::peopleRows(OpenCompany::instance().db())) {
            ListPeople->AddRow(QStringList{row.name, row.group});
            // The id goes on column 0 of the row just added, where ListPeople_DoubleClick looks
            // for it. LastIndex() is right only directly after AddRow.
            ListPeople->setCellTag(ListPeople->LastIndex(), 0, row.id);
        }
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "WinCompanySettings::IRFloadPeople", e);
    }
    ListPeople->rows().flushPendingRows();
}

void WinCompanySettings::ListPeople_DoubleClick() {
    const int row = ListPeople->ListIndex();
    if (row < 0)
        return;
    Globals::EditPerson(ListPeople->CellTag(row, 0), true);
}

void WinCompanySettings::PushButton7_Action() {
    importFileFrom(kPeoplePage);
}

void WinCompanySettings::PushButton8_Action() {
    Globals::EditPerson(-1, true);
}

void WinCompanySettings::PushButton9_Action() {
    // The button is normally disabled when this seam is empty, but that state dates from the last
    // EnableAssistantButtons, so it is tested again before the call.
    if (auto& show = CompanySetupSeams::instance().ShowAddressBookImport)
        show();
}

void WinCompanySettings::CompanionButton_Action(const QString& request) {
    if (auto& send = CompanySetupSeams::instance().CompanionRequest)
        send(request);
}

// ---- transactions page -----------------------------------------------------------------

void WinCompanySettings::IRFloadtransactionAmount() {
    try {
        STtransactionstotal->setText(SetupAssistant::transactionCountText(OpenCompany::instance().db()));
    } catch (const std::exception& e) {
        // The label keeps its text.
        FailureLog::swallowed(lcData(), "WinCompanySettings::IRFloadtransactionAmount", e);
    }
}

void WinCompanySettings::PushButton10_Action() {
    importFileFrom(kTransactionsPage);
}

void WinCompanySettings::PushButton11_Action() {
    if (AppServices::instance().ShowHistoricalData)
        AppServices::instance().ShowHistoricalData();
}

// ---- intro page: sample data ---------------------------------------------------------------

void WinCompanySettings::PushButton18_Action() {
    const int answer =
        Ui::service().ask(L(QStringLiteral("Are you sure you'd like to generate sample data?")),
                          L(QStringLiteral("This will exit the setup assistant and create some sample data for you to "
                                           "use when trying out Tallymoor.")),
                          {L(QStringLiteral("OK")), L(QStringLiteral("Cancel"))}, 0, 1);
    if (answer != 0)
        return;
    // Taken before the data is generated, so that windows opened by the generation can be told
    // from those already visible. The raw pointers are only compared later, never followed, so one
    // that has since been deleted does no harm.
    QList<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            before << w;
    // A failure has been shown and rolled back: the assistant stays, so the
    // company is never left with neither sample data nor default accounts.
    if (!SampleData::DoGenerateRandomData())
        return;
    // Must follow the generation and come before close(): the timer that raises the windows is
    // started when the modal call returns and reads what is collected here.
    raiseSampleWindowsLater(before);
    IsFinished = true;
    close();
}

// Only collects the windows; raiseSampleWindows brings them forward later. If the assistant and
// window A were visible before and a chart is visible now as well, just the chart is kept. A
// window that existed but was hidden before also counts as new.
void WinCompanySettings::raiseSampleWindowsLater(const QList<QWidget*>& before) {
    // Drops entries left from an earlier run that were never raised.
    sampleWindows().clear();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !before.contains(w))
            sampleWindows() << w;
}
