/*
 * Drives the application core with scripted answers and a fake platform: the trail of method
 * names, the error report that carries it, the start-up steps, and documents handed over while the
 * program is busy. Services are replaced by lambdas that record their calls, so a test sets its
 * answers and fakes, makes a core call and compares the record. Apart from the constants test, the
 * fixtures reset the services and the core around each test, so fakes must be set after the base
 * SetUp has run.
 */
#include "app/AppCore.h"
#include "base/Exceptions.h"
#include "controls/MenuBar1.h"
#include "support/Pins.h"
#include "AppFakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using TraceTrailTest = AppShellTest;

// The trail has a fixed length of 11 and starts filled with empty strings, so each new name pushes
// out the oldest entry. A and then 1 to 12 make 13 additions: A and 1 are gone, 2 to 12 remain.
TEST_F(TraceTrailTest, KeepsElevenNewestOldestFirst) {
    EXPECT_EQ(core().traceTrail(), QStringList(11, QString()));
    core().addcurrentmethod(QStringLiteral("A"));
    const QStringList early = core().traceTrail();
    ASSERT_EQ(early.size(), 11);
    EXPECT_EQ(early.last(), QStringLiteral("A"));
    // A carriage return goes before each entry, not between entries: the ten empty entries give
    // ten returns and A brings the eleventh.
    EXPECT_EQ(core().traceTrailText(), QString(10, QLatin1Char('\r')) + QStringLiteral("\rA"));
    for (int i = 1; i <= 12; ++i)
        core().addcurrentmethod(QString::number(i));
    QStringList expected;
    for (int i = 2; i <= 12; ++i)
        expected << QString::number(i);
    EXPECT_EQ(core().traceTrail(), expected);
    EXPECT_EQ(core().traceTrailText().count(QLatin1Char('\r')), 11);
}

// The header is written before the first name of a run: a return, the BREAK line and three more
// returns. Each name then brings its own leading return. A and B share one header, while C, after
// the reset, gets a second one behind the bytes already in the file.
TEST_F(TraceTrailTest, DebugFileHasExactBytesAndEachRunAddsAHeader) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tallymoordebug.txt"));
    core().setDebugTrailFile(path);
    core().addcurrentmethod(QStringLiteral("A"));
    core().addcurrentmethod(QStringLiteral("B"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\r---------------BREAK-------------\r\r\r\rA\rB"));
    // The same QFile object is opened again below, and QFile refuses to open while it is still
    // open.
    file.close();

    core().resetForTests();  // a new run
    core().setDebugTrailFile(path);
    core().addcurrentmethod(QStringLiteral("C"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              QByteArray("\r---------------BREAK-------------\r\r\r\rA\rB\r---------------BREAK-------------\r\r\r\rC"));
}

// A failed write leaves the trail in memory complete and the header flag false, so the next write
// that succeeds still begins with the header.
TEST_F(TraceTrailTest, UnwritableFileIsSwallowedAndHeaderRetried) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/tallymoordebug.txt"));
    core().setDebugTrailFile(missing);
    EXPECT_NO_THROW(core().addcurrentmethod(QStringLiteral("A")));
    EXPECT_EQ(core().traceTrail().last(), QStringLiteral("A"));
    EXPECT_FALSE(core().addedlinethissession());
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("no/such/folder"))));
    // The folder exists now, so the header and B reach the file. A is not written afterwards; it
    // stays in the memory trail alone.
    core().addcurrentmethod(QStringLiteral("B"));
    QFile file(missing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\r---------------BREAK-------------\r\r\r\rB"));
}

using ErrorReportTest = AppShellTest;

TEST_F(ErrorReportTest, ClassifiesFailureKindsInOrder) {
    // The local subclass shows that a kind also covers the types derived from it, not just the
    // exact class.
    struct DerivedBounds : OutOfBoundsException {
        DerivedBounds() : OutOfBoundsException(QStringLiteral("x")) {}
    };
    const NilObjectException nil;
    const DerivedBounds bounds;
    const std::out_of_range stdBounds("x");
    const KeyNotFoundException key;
    const std::runtime_error other("x");
    EXPECT_EQ(AppCore::classifyFailure(&nil).phrase, QStringLiteral("a NilObjectException error"));
    EXPECT_EQ(AppCore::classifyFailure(&bounds).phrase, QStringLiteral("an OutOfBoundsException error"));
    // The standard library's range error is reported under the same name as the program's own one.
    EXPECT_EQ(AppCore::classifyFailure(&stdBounds).name, QStringLiteral("OutOfBoundsException"));
    EXPECT_EQ(AppCore::classifyFailure(&key).name, QStringLiteral("KeyNotFoundException"));
    EXPECT_EQ(AppCore::classifyFailure(&other).phrase, QStringLiteral("an error"));
    // A null failure is accepted and gets the name that a runtime_error gets in the next test.
    EXPECT_EQ(AppCore::classifyFailure(nullptr).name, QStringLiteral("UnknownException"));
}

TEST_F(ErrorReportTest, OkCopiesKindAndTrailAndOpensSupportPage) {
    core().addcurrentmethod(QStringLiteral("0000608"));
    // An answer is the position of a button in the list checked below: 0 is OK, 1 is Cancel, 2 is
    // Don't Show Errors.
    ui.answers.enqueue(0);
    const std::runtime_error failure("boom");
    EXPECT_TRUE(core().Event_UnhandledException(&failure));
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("Tallymoor has encountered an error"));
    EXPECT_EQ(ui.shown[0].explanation,
              QStringLiteral("You may want to restart Tallymoor. Press OK to copy the error code to your clipboard and "
                             "go to the Corvane Software Support Site.\r") +
                  core().traceTrailText());
    EXPECT_EQ(ui.shown[0].buttons, (QStringList{"OK", "Cancel", "Don't Show Errors"}));
    // The clipboard gets the kind, a return and the trail text. With ten empty entries before
    // 0000608 that makes 1 + 10 + 1 = 12 returns. The message on screen shows the same trail but
    // not the kind.
    EXPECT_EQ(platform.clipboard, QStringLiteral("UnknownException\r") + QString(10, QLatin1Char('\r')) +
                                      QStringLiteral("\r0000608"));
    ASSERT_EQ(platform.urls.size(), 1);
    EXPECT_TRUE(platform.urls[0].endsWith(QStringLiteral("/anonymous_requests/new")));
    EXPECT_TRUE(platform.urls[0].startsWith(QStringLiteral("https://")));
}

// The three reports share one preference, so their order matters: Cancel leaves it on, the third
// button turns it off and saves once, and the last report finds it off. The handler returns true
// each time, also when it shows nothing.
TEST_F(ErrorReportTest, CancelDontShowAndSilencedPreference) {
    bool show = true;
    int saves = 0;
    services().ShowErrorWarnings = [&] { return show; };
    services().SetShowErrorWarnings = [&](bool v) { show = v; };
    services().SavePreferences = [&] { ++saves; };
    const NilObjectException failure;

    ui.answers.enqueue(1);  // Cancel
    EXPECT_TRUE(core().Event_UnhandledException(&failure));
    EXPECT_FALSE(platform.clipboardSet);
    EXPECT_TRUE(platform.urls.isEmpty());
    EXPECT_TRUE(show);

    ui.answers.enqueue(2);  // Don't Show Errors
    EXPECT_TRUE(core().Event_UnhandledException(&failure));
    EXPECT_FALSE(show);
    EXPECT_EQ(saves, 1);

    // Clearing the list keeps the two earlier messages out of the check. No answer is queued,
    // because no question may come up.
    ui.shown.clear();
    EXPECT_TRUE(core().Event_UnhandledException(&failure));
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_FALSE(platform.clipboardSet);
}

using StartupTest = AppShellTest;

// The page setup is made when a printout first asks for it: the print
// system's start (its plugin, its server's connection) stays out of the way
// of the first window.
TEST_F(StartupTest, RunsTheStepsInOrderAndOpensTheRememberedFileLast) {
    QStringList calls;
    services().NewPageSetup = [&] { calls << "pagesetup"; };
    services().LoadAccountTypes = [&] { calls << "types"; };
    services().LoadPreferences = [&] { calls << "prefs"; };
    services().LoadCompanySettingDefaults = [&] { calls << "defaults"; };
    // The fake writes its arguments into the same list as the other steps, so one comparison
    // covers order, number of calls and arguments. Both flags arrive true and are printed as 1.
    services().LoadDataBase = [&](const QString& file, bool refresh, bool ask) {
        calls << QStringLiteral("load '%1' %2 %3").arg(file).arg(refresh).arg(ask);
        return true;
    };
    core().Event_Open();
    EXPECT_EQ(calls, (QStringList{"types", "prefs", "defaults", "load '' 1 1"}));
    EXPECT_FALSE(core().debugmode());
    EXPECT_EQ(ui.beeps(), 0);
}

TEST_F(StartupTest, HidesDataFolderAndBraintreeUnlessDeveloperOrOption) {
    MenuItem* folder = MenuBar1::instance().find(QStringLiteral("FileOpenDataFolder"));
    MenuItem* braintree = MenuBar1::instance().find(QStringLiteral("BraintreeImport"));
    core().Event_Open();
    EXPECT_FALSE(folder->Visible);
    EXPECT_FALSE(braintree->Visible);

    platform.option = true;
    core().Event_Open();
    EXPECT_TRUE(braintree->Visible);

    // With Option released, a start without a matching address would hide the item again, as the
    // first one did. That it stays visible is therefore due to the address, which is in the list
    // in capital letters.
    platform.option = false;
    platform.address = QStringLiteral("0a:1b:2c:3d:4e:5f");
    services().DeveloperHardwareAddresses = [] { return QStringLiteral("00:11:22:33:44:55,0A:1B:2C:3D:4E:5F"); };
    core().Event_Open();
    EXPECT_TRUE(braintree->Visible);
    EXPECT_FALSE(folder->Visible);
    // The menu bar is a shared instance that outlives the test, so both items are made visible
    // again for the tests that follow.
    braintree->Visible = true;
    folder->Visible = true;
}

TEST_F(StartupTest, DeveloperAddressMatchIgnoresCaseAndNeedsAnAddress) {
    const QString list = QStringLiteral("00:11:22:33:44:55,AA:BB:CC:DD:EE:FF");
    EXPECT_TRUE(AppCore::addressInList(QStringLiteral("aa:bb:cc:dd:ee:ff"), list));
    EXPECT_FALSE(AppCore::addressInList(QStringLiteral("aa:bb:cc:dd:ee:fe"), list));
    // An empty address must not match, whatever the list holds; an empty list in turn matches no
    // address.
    EXPECT_FALSE(AppCore::addressInList(QString(), list));
    EXPECT_FALSE(AppCore::addressInList(QStringLiteral("aa:bb:cc:dd:ee:ff"), QString()));
}

TEST_F(StartupTest, ControlHeldSwitchesTheDebugTrailOnWithThreeBeeps) {
    platform.control = true;
    core().Event_Open();
    EXPECT_TRUE(core().debugmode());
    EXPECT_TRUE(core().debugfile().endsWith(QStringLiteral("/tallymoordebug.txt")));
    EXPECT_EQ(ui.beeps(), 3);
    // The program picks this path itself, outside any temporary folder of the test, so the file
    // has to be removed by hand.
    QFile::remove(core().debugfile());
}

TEST_F(StartupTest, DateProbeWithPinnedLocales) {
    // A four-digit year reads back to the same day; Qt reads a two-digit
    // year as 19xx, so such a locale leaves typed dates to the own reader.
    QLocale fourDigits(QLocale::English, QLocale::UnitedKingdom);
    EXPECT_EQ(AppCore::probeDateFormat(fourDigits), 0);
    EXPECT_EQ(AppCore::probeDateFormat(QLocale(QLocale::English, QLocale::UnitedStates)), 2);
    // The pin must come before the start, so that its probe meets this locale and not the one of
    // the machine running the test.
    PinnedLocale pin(fourDigits);
    core().Event_Open();
    EXPECT_EQ(core().DATEFORMATUSED, 0);
}

// Showing the main window is the opening's own last step (the wiring tests
// see it shown).
TEST_F(StartupTest, ACompanyFileGivenAtStartIsOpenedInsteadOfTheRememberedOne) {
    QTemporaryDir dir;
    const QString named = dir.filePath(QStringLiteral("Named.rudo"));
    // An empty file is enough, since the path only has to exist and the load itself is faked.
    QFile(named).open(QIODevice::WriteOnly);
    struct Case {
        QString given;
        bool opens;
        QString loaded;
    };
    // A given file that exists is loaded even when the load then fails: the second case expects no
    // further try with the remembered file. A missing file or no file at all leads to a load with
    // an empty path.
    const QList<Case> cases{
        {named, true, named},
        {named, false, named},
        {dir.filePath(QStringLiteral("Gone.rudo")), true, QString()},  // the remembered file instead
        {QString(), true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        QStringList loads;
        services().LoadDataBase = [&](const QString& file, bool, bool) {
            loads << file;
            return c.opens;
        };
        core().Event_Open(c.given);
        EXPECT_EQ(loads, QStringList{c.loaded});
    }
}

// The progress appears at a step once the start has lasted slowStartAfterMs, and a pause takes it
// away. The first step after a pause restarts the count without showing it; the step after that
// may show it again.
TEST_F(StartupTest, ASlowStartShowsProgressUntilTheMainWindowShowsAndGivesWayToItsQuestions) {
    QTemporaryDir dir;
    const QString named = dir.filePath(QStringLiteral("Named.rudo"));
    QFile(named).open(QIODevice::WriteOnly);
    QStringList seen;
    const auto note = [&](const char* step) {
        seen << QStringLiteral("%1: %2").arg(step, ui.progressVisible ? "progress" : "-");
    };
    services().LoadDataBase = [&](const QString&, bool, bool) {
        note("load");
        core().startStep();
        note("step");
        core().startPause();  // a question to the user
        note("question");
        core().startStep();  // the time the answer took is not counted
        note("answered");
        core().startStep();
        note("step");
        // The opening ends by showing the main window.
        services().ShowMainWindow();
        return true;
    };
    services().ShowMainWindow = [&] { note("main window"); };
    struct Case {
        int slowAfterMs;
        QStringList seen;
    };
    // A limit of 60000 ms is not reached here, so nothing shows. With 0 the time is up at once:
    // progress is there before the load, goes for the question, is still away at "answered" and
    // returns at the next step.
    const Case cases[] = {
        {60000, {"load: -", "step: -", "question: -", "answered: -", "step: -", "main window: -"}},
        {0,
         {"load: progress", "step: progress", "question: -", "answered: -", "step: progress",
          "main window: progress"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slowAfterMs);
        seen.clear();
        core().slowStartAfterMs = c.slowAfterMs;
        core().Event_Open(named);
        EXPECT_EQ(seen, c.seen);
        EXPECT_FALSE(ui.progressVisible);
        // Outside a start nothing shows.
        core().startStep();
        EXPECT_FALSE(ui.progressVisible);
    }
}

// The split takes the first path that exists and has a company or backup ending, in capital or
// small letters. The rest keep their order, including missing files and later company files.
TEST_F(StartupTest, TheFirstExistingCompanyFileOfTheCommandLineIsTheOneStartUpOpens) {
    QTemporaryDir dir;
    const auto file = [&](const QString& name, bool make = true) {
        const QString p = dir.filePath(name);
        if (make)
            QFile(p).open(QIODevice::WriteOnly);
        return p;
    };
    const QString gone = file(QStringLiteral("Gone.rudo"), false);
    const QString iif = file(QStringLiteral("In.iif"));
    const QString first = file(QStringLiteral("First.RUDO"));
    const QString backup = file(QStringLiteral("Copy.tymb"));
    const QString second = file(QStringLiteral("Second.rudo"));
    struct Case {
        QStringList documents;
        QString companyFile;
        QStringList others;
    };
    // In the first case Gone.rudo is passed over because it is not on disk and In.iif because it
    // is no company file, so First.RUDO is taken. In the second a backup comes first and wins over
    // the company file behind it.
    const QList<Case> cases{
        {{gone, iif, first, second}, first, {gone, iif, second}},
        {{backup, first}, backup, {first}},
        {{iif, gone}, QString(), {iif, gone}},
        {{}, QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.documents.join(QLatin1Char(' ')).toStdString());
        const AppCore::StartDocuments split = AppCore::splitStartDocuments(c.documents);
        EXPECT_EQ(split.companyFile, c.companyFile);
        EXPECT_EQ(split.others, c.others);
    }
}

// Handed-over documents while the program is busy.
class WaitingDocumentsTest : public AppShellTest {
protected:
    // The base SetUp resets the services, so it has to run before the two fakes are put in place.
    // They record bare file names, which keeps the expected lists free of the temporary folder's
    // path.
    void SetUp() override {
        AppShellTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        services().SwitchToFile = [this](const QString& f) { calls << "switch " + QFileInfo(f).fileName(); };
        services().importQuickBooksFile = [this](const QString& f, const QString&) {
            calls << "import " + QFileInfo(f).fileName();
        };
    }
    QString file(const QString& name) {
        const QString p = dir.filePath(name);
        QFile(p).open(QIODevice::WriteOnly);
        return p;
    }
    QTemporaryDir dir;
    QStringList calls;
};

// A document that arrives during the opening or its question is queued, and the queue runs when
// the opening ends. C arrives while A is being switched to and goes behind B, which gives A, B, C.
// B is handed over twice but opened once.
TEST_F(WaitingDocumentsTest, TheyWaitForTheOpeningAndItsQuestionThenRunInOrderOnce) {
    const QString a = file(QStringLiteral("A.rudo")), b = file(QStringLiteral("B.rudo")),
                  c = file(QStringLiteral("C.iif"));
    services().SwitchToFile = [&](const QString& f) {
        calls << "switch " + QFileInfo(f).fileName();
        if (f == a)
            core().Event_OpenDocument(c);  // arrives while A opens
    };
    core().opening.whatNow = [&](int, const QString&) {
        core().Event_OpenDocument(b);
        core().Event_OpenDocument(b);
        calls << "whatNow";
        return AppCore::WhatNowChoice::Quit;
    };
    // Quitting is replaced by a recorder, so the queue still runs after the Quit choice. The next
    // test goes through requestQuit, and there the waiting documents are dropped.
    core().opening.quitApplication = [&] { calls << "quit"; };

    core().runAsOpening([&] {
        core().Event_OpenDocument(a);
        calls << "opening";
        core().DoWhatNow(2);
        calls << "opening ends";
    });

    EXPECT_EQ(calls, (QStringList{"opening", "whatNow", "quit", "opening ends", "switch A.rudo", "switch B.rudo",
                                  "import C.iif"}));
    EXPECT_TRUE(core().pendingDocuments().isEmpty());
}

TEST_F(WaitingDocumentsTest, AModalWindowHoldsThemAndQuittingDropsThem) {
    bool modal = true;
    core().opening.modalWindowOpen = [&] { return modal; };
    core().Event_OpenDocument(file(QStringLiteral("A.rudo")));
    EXPECT_TRUE(calls.isEmpty());
    // Asking for the queue to be handled is harmless while a modal window is up: the document
    // stays queued and runs at the next call after the window has gone.
    core().handlePendingDocuments();
    EXPECT_TRUE(calls.isEmpty());
    modal = false;
    core().handlePendingDocuments();
    EXPECT_EQ(calls, QStringList{"switch A.rudo"});

    calls.clear();
    int quits = 0;
    services().Quit = [&] { ++quits; };
    // B is already waiting when the quit is requested inside the opening, and it is dropped rather
    // than opened at the end. C comes after the request and is not queued at all.
    core().runAsOpening([&] {
        core().Event_OpenDocument(file(QStringLiteral("B.rudo")));
        core().requestQuit();
    });
    core().Event_OpenDocument(file(QStringLiteral("C.rudo")));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(core().pendingDocuments().isEmpty());
    EXPECT_EQ(quits, 1);
}

// The field list is compared as one string, so a change in order or spacing fails here too.
TEST(AppCoreConstants, TransactionFieldsWithoutImage) {
    EXPECT_EQ(AppCore::TransactionFieldsWithoutImage,
              QStringLiteral("FiscalYear, ExchangeRate, ID, TransactionAttachedTo, AccountFrom, AccountTo, Payee, "
                             "DateCreated, Amount, ExchangeRate, Currency, Reconciled, CheckNumber, Memo, PaymentMethod, "
                             "BrannoscopeID, BrannoscopeType, ExtraNotes"));
    EXPECT_EQ(AppCore::shortVersion(), QStringLiteral("4.1.1"));
    EXPECT_EQ(AppCore::NonReleaseVersion, 2182);
}

}  // namespace
