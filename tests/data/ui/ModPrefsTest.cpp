/*
 * Pins the text of the preferences file byte for byte and the rules by which it is read back. The
 * tests either set the ModPrefs variables, save and compare the file, or put bytes in place, load
 * them and check the variables. Those variables are shared by the whole process, so a test that
 * goes through several files rebuilds the fixture between them. The later tests make loading or
 * saving fail: the old file and the values in memory must then stay as they were, and no message
 * may be shown.
 */
#include "data/ModPrefs.h"
#include "data/ModYearSplit.h"

#include "ModPrefsFixture.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QStandardPaths>

#include <functional>
#include <limits>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The file a save writes when nothing was changed. A value stands between two copies of the same
// tag, with no slash in the second, and an empty line ends the file. The tests compare bytes, so
// order and spelling count. A new preference needs a line here and in kChangedFile, and raises the
// 51 line ends counted in two tests.
const QByteArray kDefaultFile =
    "<PrefsVersion>2.0<PrefsVersion>\n"
    "<ModPrefs.ArrowKeyFunction>0<ModPrefs.ArrowKeyFunction>\n"
    "<ModPrefs.DisplayOrder>0<ModPrefs.DisplayOrder>\n"
    "<ModPrefs.ConfirmSavingChanges>true<ModPrefs.ConfirmSavingChanges>\n"
    "<ModPrefs.ShowErrorWarnings>true<ModPrefs.ShowErrorWarnings>\n"
    "<ModPrefs.ShowAccountIcons>true<ModPrefs.ShowAccountIcons>\n"
    "<ModPrefs.BackupDoLimit>true<ModPrefs.BackupDoLimit>\n"
    "<ModPrefs.WasFullScreen>false<ModPrefs.WasFullScreen>\n"
    "<ModPrefs.IncludeSubAccountTotalsinTicker>true<ModPrefs.IncludeSubAccountTotalsinTicker>\n"
    "<ModPrefs.BackupInterval>0<ModPrefs.BackupInterval>\n"
    "<ModPrefs.BackupLimitAmount>100<ModPrefs.BackupLimitAmount>\n"
    "<ModPrefs.BackupLimitMode>0<ModPrefs.BackupLimitMode>\n"
    "<ModPrefs.BackupFolderLocation><ModPrefs.BackupFolderLocation>\n"
    "<ModPrefs.BackupLastBackupDate><ModPrefs.BackupLastBackupDate>\n"
    "<ModPrefs.UpdatedColorsForVersion4>true<ModPrefs.UpdatedColorsForVersion4>\n"
    "<ModYearSplit.CurrentSelectedFiscalYear>0<ModYearSplit.CurrentSelectedFiscalYear>\n"
    "<ModPrefs.PrefsTallymoorVersion>4.1.1<ModPrefs.PrefsTallymoorVersion>\n"
    "<ModPrefs.AccountFilterMode>0<ModPrefs.AccountFilterMode>\n"
    "<ModPrefs.ToolBarHidden>false<ModPrefs.ToolBarHidden>\n"
    "<ModPrefs.AutoCheckForUpdates>true<ModPrefs.AutoCheckForUpdates>\n"
    "<ModPrefs.ToolBarSetup>01-001/999/006/002/004/998/007/008/009/010<ModPrefs.ToolBarSetup>\n"
    "<ModPrefs.MainWinLocation>200,100,1060,600<ModPrefs.MainWinLocation>\n"
    "<ModPrefs.PayPalImportSettings>-1/-1/-1---<ModPrefs.PayPalImportSettings>\n"
    "<ModPrefs.LastLoadedFilePath>-1<ModPrefs.LastLoadedFilePath>\n"
    "<ModPrefs.TransWindowLocation><ModPrefs.TransWindowLocation>\n"
    "<ModPrefs.RecurWindowLocation><ModPrefs.RecurWindowLocation>\n"
    "<ModPrefs.PeopleWindowLocation><ModPrefs.PeopleWindowLocation>\n"
    "<ModPrefs.ColorMode>0<ModPrefs.ColorMode>\n"
    "<ModPrefs.SplitTabEndofLineBehavior>0<ModPrefs.SplitTabEndofLineBehavior>\n"
    "<AccountColors-0>0,0,0<AccountColors-0>\n"
    "<AccountColors-1>0,0,0<AccountColors-1>\n"
    "<AccountColors-2>0,0,0<AccountColors-2>\n"
    "<AccountColors-3>0,0,0<AccountColors-3>\n"
    "<AccountColors-4>0,0,0<AccountColors-4>\n"
    "<AccountColors-5>0,0,0<AccountColors-5>\n"
    "<AccountColors-6>0,0,0<AccountColors-6>\n"
    "<AccountColors-7>0,0,0<AccountColors-7>\n"
    "<AccountColors-8>0,0,0<AccountColors-8>\n"
    "<AccountColors-9>0,0,0<AccountColors-9>\n"
    "<OtherColors-0>42,42,42<OtherColors-0>\n"
    "<OtherColors-1>195,0,0<OtherColors-1>\n"
    "<OtherColors-2>12,147,20<OtherColors-2>\n"
    "<OtherColors-3>0,1,205<OtherColors-3>\n"
    "<OtherColors-4>0,6,126<OtherColors-4>\n"
    "<OtherColors-5>85,85,85<OtherColors-5>\n"
    "<OtherColors-6>178,0,25<OtherColors-6>\n"
    "<OtherColors-7>0,0,0<OtherColors-7>\n"
    "<OtherColors-8>0,0,0<OtherColors-8>\n"
    "<OtherColors-9>0,0,0<OtherColors-9>\n"
    "<OtherColors-10>0,0,0<OtherColors-10>\n"
    "\n";

// Every preference away from its default, with texts that a naive format
// would break (line ends, non-ASCII, separators).
void setChangedValues() {
    using namespace ModPrefs;
    ArrowKeyFunction = 3;
    DisplayOrder = 1;
    ConfirmSavingChanges = false;
    ShowErrorWarnings = false;
    ShowAccountIcons = false;
    BackupDoLimit = false;
    WasFullScreen = true;
    IncludeSubAccountTotalsinTicker = false;
    BackupInterval = 2;
    // The largest qint64 needs all 63 bits; a detour through a double, which keeps 53, would
    // change the last digits. ColorMode below does the same at the lower end.
    BackupLimitAmount = std::numeric_limits<qint64>::max();
    BackupLimitMode = 1;
    BackupFolderLocation = QStringLiteral("/home/ann/Sicherungen Ü");
    BackupLastBackupDate = QStringLiteral("2026-03-04 05:06:07");
    // Reaches the file as -1, the one year value here that is negative.
    ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllTime;
    // Must not reach the file: a save writes the running version, so kChangedFile has 4.1.1 in
    // this place.
    PrefsTallymoorVersion = QStringLiteral("3.0");
    AccountFilterMode = 2;
    ToolBarHidden = true;
    AutoCheckForUpdates = false;
    ToolBarSetup = QStringLiteral("01-002/999");
    MainWinLocation = QStringLiteral("10,-20,1024,768");
    PayPalImportSettings = QStringLiteral("2/3/4-a-b-c");
    LastLoadedFilePath = QStringLiteral("/home/ann/Café & Co.rudo");
    TransWindowLocation = QStringLiteral("1,2,3,4");
    RecurWindowLocation = QString();
    // Written raw, without escaping, so this one pair spans two lines of the file. Reading has to
    // go by tags and not by lines to get it back.
    PeopleWindowLocation = QStringLiteral("two\nlines");
    ColorMode = std::numeric_limits<qint64>::min();
    SplitTabEndofLineBehavior = 1;
    // Indexing needs the ten entries to be there already; 9 is the last of them.
    AccountColors[3] = QColor(255, 0, 0);
    AccountColors[9] = QColor(1, 2, 3);
    // Split is index 0 and PositiveBalance index 5, as the OtherColors lines of kChangedFile show.
    // Moving a name to another index would change which line of the file it reads and writes.
    OtherColors[Split] = QColor(200, 100, 50);
    OtherColors[PositiveBalance] = QColor(0, 128, 0);
    OtherColors[9] = QColor(9, 9, 9);
}

// What a save writes after setChangedValues(). Non-ASCII letters are spelled as their UTF-8 bytes,
// Ü as c3 9c. A hex escape takes in all hex digits that follow it, so a text where a digit or a
// letter from a to f comes next would need the literal split there. The running version and the
// colour-update mark are the same as in kDefaultFile, since setChangedValues() has no say in the
// first and leaves the second alone.
const QByteArray kChangedFile =
    "<PrefsVersion>2.0<PrefsVersion>\n"
    "<ModPrefs.ArrowKeyFunction>3<ModPrefs.ArrowKeyFunction>\n"
    "<ModPrefs.DisplayOrder>1<ModPrefs.DisplayOrder>\n"
    "<ModPrefs.ConfirmSavingChanges>false<ModPrefs.ConfirmSavingChanges>\n"
    "<ModPrefs.ShowErrorWarnings>false<ModPrefs.ShowErrorWarnings>\n"
    "<ModPrefs.ShowAccountIcons>false<ModPrefs.ShowAccountIcons>\n"
    "<ModPrefs.BackupDoLimit>false<ModPrefs.BackupDoLimit>\n"
    "<ModPrefs.WasFullScreen>true<ModPrefs.WasFullScreen>\n"
    "<ModPrefs.IncludeSubAccountTotalsinTicker>false<ModPrefs.IncludeSubAccountTotalsinTicker>\n"
    "<ModPrefs.BackupInterval>2<ModPrefs.BackupInterval>\n"
    "<ModPrefs.BackupLimitAmount>9223372036854775807<ModPrefs.BackupLimitAmount>\n"
    "<ModPrefs.BackupLimitMode>1<ModPrefs.BackupLimitMode>\n"
    "<ModPrefs.BackupFolderLocation>/home/ann/Sicherungen \xc3\x9c<ModPrefs.BackupFolderLocation>\n"
    "<ModPrefs.BackupLastBackupDate>2026-03-04 05:06:07<ModPrefs.BackupLastBackupDate>\n"
    "<ModPrefs.UpdatedColorsForVersion4>true<ModPrefs.UpdatedColorsForVersion4>\n"
    "<ModYearSplit.CurrentSelectedFiscalYear>-1<ModYearSplit.CurrentSelectedFiscalYear>\n"
    "<ModPrefs.PrefsTallymoorVersion>4.1.1<ModPrefs.PrefsTallymoorVersion>\n"
    "<ModPrefs.AccountFilterMode>2<ModPrefs.AccountFilterMode>\n"
    "<ModPrefs.ToolBarHidden>true<ModPrefs.ToolBarHidden>\n"
    "<ModPrefs.AutoCheckForUpdates>false<ModPrefs.AutoCheckForUpdates>\n"
    "<ModPrefs.ToolBarSetup>01-002/999<ModPrefs.ToolBarSetup>\n"
    "<ModPrefs.MainWinLocation>10,-20,1024,768<ModPrefs.MainWinLocation>\n"
    "<ModPrefs.PayPalImportSettings>2/3/4-a-b-c<ModPrefs.PayPalImportSettings>\n"
    "<ModPrefs.LastLoadedFilePath>/home/ann/Caf\xc3\xa9 & Co.rudo<ModPrefs.LastLoadedFilePath>\n"
    "<ModPrefs.TransWindowLocation>1,2,3,4<ModPrefs.TransWindowLocation>\n"
    "<ModPrefs.RecurWindowLocation><ModPrefs.RecurWindowLocation>\n"
    "<ModPrefs.PeopleWindowLocation>two\nlines<ModPrefs.PeopleWindowLocation>\n"
    "<ModPrefs.ColorMode>-9223372036854775808<ModPrefs.ColorMode>\n"
    "<ModPrefs.SplitTabEndofLineBehavior>1<ModPrefs.SplitTabEndofLineBehavior>\n"
    "<AccountColors-0>0,0,0<AccountColors-0>\n"
    "<AccountColors-1>0,0,0<AccountColors-1>\n"
    "<AccountColors-2>0,0,0<AccountColors-2>\n"
    "<AccountColors-3>255,0,0<AccountColors-3>\n"
    "<AccountColors-4>0,0,0<AccountColors-4>\n"
    "<AccountColors-5>0,0,0<AccountColors-5>\n"
    "<AccountColors-6>0,0,0<AccountColors-6>\n"
    "<AccountColors-7>0,0,0<AccountColors-7>\n"
    "<AccountColors-8>0,0,0<AccountColors-8>\n"
    "<AccountColors-9>1,2,3<AccountColors-9>\n"
    "<OtherColors-0>200,100,50<OtherColors-0>\n"
    "<OtherColors-1>195,0,0<OtherColors-1>\n"
    "<OtherColors-2>12,147,20<OtherColors-2>\n"
    "<OtherColors-3>0,1,205<OtherColors-3>\n"
    "<OtherColors-4>0,6,126<OtherColors-4>\n"
    "<OtherColors-5>0,128,0<OtherColors-5>\n"
    "<OtherColors-6>178,0,25<OtherColors-6>\n"
    "<OtherColors-7>0,0,0<OtherColors-7>\n"
    "<OtherColors-8>0,0,0<OtherColors-8>\n"
    "<OtherColors-9>9,9,9<OtherColors-9>\n"
    "<OtherColors-10>0,0,0<OtherColors-10>\n"
    "\n";

using PrefsFile = ModPrefsFixture;

TEST_F(PrefsFile, WritesTheDefaultsExactly) {
    ModPrefs::LoadPreferences();
    ModPrefs::SavePreferences();
    const QByteArray first = fileBytes();
    // Compared as std::string so that a failure prints readable text with the differing lines.
    EXPECT_EQ(first.toStdString(), kDefaultFile.toStdString());
    EXPECT_EQ(first.count('\n'), 51);  // 50 lines and the empty one

    // A second save must give the same bytes: it replaces the content and appends nothing.
    ModPrefs::SavePreferences();
    EXPECT_EQ(fileBytes(), first);
}

TEST_F(PrefsFile, WritesChangedValuesExactlyWithTheRunningVersion) {
    ModPrefs::LoadPreferences();
    setChangedValues();
    ModPrefs::SavePreferences();
    EXPECT_EQ(fileBytes().toStdString(), kChangedFile.toStdString());
    // Saving again must not alter the line end inside PeopleWindowLocation or the version that the
    // first save put in.
    ModPrefs::SavePreferences();
    EXPECT_EQ(fileBytes(), kChangedFile);
}

TEST_F(PrefsFile, EveryKindOfValueSurvivesARoundTrip) {
    ModPrefs::LoadPreferences();
    setChangedValues();
    ModPrefs::SavePreferences();

    // A fresh start: the values before loading, then the file.
    ModPrefs::resetForTests();
    // The folder is named again after the reset and before the load, so that the load finds the
    // file saved above.
    ModPrefs::setPreferencesFolder(dir.path());
    // Ten black entries, so the 255,0,0 at index 3 and the 1,2,3 at index 9 checked below can only
    // have come from the file.
    ModPrefs::AccountColors.resize(10, QColor(0, 0, 0));
    ModPrefs::LoadPreferences();

    using namespace ModPrefs;
    EXPECT_EQ(ArrowKeyFunction, 3);
    EXPECT_EQ(DisplayOrder, 1);
    EXPECT_FALSE(ConfirmSavingChanges);
    EXPECT_FALSE(ShowErrorWarnings);
    EXPECT_FALSE(ShowAccountIcons);
    EXPECT_FALSE(BackupDoLimit);
    EXPECT_TRUE(WasFullScreen);
    EXPECT_FALSE(IncludeSubAccountTotalsinTicker);
    EXPECT_EQ(BackupInterval, 2);
    EXPECT_EQ(BackupLimitAmount, std::numeric_limits<qint64>::max());
    EXPECT_EQ(BackupLimitMode, 1);
    EXPECT_EQ(BackupFolderLocation, QStringLiteral("/home/ann/Sicherungen Ü"));
    EXPECT_EQ(BackupLastBackupDate, QStringLiteral("2026-03-04 05:06:07"));
    EXPECT_EQ(ModYearSplit::CurrentSelectedFiscalYear, ModYearSplit::AllTime);
    // Not the 3.0 that was set: the save had already put the running version into the file.
    EXPECT_EQ(PrefsTallymoorVersion, QStringLiteral("4.1.1"));
    EXPECT_EQ(AccountFilterMode, 2);
    EXPECT_TRUE(ToolBarHidden);
    EXPECT_FALSE(AutoCheckForUpdates);
    EXPECT_EQ(ToolBarSetup, QStringLiteral("01-002/999"));
    EXPECT_EQ(MainWinLocation, QStringLiteral("10,-20,1024,768"));
    EXPECT_EQ(PayPalImportSettings, QStringLiteral("2/3/4-a-b-c"));
    EXPECT_EQ(LastLoadedFilePath, QStringLiteral("/home/ann/Café & Co.rudo"));
    EXPECT_EQ(TransWindowLocation, QStringLiteral("1,2,3,4"));
    EXPECT_EQ(RecurWindowLocation, QString());
    EXPECT_EQ(PeopleWindowLocation, QStringLiteral("two\nlines"));
    EXPECT_EQ(ColorMode, std::numeric_limits<qint64>::min());
    EXPECT_EQ(SplitTabEndofLineBehavior, 1);
    EXPECT_EQ(rgbText(AccountColors[3]), "255,0,0");
    EXPECT_EQ(rgbText(AccountColors[9]), "1,2,3");
    // The neighbour of a changed entry stays black, so a colour is put back at its own index and
    // does not spill over.
    EXPECT_EQ(rgbText(AccountColors[4]), "0,0,0");
    EXPECT_EQ(rgbText(OtherColors[Split]), "200,100,50");
    EXPECT_EQ(rgbText(OtherColors[PositiveBalance]), "0,128,0");
    EXPECT_EQ(rgbText(OtherColors[9]), "9,9,9");
    // Deposit is index 2, which setChangedValues() leaves alone; its default colour comes through
    // the file as well.
    EXPECT_EQ(rgbText(OtherColors[Deposit]), "12,147,20");
}

TEST_F(PrefsFile, NoFileGivesTheDefaultsAndCreatesNothing) {
    QDir(dir.path()).removeRecursively();  // not even the folder exists
    ModPrefs::LoadPreferences();

    using namespace ModPrefs;
    EXPECT_EQ(ToolBarSetup, QStringLiteral("01-001/999/006/002/004/998/007/008/009/010"));
    EXPECT_EQ(MainWinLocation, QStringLiteral("200,100,1060,600"));
    EXPECT_EQ(PayPalImportSettings, QStringLiteral("-1/-1/-1---"));
    EXPECT_EQ(LastLoadedFilePath, QStringLiteral("-1"));
    EXPECT_EQ(BackupLimitAmount, 100);
    // A failure in these pointer loops prints the value but not the variable it belongs to; the
    // loop over OtherColors adds its index for that reason.
    for (const qint64* n :
         {&ArrowKeyFunction, &DisplayOrder, &BackupInterval, &BackupLimitMode, &ModYearSplit::CurrentSelectedFiscalYear,
          &AccountFilterMode, &ColorMode, &SplitTabEndofLineBehavior})
        EXPECT_EQ(*n, 0);
    for (const bool* b : {&ConfirmSavingChanges, &ShowErrorWarnings, &ShowAccountIcons, &BackupDoLimit,
                          &IncludeSubAccountTotalsinTicker, &AutoCheckForUpdates})
        EXPECT_TRUE(*b);
    EXPECT_FALSE(WasFullScreen);
    EXPECT_FALSE(ToolBarHidden);
    // PrefsTallymoorVersion is empty here although a save of the defaults writes 4.1.1: loading
    // without a file fills in no version.
    for (const QString* s : {&BackupFolderLocation, &BackupLastBackupDate, &PrefsTallymoorVersion, &TransWindowLocation,
                             &RecurWindowLocation, &PeopleWindowLocation})
        EXPECT_TRUE(s->isEmpty());
    for (const QColor& c : AccountColors) EXPECT_EQ(rgbText(c), "0,0,0");
    for (int i = 0; i < OtherColorCount; ++i) EXPECT_EQ(rgbText(OtherColors[i]), rgbText(DefaultOtherColor(i))) << i;

    // Loading only reads: neither the file nor the folder removed above may come back through it.
    EXPECT_FALSE(QFile::exists(prefsPath()));
    EXPECT_FALSE(QDir(dir.path()).exists());
}

TEST_F(PrefsFile, ReadsValuesByTheirTagPairs) {
    // One file content with the checks to run once it is loaded. The checks capture nothing and
    // read the shared variables, so they hold only directly after the load of their own content.
    struct Case {
        const char* what;
        QByteArray content;
        std::function<void()> check;
    };
    using namespace ModPrefs;
    const QList<Case> cases = {
        {"a tag that occurs once gives the default",
         "<ModPrefs.BackupLimitAmount>5\n<ModPrefs.MainWinLocation>1,2,3,4\n<ModPrefs.ConfirmSavingChanges>false\n",
         [] {
             // Without a second copy of the tag there is no value, so the 5 in the file is ignored
             // and the default of 100 stands.
             EXPECT_EQ(BackupLimitAmount, 100);
             EXPECT_EQ(MainWinLocation, QStringLiteral("200,100,1060,600"));
             EXPECT_TRUE(ConfirmSavingChanges);
         }},
        {"an empty pair gives empty, 0 or false",
         "<ModPrefs.MainWinLocation><ModPrefs.MainWinLocation>\n"
         "<ModPrefs.BackupLimitAmount><ModPrefs.BackupLimitAmount>\n"
         "<ModPrefs.ConfirmSavingChanges><ModPrefs.ConfirmSavingChanges>\n"
         "<ModPrefs.LastLoadedFilePath><ModPrefs.LastLoadedFilePath>\n",
         [] {
             // An empty pair is a value, unlike a missing one: the text becomes empty instead of
             // 200,100,1060,600, and ConfirmSavingChanges becomes false although its default is
             // true.
             EXPECT_EQ(MainWinLocation, QString());
             EXPECT_EQ(BackupLimitAmount, 0);
             EXPECT_FALSE(ConfirmSavingChanges);
             EXPECT_EQ(LastLoadedFilePath, QString());
         }},
        {"true in any case; anything else is false",
         "<ModPrefs.WasFullScreen>TRUE<ModPrefs.WasFullScreen>\n"
         "<ModPrefs.ToolBarHidden>True<ModPrefs.ToolBarHidden>\n"
         "<ModPrefs.ShowAccountIcons>yes<ModPrefs.ShowAccountIcons>\n"
         "<ModPrefs.BackupDoLimit>1<ModPrefs.BackupDoLimit>\n"
         "<ModPrefs.AutoCheckForUpdates>false<ModPrefs.AutoCheckForUpdates>\n"
         "<ModPrefs.ShowErrorWarnings> true<ModPrefs.ShowErrorWarnings>\n",
         [] {
             EXPECT_TRUE(WasFullScreen);
             EXPECT_TRUE(ToolBarHidden);
             EXPECT_FALSE(ShowAccountIcons);
             EXPECT_FALSE(BackupDoLimit);
             EXPECT_FALSE(AutoCheckForUpdates);
             // Case is ignored but blanks are not: the space before true makes this false, against
             // a default of true.
             EXPECT_FALSE(ShowErrorWarnings);
         }},
        {"whole numbers truncate toward zero and junk is 0",
         "<ModPrefs.ArrowKeyFunction>7.8<ModPrefs.ArrowKeyFunction>\n"
         "<ModPrefs.DisplayOrder>-3.5<ModPrefs.DisplayOrder>\n"
         "<ModPrefs.BackupInterval>abc<ModPrefs.BackupInterval>\n"
         "<ModPrefs.BackupLimitAmount>12.9<ModPrefs.BackupLimitAmount>\n"
         "<ModPrefs.BackupLimitMode>-0.5<ModPrefs.BackupLimitMode>\n"
         "<ModPrefs.AccountFilterMode>3 MB<ModPrefs.AccountFilterMode>\n"
         "<ModPrefs.ColorMode>99999999999999999999<ModPrefs.ColorMode>\n"
         "<ModPrefs.SplitTabEndofLineBehavior>-99999999999999999999<ModPrefs.SplitTabEndofLineBehavior>\n"
         "<ModYearSplit.CurrentSelectedFiscalYear>2,025<ModYearSplit.CurrentSelectedFiscalYear>\n",
         [] {
             // The number at the start counts and the rest is dropped: 7.8 gives 7, -3.5 gives -3
             // and not -4, "3 MB" gives 3, and "2,025" ends at the comma and gives 2. Without a
             // number at the start, as in "abc", the result is 0.
             EXPECT_EQ(ArrowKeyFunction, 7);
             EXPECT_EQ(DisplayOrder, -3);
             EXPECT_EQ(BackupInterval, 0);
             EXPECT_EQ(BackupLimitAmount, 12);
             EXPECT_EQ(BackupLimitMode, 0);
             EXPECT_EQ(AccountFilterMode, 3);
             // Numbers beyond the qint64 range stop at its nearest end; they neither wrap around
             // nor count as junk.
             EXPECT_EQ(ColorMode, std::numeric_limits<qint64>::max());
             EXPECT_EQ(SplitTabEndofLineBehavior, std::numeric_limits<qint64>::min());
             EXPECT_EQ(ModYearSplit::CurrentSelectedFiscalYear, 2);
         }},
        {"a text spanning several lines is read whole",
         "<ModPrefs.LastLoadedFilePath>/home/ann/a\nb\r\nc.rudo<ModPrefs.LastLoadedFilePath>\n",
         [] { EXPECT_EQ(LastLoadedFilePath, QStringLiteral("/home/ann/a\nb\r\nc.rudo")); }},
        {"a text holding its own tag is cut there",
         "<ModPrefs.TransWindowLocation>1,2<ModPrefs.TransWindowLocation>3,4<ModPrefs.TransWindowLocation>\n",
         [] { EXPECT_EQ(TransWindowLocation, QStringLiteral("1,2")); }},
        {"lines in any order, among other text",
         "some words <Unknown>x<Unknown>\r\n"
         "<ModPrefs.ColorMode>2<ModPrefs.ColorMode>"
         "<ModPrefs.DisplayOrder>1<ModPrefs.DisplayOrder>   trailing\n"
         "<PrefsVersion>9.9<PrefsVersion>\n",
         [] {
             // The two pairs share a line with nothing between them, and the text around them and
             // the odd PrefsVersion do not stop the reading. BackupLimitAmount is not in this file
             // and so keeps its default.
             EXPECT_EQ(ColorMode, 2);
             EXPECT_EQ(DisplayOrder, 1);
             EXPECT_EQ(BackupLimitAmount, 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework sets the fixture up once for the whole test, so it is rebuilt by hand
        // here; otherwise values of one case could show up in the next. TearDown comes first
        // because the framework has already called SetUp, and its own TearDown after the loop then
        // pairs with the last SetUp.
        TearDown();
        SetUp();
        load(c.content);
        c.check();
    }
}

TEST_F(PrefsFile, UnknownLinesAreDroppedAtTheNextSave) {
    load("<Unknown>x<Unknown>\n<PrefsVersion>9.9<PrefsVersion>\n<ModPrefs.DisplayOrder>1<ModPrefs.DisplayOrder>\n");
    // A save writes what ModPrefs knows and nothing else, so the Unknown line goes and
    // PrefsVersion is 2.0 again instead of 9.9.
    ModPrefs::SavePreferences();
    QByteArray expected = kDefaultFile;
    // The pattern runs from the tag over the value to the next bracket, so it fits one place only
    // and turns that 0 into 1.
    expected.replace("<ModPrefs.DisplayOrder>0<", "<ModPrefs.DisplayOrder>1<");
    // The file had no colour-update mark, so the balance grey was set anyway.
    EXPECT_EQ(fileBytes().toStdString(), expected.toStdString());
}

TEST_F(PrefsFile, DamagedFilesGiveDefaultsAndNeverFail) {
    QByteArray garbage;
    // 131 is odd, so any 256 bytes in a row hold each byte value exactly once: 7, 138, 13 and so
    // on. The content is the same in every run, which lets a failure be repeated.
    for (int i = 0; i < 70000; ++i) garbage.append(char((i * 131 + 7) % 256));
    // In turn: bytes of all values, a pair around a zero byte and broken UTF-8, colour tags that
    // overlap or hold no numbers, a tag without its partner, and brackets that name no preference.
    // The zero byte is added on its own because a QByteArray made from a plain literal ends at the
    // first zero.
    const QList<QByteArray> files = {
        garbage,
        QByteArray("\xff\xfe<ModPrefs.DisplayOrder>") + QByteArray(1, '\0') + "\x80<ModPrefs.DisplayOrder>\xc3",
        "<AccountColors-0><AccountColors-1><AccountColors-0><OtherColors-0>,,,,,<OtherColors-0>",
        "<ModPrefs.LastLoadedFilePath>",
        "<<<>>>\n\n\n<ModPrefs.>x<ModPrefs.>",
    };
    for (const QByteArray& bytes : files) {
        TearDown();
        SetUp();
        load(bytes);
        // The second file does have a DisplayOrder pair, but what stands in it is no number and
        // reads as 0, the same as the default.
        EXPECT_EQ(ModPrefs::DisplayOrder, 0);
        EXPECT_EQ(ModPrefs::LastLoadedFilePath, QStringLiteral("-1"));
        // A damaged colour line must not change the length of either list, because the line count
        // after the save below depends on both.
        EXPECT_EQ(ModPrefs::AccountColors.size(), 10);
        EXPECT_EQ(ModPrefs::OtherColors.size(), ModPrefs::OtherColorCount);
        ModPrefs::SavePreferences();
        // 29 single values, 10 account colours and 11 other colours make 50 lines, and the empty
        // one makes 51.
        EXPECT_EQ(fileBytes().count('\n'), 51);
    }
}

TEST_F(PrefsFile, AFolderInPlaceOfTheFileIsTreatedAsNoFile) {
    ScriptedUi ui;
    // The folder takes the very name of the preferences file, so there is nothing to read and the
    // save cannot put a file there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Tallymoor Prefs")));
    ModPrefs::LoadPreferences();
    EXPECT_EQ(ModPrefs::LastLoadedFilePath, QStringLiteral("-1"));
    ModPrefs::SavePreferences();
    // The save must give up without removing or replacing the folder.
    EXPECT_TRUE(QFileInfo(prefsPath()).isDir());
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(PrefsFile, AFailedWriteKeepsTheOldFileAndTheValues) {
    ScriptedUi ui;
    ModPrefs::LoadPreferences();
    ModPrefs::LastLoadedFilePath = QStringLiteral("/old.rudo");
    // This save has to succeed, so that there is an old file which the failing save could damage.
    ModPrefs::SavePreferences();
    const QByteArray old = fileBytes();
    ASSERT_TRUE(old.contains("/old.rudo"));

    // The disk refuses more than a few bytes, as a full disk would.
    ModPrefs::LastLoadedFilePath = QStringLiteral("/new.rudo");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tiny = saved;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again. 16 bytes end inside the first line, which is 32 bytes long, so no complete value
    // fits.
    tiny.rlim_cur = 16;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is ignored
    // the write fails with an error instead, so this has to come before the limit is lowered.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    ModPrefs::SavePreferences();
    // The limit holds for the whole process, so it is lifted right after the one save, before any
    // check that reads or reports. It goes before the signal handler, so that the low limit never
    // meets the default action.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(fileBytes(), old);
    // Hidden files are listed too: the failed save may leave no half-written temporary file next
    // to the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tallymoor Prefs")});
    // The value in memory is not rolled back to the old file, which is what lets the save below
    // write it.
    EXPECT_EQ(ModPrefs::LastLoadedFilePath, QStringLiteral("/new.rudo"));
    EXPECT_TRUE(ui.shown.isEmpty());

    ModPrefs::SavePreferences();  // the next save that succeeds carries it
    EXPECT_TRUE(fileBytes().contains("/new.rudo"));
}

TEST_F(PrefsFile, AFolderThatCannotBeMadeGetsNoFileAndNoReport) {
    ScriptedUi ui;
    // A plain file stands where the path needs a folder, so blocker/prefs cannot be created.
    // Unlike withdrawn permissions this also holds for the superuser, and the test needs no skip.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ModPrefs::setPreferencesFolder(dir.filePath(QStringLiteral("blocker/prefs")));
    ModPrefs::LoadPreferences();
    ModPrefs::DisplayOrder = 1;
    ModPrefs::SavePreferences();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("blocker/prefs/Tallymoor Prefs"))));
    // Neither the load nor the failed save resets the value set in between.
    EXPECT_EQ(ModPrefs::DisplayOrder, 1);
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(PrefsFile, AReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ModPrefs::LoadPreferences();
    ModPrefs::SavePreferences();
    const QByteArray old = fileBytes();
    // Without the write bit no file can be created or renamed in the folder; the execute bit stays
    // so that the old file can still be reached. These bits do not prevent writing into an
    // existing file, so unchanged bytes also show that the save does not fall back to that.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ModPrefs::DisplayOrder = 1;
    ModPrefs::SavePreferences();
    // Write permission is given back before the checks, so that the folder can be emptied when the
    // test is over.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(fileBytes(), old);
    EXPECT_EQ(ModPrefs::DisplayOrder, 1);
}

TEST_F(PrefsFile, LivesInTheUsersConfigurationFolder) {
    // An empty folder name selects the standard place, the application's configuration folder.
    ModPrefs::setPreferencesFolder({});
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Test mode points QStandardPaths away from the real user's folders; without it the path
    // checked here would be that of the user running the tests.
    ASSERT_TRUE(QStandardPaths::isTestModeEnabled());
    EXPECT_EQ(ModPrefs::PreferencesFilePath(), config + QStringLiteral("/Tallymoor Prefs"));

    // A first run has no folder yet: the first save makes it.
    ModPrefs::setPreferencesFolder(dir.filePath(QStringLiteral("a/b")));
    // Both a and b are missing, so the save has to make the parent folder as well. It also works
    // without a load before it.
    ModPrefs::SavePreferences();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a/b/Tallymoor Prefs"))));
}

}  // namespace
