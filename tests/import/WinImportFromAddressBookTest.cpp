/*
 * Drives the address book import window through its own widgets, against a small vCard book, and
 * checks what it lists, stores, logs and says. The fixture writes the book to disk, open() puts
 * its path in ui.files as the answer to the file choice, and showShared() brings up the one window
 * that existing() returns. PushButton1 leads from the type page to the people page and PushButton3
 * imports. After an import, settle() has to run before existing() is asked again, as the window
 * may be gone.
 */
#include "ImportFixture.h"

#include "base/AppServices.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/RoundedEditFieldField.h"
#include "controls/ui/alternatelistbox.h"
#include "import/ui/WinImportFromAddressBook.h"
#include "platform/ContactSource.h"
#include "support/ui/EventHelpers.h"

#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

// Five people (one shown by e-mail), a group with members, a group
// without, and a category.
const QByteArray kBook =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p1\r\nN:Lee;Ann;;;\r\nCATEGORIES:Clients\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p2\r\nN:Lane;Bob;;;\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p3\r\nN:Ray;Cy;;;\r\nCATEGORIES:Clients\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p4\r\nN:;;;;\r\nEMAIL:dee@mail\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p5\r\nN:Moe;Eve;;;\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nUID:g1\r\nFN:Team\r\nMEMBER:urn:uuid:p5\r\nMEMBER:p2\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nUID:g2\r\nFN:Nobody\r\nEND:VCARD\r\n";

class WinImportFromAddressBookTest : public ImportFixture {
protected:
    WinImportFromAddressBookTest() { bookPath = write("people.vcf", kBook); }
    // Runs even when an ASSERT has left the test early, and while the ImportFixture part is still
    // whole. A window left open would be the one existing() gives the next test, so it is closed
    // and settled here.
    ~WinImportFromAddressBookTest() override {
        if (WinImportFromAddressBook* w = WinImportFromAddressBook::existing())
            w->close();
        settle();
        Platform::setContactSourceFactory({});
    }

    // Null when showShared() brought up no window, so each caller asserts on the result before
    // using it.
    WinImportFromAddressBook* open(bool fromSetup = false) {
        ui.files << bookPath;
        WinImportFromAddressBook::showShared(fromSetup);
        return WinImportFromAddressBook::existing();
    }
    // Names come from column 1 and the check from column 0. A checked Ann Lee reads "Ann Lee+", so
    // one comparison covers rows, order and checks.
    static QStringList listed(WinImportFromAddressBook* w) {
        QStringList out;
        for (int row = 0; row < w->ListBox2->ListCount(); ++row)
            out << w->ListBox2->Cell(row, 1) + (w->ListBox2->rows().CellCheck(row, 0) ? "+" : "");
        return out;
    }
    static QStringList groups(WinImportFromAddressBook* w) {
        QStringList out;
        for (int row = 0; row < w->ListBox1->ListCount(); ++row)
            out << w->ListBox1->Cell(row, 0);
        return out;
    }
    // Toggles a check box as a click does: through the list's model.
    static void toggle(WinImportFromAddressBook* w, const QString& name) {
        // Only rows now listed can be found: someone left out by the group or the search has to be
        // toggled before that filter is set.
        for (int row = 0; row < w->ListBox2->ListCount(); ++row)
            if (w->ListBox2->Cell(row, 1) == name) {
                const QModelIndex at = w->ListBox2->rows().index(row, 0);
                const bool on = w->ListBox2->rows().CellCheck(row, 0);
                w->ListBox2->rows().setData(at, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
                return;
            }
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    QStringList people() {
        QStringList out;
        for (const db::Row& row : db().query(QStringLiteral("SELECT FirstName, Type FROM People ORDER BY ID")))
            out << row.values[0].toString() + ":" + row.values[1].toString();
        return out;
    }

    QString bookPath;
};

TEST_F(WinImportFromAddressBookTest, OpensOnlyOnAReadableBook) {
    WinImportFromAddressBook::showShared(false);  // the file choice cancelled
    EXPECT_EQ(WinImportFromAddressBook::existing(), nullptr);
    ui.files << write("broken.vcf", QByteArray("BEGIN:VCARD\r\n"));
    WinImportFromAddressBook::showShared(false);
    EXPECT_EQ(WinImportFromAddressBook::existing(), nullptr);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].contains("broken.vcf"));

    // From the command alone; the application's services come back after.
    const auto restore = qScopeGuard([wired = AppServices::instance()] { AppServices::instance() = wired; });
    // The guard's capture copied the wired services when it was made, so the reset has to follow
    // it. After the reset, the command called below can only come from install().
    AppServices::instance().reset();
    WinImportFromAddressBook::install();
    ui.files << bookPath;
    AppServices::instance().ShowAddressBookImport();
    WinImportFromAddressBook* w = WinImportFromAddressBook::existing();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->IsFromCompanySetup);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 0);
    EXPECT_EQ(w->ImportType, 1);
    // The two group cards follow "All" in book order, then the category. Two cards carry
    // "Clients", which is listed once.
    EXPECT_EQ(groups(w), (QStringList{"All", "Team", "Nobody", "Clients"}));
    EXPECT_EQ(w->ListBox1->ListIndex(), 0);
    EXPECT_EQ(listed(w), (QStringList{"Ann Lee", "Bob Lane", "Cy Ray", "dee@mail", "Eve Moe"}));
    EXPECT_TRUE(w->Canvas1->isHidden());
}

TEST_F(WinImportFromAddressBookTest, TypeRadiosSetTypeAndPrompt) {
    struct Case {
        int radio;
        qint64 type;
        QString prompt;
    };
    // A type is not its radio's index: radio 1 gives 2, radio 2 gives 0. Radio 0 is the starting
    // choice, so it comes last, where clicking it is a real change back from radio 3.
    const Case cases[] = {{1, 2, "Check all people you'd like to import as \"Customers.\""},
                          {2, 0, "Check all people you'd like to import as \"Vendors.\""},
                          {3, 3, "Check all people you'd like to import as \"Others.\""},
                          {0, 1, "Check all people you'd like to import as \"Employees.\""}};
    WinImportFromAddressBook* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->StaticText6->text(), "Check all people you'd like to import as \"Employees\"");
    for (const Case& c : cases) {
        w->RadioButton1[c.radio]->click();
        EXPECT_EQ(w->ImportType, c.type) << c.radio;
        EXPECT_EQ(w->StaticText6->text(), c.prompt) << c.radio;
    }
    w->PushButton1->click();
    EXPECT_EQ(w->PagePanel1->currentIndex(), 1);
}

// Checks belong to the card and not to the row: a change of group or search lists other rows, and
// checks made earlier must come back with their people.
TEST_F(WinImportFromAddressBookTest, GroupsSearchAndChecksTogether) {
    WinImportFromAddressBook* w = open();
    ASSERT_NE(w, nullptr);
    toggle(w, "Ann Lee");
    w->ListBox1->setListIndex(1);  // Team: its members in the group's order
    // The group names p5 before p2, once with the urn:uuid: prefix and once bare, and both forms
    // must find their person.
    EXPECT_EQ(listed(w), (QStringList{"Eve Moe", "Bob Lane"}));
    toggle(w, "Bob Lane");
    w->ListBox1->setListIndex(2);  // a group without members lists everyone
    EXPECT_EQ(listed(w), (QStringList{"Ann Lee+", "Bob Lane+", "Cy Ray", "dee@mail", "Eve Moe"}));
    w->ListBox1->setListIndex(3);
    w->EditField1->setText("RA");
    EXPECT_FALSE(w->Canvas1->isHidden());
    EXPECT_EQ(listed(w), (QStringList{"Cy Ray"}));
    w->EditField1->setText(" ");
    EXPECT_EQ(listed(w), (QStringList{"Ann Lee+", "Cy Ray"}));
    // A click on a name never toggles; a rebuild never changes the checks.
    EXPECT_FALSE(w->ListBox2->rows().flags(w->ListBox2->rows().index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
    // Bob Lane is not in the group shown, yet p2 is returned: the selection counts checks that are
    // out of sight.
    EXPECT_EQ(w->SelectedCardIDs(), (QStringList{"p1", "p2"}));
    toggle(w, "Ann Lee");
    EXPECT_EQ(w->SelectedCardIDs(), QStringList{"p2"});
}

TEST_F(WinImportFromAddressBookTest, DeselectAllFromEveryState) {
    struct Case {
        int group;
        QString search;
    };
    // Bob Lane is in Team and matches "bo", so he can be toggled in all four states.
    const Case cases[] = {{0, ""}, {0, "bo"}, {1, ""}, {1, "bo"}};
    WinImportFromAddressBook* w = open();
    ASSERT_NE(w, nullptr);
    // One window serves all cases, so each toggle sets the check only because the previous click
    // on PushButton5 cleared it.
    for (const Case& c : cases) {
        w->ListBox1->setListIndex(c.group);
        w->EditField1->setText(c.search);
        toggle(w, "Bob Lane");
        w->PushButton5->click();
        EXPECT_EQ(w->ListBox1->ListIndex(), 0) << c.group << c.search.toStdString();
        EXPECT_EQ(w->EditField1->text(), "");
        EXPECT_TRUE(w->Canvas1->isHidden());
        EXPECT_TRUE(w->SelectedCardIDs().isEmpty());
        EXPECT_EQ(listed(w), (QStringList{"Ann Lee", "Bob Lane", "Cy Ray", "dee@mail", "Eve Moe"}));
    }
}

TEST_F(WinImportFromAddressBookTest, ImportWritesInBookOrderReportsAndCloses) {
    WinImportFromAddressBook* w = open();
    ASSERT_NE(w, nullptr);
    w->RadioButton1[1]->click();
    w->PushButton1->click();
    w->PushButton3->click();
    EXPECT_EQ(ui.messages(), QStringList{"No people were selected to import!"});
    EXPECT_EQ(w->PagePanel1->currentIndex(), 1);
    ASSERT_EQ(WinImportFromAddressBook::existing(), w);

    // Checked in reverse, so that Ann stored before Eve shows the book's order and not the order
    // of the clicks.
    toggle(w, "Eve Moe");
    toggle(w, "Ann Lee");
    w->EditField1->setText("zzz");  // the checks are hidden now
    w->PushButton3->click();
    settle();
    EXPECT_EQ(WinImportFromAddressBook::existing(), nullptr);
    EXPECT_EQ(ui.messages().last(), "2 Person(s) Imported, 0 Persons(s) Updated");
    EXPECT_EQ(people(), (QStringList{"Ann:2", "Eve:2"}));
    EXPECT_TRUE(logOf("settings.").isEmpty());  // from the menu: no reload
}

TEST_F(WinImportFromAddressBookTest, TheAssistantsListIsReloadedOnlyWhenItAsked) {
    WinImportFromAddressBook* w = open(false);
    ASSERT_NE(w, nullptr);
    w->RadioButton1[2]->click();
    w->PushButton1->click();
    toggle(w, "Bob Lane");
    // Opening again keeps page, type and checks; only the flag changes.
    WinImportFromAddressBook::showShared(true);
    EXPECT_EQ(WinImportFromAddressBook::existing(), w);
    EXPECT_TRUE(w->IsFromCompanySetup);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 1);
    EXPECT_EQ(w->ImportType, 0);
    EXPECT_EQ(w->SelectedCardIDs(), QStringList{"p2"});
    w->PushButton3->click();
    settle();
    EXPECT_EQ(log, QStringList{"settings.IRFloadPeople"});
    EXPECT_EQ(people(), QStringList{"Bob:0"});
}

TEST_F(WinImportFromAddressBookTest, AFailedImportKeepsTheWindowOpenAndWritesNoOne) {
    // Cy comes second in the book, after Ann. SQLite's ABORT undoes only the refused statement and
    // leaves the transaction's earlier inserts in place, so an empty table at the end shows that
    // the import took Ann's row back.
    inject(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON People WHEN NEW.FirstName = 'Cy' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Opened as from the company setup, where a successful import logs a reload, so the empty log
    // at the end means something.
    WinImportFromAddressBook* w = open(true);
    ASSERT_NE(w, nullptr);
    w->PushButton1->click();
    for (const char* name : {"Ann Lee", "Cy Ray", "Eve Moe"})
        toggle(w, QString::fromLatin1(name));
    w->PushButton3->click();
    settle();
    EXPECT_EQ(WinImportFromAddressBook::existing(), w);
    EXPECT_TRUE(people().isEmpty());
    EXPECT_EQ(committed(QStringLiteral("People")), 0);
    for (const QString& message : ui.messages())
        EXPECT_FALSE(message.contains("Imported"));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(WinImportFromAddressBookTest, RendersBothPages) {
    WinImportFromAddressBook* w = open();
    ASSERT_NE(w, nullptr);
    w->show();
    // Removed with its contents when the test ends, so the pictures outlast the run only if the
    // variable names a folder.
    QTemporaryDir fallback;
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR")
                               ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                               : fallback.path();
    QDir().mkpath(folder);
    const QImage typePage = w->grab().toImage();
    // A grab is in device pixels: at a ratio of 2 it is 1254 by 806, which divides back to 627 by
    // 403.
    EXPECT_EQ(typePage.size() / typePage.devicePixelRatio(), QSize(627, 403));
    EXPECT_TRUE(typePage.save(QDir(folder).filePath("WinImportFromAddressBook-type.png")));
    w->PushButton1->click();
    toggle(w, "Bob Lane");
    w->EditField1->setText("a");
    const QImage peoplePage = w->grab().toImage();
    EXPECT_NE(peoplePage, typePage);
    EXPECT_TRUE(peoplePage.save(QDir(folder).filePath("WinImportFromAddressBook-people.png")));
}

}  // namespace
