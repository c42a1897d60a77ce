/*
 * Drives the import window from a reply's text to the rows it writes. A test gives show() a
 * payload, a data type and an import mode: mode 2 leads to the items page, mode -1 to the types
 * for data type 1 and to the people for 2. It then works the check boxes, cells, keys and buttons
 * and reads the outcome from the lists, the messages and the company file. Rows whose
 * BrannoscopeID is already in the file are locked, so what SetUp stores decides which rows of the
 * shared payloads can be checked.
 */
#include "CompanionFixture.h"

#include "base/AppServices.h"
#include "companion/ui/WinImportFromBrannoscope.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/NewContMenu.h"
#include "controls/ui/alternatelistbox.h"
#include "support/LedgerBuilder.h"

#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// The Import As menu, answered from the test: the row whose text is
// `choice`, or a dismissed menu for an empty choice.
class ScriptedMenu : public NewContMenu {
public:
    QString choice;
    int opened = 0;
    QStringList offered;

protected:
    // The loop runs on after a match so that offered holds the whole menu in order. A choice that
    // fits no row returns null, which stands for a dismissed menu.
    QAction* popUp(QMenu& menu) override {
        ++opened;
        offered.clear();
        QAction* chosen = nullptr;
        for (QAction* action : menu.actions()) {
            offered << action->text();
            if (action->text() == choice)
                chosen = action;
        }
        return chosen;
    }
};

// An entry holds a name, an ID and a kind number. Travel is locked because SetUp gives T2 to an
// account, and Odd because 9 is no known kind, so only rows 0 and 2 can be checked.
const QString kTypes = QStringLiteral(
    "<DCTYPE0>Design//////////T1//////////2<DCTYPE0><DCTYPE1>Travel//////////T2//////////0<DCTYPE1>"
    "<DCTYPE2>Discount//////////T3//////////1<DCTYPE2><DCTYPE3>Odd//////////T4//////////9<DCTYPE3>");

// The same tag opens and closes an entry, and the first letters of the ID tell the kind of person.
// Tests address these rows by number, so a new entry belongs at the end, and the expected check
// lists then grow with it.
const QString kPeople = QStringLiteral(
    "<CLIENTCONTACT0></ID/>CL1</ID/></FirstName/>Ann</FirstName/></WorkPhone/>555-1</WorkPhone/>"
    "</HomePhone/>555-2</HomePhone/></Postal/>12345</Postal/><CLIENTCONTACT0>"
    "<CLIENTCONTACT1></ID/>CN2</ID/></FirstName/>Bo</FirstName/><CLIENTCONTACT1>"
    "<CLIENTCONTACT2></ID/>CL3</ID/></FirstName/>Cy</FirstName/><CLIENTCONTACT2>"
    "<CLIENTCONTACT3></ID/>BLANKLINE</ID/></FirstName/>Staff</FirstName/><CLIENTCONTACT3>"
    "<CLIENTCONTACT4></ID/>EM4</ID/></FirstName/>Di</FirstName/><CLIENTCONTACT4>");

// Numbers the entries from 0 and puts the same tag before and after each one. An empty list gives
// an empty payload.
QString items(std::initializer_list<const char*> entries) {
    QString payload;
    int n = 0;
    for (const char* entry : entries) {
        const QString head = QStringLiteral("<POSSIBLTRANSACTIONITEM%1>").arg(n++);
        payload += head + QString::fromUtf8(entry) + head;
    }
    return payload;
}

qint64 rowsIn(db::Database& db, const char* table) {
    // The table name is joined into the text because SQL takes no bound parameter there; callers
    // pass fixed names.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).toLongLong();
}

QVector<bool> checks(const alternatelistbox* list) {
    QVector<bool> out;
    for (int r = 0; r < list->ListCount(); ++r)
        out << list->rows().CellCheck(r, 0);
    return out;
}

// A click on a check box as the user makes it.
void userCheck(alternatelistbox* list, int row, bool on) {
    // Goes through the model's setData, where a locked row can refuse the change. The result is
    // dropped; tests read what happened with checks().
    list->model()->setData(list->model()->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void clickCell(alternatelistbox* list, int row, int column) {
    // An item view takes mouse events on its viewport, and visualRect answers in that viewport's
    // coordinates, so the two fit without translation.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, column)).center());
}

}  // namespace

class WinImportTest : public CompanionFixture {
protected:
    void SetUp() override {
        CompanionFixture::SetUp();
        CompanionSeams::instance().ShowImportWindow = WinImportFromBrannoscope::showRows;
        bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
        income = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Services")});
        const qint64 travel = ledger.account(AccountType::Income);
        // T2 is the ID of Travel in kTypes, which makes row 1 of the types page an account
        // imported earlier.
        file.db().execute(QStringLiteral("UPDATE Dorivori SET BrannoscopeID = 'T2' WHERE ID = ?"), {travel});
        const qint64 cy = ledger.person({.first = QStringLiteral("Cy")});
        // CL3 is the ID of Cy in kPeople, so row 2 of the people page is locked in the same way.
        file.db().execute(QStringLiteral("UPDATE People SET BrannoscopeID = 'CL3' WHERE ID = ?"), {cy});
        file.db().commit();
        // Items that name no known debt type take their money from this account. No default bank
        // is set here; tests that need one add it themselves.
        setting("BRNSYNCdefaultincome", income);
        // Counted after the rows above are in, so a later difference is the window's own doing.
        accountsBefore = rowsIn(file.db(), "Dorivori");
        peopleBefore = rowsIn(file.db(), "People");
    }
    void TearDown() override {
        // Looked up again instead of remembered, since a test may have closed the window already.
        // It goes before the fixture underneath is taken down.
        if (WinImportFromBrannoscope* w = WinImportFromBrannoscope::existing())
            delete w;
        CompanionFixture::TearDown();
    }

    WinImportFromBrannoscope* show(const QString& payload, int dataType, int importMode, bool forSetup = false) {
        WinImportFromBrannoscope::showReply(payload, dataType, importMode, forSetup);
        WinImportFromBrannoscope* w = WinImportFromBrannoscope::existing();
        // ASSERT_TRUE needs a function returning void, so this check only records the failure and
        // the pointer is returned even when it is null.
        EXPECT_TRUE(w && w->isVisible());
        return w;
    }
    ScriptedMenu* scriptMenu(WinImportFromBrannoscope* w) {
        auto* menu = new ScriptedMenu;
        // As a child of the window the menu is deleted with it, so the returned pointer is good
        // only while that window lives.
        menu->setParent(w);
        w->ContImportAs = menu;
        return menu;
    }
    static bool closed() {
        // Deferred deletes wait for the event loop, which a test does not run, so they are
        // delivered here. After a successful close the caller's window pointer may dangle and must
        // be fetched again with show().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !WinImportFromBrannoscope::existing() || !WinImportFromBrannoscope::existing()->isVisible();
    }

    LedgerBuilder ledger;
    qint64 bank = 0;
    qint64 income = 0;
    qint64 accountsBefore = 0;
    qint64 peopleBefore = 0;
};

TEST_F(WinImportTest, LockedRowsStayUncheckedOnEveryPage) {
    WinImportFromBrannoscope* w = show(kTypes, 1, -1);
    ASSERT_EQ(w->PagePanel1->currentIndex(), 0);
    alternatelistbox* types = w->ListBox1;
    ASSERT_EQ(types->ListCount(), 4);
    userCheck(types, 1, true);  // already imported
    userCheck(types, 3, true);  // a kind this program does not know
    userCheck(types, 0, true);
    // Of the three attempts only row 0 took; rows 1 and 3 refused.
    EXPECT_EQ(checks(types), (QVector<bool>{true, false, false, false}));
    // The box sets every open row, adding row 2 to row 0, and the second click clears both. The
    // locked rows stay out each time.
    w->CheckBox1->click();
    EXPECT_EQ(checks(types), (QVector<bool>{true, false, true, false}));
    w->CheckBox1->click();
    EXPECT_EQ(checks(types), (QVector<bool>{false, false, false, false}));

    // The window is still open and is filled again, so w remains valid and the result can be
    // ignored.
    show(items({"</ID/>A</ID/>", "</ID/>B</ID/>"}), 1, 2);
    ASSERT_EQ(w->PagePanel1->currentIndex(), 2);
    ASSERT_EQ(w->ListBox21->ListCount(), 2);
    // A true row tag is what locks a row: B now refuses both the single click and the box for all.
    w->ListBox21->setRowTag(1, true);
    userCheck(w->ListBox21, 1, true);
    w->CheckBox11->click();
    EXPECT_EQ(checks(w->ListBox21), (QVector<bool>{true, false}));
}

TEST_F(WinImportTest, PeopleBoxesTakeTheirKindsAndFollowTheMode) {
    WinImportFromBrannoscope* w = show(kPeople, 2, -1);
    ASSERT_EQ(w->PagePanel1->currentIndex(), 1);
    // Rows: Ann (CL), Bo (CN), Cy (imported), separator, Di (EM).
    EXPECT_EQ(w->SecondPaneCBM, 1);
    EXPECT_EQ(w->CheckBox2->text(), QStringLiteral("All Employees"));
    // isHidden tells whether the box itself was hidden, whatever the state of the widgets around
    // it.
    EXPECT_TRUE(w->CheckBox3->isHidden());
    // Cuts the payload before entry 3, which drops the separator and the employee. With clients
    // and contacts only, the boxes switch to their other captions.
    show(kPeople.left(kPeople.indexOf(QStringLiteral("<CLIENTCONTACT3>"))), 2, -1);
    EXPECT_EQ(w->CheckBox2->text(), QStringLiteral("All Clients"));
    EXPECT_FALSE(w->CheckBox3->isHidden());
    show(kPeople, 2, -1);
    // In this mode the box covers Ann and Di, rows 0 and 4, but not the contact Bo. Cy is locked
    // and row 3 is the separator.
    w->CheckBox2->click();
    EXPECT_EQ(checks(w->ListBox2), (QVector<bool>{true, false, false, false, true}));
    // click() works on a hidden button too. It adds only the contact in row 1, and clearing the
    // other box afterwards leaves that check alone.
    w->CheckBox3->click();
    EXPECT_EQ(checks(w->ListBox2), (QVector<bool>{true, true, false, false, true}));
    w->CheckBox2->click();
    EXPECT_EQ(checks(w->ListBox2), (QVector<bool>{false, true, false, false, false}));
}

TEST_F(WinImportTest, SetSecondPaneCheckBoxModeChangesOnlyOnANewMode) {
    WinImportFromBrannoscope* w = show(QString(), 2, -1);
    struct Step {
        int mode;
        const char* caption;
        bool contactsShown;
    };
    // Mode 1 comes twice to show that a repeat changes nothing. Mode 5 is stored as given and
    // looks like mode 0.
    for (const Step& s : {Step{1, "All Employees", false}, Step{1, "All Employees", false},
                          Step{0, "All Clients", true}, Step{5, "All Clients", true}}) {
        w->SetSecondPaneCheckBoxMode(s.mode);
        EXPECT_EQ(w->SecondPaneCBM, s.mode);
        EXPECT_EQ(w->CheckBox2->text(), QString::fromLatin1(s.caption)) << s.mode;
        EXPECT_EQ(!w->CheckBox3->isHidden(), s.contactsShown) << s.mode;
    }
}

TEST_F(WinImportTest, TheImportAsMenuOpensOnlyOnAColumnThreeClickOfAnOpenRow) {
    WinImportFromBrannoscope* w = show(kPeople, 2, -1);
    ScriptedMenu* menu = scriptMenu(w);
    alternatelistbox* list = w->ListBox2;
    menu->choice = QStringLiteral("Other");
    clickCell(list, 0, 1);
    EXPECT_EQ(menu->opened, 0);
    clickCell(list, 0, 3);
    ASSERT_EQ(menu->opened, 1);
    EXPECT_EQ(menu->offered, (QStringList{"Vendor", "Employee", "Customer", "Other"}));
    EXPECT_EQ(list->Cell(0, 3), QStringLiteral("Other"));
    // The tag is the position of the choice in the menu: Vendor 0, Employee 1, Customer 2, Other
    // 3. The same numbers end up as the Type of the imported person.
    EXPECT_EQ(list->CellTag(0, 3), QVariant(3));
    // Dismissed: nothing changes.
    menu->choice.clear();
    clickCell(list, 1, 3);
    EXPECT_EQ(menu->opened, 2);
    EXPECT_EQ(list->Cell(1, 3), QStringLiteral("Customer"));
    EXPECT_EQ(list->CellTag(1, 3), QVariant(2));
    // Imported already, or a separator: no type to choose.
    menu->choice = QStringLiteral("Vendor");
    clickCell(list, 2, 3);
    clickCell(list, 3, 3);
    EXPECT_EQ(menu->opened, 2);
    EXPECT_EQ(list->CellTag(2, 3), QVariant(-1));
    // A choice with no row selected is ignored.
    list->setListIndex(-1);
    w->ContImportAs_Action(QStringLiteral("Vendor"));
    // Di still carries 1 for Employee; an accepted Vendor would have made it 0.
    EXPECT_EQ(list->CellTag(4, 3), QVariant(1));
}

TEST_F(WinImportTest, HeadingsSortTheItemsButNeverThePeople) {
    WinImportFromBrannoscope* w = show(kPeople, 2, -1);
    // Emits the header's signal directly, without a mouse click. Ann and the indented contact Bo
    // must keep the order of the reply.
    w->ListBox2->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(w->ListBox2->Cell(0, 1), QStringLiteral("Ann"));
    EXPECT_EQ(w->ListBox2->Cell(1, 1), QStringLiteral("     Bo"));

    show(items({"</ID/>A</ID/></AMOUNT/>10</AMOUNT/>", "</ID/>B</ID/></AMOUNT/>9.5</AMOUNT/>",
                "</ID/>C</ID/></AMOUNT/>-3</AMOUNT/>"}),
         2, 2);
    // The amounts must compare as numbers: as text, 10 would come before 9.5.
    w->ListBox21->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ((QStringList{w->ListBox21->Cell(0, 3), w->ListBox21->Cell(1, 3), w->ListBox21->Cell(2, 3)}),
              (QStringList{"-3", "9.5", "10"}));
}

TEST_F(WinImportTest, OkCancelEscAndReturn) {
    // Items without a default bank account: the window stays with its checks.
    WinImportFromBrannoscope* w = show(items({"</ID/>A</ID/></AMOUNT/>5</AMOUNT/>"}), 2, 2);
    userCheck(w->ListBox21, 0, true);
    w->PushButton1->click();
    EXPECT_FALSE(closed());
    EXPECT_EQ(checks(w->ListBox21), QVector<bool>{true});
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("The default Bank Account could not be loaded!\r\rPlease modify "
                                                        "this setting in your Company Settings > Brannoscope Syncing "
                                                        "section.")});
    EXPECT_EQ(rowsIn(file.db(), "Transactions"), 0);

    // Types with nothing checked: nothing written, the window closes.
    w = show(kTypes, 1, -1);
    // Return does what the OK button does, and with no row checked there is nothing to write.
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_TRUE(closed());
    EXPECT_EQ(rowsIn(file.db(), "Dorivori"), accountsBefore);

    // Three ways out without importing: Escape, the second button and closing the window. The
    // types are checked first each time, so a write would show in the account count.
    w = show(kTypes, 1, -1);
    w->CheckBox1->click();
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(closed());
    w = show(kTypes, 1, -1);
    w->CheckBox1->click();
    w->PushButton2->click();
    EXPECT_TRUE(closed());
    w = show(kTypes, 1, -1);
    w->CheckBox1->click();
    w->close();
    EXPECT_TRUE(closed());
    EXPECT_EQ(rowsIn(file.db(), "Dorivori"), accountsBefore);
}

TEST_F(WinImportTest, CheckedTypesAndPeopleAreWrittenAsTheyWereChosen) {
    int mainReloads = 0;
    int setupReloads = 0;
    // Both lambdas hold references to local counters. This one is cleared at the end of the test
    // so that it cannot be called after they are gone.
    AppServices::instance().IRFLoadDorivori = [&] { ++mainReloads; };
    CompanionSeams::instance().IRFloadaccounts = [&] { ++setupReloads; };
    WinImportFromBrannoscope* w = show(kTypes, 1, -1, true);
    w->CheckBox1->click();
    w->PushButton1->click();
    EXPECT_TRUE(closed());
    const auto rows = file.db().query(QStringLiteral(
        "SELECT Name, Type, BrannoscopeID, AccountAttachedTo, Association, Inactive, Taxable FROM Dorivori WHERE "
        "Association = 'Brannoscope Dorivori' ORDER BY ID"));
    ASSERT_EQ(rows.size(), 2u);
    // The kind in the reply is not the stored type: Design arrives as 2 and is stored as 3,
    // Discount arrives as 1 and is stored as 4.
    EXPECT_EQ(rows[0].values, (QVariantList{"Design", 3, "T1", -1, "Brannoscope Dorivori", 0, 1}));
    EXPECT_EQ(rows[1].values, (QVariantList{"Discount", 4, "T3", -1, "Brannoscope Dorivori", 0, 1}));
    // The window was opened with forSetup true, so the setup list reloads once and the main one
    // not at all.
    EXPECT_EQ((std::pair(mainReloads, setupReloads)), std::pair(0, 1));

    w = show(kPeople, 2, -1);
    ScriptedMenu* menu = scriptMenu(w);
    menu->choice = QStringLiteral("Vendor");
    clickCell(w->ListBox2, 0, 3);
    // Checks Ann and Di. Ann goes in as the Vendor just chosen, Type 0, and Di as an Employee,
    // Type 1.
    w->CheckBox2->click();
    w->PushButton1->click();
    EXPECT_TRUE(closed());
    const auto people = file.db().query(QStringLiteral(
        "SELECT FirstName, Type, Phone1, Phone2, Zip, Company, BrannoscopeID FROM People WHERE BrannoscopeID IN "
        "('CL1', 'EM4') ORDER BY ID"));
    ASSERT_EQ(people.size(), 2u);
    // The work phone lands in Phone1, the home phone in Phone2 and the postal code in Zip; a field
    // the reply lacks becomes an empty text.
    EXPECT_EQ(people[0].values, (QVariantList{"Ann", 0, "555-1", "555-2", "12345", "", "CL1"}));
    EXPECT_EQ(people[1].values.mid(0, 2), (QVariantList{"Di", 1}));
    EXPECT_EQ(rowsIn(file.db(), "People"), peopleBefore + 2);
    AppServices::instance().IRFLoadDorivori = nullptr;
}

TEST_F(WinImportTest, CheckedItemsBecomeTransactionsFromIncomeIntoTheBank) {
    setting("BRNSYNCdefaultbank", bank);
    const qint64 other = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Other")});
    // Ties the DT9 named by item B to this account, so B must not fall back to the default income
    // account.
    file.db().execute(QStringLiteral("UPDATE Dorivori SET BrannoscopeID = 'DT9' WHERE ID = ?"), {other});
    file.db().commit();
    WinImportFromBrannoscope* w = show(
        items({"</ID/>A</ID/></AMOUNT/>-40</AMOUNT/></SQLDATE/>2026-01-05</SQLDATE/></DESCRIPTION/>Work</DESCRIPTION/>"
               "</CURRENCY/>CU-1</CURRENCY/></ITEMEXCHANGE/>1.25</ITEMEXCHANGE/>",
               "</ID/>B</ID/></AMOUNT/>2</AMOUNT/></DEBTTYPE/>DT9</DEBTTYPE/>",
               "</ID/>C</ID/></AMOUNT/>3</AMOUNT/>"}),
        1, 2);
    EXPECT_EQ(w->StaticText3->text(), QStringLiteral("Default Bank Account: Checking"));
    // Makes item A's currency the default one before the import, which is why its rate is stored
    // as 1.0 and not as the 1.25 of the reply.
    ModCurrency::setdefaultcurrency(QStringLiteral("CU-1"));
    userCheck(w->ListBox21, 0, true);
    userCheck(w->ListBox21, 1, true);
    w->PushButton1->click();
    EXPECT_TRUE(closed());
    const auto rows = file.db().query(QStringLiteral(
        "SELECT BrannoscopeID, Amount, AccountFrom, AccountTo, DateCreated, Memo, ExchangeRate, Payee FROM "
        "Transactions ORDER BY ID"));
    ASSERT_EQ(rows.size(), 2u);
    // A names no debt type and so comes from the default income account. The negative amount keeps
    // its sign and does not swap the accounts, and the bare date gains a midnight time.
    EXPECT_EQ(rows[0].values,
              (QVariantList{"A", -40.0, income, bank, "2026-01-05 00:00:00", "Work", 1.0, -1}));
    EXPECT_EQ(rows[1].values.mid(0, 4), (QVariantList{"B", 2.0, other, bank}));
    // B came without a date and gets the current time, the same that is kept as the last sync.
    EXPECT_EQ(rows[1].values[4], QVariant(QStringLiteral("2026-03-14 09:30:00")));
    EXPECT_EQ(Globals::GetCompanySetting(QStringLiteral("BRNSYNClasttime"), QStringLiteral("string"), 12),
              QVariant(QStringLiteral("2026-03-14 09:30:00")));
}

TEST_F(WinImportTest, AFailureHalfWayWritesNothingAndKeepsTheWindow) {
    setting("BRNSYNCdefaultbank", bank);
    struct Case {
        const char* table;
        const char* refused;
        QString payload;
        int dataType;
        int importMode;
    };
    // Each refused ID follows a row that can be imported, such as A before B, so the failure
    // strikes after an insert has gone through.
    const Case cases[] = {
        {"Dorivori", "T3", kTypes, 1, -1},
        {"People", "EM4", kPeople, 2, -1},
        {"Transactions", "B", items({"</ID/>A</ID/>", "</ID/>B</ID/>", "</ID/>C</ID/>"}), 2, 2},
    };
    for (const Case& c : cases) {
        const qint64 before = rowsIn(file.db(), c.table);
        // The trigger sits on one table, so every round drops it and creates it for the next.
        ASSERT_TRUE(file.db().executeScript(QStringLiteral("DROP TRIGGER IF EXISTS refuse")));
        // The refused ID is a bound value: a trigger's text takes no parameters.
        ASSERT_TRUE(file.db().executeScript(QStringLiteral("CREATE TABLE IF NOT EXISTS RefusedIds (id TEXT)")));
        file.db().execute(QStringLiteral("DELETE FROM RefusedIds"));
        file.db().execute(QStringLiteral("INSERT INTO RefusedIds (id) VALUES (?)"), {QString::fromLatin1(c.refused)});
        // In SQLite, ABORT undoes only the failing statement and leaves the transaction open. The
        // earlier inserts vanish only if the window rolls back, which the row count and
        // inTransaction check below.
        ASSERT_TRUE(file.db().executeScript(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.BrannoscopeID IN "
                           "(SELECT id FROM RefusedIds) BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                .arg(QString::fromLatin1(c.table))));
        // Committed first, or the window's rollback would take the trigger and the refused ID with
        // it.
        file.db().commit();
        ui.shown.clear();
        WinImportFromBrannoscope* w = show(c.payload, c.dataType, c.importMode);
        alternatelistbox* list = c.importMode == 2 ? w->ListBox21 : c.dataType == 1 ? w->ListBox1 : w->ListBox2;
        for (int r = 0; r < list->ListCount(); ++r)
            userCheck(list, r, true);
        // Taken after the locked rows have refused, so it holds the checks that must survive the
        // failure.
        const QVector<bool> checked = checks(list);
        w->PushButton1->click();
        EXPECT_FALSE(closed()) << c.table;
        EXPECT_EQ(checks(list), checked) << c.table;
        EXPECT_EQ(rowsIn(file.db(), c.table), before) << c.table;
        EXPECT_FALSE(file.db().inTransaction()) << c.table;
        ASSERT_EQ(ui.messages().size(), 1) << c.table;
        EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Database Error"))) << c.table;
        w->close();
        // Called for its side effect: it delivers a pending delete before the next round opens the
        // window.
        closed();
    }
    EXPECT_EQ(Globals::GetCompanySetting(QStringLiteral("BRNSYNClasttime"), QStringLiteral("string"), 12),
              QVariant(QStringLiteral("NONE")));
}

TEST_F(WinImportTest, EachPageRendersLockedRowsInGray) {
    struct Case {
        QString payload;
        int dataType;
        int importMode;
        int lockedRow;
        int openRow;
        int column;  // a column with text on both rows
    };
    setting("BRNSYNCdefaultbank", bank);
    // Gives the third case its locked row: the item OLD matches this stored transaction, while NEW
    // has no match.
    const qint64 done = ledger.transaction({.from = income, .to = bank, .amount = 1});
    file.db().execute(QStringLiteral("UPDATE Transactions SET BrannoscopeID = 'OLD' WHERE ID = ?"), {done});
    file.db().commit();
    const Case cases[] = {
        {kTypes, 1, -1, 1, 0, 1},
        {kPeople, 2, -1, 2, 0, 1},
        {items({"</ID/>NEW</ID/></DESCRIPTION/>Fresh work</DESCRIPTION/>",
                "</ID/>OLD</ID/></DESCRIPTION/>Done work</DESCRIPTION/>"}),
         2, 2, 1, 0, 2},
    };
    for (const Case& c : cases) {
        WinImportFromBrannoscope* w = show(c.payload, c.dataType, c.importMode);
        alternatelistbox* list = c.importMode == 2 ? w->ListBox21 : c.dataType == 1 ? w->ListBox1 : w->ListBox2;
        // A selected row is painted in highlight colours, which would spoil the brightness
        // measured below.
        list->setListIndex(-1);
        // The rows reach the view when the event loop runs.
        QCoreApplication::processEvents();
        const QImage picture = w->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        // Kept for a look: TALLYMOOR_PICTURES_DIR, else the temporary folder.
        const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR")
                                   ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                                   : QDir::temp().filePath(QStringLiteral("tallymoor-pictures"));
        QDir().mkpath(folder);
        picture.save(QDir(folder).filePath(
            QStringLiteral("WinImportFromBrannoscope-page%1.png").arg(w->PagePanel1->currentIndex())));
        // Finds the darkest pixel of a cell, which is its text on a lighter ground. The picture
        // can be larger than the window on a scaled display, so positions are converted: in a
        // picture twice as wide, x 10 is read at 20.
        auto darkest = [&](int row) {
            const QRect cell = list->visualRect(list->model()->index(row, c.column))
                                   .translated(list->viewport()->mapTo(w, QPoint(0, 0)));
            int least = 255;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    least = std::min(least, qGray(picture.pixel(x * picture.width() / w->width(),
                                                                 y * picture.height() / w->height())));
            return least;
        };
        EXPECT_LT(darkest(c.openRow), 100) << c.dataType << c.importMode;
        const int locked = darkest(c.lockedRow);
        // The lower bound rules out normal dark text; the upper bound makes sure there is text at
        // all, since a blank light cell would come out near 255.
        EXPECT_GE(locked, 140) << c.dataType << c.importMode;
        EXPECT_LT(locked, 220) << c.dataType << c.importMode;
    }
}

TEST_F(WinImportTest, EachReplyFillsOnlyItsOwnPage) {
    setting("BRNSYNCdefaultbank", bank);
    WinImportFromBrannoscope* w = show(kTypes, 1, -1);
    // Items of an unknown kind change only the bank label.
    show(items({"</ID/>A</ID/>"}), 3, 2);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 0);
    EXPECT_EQ(w->StaticText3->text(), QStringLiteral("Default Bank Account: Checking"));
    EXPECT_EQ(w->ListBox21->ListCount(), 0);
    show(items({"</ID/>A</ID/>"}), 2, 2);
    EXPECT_EQ(w->ListBox21->ListCount(), 1);
    // A list reply in a window showing items is read as a list; the items stay.
    show(kPeople, 2, -1);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 1);
    EXPECT_EQ(w->ListBox2->ListCount(), 5);
    // Each page has its own list, so filling the people leaves the one item and the four types in
    // place.
    EXPECT_EQ(w->ListBox21->ListCount(), 1);
    EXPECT_EQ(w->ListBox1->ListCount(), 4);
    // A list of an unknown kind does nothing.
    show(kTypes, 7, -1);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 1);
    // Items without entry 0: page 2, empty.
    show(items({}), 1, 2);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 2);
    EXPECT_EQ(w->ListBox21->ListCount(), 0);
}
