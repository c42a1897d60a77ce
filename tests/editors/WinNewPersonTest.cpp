/*
 * Drives the person editor from opening to closing: Globals::EditPerson makes the window, the
 * tests fill its public controls and call its actions, then compare the People rows, the messages
 * shown and a string log. The fixture swaps the process-wide editor factories, main window seams
 * and window service for recording ones and puts the old ones back in its destructor. The log is
 * the shared state: the recording transaction editor, the settings lists and the LoadPeople seam
 * append to it, which tells a test who was called. Rows a test prepares are committed before an
 * editor opens on them.
 */
#include "editors/ui/WinNewPerson.h"

#include "PeopleFixture.h"

#include "app/ui/App.h"
#include "base/CompanySetupLists.h"
#include "base/EditorOpeners.h"
#include "base/WindowService.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "editors/ui/PeopleWindows.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/ui/WinMain.h"
#include "support/Waits.h"
#include "support/ui/ScriptedPrintDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QTabWidget>
#include <QTest>

namespace {

// Records the transaction editors asked for instead of opening them.
class RecordedTransactionEditor : public QObject, public EditorOpeners::TransactionEditor {
public:
    // The owner becomes the QObject parent, so the recorder is deleted with it and whoever asked
    // for the editor need not keep it.
    RecordedTransactionEditor(QStringList* log, QObject* owner) : QObject(owner), log_(log) {}
    // Writes an entry such as "edit 12 -1" from the transaction ID and To account as they stand at
    // the call, so both must be set beforehand.
    void loadintransaction() override { *log_ << QStringLiteral("edit %1 %2").arg(TransIDHere).arg(AccountToID); }
    void loadblanktransaction(bool) override {}
    void LoadAccountToMenu(qint64) override {}

private:
    QStringList* log_;
};

// Stands in for the company settings window: a QObject so that companySettingsWindow() can return
// it, and a CompanySetupLists so that its lists can be reloaded. Only the people reload leaves a
// trace, and log must be set before that call because it is used without a null check.
class SettingsLists : public QObject, public CompanySetupLists {
public:
    void IRFloadaccounts() override {}
    void IRFloadPeople() override { *log << QStringLiteral("settings people"); }
    void IRFloadtransactionAmount() override {}
    QStringList* log = nullptr;
};

// Makes windows really visible when they are shown through the service. editors() leaves hidden
// windows out, so edit() would return null for a window that show() ignored.
class RoutingWindows : public NoWindows {
public:
    void show(QObject* window) override {
        if (auto* w = qobject_cast<QWidget*>(window)) w->show();
    }
    QObject* companySettingsWindow() override { return settings; }
    QObject* settings = nullptr;
};

// Where Tab moves the focus from a control: the next visible tab stop.
QWidget* nextTabStop(QWidget* from) {
    // The focus chain is a ring, so the walk ends when it comes back to its start. Children of the
    // start are passed over because the inner line edit of an editable combo box is part of the
    // same stop; controls on a tab page not in front fail the visibility test.
    for (QWidget* n = from->nextInFocusChain(); n && n != from; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && n->isVisibleTo(n->window()) && !from->isAncestorOf(n)) return n;
    return nullptr;
}

// Runs the external pdftotext, with "-" sending the text to standard output and a form feed ending
// each page. If the program cannot be started the result is empty, which the page count check in
// the printing test then reports.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(kWorkDeadlineMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class WinNewPersonTest : public PeopleFixture {
protected:
    // The saved copies are taken in the initialiser list, before the body overwrites the globals
    // they come from. The recorders made by the factory get settings as parent and so are freed
    // with the fixture.
    WinNewPersonTest()
        : savedFactories(EditorOpeners::factories()),
          savedSeams(MainWindowSeams::seams()),
          savedWindows(&Windows::service()) {
        PeopleWindows::install();
        EditorOpeners::factories().newTransactionEditor = [this]() -> EditorOpeners::TransactionEditor* {
            return new RecordedTransactionEditor(&log, &settings);
        };
        MainWindowSeams::seams().LoadPeople = [this] { log << QStringLiteral("main people"); };
        windows.settings = &settings;
        settings.log = &log;
        Windows::install(&windows);
    }
    // Editors a test left open are deleted first, while the recording services still exist, and
    // only then are the globals put back. The QPointers cover the case that deleting one window
    // takes another in the list with it.
    ~WinNewPersonTest() override {
        QList<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<WinNewPerson*>(w)) left << w;
        for (const QPointer<QWidget>& w : left) delete w.data();
        Windows::install(savedWindows);
        MainWindowSeams::seams() = savedSeams;
        EditorOpeners::factories() = savedFactories;
    }
    // The editors open now, in the order they were made.
    static QList<WinNewPerson*> editors() {
        QList<WinNewPerson*> open;
        // A closed editor whose deletion is still pending remains a top-level widget; the
        // visibility test is what keeps it out.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<WinNewPerson*>(w); e && e->isVisible()) open << e;
        return open;
    }
    // The editor the opener made.
    WinNewPerson* edit(qint64 id, bool fromSettings = false) {
        // The new window is found by comparing the visible editors before and after the call, so a
        // test can have several open at once. The result is null when no new one became visible.
        const QList<WinNewPerson*> before = editors();
        Globals::EditPerson(id, fromSettings);
        for (WinNewPerson* e : editors())
            if (!before.contains(e)) return e;
        return nullptr;
    }
    // Carries out pending deleteLater() calls at once, so a QPointer to a closed editor reads null
    // without a running event loop.
    static void settle() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static void press(QWidget* w, Qt::Key key) { QTest::keyClick(w, key); }

    const EditorOpeners::Factories savedFactories;
    const MainWindowSeams::Seams savedSeams;
    WindowService* const savedWindows;
    // Declared before settings and therefore destroyed after it, so the pointers that settings and
    // its recorders hold stay valid for their whole life.
    QStringList log;
    SettingsLists settings;
    RoutingWindows windows;
};

TEST_F(WinNewPersonTest, ANewPersonOpensBlankOnContactAsVendor) {
    // The stored person shows what a blank editor takes from others: the company is offered in its
    // list, while the card type list stays empty.
    ledger.person({.first = "Zed", .company = "Zeta Ltd", .cardType = "Diners"});
    commit();
    WinNewPerson* w = edit(-1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Edit Person");
    EXPECT_EQ(w->size(), QSize(709, 501));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w->mypersonid, -1);
    EXPECT_EQ(w->TabPanel1->currentIndex(), 0);
    EXPECT_EQ(w->TabPanel1->tabText(3), "Transactions");
    EXPECT_EQ(w->PopupMenu1->currentText(), "Vendor");
    EXPECT_EQ(w->CombCompany->currentText(), "");
    EXPECT_EQ(w->CombCompany->count(), 3);  // None, a separator, Zeta Ltd
    EXPECT_EQ(w->combcardtype->count(), 0);
    EXPECT_EQ(w->findChildren<SelectAllEditField*>().size(), 16);
    EXPECT_EQ(w->ListBox1->ListCount(), 0);
    EXPECT_TRUE(w->grab().toImage().save(picturePath("WinNewPerson.png")));

    // Tab on the contact tab: across the address rows, down the phones.
    const std::pair<QWidget*, QWidget*> steps[] = {{w->clientfirstnamefield, w->clientlastnamefield},
                                                   {w->cityfield, w->statefield},
                                                   {w->statefield, w->zipfield},
                                                   {w->countryfield, w->workphonefield},
                                                   {w->workphonefield, w->homephonefield},
                                                   {w->homephonefield, w->mobilephonefield},
                                                   {w->mobilephonefield, w->faxfield}};
    for (const auto& [from, to] : steps) EXPECT_EQ(nextTabStop(from), to) << from->objectName().toStdString();
}

TEST_F(WinNewPersonTest, AStoredPersonFillsTheControlsWithoutTheSecurityCode) {
    db().execute(QStringLiteral("INSERT INTO People (Type, Company, FirstName, LastName, CreditCard, "
                                "CreditCardType, CreditCardSecurityCode, Notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {7, "", "Ann", "Lee", "4111", "Diners", "987", "n"});
    // Read straight after the insert, since another insert on the connection would change it.
    const qint64 id = db().lastInsertRowId();
    commit();
    WinNewPerson* w = edit(id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->mypersonid, id);
    EXPECT_EQ(w->PopupMenu1->currentIndex(), 0) << "type 7 shows as Vendor";
    EXPECT_EQ(w->CombCompany->currentText(), "");
    EXPECT_EQ(w->combcardtype->currentText(), "Diners");
    QStringList cards;
    for (int i = 0; i < w->combcardtype->count(); ++i) cards << w->combcardtype->itemText(i);
    EXPECT_EQ(cards, (QStringList{"None", "", "American Express", "Diners", "Discover", "Mastercard", "Visa"}));
    // Goes over every edit field instead of one by name, so the code would be found wherever it
    // was shown.
    for (SelectAllEditField* f : w->findChildren<SelectAllEditField*>()) EXPECT_NE(f->text(), "987");
    EXPECT_EQ(w->windowTitle(), "Edit Person");

    // Saving without touching anything still normalises the row: type 7 becomes 0, the empty
    // company becomes "None" and the security code 987 becomes NULL.
    w->PushButton1_Action();
    EXPECT_TRUE(editors().isEmpty());
    EXPECT_EQ(rows("SELECT Type, Company, CreditCardSecurityCode FROM People"), QStringList{"0|None|NULL"});
}

TEST_F(WinNewPersonTest, TheNameCheckKeepsTheEditorOpenAndSavesReloadExactlyOneList) {
    WinNewPerson* w = edit(-1);
    ASSERT_NE(w, nullptr);
    w->PushButton1_Action();
    EXPECT_EQ(ui.messages(), QStringList{"Please enter a first name, last name, or company name for this Person."});
    EXPECT_EQ(count("People"), 0);
    EXPECT_EQ(editors().size(), 1);

    // The flag given to the opener decides which list hears of the save: false reaches the
    // LoadPeople seam, true the settings window.
    const struct {
        bool fromSettings;
        const char* reloaded;
    } cases[] = {{false, "main people"}, {true, "settings people"}};
    // The deleter ignores its pointer because destroyInstance() works on the single instance; it
    // also runs when an ASSERT leaves the test early.
    std::unique_ptr<WinMain, void (*)(WinMain*)> main(WinMain::instance(),
                                                      [](WinMain*) { WinMain::destroyInstance(); });
    for (const auto& c : cases) {
        log.clear();
        WinNewPerson* e = edit(-1, c.fromSettings);
        ASSERT_NE(e, nullptr);
        e->clientfirstnamefield->setText("Ann");
        e->PushButton1_Action();
        // The whole log is compared, so a second reload, or one of the other list, fails as well
        // as a missing one.
        EXPECT_EQ(log, QStringList{c.reloaded});
    }
    EXPECT_EQ(rows("SELECT FirstName, Company FROM People"), (QStringList{"Ann|None", "Ann|None"}));
}

TEST_F(WinNewPersonTest, AFailedInsertKeepsTheInputAndASecondOkInsertsOnce) {
    // The trigger refuses the exact first name "Ann" only, so the same editor can save once the
    // name is changed to "Anne".
    refuse(QStringLiteral("BEFORE INSERT ON People WHEN NEW.FirstName = 'Ann' BEGIN SELECT RAISE(ABORT, 'no'); END"));
    WinNewPerson* w = edit(-1);
    ASSERT_NE(w, nullptr);
    w->clientfirstnamefield->setText("Ann");
    w->PushButton1_Action();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("Database Error: "));
    EXPECT_EQ(editors().size(), 1);
    // The ID must still be -1 after the failure, as that is what marks the person as new for the
    // second OK.
    EXPECT_EQ(w->mypersonid, -1);
    EXPECT_EQ(w->clientfirstnamefield->text(), "Ann");
    EXPECT_EQ(count("People"), 0);
    w->clientfirstnamefield->setText("Anne");
    w->PushButton1_Action();
    EXPECT_EQ(rows("SELECT FirstName FROM People"), QStringList{"Anne"});
}

TEST_F(WinNewPersonTest, SavingAVanishedPersonKeepsTheEditorOpen) {
    const qint64 ann = ledger.person({.first = "Ann"});
    commit();
    WinNewPerson* w = edit(ann);
    ASSERT_NE(w, nullptr);
    // The row goes away under the open editor. Saving must neither bring the person back as a new
    // row nor reload a list, hence the zero count and the empty log.
    db().execute("DELETE FROM People WHERE ID = ?", {ann});
    commit();
    w->clientlastnamefield->setText("Lee");
    w->PushButton1_Action();
    EXPECT_EQ(editors().size(), 1);
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(count("People"), 0);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(WinNewPersonTest, EscAndCancelCloseWithoutWritingOnAnyTab) {
    const qint64 ann = ledger.person({.first = "Ann"});
    commit();
    const QStringList before = people();
    for (int tab = 0; tab < 4; ++tab) {
        QPointer<WinNewPerson> w = edit(ann);
        ASSERT_TRUE(w);
        w->clientfirstnamefield->setText("Changed");
        w->TabPanel1->setCurrentIndex(tab);
        // On the first tab Escape is sent to a text field, which has to let it through to the
        // window; on the others that field is hidden, so the window gets the key itself.
        QWidget* target = tab == 0 ? static_cast<QWidget*>(w->clientfirstnamefield) : w.data();
        press(target, Qt::Key_Escape);
        settle();
        EXPECT_TRUE(!w) << "tab " << tab;
    }
    QPointer<WinNewPerson> w = edit(ann);
    w->clientfirstnamefield->setText("Changed");
    w->PushButton2->click();
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(people(), before);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(WinNewPersonTest, NotesTakeATabCharacter) {
    WinNewPerson* w = edit(-1);
    ASSERT_NE(w, nullptr);
    w->TabPanel1->setCurrentIndex(2);
    w->notesfield->setFocus();
    QTest::keyClicks(w->notesfield, "a");
    press(w->notesfield, Qt::Key_Tab);
    // Had Tab moved the focus, the text would still be "a".
    EXPECT_EQ(w->notesfield->toPlainText(), "a\t");
}

TEST_F(WinNewPersonTest, TheTransactionsListRefillsSortsAndOpensATransaction) {
    const qint64 ann = ledger.person({.first = "Ann"});
    const qint64 nine = ledger.transaction({.from = bank, .to = rent, .amount = 9, .payee = ann});
    ledger.transaction({.from = bank, .to = rent, .amount = 1234.5, .payee = ann});
    ledger.transaction({.from = bank, .to = rent, .amount = 999, .payee = ann});
    ledger.transaction({.from = bank, .to = rent, .amount = 10, .payee = ann});
    commit();
    WinNewPerson* w = edit(ann);
    ASSERT_NE(w, nullptr);
    w->irfloadtransactions();
    ASSERT_EQ(w->ListBox1->ListCount(), 4);

    w->ListBox1->setSortedColumn(3);
    w->ListBox1->setSortAscending(true);
    w->ListBox1->Sort();
    QStringList amounts;
    for (int row = 0; row < 4; ++row) amounts << w->ListBox1->Cell(row, 3);
    // The order is by value. Sorted as text, "1,234.50" would come first and "999.00" last.
    EXPECT_EQ(amounts, (QStringList{"9.00", "10.00", "999.00", "1,234.50"}));

    w->ListBox1->setListIndex(-1);
    w->ListBox1_DoubleClick();
    EXPECT_TRUE(log.isEmpty());
    // After the ascending sort row 0 holds the 9.00 transaction, so its ID is expected in the log,
    // with -1 for the account.
    w->ListBox1->setListIndex(0);
    w->ListBox1_DoubleClick();
    EXPECT_EQ(log, QStringList{QStringLiteral("edit %1 -1").arg(nine)});

    // A payee changed elsewhere drops out at the next refill, with no row selected.
    db().execute("UPDATE Transactions SET Payee = 0 WHERE ID = ?", {nine});
    commit();
    w->irfloadtransactions();
    EXPECT_EQ(w->ListBox1->ListCount(), 3);
    EXPECT_EQ(w->ListBox1->ListIndex(), -1);
}

TEST_F(WinNewPersonTest, PrintingAnEmptyListOnlyTellsSo) {
    ScriptedPrintDialogs dialogs;
    WinNewPerson* w = edit(-1);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->handlesMenuCommand("fileprint"));
    // The command counts as handled although nothing is printed; the message takes the place of
    // the dialog.
    EXPECT_TRUE(w->_FilePrint_Action());
    EXPECT_EQ(ui.messages(), QStringList{"There are not transactions for this Person."});
    EXPECT_EQ(dialogs.printDialogs, 0);
}

TEST_F(WinNewPersonTest, PrintingGoesThroughTheDialogOnLetterPages) {
    App::instance()->wireServices();  // the shared page setup, made when missing
    const qint64 ann = ledger.person({.first = "Ann"});
    // Amounts run from 1,000.00 to 1,049.00, so each row contains "1,0" once and counting that
    // text on a page counts its rows: 45 on the first and 5 on the second.
    for (int i = 0; i < 50; ++i) ledger.transaction({.from = bank, .to = rent, .amount = 1000.0 + i, .payee = ann});
    commit();
    WinNewPerson* w = edit(ann);
    ASSERT_NE(w, nullptr);
    w->irfloadtransactions();
    // Typed but not saved: the printed heading is expected to follow the fields, and to use the
    // first name rather than the company "Acme".
    w->clientfirstnamefield->setText("Unsaved");
    w->CombCompany->setEditText("Acme");

    ScriptedPrintDialogs dialogs;
    EXPECT_FALSE(w->_FilePrint_Action());  // cancelled
    EXPECT_EQ(dialogs.printDialogs, 1);
    EXPECT_FALSE(QFile::exists(dialogs.pdfPath));
    QPrinter* setup = App::instance()->GlobalPageSetup();
    ASSERT_NE(setup, nullptr);
    // A fixed paper size keeps the 45 rows per page independent of the default printer.
    setup->setPageSize(QPageSize(QPageSize::Letter));

    dialogs.confirm = true;
    EXPECT_FALSE(w->_FilePrint_Action());
    ASSERT_TRUE(QFile::exists(dialogs.pdfPath));
    const QString text = pdfText(dialogs.pdfPath);
    // Skipping empty parts drops the piece after the last form feed, which would otherwise count
    // as a page.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2) << text.toStdString();
    EXPECT_TRUE(pages[0].contains("Unsaved Transactions"));
    EXPECT_EQ(pages[0].count("1,0"), 45) << pages[0].toStdString();
    EXPECT_EQ(pages[1].count("1,0"), 5);
    // The column headings are repeated on the second page, the title is not.
    EXPECT_TRUE(pages[1].contains("Account From"));
    EXPECT_FALSE(pages[1].contains("Transactions"));
    EXPECT_TRUE(ui.messages().isEmpty());
}

}  // namespace
