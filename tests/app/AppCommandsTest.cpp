/*
 * Exercises the application shell through fakes: menu commands, handed-over documents, the
 * second-start handover, the dialog after a failed load, file types and the editor openers. A test
 * fills in service callbacks or window fakes, runs a command or event by name, then compares the
 * strings the callbacks recorded, in order, with an expected list. Some state lives outside the
 * fixtures (window seams, the link factory, editor factories, global flags), so whoever replaces
 * it puts it back or sets it before use. Window lists run from front to back, and their order
 * decides what the window commands and openers act on.
 */
#include "app/AppCommands.h"
#include "bills/BillCommands.h"
#include "import/CompanionLookups.h"
#include "base/EditorOpeners.h"
#include "app/FileTypes.h"
#include "app/WhatNowDialog.h"
#include "AppFakes.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The tests in this group share one set of recording callbacks. A test may overwrite a single
// callback after fillEveryService when it needs another answer, as the register test does.
class AppCommandsTest : public AppShellTest {
protected:
    // The seams and the link factory are global and outlive the fixture, so they go back to empty
    // here. Otherwise the stubs would stay in place for later tests in the same process.
    ~AppCommandsTest() override {
        BillWindows::seams() = {};
        Globals::setCompanionLinkFactory({});
    }
    // Installs callbacks that append a short text to the caller's list, arguments included. They
    // hold the list by reference, so it must stay alive as long as a command can run; the tests
    // declare it before the commands object.
    void fillEveryService(QStringList& calls) {
        auto& s = services();
        // Makes a callback for services without arguments. The text is captured by value because
        // the parameter is gone by the time the callback runs.
        auto note = [&calls](const QString& what) { return [&calls, what] { calls << what; }; };
        s.ShowAbout = note("about");
        // Also leaves a trace code of its own, which lets a test see whether the command wrote its
        // trace before or after calling the service.
        s.checkforupdates = [&] { calls << "updates"; core().addcurrentmethod(QStringLiteral("0000608")); };
        s.ShowPreferences = note("prefs");
        s.DoNewCompany = [&](bool a, bool b) { calls << QStringLiteral("new %1 %2").arg(a).arg(b); };
        s.SelectFileToOpen = [&](bool r) { calls << QStringLiteral("open %1").arg(r); };
        s.ShowOpenFileWindow = note("open-file window");
        s.OpenDataFolder = note("datafolder");
        s.ShowDataFileInFinder = note("reveal");
        s.SetCompanyPassword = note("password");
        s.BackupData = note("backup");
        s.RunPageSetup = note("pagesetup");
        // Both arguments are recorded because the second one tells the three IIF imports apart:
        // nothing for transactions, "dorivori" or "people" for the others.
        s.importQuickBooksFile = [&](const QString& f, const QString& m) { calls << "iif " + f + " " + m; };
        s.importQIFFile = [&](const QString& f, const QString&) { calls << "qif " + f; };
        s.IRFLoadTransactions = note("reload register");
        s.IRFLoadDorivori = note("reload accounts");
        s.ShowDelimitedImport = [&](int k) { calls << QStringLiteral("delim %1").arg(k); };
        s.ShowPayPalImport = note("paypal");
        s.ShowBraintreeImport = note("braintree");
        s.ShowAddressBookImport = note("addressbook");
        s.CompanionRequest = [&](const QString& r) { calls << "companion " + r; };
        s.DoBrannoscopeImport = [&](const QString& m) { calls << "brannoscope '" + m + "'"; };
        s.ShowAccountExport = note("export");
        s.MainRegisterDelete = note("delete");
        s.MainRegisterDuplicate = note("duplicate");
        // Answers true so that Delete and Duplicate are reachable by default; with false they
        // would run nothing.
        s.MainRegisterShown = [] { return true; };
        s.ShowCompanySettings = note("settings");
        s.ShowHistoricalData = note("historical");
        s.NewBillOrPayment = [&](int t) { calls << QStringLiteral("bill %1").arg(t); };
        s.PayBillsOrPayments = [&](int t) { calls << QStringLiteral("pay %1").arg(t); };
        // The windows and the link the commands reach through their own seams.
        BillWindows::seams().WinNewBill = [] { return nullptr; };
        BillWindows::seams().WinPayBills = [] { return nullptr; };
        // Hands out a null link, so a command that asks for one gets no connection.
        Globals::setCompanionLinkFactory([] { return std::unique_ptr<CompanionLink>(); });
        s.ShowCharts = note("charts");
        s.OpenReport = [&](int n) { calls << QStringLiteral("report %1").arg(n); };
        // The toolbar's visibility and the hidden flag are kept in separate fields, so a test can
        // check that the command sets both and sets them to opposite values.
        s.MainToolbarVisible = [this] { return toolbar; };
        s.SetMainToolbarVisible = [this](bool v) { toolbar = v; };
        s.SetToolBarHidden = [this](bool h) { toolBarHidden = h; };
        s.SavePreferences = [this] { ++saves; };
        s.ShowMainWindow = note("main");
    }
    bool toolbar = true;
    bool toolBarHidden = false;
    int saves = 0;
};

// Walks the whole command list with the lock on. A guarded command must return true, beep once and
// reach no service; the four listed names must run without a beep.
TEST_F(AppCommandsTest, LockedGuardedCommandsOnlyBeepAndUnguardedOnesRun) {
    QStringList calls;
    fillEveryService(calls);
    FakeWindows windows;
    FakeWindow doc(QStringLiteral("doc"), FrameKind::Document);
    windows.order = {&doc};
    AppCommands commands;
    core().ISLOCKED = true;
    const QStringList unguarded{"fileOpenDataFolder", "FileShowDataFileinFinder", "WindowRestoreWindowPositions",
                                "CompanySetPassword"};
    for (const QString& name : commands.commandNames()) {
        SCOPED_TRACE(name.toStdString());
        // Beeps and calls are judged per command, so both records start empty in each round;
        // without this the second guarded command would already count two beeps.
        ui.shown.clear();
        calls.clear();
        if (!commands.handlesMenuCommand(name)) {  // the editors are not built yet
            EXPECT_TRUE(name.startsWith(QLatin1String("FileNew")));
            continue;
        }
        const bool result = commands.runMenuCommand(name);
        // Only the absence of a beep is checked here, since these commands differ in what they
        // return and in which service they reach, if any.
        if (unguarded.contains(name)) {
            EXPECT_EQ(ui.beeps(), 0);
        } else {
            EXPECT_TRUE(result);
            EXPECT_EQ(ui.beeps(), 1);
            EXPECT_TRUE(calls.isEmpty());
            EXPECT_EQ(core().traceTrail().last(), QString());
        }
    }
    // The lock is still on, so the document window at 200,200 shows that the unguarded positions
    // command really worked on the window in the list.
    EXPECT_EQ(doc.topLeft, QPoint(200, 200));
}

// Runs one command per row and expects exactly one service call with the right arguments, so a
// command that also triggered a second service would fail.
TEST_F(AppCommandsTest, CommandsReachTheirServicesWithTheRightArguments) {
    QStringList calls;
    fillEveryService(calls);
    AppCommands commands;
    // The result column is not a success flag: "FileAboutTallymoor" returns false although its
    // service runs. That is why the call and the result are checked separately. Booleans print as
    // 0 or 1, so "new 0 0" means both arguments were false.
    const struct { const char* item; const char* call; bool result; } table[] = {
        {"FileAboutTallymoor", "about", false},
        {"FileNewCompany", "new 0 0", false},
        {"FileOpen", "open 0", false},
        {"filepagesetup", "pagesetup", false},
        {"DelimitedTextDeliimtedDorivori", "delim 0", false},
        {"DelimitedTextDeliimitedTransactions", "delim 1", false},
        {"DelimitedTextDelimitedPeopleVendors", "delim 3", false},
        {"DelimitedTextDelimitedPeopleCustomers", "delim 5", false},
        {"DelimitedTextDelimitedPeopleOther", "delim 6", false},
        {"BrannoscopeDebtCreditTypesasDorivori", "companion 01-DEBTCREDITTYPES", false},
        {"BrannoscopeClientsandContactsasPeople", "companion 01-CLIENTCONTACTS", false},
        {"BrannoscopeEmployeesasPeople", "companion 01-EMPLOYEES", false},
        {"BrannoscopeCurrencies", "companion 01-CURRENCIES", false},
        {"BrannoscopeTransactions", "brannoscope ''", false},
        {"BraintreeImport", "braintree", true},
        {"PPtransactionhistory", "paypal", true},
        {"EditClear", "delete", true},
        {"EditDuplicate", "duplicate", true},
        {"CompanyNewPayableBill", "bill 6", false},
        {"CompanyPayBills", "pay 6", false},
        {"CompanyNewReceivablePayment", "bill 5", false},
        {"CompanyReceivePayments", "pay 5", false},
        {"ReportsTaxableIncome", "report 0", false},
        {"ReportsNonTaxableIncomeNonDeductableExpenses", "report 6", false},
        {"ReportsAllIncomeAllExpenses", "report 10", false},
        {"ReportsBalanceSheet", "report 14", true},
        {"ReportsCashFlows", "report 16", true},
        {"ReportsGeneralLedger", "report 18", true},
        {"WindowMainWindow", "main", false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.item);
        calls.clear();
        EXPECT_EQ(commands.runMenuCommand(QString::fromUtf8(row.item)), row.result);
        EXPECT_EQ(calls, QStringList{QString::fromUtf8(row.call)});
    }
    // The rows above cover six of the reports; the size check catches an entry added to or dropped
    // from the number table as a whole.
    EXPECT_EQ(AppCommands::reportNumbers().size(), 13);

    // The sandboxed edition opens from its data folder's window.
    core().APPSTOREBUILD = true;
    calls.clear();
    // The command name and its false result stay the same as in the table; only the service behind
    // it changes, from "open 0" to the window.
    EXPECT_FALSE(commands.runMenuCommand(QStringLiteral("FileOpen")));
    EXPECT_EQ(calls, QStringList{"open-file window"});
}

// The steps build on each other: the calls list and the trace trail keep growing, so the order of
// the commands matters to the later checks.
TEST_F(AppCommandsTest, ImportsUpdatesToolbarAndHelp) {
    QStringList calls;
    fillEveryService(calls);
    AppCommands commands;
    // No path is queued yet, so the file prompt yields nothing. The command then returns true and
    // must not touch the import or the reload.
    EXPECT_TRUE(commands.runMenuCommand(QStringLiteral("TransactionsIIF")));  // cancelled
    EXPECT_TRUE(calls.isEmpty());
    // Each import uses up one queued path, so every run that should succeed needs its own entry
    // first.
    ui.files.enqueue(QStringLiteral("/x/a.iif"));
    EXPECT_FALSE(commands.runMenuCommand(QStringLiteral("TransactionsIIF")));
    ui.files.enqueue(QStringLiteral("/x/a.iif"));
    commands.runMenuCommand(QStringLiteral("DorivoriIIF"));
    ui.files.enqueue(QStringLiteral("/x/a.iif"));
    commands.runMenuCommand(QStringLiteral("PeopleIIF"));
    ui.files.enqueue(QStringLiteral("/x/a.qif"));
    EXPECT_TRUE(commands.runMenuCommand(QStringLiteral("QIFFileTransactionsfromQIFFile")));
    // The reload follows the import, and which one depends on what was imported: the register
    // after IIF or QIF transactions, the account list after "dorivori", none after people. The
    // blank at the end of the first text is the separator before an empty second argument.
    EXPECT_EQ(calls, (QStringList{"iif /x/a.iif ", "reload register", "iif /x/a.iif dorivori", "reload accounts",
                                  "iif /x/a.iif people", "qif /x/a.qif", "reload register"}));

    // Cleared first because it is a global that may already be true; only then does the later
    // check prove that the command set it.
    Globals::WantToAlertAfterUpdateCheck = false;
    commands.runMenuCommand(QStringLiteral("FileCheckForUpdates"));
    EXPECT_TRUE(Globals::WantToAlertAfterUpdateCheck);
    const QStringList trail = core().traceTrail();
    // Skips the nine entries recorded before this command, so a step added above that writes a
    // trace shifts the index. The second code comes from the stub, so the order shows that the
    // command writes its own code before it calls the service.
    EXPECT_EQ(trail.mid(9), (QStringList{"0000700", "0000608"}));

    // Run twice to cover both directions: the first run goes from visible to hidden, the second
    // back. Each run saves the preferences once, hence two saves at the end.
    commands.runMenuCommand(QStringLiteral("WindowShowHideToolbar"));
    EXPECT_FALSE(toolbar);
    EXPECT_TRUE(toolBarHidden);
    commands.runMenuCommand(QStringLiteral("WindowShowHideToolbar"));
    EXPECT_TRUE(toolbar);
    EXPECT_FALSE(toolBarHidden);
    EXPECT_EQ(saves, 2);

    commands.runMenuCommand(QStringLiteral("HelpTallymoorHelp"));
    commands.runMenuCommand(QStringLiteral("HelpSubmitSuggestion"));
    // Stops the test if a page was not opened, since the next lines index into the list.
    ASSERT_EQ(platform.urls.size(), 2);
    EXPECT_TRUE(platform.urls[0].endsWith(QStringLiteral("/tallymoor/Help/")));
    EXPECT_TRUE(platform.urls[1].endsWith(QStringLiteral("/forums/352104-tallymoor-feature-requests")));
}

// A command whose service or factory is empty must report itself as not handled and do nothing
// when run. The factory is global, so the rollback restores it however the test ends.
TEST_F(AppCommandsTest, MissingServicesMakeCommandsUnreachable) {
    // No transaction editor installed.
    const QScopedValueRollback noEditor(EditorOpeners::factories().newTransactionEditor,
                                        std::function<EditorOpeners::TransactionEditor*()>());
    AppCommands commands;
    EXPECT_FALSE(commands.handlesMenuCommand(QStringLiteral("FileNewTransaction")));
    EXPECT_FALSE(commands.handlesMenuCommand(QStringLiteral("ReportsCharts")));
    EXPECT_FALSE(commands.runMenuCommand(QStringLiteral("ReportsCharts")));
    // Closing a window needs no installed service, so it stays reachable while the others are not.
    EXPECT_TRUE(commands.handlesMenuCommand(QStringLiteral("WindowCloseWindow")));
    EXPECT_FALSE(commands.handlesMenuCommand(QStringLiteral("FilePrint")));
}

// Delete and Duplicate reach the main register's row only while the main
// window shows its register; with another page in front they are out of
// reach (their items disabled) and run nothing.
TEST_F(AppCommandsTest, DeleteAndDuplicateFollowWhetherTheMainRegisterIsShown) {
    QStringList calls;
    fillEveryService(calls);
    bool shown = false;
    // Replaces the constant answer from fillEveryService with one that follows the local flag.
    services().MainRegisterShown = [&shown] { return shown; };
    // Built once, while the flag is false, and used for both rounds. The second round passes only
    // if the commands ask the callback each time instead of remembering the first answer.
    AppCommands commands;
    for (const bool registerShown : {false, true}) {
        SCOPED_TRACE(registerShown);
        shown = registerShown;
        calls.clear();
        for (const char* item : {"EditClear", "EditDuplicate"}) {
            EXPECT_EQ(commands.handlesMenuCommand(QString::fromLatin1(item)), registerShown) << item;
            EXPECT_EQ(commands.runMenuCommand(QString::fromLatin1(item)), registerShown) << item;
        }
        const QStringList reached = registerShown ? QStringList{"delete", "duplicate"} : QStringList();
        EXPECT_EQ(calls, reached);
    }
}

// Closing acts on the first window that is not floating. A document there is closed, the main
// window is only hidden while another window can lead back to it, and a sheet in front blocks the
// command.
TEST_F(AppCommandsTest, CloseWalkSkipsFloatingHidesMainAndStopsAtDialogs) {
    AppCommands commands;
    // This object is never passed to the commands; they find the windows through its order list,
    // which each step replaces.
    FakeWindows windows;
    FakeWindow calendar(QStringLiteral("calendar"), FrameKind::Floating);
    FakeWindow main(QStringLiteral("main"), FrameKind::Document, true);
    FakeWindow report(QStringLiteral("report"), FrameKind::Document);
    report.menus = true;  // its Window menu leads back to the main window
    FakeWindow sheet(QStringLiteral("sheet"), FrameKind::Sheet);

    // The floating calendar is in front but is passed over, so the report behind it is the one
    // closed.
    windows.order = {&calendar, &report, &main};
    commands.runMenuCommand(QStringLiteral("WindowCloseWindow"));
    EXPECT_TRUE(report.closed);
    EXPECT_FALSE(calendar.closed);

    // Now the main window comes first after the calendar. It is hidden, not closed, and the walk
    // ends there, so the report behind it stays open.
    windows.order = {&calendar, &main, &report};
    report.closed = false;
    commands.runMenuCommand(QStringLiteral("WindowCloseWindow"));
    EXPECT_FALSE(main.visible);
    EXPECT_FALSE(main.closed);
    EXPECT_FALSE(report.closed);

    // The sheet is neither closed nor skipped: the walk stops at it, and the document behind it is
    // left alone.
    windows.order = {&sheet, &report};
    commands.runMenuCommand(QStringLiteral("WindowCloseWindow"));
    EXPECT_FALSE(report.closed);
    EXPECT_FALSE(sheet.closed);

    // The document is in front here, so the sheet behind it does not hinder minimizing.
    windows.order = {&report, &sheet};
    commands.runMenuCommand(QStringLiteral("WindowMinimizeWindow"));
    EXPECT_TRUE(report.minimized);

    // Nothing else leads back to the main window: closing it quits.
    int quits = 0;
    services().Quit = [&] { ++quits; };
    FakeWindow chart(QStringLiteral("chart"), FrameKind::Document);  // no menu bar
    // Three ways to have no route back: the main window alone, with only a floating window, and
    // with a document that has no menus. The report, which has menus, is left out of all three.
    const QList<QList<FakeWindow*>> lastWays{{&main}, {&calendar, &main}, {&main, &chart}};
    for (const QList<FakeWindow*>& order : lastWays) {
        // Each round needs a fresh core, because a quit request left from the round before would
        // let the check below pass on its own.
        core().resetForTests();
        quits = 0;
        // An earlier step hid the main window. It must start visible so that the check after the
        // command shows that quitting did not hide it first.
        main.visible = true;
        windows.order = order;
        commands.runMenuCommand(QStringLiteral("WindowCloseWindow"));
        EXPECT_EQ(quits, 1) << order.size();
        EXPECT_TRUE(core().quitRequested());
        EXPECT_TRUE(main.visible);
        EXPECT_FALSE(chart.closed);
    }
}

using DocumentsTest = AppShellTest;

// Only the last ending counts, in either case: "A.IIF" is imported and "x.RUDO" opened, while
// "a.iif.bak" and "notes.txt" are dropped without a call.
TEST_F(DocumentsTest, HandedOverDocumentsAreRoutedByTheirEnding) {
    QStringList calls;
    services().importQuickBooksFile = [&](const QString& f, const QString& m) { calls << "iif " + f + " '" + m + "'"; };
    services().SwitchToFile = [&](const QString& f) { calls << "switch " + f; };
    QTemporaryDir dir;
    // Creates an empty file in the temporary folder and returns its path. With no content to look
    // at, the routing can go only by the name.
    const auto file = [&](const char* name) {
        const QString p = dir.filePath(QLatin1String(name));
        QFile(p).open(QIODevice::WriteOnly);
        return p;
    };

    core().Event_OpenDocument(file("A.IIF"));
    core().Event_OpenDocument(file("a.iif.bak"));
    core().Event_OpenDocument(file("notes.txt"));
    core().Event_OpenDocument(file("x.RUDO"));
    core().Event_OpenDocument(file("y.tymb"));
    EXPECT_EQ(calls, (QStringList{"iif " + dir.filePath("A.IIF") + " ''", "switch " + dir.filePath("x.RUDO"),
                                  "switch " + dir.filePath("y.tymb")}));

    // While the password prompt is up the document waits for it.
    calls.clear();
    core().ISLOCKED = true;
    // The lock holds the document back but must not lose it. It is delivered once the lock is off
    // and handlePendingDocuments has run.
    core().Event_OpenDocument(file("z.rudo"));
    EXPECT_TRUE(calls.isEmpty());
    core().ISLOCKED = false;
    core().handlePendingDocuments();
    EXPECT_EQ(calls, QStringList{"switch " + dir.filePath("z.rudo")});
}

// Goes through the conditions for the reopen event in turn: a main window opened before, currently
// hidden, and no lock. The event returns false whether or not it shows the window.
TEST_F(DocumentsTest, ReopenShowsAHiddenMainWindowOnlyOnceACompanyWasLoaded) {
    int shows = 0;
    bool visible = false;
    services().ShowMainWindow = [&] { ++shows; };
    services().MainWindowVisible = [&] { return visible; };
    EXPECT_FALSE(core().Event_HandleAppleEvent(QStringLiteral("aevt"), QStringLiteral("rapp")));
    EXPECT_EQ(shows, 0);
    core().HASOPENEDMAINWIN = true;
    // Same event in capitals, which must match as well; this time the window has been opened once,
    // so it is shown.
    EXPECT_FALSE(core().Event_HandleAppleEvent(QStringLiteral("AEVT"), QStringLiteral("RAPP")));
    EXPECT_EQ(shows, 1);
    visible = true;
    // The count stays at one after both calls: a visible window is not shown again, and the
    // open-documents event does not count as a reopen.
    core().Event_HandleAppleEvent(QStringLiteral("aevt"), QStringLiteral("rapp"));
    EXPECT_FALSE(core().Event_HandleAppleEvent(QStringLiteral("aevt"), QStringLiteral("odoc")));
    EXPECT_EQ(shows, 1);
    visible = false;
    core().ISLOCKED = true;
    core().Event_HandleAppleEvent(QStringLiteral("aevt"), QStringLiteral("rapp"));
    EXPECT_EQ(shows, 1);
    // The total over the whole test is one, so only the locked attempt beeped; the earlier ones
    // that showed nothing were silent.
    EXPECT_EQ(ui.beeps(), 1);
}

TEST(SingleInstanceTest, ASecondStartHandsItsPathsToTheRunningOne) {
    QTemporaryDir dir;
    // The socket lives in the temporary folder, so the test cannot meet a running copy of the
    // application or another test.
    const QString name = dir.filePath(QStringLiteral("s.socket"));
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QStringList received;
    int reopens = 0;
    QObject::connect(&running, &SingleInstance::documentsReceived, [&](const QStringList& p) { received = p; });
    QObject::connect(&running, &SingleInstance::reopenRequested, [&] { ++reopens; });

    SingleInstance second(name);
    // The second path has an accented letter and a blank, which shows that paths cross the socket
    // unchanged and are not split at blanks.
    EXPECT_TRUE(second.handOver({QStringLiteral("/d/x.rudo"), QStringLiteral("/d/é y.iif")}));
    // The receiving side gets its data through the event loop, so the test waits for the signal
    // instead of checking right after handOver returns.
    EXPECT_TRUE(waitForWork([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, (QStringList{"/d/x.rudo", "/d/é y.iif"}));
    // An empty list still reaches the running instance, but as a request to reopen rather than as
    // an empty set of documents.
    EXPECT_TRUE(second.handOver({}));
    EXPECT_TRUE(waitForWork([&] { return reopens > 0; }));
    EXPECT_EQ(reopens, 1);

    SingleInstance nobody(dir.filePath(QStringLiteral("none.socket")));
    // Nobody listens on this name, so handOver reports false; a caller can tell from this that it
    // is the first instance.
    EXPECT_FALSE(nobody.handOver({QStringLiteral("/d/x.rudo")}, 200));
    // The program name and the dashed option are left out, while the path is kept even though it
    // directly follows the option.
    EXPECT_EQ(SingleInstance::documentsFromArguments({"tallymoor", "-style", "/a/b.rudo"}), QStringList{"/a/b.rudo"});
}

using WhatNowDialogTest = AppShellTest;

// Covers the text for each reason code and how the chosen button becomes a choice.
TEST_F(WhatNowDialogTest, TextsAndChoices) {
    EXPECT_EQ(WhatNowDialog::explanation(1),
              QStringLiteral("You did not provide the correct password to open the selected file. What would you like to do now?"));
    EXPECT_EQ(WhatNowDialog::explanation(2), QStringLiteral("It seems that a file was not selected. What would you like to do now?"));
    EXPECT_EQ(WhatNowDialog::explanation(3), QStringLiteral("It seems Tallymoor does not have permission to access that file."));
    // A failure the message before named is named again.
    EXPECT_EQ(WhatNowDialog::explanation(3, QStringLiteral("Another program is using the company file.")),
              QStringLiteral("Another program is using the company file. What would you like to do now?"));
    // The answers are button positions, and the buttons are not in the order of the checks below:
    // 0 opens another file, 2 creates a new one and 1 quits. The fourth question finds no answer
    // left, which counts as dismissed and must end in Quit.
    ui.answers << 0 << 2 << 1;
    EXPECT_EQ(WhatNowDialog::ask(2, {}), WhatNowDialog::Choice::OpenAnotherFile);
    EXPECT_EQ(WhatNowDialog::ask(2, {}), WhatNowDialog::Choice::CreateNewFile);
    EXPECT_EQ(WhatNowDialog::ask(2, {}), WhatNowDialog::Choice::Quit);
    EXPECT_EQ(WhatNowDialog::ask(3, {}), WhatNowDialog::Choice::Quit);  // dismissed
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("Tallymoor was unable to load the selected file!"));
    EXPECT_EQ(ui.shown[0].buttons, (QStringList{"Open Another File...", "Quit Tallymoor", "Create New File"}));
}

// The position in the list is part of what is checked, so a new type must also be placed in the
// names below.
TEST(FileTypesTest, ElevenTypesInOrderWithTheirCodes) {
    EXPECT_EQ(FileTypes::TallymoorData(), FileTypes::TallymoorData());
    // Initializing twice must not add the types again: the list has to hold 11 entries afterwards,
    // not 22.
    FileTypes::_Initialize();
    FileTypes::_Initialize();
    const QList<const FileType*> all = FileTypes::all();
    // Ends the test on a wrong size, as the loop below indexes up to 10.
    ASSERT_EQ(all.size(), 11);
    const QStringList names{"text", "image/jpeg", "image/gif", "image/pict", "image/png", "image/tiff", "image/x-bmp",
                            "Quickbooks IIF File", "special/any", "Tallymoor Backup File", "Tallymoor Data"};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(all[i]->Name, names[i]);
    EXPECT_EQ(FileTypes::ImageJpeg()->Extensions, QStringLiteral(".jfif;.jpe;.jpeg;.jpg"));
    EXPECT_EQ(FileTypes::ImageTiff()->Extensions, QStringLiteral(".jfx;.tif;.tiff"));
    EXPECT_EQ(FileTypes::SpecialAny()->MacType, QStringLiteral("????"));
    EXPECT_EQ(FileTypes::TallymoorBackupFile()->MacType, QStringLiteral("tymb"));
    EXPECT_EQ(FileTypes::TallymoorData()->MacCreator, QStringLiteral("RUDO"));
    EXPECT_EQ(FileTypes::TallymoorData()->nameFilter(), QStringLiteral("Tallymoor Data (*.rudo)"));
    // The file dialogs' filters: a described type, bare patterns, every file.
    EXPECT_EQ(FileTypes::nameFilter(QStringLiteral("Tallymoor Data File"), {"rudo"}),
              QStringLiteral("Tallymoor Data File (*.rudo)"));
    // Without a description the patterns stand alone, joined by blanks and without parentheses.
    EXPECT_EQ(FileTypes::nameFilter({}, {"iif", "txt"}), QStringLiteral("*.iif *.txt"));
    EXPECT_EQ(FileTypes::SpecialAny()->nameFilter(), QStringLiteral("special/any (*)"));
    EXPECT_TRUE(FileTypes::named(QStringLiteral("Tallymoor Data"))->accepts(QStringLiteral("x.rudo")));
    EXPECT_FALSE(FileTypes::TallymoorData()->accepts(QStringLiteral("x.tymb")));
    EXPECT_TRUE(FileTypes::SpecialAny()->accepts(QStringLiteral("anything.bin")));
}

// ---- editor openers --------------------------------------------------------

struct FakeTransactionEditor : FakeWindow, EditorOpeners::TransactionEditor {
    // Records what the opener asks of an editor, while its window half lets it take part in the
    // window order.
    FakeTransactionEditor() : FakeWindow(QStringLiteral("trans"), FrameKind::Document) {}
    // Writes down the four fields as they are at the moment of loading, so the opener must fill
    // them in before this call. Transaction 42 with account 7 gives "load 42 42 7 7".
    void loadintransaction() override { calls << QStringLiteral("load %1 %2 %3 %4").arg(TransIDHere).arg(LoadedTransaction).arg(AccountToID).arg(LoadedAccount); }
    void loadblanktransaction(bool keep) override { calls << QStringLiteral("blank %1").arg(keep); }
    void LoadAccountToMenu(qint64 id) override { calls << QStringLiteral("to %1").arg(id); }
    QStringList calls;
};

struct FakeAccountList : EditorOpeners::AccountListSelection {
    // The starting value -1 means that no row is selected. The tag is the same for any cell asked
    // for.
    int ListIndex() const override { return index; }
    QVariant CellTag(int, int) const override { return tag; }
    int index = -1;
    QVariant tag;
};

struct FakeAccountEditor : FakeWindow, EditorOpeners::AccountEditor {
    // The load methods do nothing, since the test only looks at the fields and the parent window
    // the opener sets.
    FakeAccountEditor() : FakeWindow(QStringLiteral("account"), FrameKind::Sheet) {}
    void LoadAccountTypes() override {}
    void loadblankaccount() override {}
    void loadinaccount() override {}
};

// Swaps the global editor factories for ones that make fakes, and keeps each editor made so that a
// test can inspect it after the opener returns.
class EditorOpenersTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        // The real factories are saved before they are emptied, so anything a test does not
        // install itself is missing rather than real.
        saved = EditorOpeners::factories();
        EditorOpeners::factories() = {};
        EditorOpeners::factories().newTransactionEditor = [this] {
            // The vector owns the editors and the opener gets a plain pointer. That pointer stays
            // valid when the vector grows, because only the owning pointers move.
            editors.push_back(std::make_unique<FakeTransactionEditor>());
            // Puts the new editor in the window list, where a later call can find it as already
            // open.
            windows.order.append(editors.back().get());
            return editors.back().get();
        };
        EditorOpeners::factories().mainAccountList = [this] { return &list; };
    }
    void TearDown() override {
        // The installed factories point into this fixture, so they must be gone before it is
        // destroyed.
        EditorOpeners::factories() = saved;
        AppShellTest::TearDown();
    }
    EditorOpeners::Factories saved;
    FakeWindows windows;
    FakeAccountList list;
    std::vector<std::unique_ptr<FakeTransactionEditor>> editors;
};

TEST_F(EditorOpenersTest, AnOpenTransactionIsBroughtForwardAndNewOnesAlwaysOpen) {
    Globals::EditTransaction(QStringLiteral("42"), 7);
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0]->calls, QStringList{"load 42 42 7 7"});
    FakeWindow other(QStringLiteral("other"), FrameKind::Document);
    windows.order.prepend(&other);
    // The same transaction, given as a number and not as text, must match the open editor: no
    // second one is made, and the window moves ahead of the other.
    Globals::EditTransaction(42, -1);
    EXPECT_EQ(editors.size(), 1u);
    EXPECT_EQ(windows.order.first(), editors[0].get());
    // The ID -1 stands for a new transaction and never matches an open editor, so two calls raise
    // the count from one to three.
    Globals::EditTransaction(-1, -1);
    Globals::EditTransaction(-1, -1);
    EXPECT_EQ(editors.size(), 3u);
    // IDs are 64-bit in the file: one past 32 bits opens that record, not 0.
    Globals::EditTransaction(QStringLiteral("4294967338"), 4294967303LL);
    // 4294967338 is 2^32 + 42. Cut to 32 bits it would be 42, the editor already open, and no
    // fourth one would appear.
    ASSERT_EQ(editors.size(), 4u);
    EXPECT_EQ(editors.back()->calls, QStringList{"load 4294967338 4294967338 4294967303 4294967303"});
}

TEST_F(EditorOpenersTest, NewTransactionPresetsTheSelectedAccount) {
    // A row must be selected and its tag must not be the word "Association" in any case. Row 0
    // counts as selected, and its empty tag becomes account 0; with index -1 the tag 12 is
    // ignored.
    const struct { int index; QVariant tag; QStringList calls; } cases[] = {
        {3, 12, {"blank 0", "to 12"}},
        {3, QStringLiteral("Association"), {"blank 0"}},
        {3, QStringLiteral("ASSOCIATION"), {"blank 0"}},
        {-1, 12, {"blank 0"}},
        {0, QVariant(), {"blank 0", "to 0"}},
        {3, QStringLiteral("4294967308"), {"blank 0", "to 4294967308"}},
    };
    for (const auto& c : cases) {
        list.index = c.index;
        list.tag = c.tag;
        Globals::EditTransaction(-1, -1);
        EXPECT_EQ(editors.back()->calls, c.calls);
    }
    // The list still has row 3 selected with the last tag from the table, so "to 5" shows that an
    // account passed in wins over the selection.
    Globals::EditTransaction(-1, 5);
    EXPECT_EQ(editors.back()->calls, (QStringList{"blank 0", "to 5"}));
}

// The second argument decides the parent: true hangs the editor on the settings window and marks
// it as company setup, false hangs it on the main window.
TEST_F(EditorOpenersTest, AccountEditorHangsOnTheRightWindowAndIgnoresAssociations) {
    std::vector<std::unique_ptr<FakeAccountEditor>> made;
    EditorOpeners::factories().newAccountEditor = [&] {
        made.push_back(std::make_unique<FakeAccountEditor>());
        return made.back().get();
    };
    FakeWindow main(QStringLiteral("WinMain"), FrameKind::Document, true);
    FakeWindow settings(QStringLiteral("WinCompanySettings"), FrameKind::Document);
    windows.mainWin = &main;
    windows.settingsWin = &settings;
    // An association is no account, so no editor may be made at all, whatever the case of the
    // word.
    Globals::EditAccount(QStringLiteral("aSSociation"), false);
    EXPECT_TRUE(made.empty());
    Globals::EditAccount(-1, true);
    Globals::EditAccount(9, false);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->sheetParent, &settings);
    EXPECT_TRUE(made[0]->IsInCompanySetup);
    EXPECT_EQ(made[1]->sheetParent, &main);
    EXPECT_EQ(made[1]->myaccountid, 9);
}

}  // namespace
