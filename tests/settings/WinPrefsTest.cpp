/*
 * Drives the preferences window the way a user does and checks what comes of it in three places:
 * the controls, the static values of ModPrefs and the bytes of the preferences file. A test
 * usually loads a file with load(), calls open() to get the shared window filled from it, works a
 * control, and compares. The load has to come before the open, because the window takes its values
 * while it is being filled. Where a test needs a second window, it first discards the old one with
 * closeAndDiscard(), since an open window is raised and not filled again. The dialogs the window
 * brings up are answered by the scripted ui member, except in one test that uses real message
 * boxes, and the reminder interval goes to a temporary company file instead of the preferences.
 */
#include "settings/ui/WinPrefs.h"

#include "data/ModPrefsFixture.h"
#include "app/AppCore.h"
#include "base/AppServices.h"
#include "base/localizations.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "data/CompanySettings.h"
#include "data/ModPrefs.h"
#include "app/ui/QtUiService.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/Trace.h"
#include "support/Waits.h"
#include "support/ui/WindowSystemInput.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEnterEvent>
#include <QScopeGuard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

// A preferences file that names only some keys: any rewrite of it, which
// always writes every key, changes its bytes.
QByteArray line(const char* key, const char* value) {
    // Both tags are written alike, with no slash in the closing one: line("OtherColors-1",
    // "0,0,255") gives "<OtherColors-1>0,0,255<OtherColors-1>" and a newline. The same helper
    // builds the files to load and the lines looked for after a save, so the two always agree on
    // the format.
    return QByteArray("<") + key + ">" + value + "<" + key + ">\n";
}

// Puts the process-wide state the window depends on, AppCore and the AppServices hooks, into a
// known condition before a test and back again afterwards, so tests can replace hooks freely.
class WinPrefsTest : public ModPrefsFixture {
protected:
    // The hooks are copied before ShowCompanySettingsRow is cleared, so TearDown brings back the
    // one that was there. The account types and company defaults are loaded after the reset, which
    // would otherwise come on top of them.
    void SetUp() override {
        ModPrefsFixture::SetUp();
        AppCore::instance().resetForTests();
        AppCore::instance().LoadAccountTypes();
        AppCore::instance().LoadCompanySettingDefaults();
        localizations::clearlocalstrings();
        services = AppServices::instance();
        // With this hook empty the button that leads to the company settings is disabled. The test
        // of that button relies on starting this way and then sets a hook of its own.
        AppServices::instance().ShowCompanySettingsRow = nullptr;
    }
    // Undoes SetUp in reverse, the base fixture last.
    void TearDown() override {
        // Removes a window the test left open, also when an ASSERT ended the test early. Deleting
        // null is harmless, so a test that closed its window needs nothing special. It goes first,
        // while the company file and the hooks it was working with still exist.
        delete WinPrefs::openInstance();
        company.reset();
        // Drops the hooks a test installed. Several are lambdas holding references to that test's
        // local variables, so they must not stay behind for the next test.
        AppServices::instance() = services;
        AppCore::instance().resetForTests();
        ModPrefsFixture::TearDown();
    }

    // The shared window, built and filled, shown and activated.
    WinPrefs& open() {
        // Goes through the public command and then asks for the instance, so a test gets the same
        // shared window the program would show. If one is already open, that one is returned as it
        // stands.
        WinPrefs::ShowPreferences();
        WinPrefs* w = WinPrefs::openInstance();
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a function that returns a reference.
        EXPECT_NE(w, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
        activate(*w);
        return *w;
    }
    // The offscreen platform does not always activate a shown window.
    static void activate(WinPrefs& w) {
        // Sent directly, so the window has handled it when this returns. The data file test also
        // uses it to make the label pick up a changed path.
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &activation);
    }
    static void closeAndDiscard(WinPrefs& w) {
        // The window has WA_DeleteOnClose, so close() merely schedules its deletion. Ordinary
        // event processing may leave that deletion pending, so it is delivered here by name.
        // Afterwards the reference passed in is dangling and the next open() builds a new window.
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void showSection(WinPrefs& w, int row) {
        // Chooses the section without the mouse, then lets the pending layout and paint events
        // run, so that cell positions and grabbed pictures taken next belong to the page now
        // shown.
        w.ListBox8()->setListIndex(row);
        QCoreApplication::processEvents();
    }
    QPoint cellCentre(alternatelistbox* list, int row, int column) {
        // The point is in the coordinates of the list's viewport. Clicks with it must go to
        // list->viewport(), or be mapped to the window first when they are sent through the
        // window.
        return list->visualRect(list->rows().index(row, column)).center();
    }

    // Stands in for the dialogs. Colours and folders queued in it are the answers given, an empty
    // queue counts as cancelling, and what was asked is recorded in shown and initialColors.
    ScriptedUi ui;
    // Number texts depend on this: "1,000" is read with the comma as the group separator, and the
    // refusal message writes its upper limit with commas.
    PinnedLocale locale{"en_US"};
    AppServices services;
    // Empty unless a test calls emplace(), which has to happen before the window opens: without a
    // company file the reminder interval pop-up is disabled.
    std::optional<TempCompanyFile> company;
};

// Builds the window directly instead of through open(), so what is checked is the state the
// constructor leaves, before any stored value is applied. The object can live on the stack despite
// WA_DeleteOnClose because it is never closed here.
TEST_F(WinPrefsTest, AFreshWindowBeforeItIsFilled) {
    WinPrefs w;
    EXPECT_FALSE(w.isOpened());
    EXPECT_FALSE(w.IsLoading);
    EXPECT_EQ(w.size(), QSize(803, 468));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(w.windowTitle(), QString("Tallymoor Preferences"));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(w.ListBox8()->width(), 166);
    EXPECT_EQ(w.PagePanel1()->width(), 637);
    EXPECT_EQ(w.PagePanel1()->currentIndex(), 0);
    EXPECT_EQ(w.ListColors()->size(), QSize(611, 364));
    EXPECT_EQ(w.PushButton4()->width(), 399);

    EXPECT_TRUE(w.RDDisplayOrder(0)->isChecked());
    EXPECT_FALSE(w.RDDisplayOrder(1)->isChecked());
    EXPECT_EQ(w.RDDisplayOrder(1)->Index, 1);
    for (QAbstractButton* box : QList<QAbstractButton*>{w.CHConfirmSavingChanges(), w.CheckTypeIcons(),
                                                        w.CheckBox15(), w.CheckBox16(), w.CheckBox1(), w.CheckBox11()})
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    for (QComboBox* popup : QList<QComboBox*>{w.PopArrowKeys(), w.PopBackupInterval(), w.PopupMenu10(),
                                              w.PopupMenu11(), w.PopupMenu1(), w.PopColorMode()})
        EXPECT_EQ(popup->currentIndex(), 0) << popup->itemText(0).toStdString();
    EXPECT_EQ(w.EditField4()->text(), QString("10"));
    EXPECT_FALSE(w.EditField4()->isEnabled());
    EXPECT_FALSE(w.PopupMenu10()->isEnabled());
    EXPECT_EQ(w.StaticText6()->text(), QString("No Folder Selected"));
    EXPECT_EQ(w.STDataFileText()->text(), QString("Untitled"));
    EXPECT_EQ(w.ListColors()->ListCount(), 0);
    EXPECT_EQ(w.ListBox8()->ListCount(), 0);

    // The colour-mode pop-up counts its separator: only 0, 2 and 3 can be chosen.
    ASSERT_EQ(w.PopColorMode()->count(), 4);
    EXPECT_EQ(w.PopColorMode()->itemText(0), QString("None"));
    EXPECT_EQ(w.PopColorMode()->itemText(2), QString("Associated Account(s) Color"));
    EXPECT_EQ(w.PopColorMode()->itemText(3), QString("Transaction Type Color"));
    // A QComboBox keeps the enabled flag of its rows in its model, by default a
    // QStandardItemModel, so that is where it is read. The separator is row 1, the one that has to
    // be disabled.
    auto* model = qobject_cast<QStandardItemModel*>(w.PopColorMode()->model());
    ASSERT_NE(model, nullptr);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(model->item(row)->isEnabled(), row != 1) << row;
    EXPECT_EQ(w.PopArrowKeys()->count(), 4);
    EXPECT_EQ(w.PopArrowKeys()->itemText(3), QString("Always Change Cell"));
    EXPECT_EQ(w.PopupMenu1()->itemText(2), QString("30 Minutes"));

    // Focus moves through the controls in the order they were made.
    const QList<QWidget*> order{w.ListBox8(),     w.PopArrowKeys(),   w.CHConfirmSavingChanges(),
                                w.RDDisplayOrder(0), w.RDDisplayOrder(1), w.ListColors(),
                                w.CheckTypeIcons(), w.PushButton1(),   w.PopBackupInterval(),
                                w.PushButton3(),    w.CheckBox15(),    w.EditField4(),
                                w.PopupMenu10(),    w.PopupMenu1(),    w.PushButton4(),
                                w.PopupMenu11(),    w.CheckBox1(),     w.CheckBox11(),
                                w.CheckBox16(),     w.PopColorMode()};
    // The focus chain is a ring that also holds labels, pages and other inner widgets. The walk
    // starts at the section list and keeps the first sighting of each listed control, so chain
    // ends up with the 20 controls in the order Tab would reach them.
    QList<QWidget*> chain;
    for (QWidget* at = w.ListBox8(); chain.size() < order.size(); at = at->nextInFocusChain()) {
        if (order.contains(at) && !chain.contains(at))
            chain << at;
        // Ends the walk after one full round. If a listed control were not in the chain, the size
        // condition alone would never stop the loop; this way the comparison below fails and
        // prints both lists.
        if (at->nextInFocusChain() == w.ListBox8())
            break;
    }
    EXPECT_EQ(chain, order);
}

// Colour mode 7 lies beyond the pop-up's rows and 1 is its separator, so neither can be chosen;
// both have to end up on row 0. The file names 12 keys and leaves others out, which makes any save
// during filling or closing visible as changed bytes.
TEST_F(WinPrefsTest, FillingShowsTheStoredValuesAndNeverWrites) {
    for (const char* colorMode : {"7", "1"}) {
        SCOPED_TRACE(colorMode);
        const QByteArray file = line("ModPrefs.DisplayOrder", "1") + line("ModPrefs.ConfirmSavingChanges", "true") +
                                line("ModPrefs.ColorMode", colorMode) + line("ModPrefs.BackupDoLimit", "false") +
                                line("ModPrefs.ArrowKeyFunction", "9") +
                                line("ModPrefs.SplitTabEndofLineBehavior", "-1") +
                                line("ModPrefs.BackupInterval", "4") + line("ModPrefs.BackupLimitMode", "2") +
                                line("ModPrefs.BackupLimitAmount", "25") +
                                line("ModPrefs.BackupFolderLocation", "/backups/<b>x</b>") +
                                line("ModPrefs.ShowAccountIcons", "false") +
                                line("ModPrefs.LastLoadedFilePath", "/data/<i>Shop</i>.rudo");
        load(file);
        WinPrefs& w = open();

        EXPECT_FALSE(w.IsLoading);
        EXPECT_TRUE(w.RDDisplayOrder(1)->isChecked());
        EXPECT_FALSE(w.RDDisplayOrder(0)->isChecked());
        EXPECT_TRUE(w.StaticText4()->text().startsWith("Newer items are shown at the top"));
        EXPECT_TRUE(w.CHConfirmSavingChanges()->isChecked());
        EXPECT_TRUE(w.StaticText7()->text().startsWith("A save dialog will appear"));
        // Row 0 is shown for the unusable value, but the stored value is not corrected: the file
        // still has to hold the 7 or the 1 at the end.
        EXPECT_EQ(w.PopColorMode()->currentIndex(), 0);
        EXPECT_FALSE(w.CheckBox15()->isChecked());
        EXPECT_FALSE(w.EditField4()->isEnabled());
        EXPECT_FALSE(w.PopupMenu10()->isEnabled());
        EXPECT_EQ(w.EditField4()->text(), QString("25"));
        // Values that are not rows leave their pop-ups on row 0.
        for (QComboBox* popup :
             QList<QComboBox*>{w.PopArrowKeys(), w.PopupMenu11(), w.PopBackupInterval(), w.PopupMenu10()})
            EXPECT_EQ(popup->currentIndex(), 0) << popup->itemText(0).toStdString();
        // The note follows the row on show, not the stored -1: row 0 goes with the next line, row
        // 1 with the first field of the same row.
        EXPECT_TRUE(w.StaticText101()->text().endsWith("the next line will be selected."));
        // Keys the file lacks take their defaults.
        EXPECT_TRUE(w.CheckBox1()->isChecked());
        EXPECT_TRUE(w.CheckBox11()->isChecked());
        EXPECT_TRUE(w.CheckBox16()->isChecked());
        EXPECT_FALSE(w.CheckTypeIcons()->isChecked());
        // Paths are shown as the text they are.
        EXPECT_EQ(w.StaticText6()->text(), QString("/backups/<b>x</b>"));
        EXPECT_EQ(w.StaticText6()->textFormat(), Qt::PlainText);
        EXPECT_EQ(w.STDataFileText()->text(), QString("/data/<i>Shop</i>.rudo"));
        EXPECT_EQ(w.STDataFileText()->textFormat(), Qt::PlainText);
        // No company file: the interval cannot be shown or stored.
        EXPECT_FALSE(w.PopupMenu1()->isEnabled());
        EXPECT_EQ(w.windowTitle(), QString("Preferences - General"));
        EXPECT_EQ(w.ListColors()->ListCount(), 20);

        // Compared twice, since a change handler could fire while the controls are set, and
        // closing could save as well.
        EXPECT_EQ(fileBytes(), file);
        closeAndDiscard(w);
        EXPECT_EQ(fileBytes(), file);
    }
}

TEST_F(WinPrefsTest, EachChangeIsStoredAndSavedAtOnce) {
    // One control and its trace. stored is a function because the table is built before any change
    // is made; the value has to be read after change has run.
    struct Case {
        const char* what;
        std::function<void(WinPrefs&)> change;
        std::function<QVariant()> stored;
        QVariant expected;
        QByteArray fileLine;
    };
    const Case cases[] = {
        {"arrow keys", [](WinPrefs& w) { w.PopArrowKeys()->setCurrentIndex(2); },
         [] { return QVariant(ModPrefs::ArrowKeyFunction); }, qint64(2), line("ModPrefs.ArrowKeyFunction", "2")},
        {"confirm saving", [](WinPrefs& w) { w.CHConfirmSavingChanges()->click(); },
         [] { return QVariant(ModPrefs::ConfirmSavingChanges); }, false,
         line("ModPrefs.ConfirmSavingChanges", "false")},
        {"reverse order", [](WinPrefs& w) { w.RDDisplayOrder(1)->click(); },
         [] { return QVariant(ModPrefs::DisplayOrder); }, qint64(1), line("ModPrefs.DisplayOrder", "1")},
        {"type icons", [](WinPrefs& w) { w.CheckTypeIcons()->click(); },
         [] { return QVariant(ModPrefs::ShowAccountIcons); }, false, line("ModPrefs.ShowAccountIcons", "false")},
        {"colour mode", [](WinPrefs& w) { w.PopColorMode()->setCurrentIndex(3); },
         [] { return QVariant(ModPrefs::ColorMode); }, qint64(3), line("ModPrefs.ColorMode", "3")},
        {"backup interval", [](WinPrefs& w) { w.PopBackupInterval()->setCurrentIndex(2); },
         [] { return QVariant(ModPrefs::BackupInterval); }, qint64(2), line("ModPrefs.BackupInterval", "2")},
        {"limit folder", [](WinPrefs& w) { w.CheckBox15()->click(); },
         [] { return QVariant(ModPrefs::BackupDoLimit); }, false, line("ModPrefs.BackupDoLimit", "false")},
        {"limit unit", [](WinPrefs& w) { w.PopupMenu10()->setCurrentIndex(1); },
         [] { return QVariant(ModPrefs::BackupLimitMode); }, qint64(1), line("ModPrefs.BackupLimitMode", "1")},
        {"update check", [](WinPrefs& w) { w.CheckBox1()->click(); },
         [] { return QVariant(ModPrefs::AutoCheckForUpdates); }, false,
         line("ModPrefs.AutoCheckForUpdates", "false")},
        {"error warnings", [](WinPrefs& w) { w.CheckBox11()->click(); },
         [] { return QVariant(ModPrefs::ShowErrorWarnings); }, false, line("ModPrefs.ShowErrorWarnings", "false")},
        {"sub-account totals", [](WinPrefs& w) { w.CheckBox16()->click(); },
         [] { return QVariant(ModPrefs::IncludeSubAccountTotalsinTicker); }, false,
         line("ModPrefs.IncludeSubAccountTotalsinTicker", "false")},
        {"split tab", [](WinPrefs& w) { w.PopupMenu11()->setCurrentIndex(1); },
         [] { return QVariant(ModPrefs::SplitTabEndofLineBehavior); }, qint64(1),
         line("ModPrefs.SplitTabEndofLineBehavior", "1")},
    };
    // Each case starts from an empty file and a new window, so a value written by an earlier case
    // cannot make a later one pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Because the boxes start on, a single click in the table means "false" is expected.
        load(QByteArray());  // every default: the boxes on, the pop-ups on row 0
        const QByteArray before = fileBytes();
        WinPrefs& w = open();
        // Opening must not have saved anything, otherwise the line looked for below could not be
        // credited to the change.
        EXPECT_EQ(fileBytes(), before);
        c.change(w);
        EXPECT_EQ(c.stored(), c.expected);
        EXPECT_TRUE(fileBytes().contains(c.fileLine)) << fileBytes().toStdString();
        closeAndDiscard(w);
    }
}

// Works one window through a series of changes, so the steps depend on each other: choosing order
// 1 first is what makes the return to 0 a real change that has to update the note and the stored
// value.
TEST_F(WinPrefsTest, TheNotesAndTheLimitControlsFollowTheirControls) {
    load(QByteArray());
    WinPrefs& w = open();
    w.CHConfirmSavingChanges()->click();
    EXPECT_TRUE(w.StaticText7()->text().startsWith("Changes will automatically be saved"));
    w.RDDisplayOrder(1)->click();
    EXPECT_TRUE(w.StaticText4()->text().startsWith("Newer items"));
    w.RDDisplayOrder(0)->click();
    EXPECT_TRUE(w.StaticText4()->text().startsWith("Older items"));
    EXPECT_EQ(ModPrefs::DisplayOrder, 0);
    w.PopupMenu11()->setCurrentIndex(1);
    EXPECT_TRUE(w.StaticText101()->text().endsWith("the first field of the same row will be selected."));
    EXPECT_TRUE(w.EditField4()->isEnabled());  // the default limits the folder
    // The amount and its unit are switched together by this box, since neither has a meaning while
    // the folder is not limited.
    w.CheckBox15()->click();
    EXPECT_FALSE(w.EditField4()->isEnabled());
    EXPECT_FALSE(w.PopupMenu10()->isEnabled());
}

TEST_F(WinPrefsTest, ALimitThatReadsIsStoredAtEveryChangeOfItsText) {
    load(QByteArray());
    WinPrefs& w = open();
    // setFocus() gives a widget the keyboard only inside the active window, and the offscreen
    // platform may not have made this one active.
    QApplication::setActiveWindow(&w);
    // Typed key by key, each text that reads is stored at once.
    w.EditField4()->setFocus();
    // Selected first, so the typed digits replace the text instead of joining it. On the way to
    // 250 the texts "2" and "25" read as limits too and are stored in passing.
    w.EditField4()->selectAll();
    QTest::keyClicks(w.EditField4(), "250");
    EXPECT_EQ(ModPrefs::BackupLimitAmount, 250);
    EXPECT_TRUE(fileBytes().contains(line("ModPrefs.BackupLimitAmount", "250")));
    QTest::keyClick(w.EditField4(), Qt::Key_Return);
    // A text on its way to a number stores nothing and says nothing yet.
    QTest::keyClick(w.EditField4(), Qt::Key_A, Qt::ControlModifier);
    // An empty text is no number, so the 250 taken last stays stored while the field is being
    // edited.
    QTest::keyClick(w.EditField4(), Qt::Key_Delete);
    EXPECT_EQ(w.EditField4()->text(), QString());
    EXPECT_EQ(ModPrefs::BackupLimitAmount, 250);
    // The comma is accepted as a group separator, so this is stored as 1000. Leaving with Return
    // keeps the text as typed and does not rewrite it as "1000".
    QTest::keyClicks(w.EditField4(), "1,000");
    EXPECT_EQ(ModPrefs::BackupLimitAmount, 1000);
    QTest::keyClick(w.EditField4(), Qt::Key_Return);
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(w.EditField4()->text(), QString("1,000"));
}

// Every field of the window takes a number. Each is found by walking the
// window's widgets, typed into with the keys and left by Tab or Return:
// text that is not a number the field takes is refused with a word naming
// what it takes, the earlier value stays stored and shown, and the
// preferences file is not rewritten with anything else.
TEST_F(WinPrefsTest, EveryNumberFieldRefusesWhatItCannotTakeAndKeepsItsValue) {
    // A value of 25 differs from the 10 an unfilled field shows, so a field that fell back to its
    // initial text would be noticed.
    load(line("ModPrefs.BackupLimitAmount", "25"));
    WinPrefs& w = open();
    QApplication::setActiveWindow(&w);
    // 400 digits are more than a double can hold, and the 30 digits used below are more than a
    // 64-bit integer can, so both ways of overflowing are tried.
    const QString digits400(400, QLatin1Char('9'));
    const QString refused[] = {"1,5", "12abc", "abc", "-3", "-5", "0", "2.5", "", QString(30, QLatin1Char('9')),
                               digits400, "1e30"};
    QList<QLineEdit*> fields;
    // An editable pop-up contains a line edit of its own, whose parent is the QComboBox. Those are
    // left out, since they are not number fields.
    for (QLineEdit* field : w.findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(field->parentWidget()))
            fields << field;
    // With no field found the loops below would run zero times and the test would pass without
    // checking anything.
    ASSERT_FALSE(fields.isEmpty());
    for (QLineEdit* field : fields) {
        // Finds the page that holds the field. Page numbers match the rows of the section list, so
        // the same number is the row to click to bring the field into view.
        int page = 0;
        while (page < w.PagePanel1()->count() && !w.PagePanel1()->widget(page)->isAncestorOf(field))
            ++page;
        ASSERT_LT(page, w.PagePanel1()->count());
        QTest::mouseClick(w.ListBox8()->viewport(), Qt::LeftButton, {}, cellCentre(w.ListBox8(), page, 0));
        ASSERT_TRUE(field->isVisible() && field->isEnabled()) << field->objectName().toStdString();
        const QString shown = field->text();
        // The loaded file has a single key, while a save writes them all. Saving now gives a
        // complete file to compare with; otherwise the first save, even one of unchanged values,
        // would look like a difference.
        ModPrefs::SavePreferences();
        const QByteArray stored = fileBytes();
        // Two ways out times 11 texts gives 22 refusals for a field, and each must find the field
        // as it was before the first.
        for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
            for (const QString& typed : refused) {
                SCOPED_TRACE(typed.left(30).toStdString());
                ui.shown.clear();
                QTest::mouseClick(field, Qt::LeftButton);
                ASSERT_TRUE(field->hasFocus());
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(field, Qt::Key_Delete);
                QTest::keyClicks(field, typed);
                // The keys are not filtered while typing: the text stands in the field as typed
                // and is judged on leaving. Without this check a field that swallowed letters
                // would be tested with a different text.
                ASSERT_EQ(field->text(), typed);
                QTest::keyClick(field, leave);
                // Exactly one message. Tab moves the focus as well, so a refusal handled both for
                // the key and for the loss of focus would show two.
                ASSERT_EQ(ui.shown.size(), 1);
                EXPECT_TRUE(ui.shown[0].explanation.contains(" takes a whole number from ")) << ui.shown[0].explanation.toStdString();
                EXPECT_EQ(field->text(), shown);
                // "12abc" reads as 1 and then as 12 on its way, so the file may have been
                // rewritten in between. After the refusal it has to be back to the same bytes,
                // with 25 in it.
                EXPECT_EQ(fileBytes(), stored);
            }
        }
    }
    EXPECT_EQ(ModPrefs::BackupLimitAmount, 25);
    // The list is emptied before every refusal, so this is the message for the last text, "1e30".
    EXPECT_EQ(ui.shown.constLast().explanation,
              "The backup folder limit takes a whole number from 1 to 9,007,199,254,740,991.");
}

// A limit refused when Return or Tab leaves it, typed or pasted, and the
// corrected limit typed at once through the window: the keys reach the limit
// field, the number put back is selected and replaced, and what is stored is
// the corrected limit, never the put-back one joined to it.
TEST_F(WinPrefsTest, ALimitTypedAtOnceAfterItsRefusalReplacesThePutBackOne) {
    load(line("ModPrefs.BackupLimitAmount", "100"));
    WinPrefs& w = open();
    QApplication::setActiveWindow(&w);
    // The keys go to the native window and not to the field, so Qt hands them to whichever widget
    // has the focus. Sent to the field directly they would arrive there even if the focus had
    // moved away.
    QWindow* window = w.windowHandle();
    SelectAllEditField* field = w.EditField4();
    ASSERT_TRUE(field->isVisible() && field->isEnabled());
    const auto typeKeys = [&](const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    };
    const QString pasted(500, QLatin1Char('x'));
    const struct {
        Qt::Key leave;
        QString typed;
        bool paste;
    } cases[] = {{Qt::Key_Return, "x9", false}, {Qt::Key_Tab, "x9", false},
                 {Qt::Key_Return, pasted, true}, {Qt::Key_Tab, pasted, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.leave).arg(c.typed.left(5)).toStdString());
        ui.shown.clear();
        QTest::mouseClick(window, Qt::LeftButton, {}, field->mapTo(&w, field->rect().center()));
        ASSERT_TRUE(field->hasFocus());
        // Selects the whole limit, so that "x9" or the pasted text replaces the 100 instead of
        // being added to it.
        pressControlChord(window, Qt::Key_A);
        if (c.paste) {
            QGuiApplication::clipboard()->setText(c.typed);
            pressControlChord(window, Qt::Key_V);
        } else {
            typeKeys(c.typed);
        }
        ASSERT_EQ(field->text(), c.typed);
        QTest::keyClick(window, c.leave);
        ASSERT_EQ(ui.shown.size(), 1);
        // The focus is back in the field even when Tab was pressed, and the restored number is
        // selected. Both are needed for the next keys to replace it: unselected, "50" would turn
        // the 100 into something like "10050".
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->selectedText(), "100");
        typeKeys("50");
        EXPECT_EQ(field->text(), "50");
        EXPECT_EQ(ModPrefs::BackupLimitAmount, 50);
        EXPECT_TRUE(fileBytes().contains(line("ModPrefs.BackupLimitAmount", "50"))) << fileBytes().toStdString();
        // The corrected limit is accepted in silence, so the count of messages stays at the one
        // from the refusal.
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_EQ(ui.shown.size(), 1);
        // Back to 100 for the next case.
        pressControlChord(window, Qt::Key_A);
        typeKeys("100");
        QTest::keyClick(window, Qt::Key_Return);
        // The next case expects to find 100 selected after its refusal, so going on with another
        // value would produce misleading failures.
        ASSERT_EQ(ModPrefs::BackupLimitAmount, 100);
    }
}

// The limit erased key by key ("5" of "50" reads, and is stored on the
// way as every limit that reads is), left empty or with text that is no
// limit, by Tab, Return or a click on the section list: the limit held on
// entering is shown, used by the backups and stored, never one taken while
// erasing.
TEST_F(WinPrefsTest, AnEmptiedLimitGivesBackTheOneItHeldOnEntering) {
    load(line("ModPrefs.BackupLimitAmount", "50"));
    WinPrefs& w = open();
    QApplication::setActiveWindow(&w);
    QWindow* window = w.windowHandle();
    SelectAllEditField* field = w.EditField4();
    ASSERT_TRUE(field->isVisible() && field->isEnabled());
    const int section = w.ListBox8()->ListIndex();
    // A spot on the section that is already chosen, in window coordinates. Clicking there takes
    // the focus from the field without asking for another page.
    const QPoint elsewhere = w.ListBox8()->viewport()->mapTo(&w, cellCentre(w.ListBox8(), section, 0));
    for (const auto& [road, leave] : leavingRoads(window, elsewhere))
        for (const char* typedAfter : {"", "x"}) {
            SCOPED_TRACE(std::string(road) + ", after \"" + typedAfter + "\"");
            QTest::mouseClick(window, Qt::LeftButton, {}, field->mapTo(&w, field->rect().center()));
            ASSERT_TRUE(field->hasFocus());
            // The mouse click puts the cursor wherever it landed in the text. From the end, the
            // first Backspace leaves "5" and the second leaves nothing.
            QTest::keyClick(window, Qt::Key_End);
            QTest::keyClick(window, Qt::Key_Backspace);
            ASSERT_EQ(ModPrefs::BackupLimitAmount, 5) << "taken on the way";
            QTest::keyClick(window, Qt::Key_Backspace);
            // Types nothing for "" and one letter for "x", so the field is left either empty or
            // with text that is not a number.
            for (const char* key = typedAfter; *key; ++key) QTest::keyClick(window, *key);
            leave();
            EXPECT_EQ(w.ListBox8()->ListIndex(), section);
            EXPECT_EQ(field->text(), "50");
            // Back at 50 and not at 5. The next round starts from this value, so each way of
            // leaving is tried under the same conditions.
            EXPECT_EQ(ModPrefs::BackupLimitAmount, 50);
            EXPECT_TRUE(fileBytes().contains(line("ModPrefs.BackupLimitAmount", "50"))) << fileBytes().toStdString();
        }
}

// The limit refused as the user clicks another section holds its place:
// the click goes nowhere, and after the message, however it is answered,
// the General section is still shown with the keys in the limit and the
// kept limit selected. The limit typed at once is the one used and stored;
// nothing else is written, in the preferences or the company.
TEST_F(WinPrefsTest, ARefusedLimitHoldsItsSectionAgainstAClickOnAnotherOne) {
    // In place before the window opens, so the reminder interval is enabled and an accidental
    // write to the company file would be possible and seen.
    company.emplace();
    load(line("ModPrefs.BackupLimitAmount", "50"));
    WinPrefs& w = open();
    QApplication::setActiveWindow(&w);
    QWindow* window = w.windowHandle();
    SelectAllEditField* field = w.EditField4();
    alternatelistbox* sections = w.ListBox8();
    ASSERT_TRUE(field->isVisible() && field->isEnabled());
    const int general = sections->ListIndex();
    const int page = w.PagePanel1()->currentIndex();
    // Counts the rows of the settings table, so a setting stored for the first time raises the
    // number. The interval pop-up is compared separately below.
    const auto companyWrites = [this] {
        return company->db().scalar(QStringLiteral("SELECT COUNT(*) FROM CompanySettings")).toLongLong();
    };
    const qint64 storedInCompany = companyWrites();
    const int interval = w.PopupMenu1()->currentIndex();
    // Writes the complete file once, so the comparisons below see the limit's line change and
    // nothing else.
    ModPrefs::SavePreferences();
    // Real message boxes are needed here: they take the focus and run their own event loop in the
    // middle of the click, which a scripted answer does not.
    QtUiService real;
    Ui::install(&real);
    // Puts the scripted ui back on every way out, including a failed ASSERT. It is declared after
    // real and so runs before real is destroyed, which means no pointer to a dead object stays
    // installed.
    const auto scripted = qScopeGuard([this] { Ui::install(&ui); });
    // Counted up before use, so the rounds type 61, 62 and so on. A number that is new each time
    // cannot be mistaken for one left over from the round before.
    int correction = 60;
    for (int section = 0; section < sections->ListCount(); ++section) {
        if (section == general)
            continue;
        for (const Qt::Key answer : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_unknown}) {
            SCOPED_TRACE(QStringLiteral("%1, answered by %2").arg(sections->Cell(section, 0)).arg(answer).toStdString());
            // Read anew in each round: first 50, then 61, then 62. This is the limit the refusal
            // has to bring back.
            const QByteArray held = field->text().toLatin1();
            const QByteArray before = fileBytes();
            QTest::mouseClick(window, Qt::LeftButton, {}, field->mapTo(&w, field->rect().center()));
            ASSERT_TRUE(field->hasFocus());
            pressControlChord(window, Qt::Key_A);
            ASSERT_TRUE(typeThroughWindowSystem("abc"));
            // Has to exist before the click, because the click is what brings up the box and the
            // box waits for its answer. For Key_unknown no key is queued, which leaves the box to
            // be answered without one.
            MessageBoxAnswerer boxes;
            if (answer != Qt::Key_unknown)
                boxes.keys << answer;
            QTest::mouseClick(window, Qt::LeftButton, {}, sections->viewport()->mapTo(&w, cellCentre(sections, section, 0)));
            // Waits for both things: that a box was seen, and that it is gone again. Checking one
            // alone could go on before the box appears or while it still holds the input.
            ASSERT_TRUE(waitForWork([&] { return !boxes.seen.isEmpty() && !QApplication::activeModalWidget(); }));
            // Gives work that was posted during the click a chance to run. A section change or a
            // second message that came late would otherwise slip past the checks.
            for (int turn = 0; turn < 5; ++turn)
                QCoreApplication::processEvents();
            EXPECT_EQ(boxes.seen.size(), 1) << boxes.seen.join(" | ").toStdString();
            EXPECT_EQ(sections->ListIndex(), general);
            EXPECT_EQ(w.PagePanel1()->currentIndex(), page);
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_EQ(field->selectedText(), QString::fromLatin1(held));
            const QByteArray typed = QByteArray::number(++correction);
            ASSERT_TRUE(typeThroughWindowSystem(QString::fromLatin1(typed)));
            QTest::keyClick(window, Qt::Key_Return);
            EXPECT_EQ(boxes.seen.size(), 1);
            EXPECT_EQ(ModPrefs::BackupLimitAmount, typed.toLongLong());
            // Compares the whole file and not just one line: it must equal the earlier bytes with,
            // for example, the limit 50 replaced by 61. The copy is needed because replace()
            // changes the array it is called on.
            EXPECT_EQ(fileBytes(), QByteArray(before).replace(line("ModPrefs.BackupLimitAmount", held.constData()),
                                                              line("ModPrefs.BackupLimitAmount", typed.constData())));
            EXPECT_EQ(w.PopupMenu1()->currentIndex(), interval);
            EXPECT_EQ(companyWrites(), storedInCompany);
        }
    }
}

// The interval belongs to the company and not to the user, so the preferences file has to keep its
// bytes while the company file gains a row.
TEST_F(WinPrefsTest, TheReminderIntervalIsCommittedToTheCompanyFile) {
    company.emplace();
    load(line("ModPrefs.DisplayOrder", "0"));
    const QByteArray before = fileBytes();
    WinPrefs& w = open();
    ASSERT_TRUE(w.PopupMenu1()->isEnabled());
    EXPECT_EQ(w.PopupMenu1()->currentIndex(), 1);  // no stored row: "Hour"
    w.PopupMenu1()->setCurrentIndex(2);

    // A second connection sees what has been committed and nothing more. Reading through the
    // window's own connection would also find a row still inside an open transaction.
    db::Database other;
    ASSERT_TRUE(other.open(company->path(), db::Database::Mode::ReadOnly));
    const auto rows = other.query("SELECT SettingNumberValue FROM CompanySettings WHERE SettingName = ?",
                                  {QStringLiteral("RecurRemindTime")});
    ASSERT_EQ(rows.size(), 1u);
    // The stored number is the row of the pop-up, 2 for the third entry.
    EXPECT_EQ(rows[0].value("SettingNumberValue").toDouble(), 2.0);
    EXPECT_EQ(fileBytes(), before);
    other.close();

    // The next window shows the stored row.
    closeAndDiscard(w);
    EXPECT_EQ(open().PopupMenu1()->currentIndex(), 2);
}

// A reminder interval the company file could not give (its page damaged) is
// not shown as the default one, and its control, which would store over the
// interval the file holds, is off.
TEST_F(WinPrefsTest, AReminderIntervalThatCouldNotBeReadIsNotShownOrStored) {
    company.emplace();
    // Stored while the database still works, so the file holds an interval that differs from the
    // default row 1.
    Globals::SaveCompanySetting(QStringLiteral("RecurRemindTime"), qint64(2));
    // The failure is lasting, so it also meets repeated reads of the settings while the window is
    // built and filled, until it is lifted below.
    company->db().plantFailure(db::Database::PlantedFailure{
        .sqlContains = QStringLiteral("FROM CompanySettings"), .code = 11 /* SQLITE_CORRUPT */, .lasting = true});
    WinPrefs& w = open();
    EXPECT_FALSE(w.PopupMenu1()->isEnabled());
    // With -1 the pop-up shows no entry at all, so the user is not told an interval that was never
    // read.
    EXPECT_EQ(w.PopupMenu1()->currentIndex(), -1);
    company->db().plantFailure(std::nullopt);
    // With reading restored, the 2 is still there. The fallback 3 is neither the stored value nor
    // the default, so a read that failed again would show as 3.
    EXPECT_EQ(Globals::GetCompanySetting(QStringLiteral("RecurRemindTime"), QStringLiteral("number"), 3).toDouble(),
              2.0);
}

// Ties the rows of the colour list to the values behind them, then clicks through the swatches in
// column 1.
TEST_F(WinPrefsTest, TheColourListRowsAndTheirPicker) {
    load(QByteArray());
    WinPrefs& w = open();
    showSection(w, 2);
    alternatelistbox* list = w.ListColors();
    // Text tags mark headers and named colours, numbers mark account types. The first header
    // shifts the numbers by one: row 4 has tag 3 and so belongs to AccountColors[3].
    const QVariantList tags{"accounttypes", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "split", "transactiontypes",
                            "deposit", "payment", "transfer", "misc", "currentdateline", "positivebalance",
                            "negativebalance"};
    // Ends the test on a wrong count, since the loop below uses the size of tags to index the
    // list.
    ASSERT_EQ(list->ListCount(), tags.size());
    for (int row = 0; row < tags.size(); ++row)
        EXPECT_EQ(list->CellTag(row, 0), tags[row]) << row;
    EXPECT_EQ(list->Cell(4, 0), QString("Income"));
    EXPECT_EQ(list->Cell(14, 0), QString("Payment"));
    EXPECT_EQ(list->Heading(0), QString("Colors"));

    // Headers and the name column open no picker.
    for (const auto& [row, column] : {std::pair{0, 1}, {12, 1}, {16, 1}, {4, 0}, {14, 0}})
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCentre(list, row, column));
    EXPECT_TRUE(ui.initialColors.isEmpty());

    // before is the colour the picker has to start from, chosen the one it answers with, and
    // fileLine what the save then has to contain.
    struct Pick {
        int row;
        QColor before;
        QColor chosen;
        std::function<QColor()> stored;
        QByteArray fileLine;
    };
    const Pick picks[] = {
        {4, QColor(0, 0, 0), QColor(10, 20, 30), [] { return ModPrefs::AccountColors[3]; },
         line("AccountColors-3", "10,20,30")},
        {14, QColor(195, 0, 0), QColor(40, 50, 60), [] { return ModPrefs::GetColor("payment"); },
         line("OtherColors-1", "40,50,60")},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.row);
        // Queued before the click, because the picker opens and takes its answer while the click
        // is being handled.
        ui.colors << p.chosen;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCentre(list, p.row, 1));
        ASSERT_FALSE(ui.initialColors.isEmpty());
        EXPECT_EQ(ui.initialColors.last(), p.before);
        EXPECT_EQ(ui.shown.last().kind, QString("color"));
        EXPECT_EQ(ui.shown.last().text, QString("Select a Color"));
        EXPECT_EQ(list->ListIndex(), p.row);
        EXPECT_EQ(p.stored(), p.chosen);
        EXPECT_TRUE(fileBytes().contains(p.fileLine)) << fileBytes().toStdString();
    }

    // Cancelling stores nothing.
    const QByteArray before = fileBytes();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCentre(list, 15, 1));
    // Two picks and this cancelled one make three: the picker did open, and it was the missing
    // answer that kept the colour as it was.
    EXPECT_EQ(ui.initialColors.size(), 3);
    EXPECT_EQ(ModPrefs::GetColor("transfer"), QColor(0, 1, 205));
    EXPECT_EQ(fileBytes(), before);
}

// Loads colours that differ from the defaults, among them green for account type 3 and blue for
// payments, so that restoring visibly changes rows 4 and 14.
TEST_F(WinPrefsTest, RestoringTheColoursRepaintsAndSavesTheDefaults) {
    load(line("AccountColors-0", "0,0,0") + line("AccountColors-1", "0,0,0") + line("AccountColors-2", "0,0,0") +
         line("AccountColors-3", "0,200,0") + line("OtherColors-0", "42,42,42") + line("OtherColors-1", "0,0,255"));
    WinPrefs& w = open();
    showSection(w, 2);
    alternatelistbox* list = w.ListColors();
    // A selected row is painted with a highlight, which could change the pixels that are read
    // below.
    list->clearSelection();
    // Reads the colour actually painted, not the stored one. Pending repaints are run first, and
    // the cell's centre is multiplied by the pixel ratio because the grabbed image is in device
    // pixels.
    const auto swatch = [&](int row) {
        QCoreApplication::processEvents();
        const QImage image = list->viewport()->grab().toImage();
        return QColor(image.pixel(cellCentre(list, row, 1) * image.devicePixelRatio()));
    };
    EXPECT_EQ(swatch(4), QColor(0, 200, 0));
    EXPECT_EQ(swatch(14), QColor(0, 0, 255));

    w.PushButton1()->click();
    EXPECT_EQ(swatch(4), QColor(0, 0, 0));
    EXPECT_EQ(swatch(14), QColor(195, 0, 0));
    // The loaded file set four of the account colours; the restore has to leave the whole array
    // black.
    for (const QColor& c : ModPrefs::AccountColors)
        EXPECT_EQ(c, QColor(0, 0, 0));
    const QByteArray saved = fileBytes();
    EXPECT_TRUE(saved.contains(line("AccountColors-3", "0,0,0")));
    EXPECT_TRUE(saved.contains(line("OtherColors-1", "195,0,0")));
}

TEST_F(WinPrefsTest, OneSharedWindowMadeAfreshAfterItCloses) {
    load(QByteArray());
    ASSERT_TRUE(AppServices::instance().ShowPreferences);
    AppServices::instance().ShowPreferences();
    // A QPointer turns null when its object is deleted, which is how the test can tell below that
    // closing destroyed the window.
    QPointer<WinPrefs> first = WinPrefs::openInstance();
    ASSERT_TRUE(first);
    // A new window may be given the address of the deleted one, so comparing pointers would prove
    // nothing. The property stays with the object and is missing on a new one.
    first->setProperty("marker", true);
    // Leaves the section a fresh window starts on, so a second filling would be noticed by the
    // list jumping back to row 0.
    first->ListBox8()->setListIndex(2);
    AppServices::instance().ShowPreferences();
    EXPECT_EQ(WinPrefs::openInstance(), first.data());
    EXPECT_EQ(first->ListBox8()->ListIndex(), 2);  // raised, not filled again
    // Counts the windows themselves, since a second one could exist without being the shared
    // instance.
    int windows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        windows += qobject_cast<WinPrefs*>(top) != nullptr;
    EXPECT_EQ(windows, 1);

    // Esc, on the window or on one of its fields, leaves it open.
    for (QWidget* target : QList<QWidget*>{first.data(), first->EditField4()}) {
        // A dialog closes on Esc by default. The key is sent to a field as well, because a key the
        // field does not use is passed up to its window.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &esc);
    }
    EXPECT_TRUE(first->isVisible());

    closeAndDiscard(*first);
    EXPECT_FALSE(first);
    EXPECT_EQ(WinPrefs::openInstance(), nullptr);
    WinPrefs* second = WinPrefs::shared();
    EXPECT_FALSE(second->property("marker").isValid());
    EXPECT_TRUE(second->isOpened());
    EXPECT_FALSE(second->isVisible());  // the accessor builds and fills; the commands show
    EXPECT_EQ(second->ListBox8()->ListIndex(), 0);
}

TEST_F(WinPrefsTest, ASectionIsAlwaysChosenAndNamesTheWindow) {
    load(QByteArray());
    WinPrefs& w = open();
    alternatelistbox* sections = w.ListBox8();
    ASSERT_EQ(sections->ListCount(), 4);
    const QStringList texts{"General", "Program Behavior", "Display", "Brannoscope Sync"};
    // The row clicked, the page shown and the title have to move together: clicking row 1 shows
    // page 1 and the title "Preferences - Program Behavior".
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        QTest::mouseClick(sections->viewport(), Qt::LeftButton, {}, cellCentre(sections, row, 0));
        EXPECT_EQ(sections->ListIndex(), row);
        EXPECT_EQ(w.PagePanel1()->currentIndex(), row);
        EXPECT_EQ(w.windowTitle(), "Preferences - " + texts[row]);
    }
    // Section 2 and not 0, so that a fall back to the first row would show. Rows are 34 high and
    // the four of them end at y = 136; the click at y = 196 therefore lands in the empty part of
    // the list.
    showSection(w, 2);
    // Below the last row, and a Ctrl-click on the chosen one, keep the choice.
    QTest::mouseClick(sections->viewport(), Qt::LeftButton, {}, QPoint(40, 4 * 34 + 60));
    EXPECT_EQ(sections->ListIndex(), 2);
    // In an ordinary Qt list a Ctrl-click on the selected row can deselect it, which would leave a
    // page on show with no section chosen.
    QTest::mouseClick(sections->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(sections, 2, 0));
    EXPECT_EQ(sections->ListIndex(), 2);
    // The choice is kept against code as well as against the mouse: clearing the selection leaves
    // row 2, its page and its title in place.
    sections->clearSelection();
    EXPECT_EQ(sections->ListIndex(), 2);
    EXPECT_EQ(w.PagePanel1()->currentIndex(), 2);
    EXPECT_EQ(w.windowTitle(), QString("Preferences - Display"));
}

TEST_F(WinPrefsTest, ABackupFolderChosenOrTheChoiceCancelled) {
    load(QByteArray());
    WinPrefs& w = open();
    const QByteArray before = fileBytes();
    w.PushButton3()->click();  // nothing queued: cancelled
    EXPECT_EQ(ui.shown.last().kind, QString("folder"));
    EXPECT_EQ(w.StaticText6()->text(), QString("No Folder Selected"));
    EXPECT_TRUE(ModPrefs::BackupFolderLocation.isEmpty());
    EXPECT_EQ(fileBytes(), before);

    // The angle brackets are legal in the folder name here and would be taken for markup if the
    // label did not show plain text.
    const QString folder = dir.filePath("My <Backups>");
    ASSERT_TRUE(QDir().mkpath(folder));
    ui.folders << folder;
    w.PushButton3()->click();
    EXPECT_TRUE(recordedTrace().contains("0000198"));
    EXPECT_EQ(ModPrefs::BackupFolderLocation, folder);
    EXPECT_EQ(w.StaticText6()->text(), folder);
    EXPECT_TRUE(fileBytes().contains(line("ModPrefs.BackupFolderLocation", folder.toUtf8().constData())));

    // The next window shows it too.
    closeAndDiscard(w);
    EXPECT_EQ(open().StaticText6()->text(), folder);
}

TEST_F(WinPrefsTest, TheDataFileLabelLeadsToTheFile) {
    QStringList revealed;
    // Records the path at the moment of the click in place of showing the file. TearDown puts the
    // previous hook back.
    AppServices::instance().ShowDataFileInFinder = [&] { revealed << ModPrefs::LastLoadedFilePath; };
    // A path of "-1" is shown as it is but leads nowhere: a click on it must not call the hook.
    load(line("ModPrefs.LastLoadedFilePath", "-1"));
    WinPrefs& w = open();
    QLabel* label = w.STDataFileText();
    EXPECT_EQ(label->text(), QString("-1"));
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(revealed.isEmpty());

    // Each activation shows the path as it stands.
    ModPrefs::LastLoadedFilePath = "/data/Shop.rudo";
    activate(w);
    EXPECT_EQ(label->text(), QString("/data/Shop.rudo"));
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(revealed, QStringList{"/data/Shop.rudo"});

    // The pointer's coming and going is sent as events, so the cursor check does not depend on
    // where the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(label, &enter);
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WinPrefsTest, TheCompanionButtonOpensCompanySettingsOnItsSyncingRow) {
    load(QByteArray());
    {
        // SetUp cleared the hook, so the first window has nothing to open and its button is off. A
        // new window is opened once the hook is set, and that one has it enabled.
        WinPrefs& w = open();
        EXPECT_FALSE(w.PushButton4()->isEnabled());
        closeAndDiscard(w);
    }
    QList<int> opened;
    AppServices::instance().ShowCompanySettingsRow = [&](int row) { opened << row; };
    WinPrefs& w = open();
    showSection(w, 3);
    ASSERT_TRUE(w.PushButton4()->isEnabled());
    w.PushButton4()->click();
    // The hook is called once, with row 4 of the company settings; the preferences window stays
    // open behind it.
    EXPECT_EQ(opened, QList<int>{4});
    EXPECT_TRUE(w.isVisible());
}

// Pictures of the four pages. Set TALLYMOOR_PICTURES_DIR to keep them.
TEST_F(WinPrefsTest, ThePagesAsTheyAreDrawn) {
    company.emplace();
    load(line("ModPrefs.LastLoadedFilePath", "/home/user/Documents/Corner Shop.rudo") +
         line("ModPrefs.BackupFolderLocation", "/home/user/Backups") + line("ModPrefs.DisplayOrder", "1"));
    WinPrefs& w = open();
    // Without the variable the pictures go to the fixture's own directory.
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR")
                               ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                               : dir.path();
    QDir().mkpath(folder);
    const QStringList names{"prefs-general", "prefs-behavior", "prefs-display", "prefs-brannoscope"};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        showSection(w, row);
        const QImage image = w.grab().toImage();
        EXPECT_TRUE(image.save(QDir(folder).filePath(names[row] + ".png")));
        // The grabbed image is in device pixels; divided by the ratio it has to give the fixed
        // window size again.
        EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(803, 468));
        const qreal ratio = image.devicePixelRatio();
        // Takes window coordinates and scales them, so the positions below hold for any pixel
        // ratio.
        const auto at = [&](int x, int y) { return QColor(image.pixel(QPoint(x, y) * ratio)); };
        // The chosen section sits on the selection strip; an icon is drawn in
        // every row at the left.
        const int top = row * 34;
        // Compares the same spot, 5 below the top of a row, in the chosen row and in the next one.
        // The remainder wraps around, so row 3 is compared with row 0.
        EXPECT_NE(at(120, top + 5), at(120, ((row + 1) % 4) * 34 + 5));
        for (int r = 0; r < 4; ++r) {
            bool drawn = false;
            // Scans the left edge at half the row's height for a pixel unlike the row's own
            // background, taken at x = 150 near its bottom. Comparing within one row makes this
            // work on the highlighted row too.
            for (int x = 4; x < 32 && !drawn; ++x)
                drawn = at(x, r * 34 + 17) != at(150, r * 34 + 30);
            EXPECT_TRUE(drawn) << "icon of row " << r;
        }
    }
    // The display page's swatches show the colours.
    showSection(w, 2);
    const QImage list = w.ListColors()->viewport()->grab().toImage();
    // Row 14 is the payment colour. No colours were loaded, so its default 195, 0, 0 has to
    // appear.
    const QPoint payment = cellCentre(w.ListColors(), 14, 1) * list.devicePixelRatio();
    EXPECT_EQ(QColor(list.pixel(payment)), QColor(195, 0, 0));
}

}  // namespace
