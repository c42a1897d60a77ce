// The account export window: which account it offers, the date fields, and
// the ways out of its Export button.

#include "DelimitedPictures.h"
#include "ImportFixture.h"

#include "base/AppServices.h"
#include "base/EditorOpeners.h"
#include "controls/ui/DateSelectorPopup.h"
#include "controls/ui/SelectAllEditField.h"
#include "import/ui/DelimitedImportWindows.h"
#include "import/ui/WinExportAccountToText.h"
#include "import/AccountExport.h"
#include "settings/ui/WinProcessYears.h"
#include "support/Waits.h"
#include "support/WorkGate.h"
#include "app/ui/QtUiService.h"
#include "support/ui/EventHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

// Answers every row and column with the one `tag`, so a test steers the export window by setting
// `index` and `tag` before it opens. An `index` of -1 goes with no row picked.
class FakeAccountList : public EditorOpeners::AccountListSelection {
public:
    int ListIndex() const override { return index; }
    QVariant CellTag(int, int) const override { return tag; }
    int index = -1;
    QVariant tag;
};

// Each test sets up `mainList`, then calls open(). The constructor and destructor work on
// program-wide hooks, so what one sets the other has to clear, or the next test would start with
// it.
class WinExportAccountToTextTest : public ImportFixture {
protected:
    WinExportAccountToTextTest() {
        DelimitedImportWindows::install();
        // The lambda holds `this`: left in place after the fixture is gone, it would hand out the
        // address of a dead list. The destructor therefore sets it back to null.
        EditorOpeners::factories().mainAccountList = [this] { return &mainList; };
        // A lower-case name sorts among the others, ignoring case.
        apples = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("apples"), .parent = office});
        // EXPECT rather than ASSERT, because googletest's ASSERT macros return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(db().commit());
    }
    ~WinExportAccountToTextTest() override {
        // The window goes first and its closing is let finish, so it is not left open while the
        // hooks are taken away.
        if (WinExportAccountToText* w = WinExportAccountToText::openInstance()) w->close();
        settle();
        EditorOpeners::factories().mainAccountList = nullptr;
        AppServices::instance().ShowDelimitedImport = nullptr;
        AppServices::instance().ShowAccountExport = nullptr;
    }
    // Goes through the same program-wide opener as the rest of the program, then lets pending
    // events run. The result is null when no window is open, so a test checks it or relies on it
    // being there.
    WinExportAccountToText* open() {
        AppServices::instance().ShowAccountExport();
        settle();
        return WinExportAccountToText::openInstance();
    }
    // Lists the names in the order of the pop-up, so a comparison with it checks the sorting as
    // well as the contents.
    static QStringList accounts(WinExportAccountToText* w) {
        QStringList out;
        for (int i = 0; i < w->PopupMenu1->count(); ++i) out << w->PopupMenu1->itemText(i);
        return out;
    }
    FakeAccountList mainList;
    qint64 apples = 0;
};

}  // namespace

// Only a tag that holds an account's ID picks that account. A text tag, an empty tag or no row at
// all falls back to the first name in the list.
TEST_F(WinExportAccountToTextTest, TheMainWindowsAccountIsChosen) {
    struct Case {
        int index;
        QVariant tag;
        const char* shown;
    };
    const Case cases[] = {
        {2, QVariant(rent), "Rent"},
        {0, QVariant(QStringLiteral("Association")), "apples"},
        {1, QVariant(), "apples"},  // a special row
        {-1, QVariant(), "apples"},
    };
    // The window is closed and settled at the end of each turn, so the next open() starts a new
    // one that asks the main list again.
    for (const Case& c : cases) {
        mainList.index = c.index;
        mainList.tag = c.tag;
        WinExportAccountToText* w = open();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->PopupMenu1->currentText(), QString::fromLatin1(c.shown)) << c.index;
        // Compared by character code, "apples" would come last, as "a" (97) is above "R" (82). Its
        // first place shows that case is ignored.
        EXPECT_EQ(accounts(w), (QStringList{"apples", "Checking", "Office Supplies", "Rent"}));
        w->close();
        settle();
    }
}

// The main list points at Rent throughout. A reload that asked it again would return to Rent, so
// both later checks tell the window's own pick from the main list's.
TEST_F(WinExportAccountToTextTest, ActivatingAgainKeepsThePick) {
    mainList.index = 0;
    mainList.tag = rent;
    WinExportAccountToText* w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Export Account"));
    EXPECT_EQ(w->size(), QSize(407, 220));
    EXPECT_EQ(w->PopupDateSelector->currentText(), QStringLiteral("All Dates"));
    EXPECT_TRUE(w->datefromfield->text().isEmpty());
    EXPECT_TRUE(w->datetofield->text().isEmpty());
    // The picture is part of the test: it fails when the file cannot be written.
    EXPECT_TRUE(w->grab().toImage().save(delimitedPicturePath(QStringLiteral("WinExportAccountToText.png"))));
    w->PopupMenu1->setCurrentIndex(w->PopupMenu1->findText(QStringLiteral("Office Supplies")));
    w->loadaccounts();
    EXPECT_EQ(w->PopupMenu1->currentText(), QStringLiteral("Office Supplies"));
    db().execute(QStringLiteral("DELETE FROM Dorivori WHERE ID = ?"), {office});
    ASSERT_TRUE(db().commit());
    w->loadaccounts();
    // With the picked account gone the first entry is taken, not the Rent that the main list still
    // names.
    EXPECT_EQ(w->PopupMenu1->currentIndex(), 0);
}

TEST_F(WinExportAccountToTextTest, TypingADateMakesTheRangeCustom) {
    WinExportAccountToText* w = open();
    w->PopupDateSelector->setCurrentIndex(w->PopupDateSelector->findText(QStringLiteral("This Month")));
    const QString from = w->datefromfield->text(), to = w->datetofield->text();
    // With an empty field the comparisons below would hold without the period having filled in
    // anything.
    ASSERT_FALSE(from.isEmpty());
    w->datefromfield->setFocus();
    // Placing the cursor drops any selection that came with the focus, so the key adds to the date
    // instead of replacing it.
    w->datefromfield->setCursorPosition(from.size());
    QTest::keyClick(w->datefromfield, '7');
    EXPECT_EQ(w->PopupDateSelector->currentText(), QStringLiteral("Custom"));
    // The text with the 7 added need not be a date: typing changes the period to Custom without
    // judging or rewriting the field.
    EXPECT_EQ(w->datefromfield->text(), from + QStringLiteral("7"));
    EXPECT_EQ(w->datetofield->text(), to);
    // Picking the first entry empties both fields, the typed one included.
    w->PopupDateSelector->setCurrentIndex(0);
    EXPECT_TRUE(w->datefromfield->text().isEmpty());
    EXPECT_TRUE(w->datetofield->text().isEmpty());
}

// Presses the same button in three situations: no file chosen, a file chosen, and no account to
// export. Only the second closes the window.
TEST_F(WinExportAccountToTextTest, ExportPaths) {
    mainList.index = 0;
    mainList.tag = checking;
    ledger.transaction({.from = rent, .to = checking, .amount = 5});
    ASSERT_TRUE(db().commit());
    WinExportAccountToText* w = open();
    w->PopupDateSelector->setCurrentIndex(w->PopupDateSelector->findText(QStringLiteral("This Month")));
    w->PushButton1->click();  // the save dialog cancelled
    ASSERT_EQ(ui.shown.last().kind, QStringLiteral("save"));
    EXPECT_EQ(ui.shown.last().explanation, QStringLiteral("Checking Report"));
    settle();
    ASSERT_EQ(WinExportAccountToText::openInstance(), w);
    EXPECT_EQ(w->PopupDateSelector->currentText(), QStringLiteral("This Month"));
    EXPECT_FALSE(w->datefromfield->text().isEmpty());

    // Without date bounds the transaction is in the export whatever date the ledger gave it.
    w->PopupDateSelector->setCurrentIndex(0);
    const QString path = file.folder() + QStringLiteral("/Checking Report");
    ui.files << path;
    w->PushButton1->click();
    settle();
    EXPECT_FALSE(WinExportAccountToText::openInstance());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The total is the end of the file, with no line break after it.
    EXPECT_TRUE(out.readAll().endsWith("\t\tTotal\t5.00"));

    // No accounts: the name is " Report", and the message follows the
    // dialog whatever it answered.
    db().execute(QStringLiteral("DELETE FROM Dorivori"));
    ASSERT_TRUE(db().commit());
    w = open();
    EXPECT_EQ(w->PopupMenu1->count(), 0);
    // A file is offered this time, so the message cannot be put down to a cancelled dialog.
    ui.files << path;
    w->PushButton1->click();
    EXPECT_EQ(ui.shown.last().kind, QStringLiteral("message"));
    EXPECT_EQ(ui.shown.last().text, QStringLiteral("Please select an Account."));
    // The entry before the message is the save dialog, which shows the order of the two.
    EXPECT_EQ(ui.shown[ui.shown.size() - 2].explanation, QStringLiteral(" Report"));
    settle();
    EXPECT_EQ(WinExportAccountToText::openInstance(), w);
}

// The program's own windows, the file chosen in the save dialog given.
class SavingUi : public QtUiService {
public:
    // `file_` is set before the object installs itself, so it can answer from the first call on.
    explicit SavingUi(QString file) : file_(std::move(file)) { Ui::install(this); }
    ~SavingUi() override { Ui::install(nullptr); }
    QString chooseSaveFile(const QString&, const QString&, const QString&, const QString&, const QStringList&,
                           bool) override {
        return file_;
    }
    // Kept instead of shown, so no message box waits for a click and the test can check that none
    // was asked for.
    void message(const QString& text, const QString&) override { messages << text; }
    // Counted and then passed on: the test needs the real waiting window, as it presses the Cancel
    // button in it.
    void showCancellableProgress(const QString& caption, const QString& label) override {
        ++windows;
        QtUiService::showCancellableProgress(caption, label);
    }
    void progressMoved(qint64 done, qint64 total) override {
        ++moves;
        QtUiService::progressMoved(done, total);
    }
    QStringList messages;
    int windows = 0;
    int moves = 0;  // turns the waiting window took

private:
    QString file_;
};

// The export reads aside under the waiting window: its Cancel, pressed while
// the rows are read (held there), leaves no file and no part of one in the
// folder, and the export window stays for another try; let run, the file
// holds what the export wrote on the main thread before, and the window
// closes.
TEST_F(WinExportAccountToTextTest, TheExportRunsUnderTheWaitingWindowWhoseCancelLeavesNoFile) {
    // The held rows keep the export going past any moment.
    const PinnedMoment byTheClock(PinnedMoment::ByTheClock);
    mainList.index = 0;
    mainList.tag = checking;
    ledger.transaction({.from = rent, .to = checking, .amount = 5, .memo = "March"});
    ledger.transaction({.from = checking, .to = rent, .amount = 2});
    ASSERT_TRUE(db().commit());
    // Read before the gate and its hook exist, so nothing can hold it. The empty dates match the
    // empty fields of a newly opened window.
    const QString expected = AccountExport::exportText(checking, QString(), QString());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Checking Report"));
    SavingUi real(path);
    const auto restore = qScopeGuard([this] { Ui::install(&ui); });
    WinExportAccountToText* w = open();
    ASSERT_TRUE(w);
    w->show();

    // Cancel is pressed once the window is up; the rows are let go at the
    // window's next turn, once the press has been seen.
    WorkGate gate([&gate, &real] {
        whenReady([] { return WinProcessYears::existing() && WinProcessYears::existing()->isVisible(); },
                  [&gate, &real] {
                      QTest::mouseClick(WinProcessYears::existing()->CancelButton, Qt::LeftButton);
                      // If three turns had passed at the press, the rows are let go at the fourth.
                      // Opening the gate at once could let the export finish before it noticed
                      // Cancel.
                      const int pressedAt = real.moves;
                      whenReady([&real, pressedAt] { return real.moves > pressedAt; }, [&gate] { gate.open(); });
                  });
    });
    AccountExport::SetBeforeRowsAreRead([&gate] { gate.hold(); });
    // Declared after `gate`, so it is destroyed first: the hook is gone before the gate it refers
    // to, even when an ASSERT leaves the test early.
    const auto unhook = qScopeGuard([] { AccountExport::SetBeforeRowsAreRead(nullptr); });
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    // Proves that the reading did reach the gate. Without this, an export that never came to its
    // rows would pass the checks below.
    EXPECT_TRUE(gate.held());
    EXPECT_EQ(real.windows, 1);
    EXPECT_TRUE(real.messages.isEmpty()) << real.messages.join('|').toStdString();
    // Hidden entries are listed too, so a partly written file under a dotted name would be found.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    ASSERT_EQ(WinExportAccountToText::openInstance(), w) << "still open after Cancel";

    // Without the hook the second export runs straight through, using the same window and the same
    // path.
    AccountExport::SetBeforeRowsAreRead(nullptr);
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    EXPECT_TRUE(real.messages.isEmpty()) << real.messages.join('|').toStdString();
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()).toStdString(), expected.toStdString());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Checking Report"});
    settle();
    EXPECT_FALSE(WinExportAccountToText::openInstance());
}

// A date that cannot be read is refused in its field before the file is
// asked for: exported, it would have been no bound and every row written.
// The date typed at once replaces it.
TEST_F(WinExportAccountToTextTest, ADateThatCannotBeReadIsRefusedInItsField) {
    mainList.index = 0;
    mainList.tag = checking;
    WinExportAccountToText* w = open();
    w->show();
    // Keyboard focus belongs to the active window: without this, focusWidget() below could be
    // null.
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    for (SelectAllEditField* field : {w->datefromfield, w->datetofield}) {
        SCOPED_TRACE(field == w->datefromfield ? "from" : "to");
        ui.shown.clear();
        // Empties both fields, so the date the first round left in "from" does not carry over into
        // the round for "to".
        w->PopupDateSelector->setCurrentIndex(0);
        QTest::mouseClick(field, Qt::LeftButton);
        // The misspelt month makes this text no date.
        QTest::keyClicks(field, QStringLiteral("15 Jna 2027"));
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        // A save dialog would have added an entry of its own, so a single entry means that only
        // the message came.
        ASSERT_EQ(ui.shown.size(), 1) << "no file is asked for";
        EXPECT_EQ(ui.shown[0].kind, QStringLiteral("message"));
        EXPECT_EQ(QApplication::focusWidget(), field);
        // Nothing is cleared or selected here. Had the refused text not been selected, the field
        // would now hold both texts run together.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1/2/2025"));
        EXPECT_EQ(field->text(), QStringLiteral("1/2/2025"));
    }
}

// With the program's own save dialog: the file written has the name the
// dialog showed, whatever the account's name holds (quotes, which Qt's
// dialog reads as a list of names, or a slash).
TEST_F(WinExportAccountToTextTest, TheFileWrittenHasTheNameTheDialogShowed) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    // Points the home folder at a temporary one, so files saved under it stay out of the user's
    // own. The old value is put back at the end.
    qputenv("HOME", home.path().toUtf8());
    QtUiService real;
    Ui::install(&real);
    QString longName = QStringLiteral("Savings \"Joint\" ");
    // Starts at 16 characters and adds 11 or more each turn until there are at least 3000, far
    // more than a file name can hold.
    for (int i = 0; longName.size() < 3000; ++i)
        longName += QStringLiteral("double \"%1\" ").arg(i);
    const QString names[] = {QStringLiteral("Savings \"Joint\" 2024"), QStringLiteral("\"Quoted\""),
                             QStringLiteral("Petty \"cash"), QStringLiteral("A/B Savings"), longName};
    for (const QString& name : names) {
        SCOPED_TRACE(name.left(40).toStdString());
        const qint64 account = ledger.account({.type = AccountType::Bank, .name = name});
        ledger.transaction({.from = rent, .to = account, .amount = 5});
        ASSERT_TRUE(db().commit());
        mainList.index = 0;
        mainList.tag = account;
        WinExportAccountToText* w = open();
        // Makes sure the account just added is the one exported, as all of them share the same
        // amount and total.
        ASSERT_EQ(w->PopupMenu1->currentText(), name);
        QString shown;
        QString folder;
        // Queued before the click, because click() does not return while the modal dialog is open.
        // The timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // The object name that Qt's own file dialog gives its name field; a dialog drawn by
            // the system has no such child.
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            shown = field->text();
            // Noted while the dialog exists, to look for the file afterwards where the dialog said
            // it would go.
            folder = dialog->directory().absolutePath();
            QPushButton* save = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
            ASSERT_NE(save, nullptr);
            EXPECT_TRUE(save->isEnabled());
            QTest::mouseClick(save, Qt::LeftButton);
        });
        w->PushButton1->click();
        settle();
        // Splits the four short names from the long one. A slash cannot stand in a file name, so
        // "A/B Savings" is offered as "A-B Savings Report".
        if (name.size() < 100) {
            EXPECT_EQ(shown, QString(name).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral(" Report"));
        } else {
            // Shortened in its middle to what a file name can hold.
            EXPECT_TRUE(shown.startsWith(name.left(20)));
            EXPECT_TRUE(shown.endsWith(QStringLiteral(" Report")));
            // The usual limit of 255 counts bytes of the encoded name, not characters, so the
            // encoded form is measured.
            EXPECT_LE(QFile::encodeName(shown).size(), 255);
        }
        EXPECT_FALSE(WinExportAccountToText::openInstance());
        QFile out(QDir(folder).filePath(shown));
        EXPECT_TRUE(out.open(QIODevice::ReadOnly)) << out.fileName().toStdString();
        EXPECT_TRUE(out.readAll().endsWith("\t\tTotal\t5.00"));
        // Nothing else was written in the folder.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{shown});
        // Removed so that the next name again finds itself alone in the folder.
        QFile::remove(out.fileName());
    }
    // `real` ends with this function, so the fixture's scripted answers take over before it does.
    Ui::install(&ui);
    qputenv("HOME", oldHome);
}
