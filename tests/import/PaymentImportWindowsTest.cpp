// The PayPal history and Braintree windows driven as a person would: the
// steps, the lists and their keys, the account boxes, the import, and a
// picture of every step.

#include "PaymentFixture.h"

#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "import/ui/PaymentAccountsPanel.h"
#include "import/ui/WinImportBraintree.h"
#include "import/ui/WinImportPayPalHistoryPage.h"

#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Selects through the model rather than setListIndex, which takes one row, so that several rows
// can be marked at once; what was selected before is dropped.
void select(alternatelistbox* list, const QList<int>& rows) {
    list->clearSelection();
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QStringList column(alternatelistbox* list, int c) {
    QStringList out;
    for (int row = 0; row < list->ListCount(); ++row)
        out << list->Cell(row, c);
    return out;
}

// The picture is for people to look at: the test checks that it is made and saved, not what it
// shows. Events must run between show and grab, so that the window is laid out and painted as on
// screen. A picture of the same name in the folder is overwritten.
void savePicture(QWidget* window, const QString& name) {
    window->show();
    QCoreApplication::processEvents();
    const QImage image = window->grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR")
                               ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                               : QDir::temp().filePath(QStringLiteral("tallymoor-pictures"));
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// Mixes LF, CR LF and a lone CR, and starts with a heading line, which the parser takes as a row
// like the rest: five rows, of which four are payments.
const QString kPaste = QStringLiteral(
    "Date\tName\tStatus\tGross\tFee\n"
    "Sep 30, 2010\tCorner Book Shop\tCompleted\t$20.00 USD\t-$0.88 USD\r\n"
    "Oct 2, 2010\tHarbour Cafe\tCompleted\t$12.50 USD\t-$0.66 USD\n"
    "Oct 3, 2010\tAnn Lee\tCompleted\t$5.00 USD\t-$0.45 USD\r"
    "Oct 4, 2010\tBo Chen\tCompleted\t$7.00 USD\t-$0.50 USD\n");

class PaymentWindows : public PaymentFixture {
protected:
    // Both windows are shared and stay after a test body ends, so without this the next test would
    // meet this one's paste and step. A derived destructor runs before its base's, so they go
    // while the fixture's company is still there.
    ~PaymentWindows() override {
        for (QWidget* w : {static_cast<QWidget*>(WinImportPayPalHistoryPage::shared()),
                           static_cast<QWidget*>(WinImportBraintree::shared())})
            delete w;
    }

    // The first click parses the paste and opens step 2, the second fills the role list and opens
    // step 3. Roles and accounts are taken from the preference on the way, so a test has to set it
    // before calling this. The paste needs a tab somewhere, or step 2 has no rows and is not left.
    WinImportPayPalHistoryPage* paypalOnStep3(const QString& paste = kPaste) {
        auto* w = WinImportPayPalHistoryPage::showShared();
        w->EditField1->setPlainText(paste);
        w->PushButton1->click();
        w->PushButton1->click();
        return w;
    }
    // The row comes first: the popup is disabled without one and works on the selected column.
    // findData looks for the stored role, not the words shown, since None appears as "No Type
    // Selected".
    void chooseRole(WinImportPayPalHistoryPage* w, int row, const QString& role) {
        w->Listbox2->setListIndex(row);
        w->PopupMenu1->setCurrentIndex(w->PopupMenu1->findData(role));
    }
};

TEST_F(PaymentWindows, PayPalStepsTitlesAndTheEmptyPreview) {
    auto* w = WinImportPayPalHistoryPage::showShared();
    EXPECT_EQ(WinImportPayPalHistoryPage::showShared(), w);  // brought forward, not remade
    EXPECT_EQ(w->windowTitle(), "Import PayPal® History Page (Step 1 of 3)");
    EXPECT_EQ(w->size(), QSize(737, 557));
    EXPECT_EQ(w->minimumSize(), QSize(650, 520));
    EXPECT_EQ(w->maximumSize(), QSize(900, 750));
    savePicture(w, QStringLiteral("WinImportPayPalHistoryPage-step1-empty"));
    w->PushButton3->click();  // Previous on step 1
    EXPECT_EQ(w->PagePanel1->currentIndex(), 0);
    EXPECT_EQ(w->windowTitle(), "Import PayPal® History Page (Step 1 of 3)");

    // Step 1 does not judge the paste. Text without a tab gets to step 2 with an empty list, and
    // the refusal comes when leaving that step.
    w->EditField1->setPlainText(QStringLiteral("no tab here"));
    w->PushButton1->click();
    EXPECT_EQ(w->windowTitle(), "Import PayPal® History Page (Step 2 of 3)");
    EXPECT_EQ(w->Listbox1->ListCount(), 0);
    w->PushButton1->click();
    EXPECT_EQ(w->PagePanel1->currentIndex(), 1);
    EXPECT_EQ(ui.messages(), QStringList{"You have no data entered. You cannot continue!\r\rPress the Previous button "
                                         "to go back and paste data into the box on the previous step."});
}

TEST_F(PaymentWindows, PayPalPreviewRemovesSelectedRowsAndAParseBringsThemBack) {
    auto* w = WinImportPayPalHistoryPage::showShared();
    w->EditField1->setPlainText(kPaste);
    w->PushButton1->click();
    ASSERT_EQ(w->Listbox1->ListCount(), 5);
    EXPECT_EQ(w->Listbox1->ColumnCount(), 5);
    savePicture(w, QStringLiteral("WinImportPayPalHistoryPage-step2"));

    w->PushButton2->click();  // nothing selected
    EXPECT_EQ(w->Listbox1->ListCount(), 5);
    // These rows do not touch: each removal shifts those below it, so working from the top by the
    // old numbers would take wrong ones. The old rows 1 and 3 must be what stays.
    select(w->Listbox1, {0, 2, 4});
    w->PushButton2->click();
    EXPECT_EQ(column(w->Listbox1, 0), (QStringList{"Sep 30, 2010", "Oct 3, 2010"}));

    struct Key {
        Qt::Key key;
        bool removes;
    };
    for (const Key k : {Key{Qt::Key_A, false}, Key{Qt::Key_Return, false}, Key{Qt::Key_Backspace, true},
                        Key{Qt::Key_Delete, true}}) {
        // Going back to step 1 and on parses the text again and restores all five rows, so each
        // key starts from the same list.
        w->PushButton3->click();
        w->PushButton1->click();
        select(w->Listbox1, {1});
        w->Listbox1->setFocus();
        QTest::keyClick(w->Listbox1, k.key);
        EXPECT_EQ(w->Listbox1->ListCount(), k.removes ? 4 : 5) << k.key;
    }
}

TEST_F(PaymentWindows, PayPalRolesRestorePickAndDraw) {
    // Four names for five columns, one in lower case: "gross" is matched and shown as Gross, and
    // the fifth column gets None.
    ModPrefs::PayPalImportSettings = "-1/-1/-1---Date/Payee/None/gross/";
    auto* w = paypalOnStep3();
    EXPECT_EQ(w->windowTitle(), "Import PayPal® History Page (Step 3 of 3)");
    // Listbox2 turns the sample on its side, with a row for each pasted column: the cell's text
    // first, its role second.
    EXPECT_EQ(column(w->Listbox2, 0),
              (QStringList{"Sep 30, 2010", "Corner Book Shop", "Completed", "$20.00 USD", "-$0.88 USD"}));
    EXPECT_EQ(w->roles(), (QStringList{"Date", "Payee", "None", "Gross", "None"}));
    EXPECT_EQ(column(w->Listbox2, 1), (QStringList{"Date", "Payee", "None", "Gross", "None"}));
    EXPECT_FALSE(w->PopupMenu1->isEnabled());

    w->Listbox2->setListIndex(2);
    EXPECT_TRUE(w->PopupMenu1->isEnabled());
    EXPECT_EQ(w->PopupMenu1->currentText(), "No Type Selected");
    w->Listbox2->setListIndex(3);
    EXPECT_EQ(w->PopupMenu1->currentText(), "Gross");
    EXPECT_EQ(w->roles(), (QStringList{"Date", "Payee", "None", "Gross", "None"}));  // selecting changes nothing

    chooseRole(w, 4, "Date");
    EXPECT_EQ(w->roles(), (QStringList{"None", "Payee", "None", "Gross", "Date"}));
    chooseRole(w, 1, "None");
    EXPECT_EQ(w->roles(), (QStringList{"None", "None", "None", "Gross", "Date"}));
    EXPECT_EQ(column(w->Listbox2, 1), (QStringList{"None", "None", "None", "Gross", "Date"}));
    EXPECT_EQ(w->getdatacolumn("Date"), 4);
    EXPECT_EQ(w->getdatacolumn("Fee"), 0);

    // With no row selected there is no column to give a role to, so the popup is disabled and goes
    // back to its first entry.
    w->Listbox2->setListIndex(-1);
    EXPECT_FALSE(w->PopupMenu1->isEnabled());
    EXPECT_EQ(w->PopupMenu1->currentIndex(), 0);

    const auto none = WinImportPayPalHistoryPage::lookOf("None");
    const auto gross = WinImportPayPalHistoryPage::lookOf("Gross");
    EXPECT_FALSE(none.bold);
    EXPECT_EQ(none.color, QColor(130, 130, 130));
    EXPECT_TRUE(gross.bold);
    EXPECT_EQ(gross.color, QColor(0, 0, 0));
    savePicture(w, QStringLiteral("WinImportPayPalHistoryPage-step3"));

    // Back to step 2 and on again: the roles come from the saved value again.
    w->PushButton3->click();
    EXPECT_EQ(w->windowTitle(), "Import PayPal® History Page (Step 2 of 3)");
    // Picks are saved by an import and not by leaving the step, so Date is back on the first
    // column.
    w->PushButton1->click();
    EXPECT_EQ(w->roles(), (QStringList{"Date", "Payee", "None", "Gross", "None"}));
}

TEST_F(PaymentWindows, PayPalSampleIsTheOnlyRowOrTheSecond) {
    auto* w = paypalOnStep3(QStringLiteral("a\tb\n"));
    EXPECT_EQ(column(w->Listbox2, 0), (QStringList{"a", "b"}));
    w->PushButton3->click();
    w->PushButton3->click();
    w->EditField1->setPlainText(QStringLiteral("a\tb\nc\td\ne\tf"));
    w->PushButton1->click();
    w->PushButton1->click();
    EXPECT_EQ(column(w->Listbox2, 0), (QStringList{"c", "d"}));
}

TEST_F(PaymentWindows, AccountBoxesSelectSavedIDsAndTypedTextCountsOnlyThroughARow) {
    // A second account named Checking: the name cannot tell the two apart, so the saved ID has to
    // select this one.
    const qint64 twin = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
    ASSERT_TRUE(db().commit());
    ModPrefs::PayPalImportSettings = QStringLiteral("%1/%2/%3/---").arg(twin).arg(income).arg(office);
    auto* w = paypalOnStep3();
    PaymentAccountsPanel* panel = w->accountsPanel;
    EXPECT_EQ(panel->accounts(), (std::array<qint64, 3>{twin, income, office}));
    EXPECT_EQ(w->CombPPAccount->count(), 5);  // every account, both of the same name too
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(panel->picture(slot), "success");

    w->CombINCaccount->setEditText(QStringLiteral("Rent"));  // an account's name, but no selected row of it
    EXPECT_FALSE(panel->choice()[1].has_value());
    EXPECT_EQ(panel->picture(1), "problem");
    EXPECT_EQ(panel->picture(0), "success");
    EXPECT_TRUE(ui.messages().isEmpty());  // a change checks silently
    w->CombINCaccount->setCurrentIndex(w->CombINCaccount->findText("Office Supplies"));
    EXPECT_EQ(panel->picture(1), "problem");
    EXPECT_FALSE(w->updatestatusicons(true));
    EXPECT_EQ(ui.messages(), QStringList{"Your selected Income Account must be an Income Account."});
}

TEST_F(PaymentWindows, PayPalWithoutAccountsShowsThreeMessagesAndStays) {
    // The default preference selects no account in any box. The account check is the first in the
    // chain, so no question about columns follows its three messages.
    auto* w = paypalOnStep3();
    w->PushButton1->click();
    EXPECT_EQ(ui.messages().size(), 3);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 2);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(w->accountsPanel->picture(slot), "problem");
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(ModPrefs::PayPalImportSettings, QString::fromLatin1(PaymentImport::kDefaultSettings));
}

TEST_F(PaymentWindows, PayPalImportWritesSavesAndCloses) {
    ModPrefs::PayPalImportSettings =
        QStringLiteral("%1/%2/%3/---Date/Payee/None/Gross/Fee/").arg(checking).arg(income).arg(office);
    QPointer<WinImportPayPalHistoryPage> w = paypalOnStep3();
    // The heading row is marked while step 3 shows, and then removed on step 2. Previous from step
    // 3 does not parse again, so the removal holds when going on, and the four payments are left.
    select(w->Listbox1, {0});  // the heading row goes
    w->PushButton3->click();
    w->deleteselectedlistbox();
    w->PushButton1->click();
    w->PushButton1->click();
    // The window closes by a deferred delete, which waits for an event loop the test does not run;
    // this sends it at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(written().size(), 8u);
    EXPECT_EQ(ui.messages(), QStringList{"Imported 4 Item(s)."});
    auto* fresh = WinImportPayPalHistoryPage::showShared();
    EXPECT_EQ(fresh->PagePanel1->currentIndex(), 0);
    EXPECT_TRUE(fresh->EditField1->toPlainText().isEmpty());
}

TEST_F(PaymentWindows, PayPalFailedImportLeavesTheWindowOpen) {
    ModPrefs::PayPalImportSettings =
        QStringLiteral("%1/%2/%3/---Date/Payee/None/Gross/Fee/").arg(checking).arg(income).arg(office);
    inject(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Transactions BEGIN SELECT RAISE(ABORT, 'no'); END"));
    QPointer<WinImportPayPalHistoryPage> w = paypalOnStep3();
    w->PushButton1->click();
    // Sent here too, so that a window on its way out would be gone and the check below would
    // notice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w->PagePanel1->currentIndex(), 2);
    EXPECT_FALSE(ui.messages().join("").contains("Imported"));
    EXPECT_NE(ModPrefs::PayPalImportSettings.indexOf("---Date"), -1);  // unchanged
}

// A record is its date and the lines after it, nine here: 100.00 + 5.00 = 105 comes in, 2.50 +
// 0.30 + 0.10 = 2.90 are fees, and the last line agrees with 105 - 2.90 = 102.10. An empty line
// between records is passed over.
const QString kStatement = QStringLiteral("01/15\n$100.00\n(2.50)\n(0.30)\n0.00\n$5.00\n(0.10)\n0.00\n0.00\n102.10\n\n"
                                          "01/20\n$50.00\n(1.50)\n(0.30)\n0.00\n$0.00\n(0.10)\n0.00\n0.00\n48.10");

TEST_F(PaymentWindows, BraintreeListKeysArrowsAndYear) {
    auto* w = WinImportBraintree::showShared();
    EXPECT_EQ(w->windowTitle(), "Braintree Import");
    EXPECT_EQ(w->TXYear->text(), "2025");
    EXPECT_EQ(w->TextField1->text(), "9");
    savePicture(w, QStringLiteral("WinImportBraintree-paste-empty"));
    w->TextArea1->setPlainText(kStatement);
    EXPECT_EQ(column(w->Listbox1, 0), (QStringList{"01/15", "01/20"}));
    EXPECT_EQ(column(w->Listbox1, 1), (QStringList{"105", "50"}));
    EXPECT_EQ(column(w->Listbox1, 2), (QStringList{"2.9", "1.9"}));
    savePicture(w, QStringLiteral("WinImportBraintree-paste"));

    struct Key {
        Qt::Key key;
        bool removes;
    };
    // In this list Tab removes the selected rows while Delete and Backspace do not, the reverse of
    // the PayPal preview. Setting the text again rebuilds the list before each key.
    for (const Key k : {Key{Qt::Key_Delete, false}, Key{Qt::Key_Backspace, false}, Key{Qt::Key_Tab, true}}) {
        w->TextArea1->setPlainText(kStatement);
        select(w->Listbox1, {0});
        w->Listbox1->setFocus();
        QTest::keyClick(w->Listbox1, k.key);
        EXPECT_EQ(w->Listbox1->ListCount(), k.removes ? 1 : 2) << k.key;
    }
    w->TXYear->setText("2012");
    EXPECT_EQ(w->Listbox1->ListCount(), 1);  // the year does not rebuild
    // The row removed by Tab returns, as the list is built anew from the whole text; the added
    // empty line belongs to no record.
    w->TextArea1->insertPlainText(QStringLiteral("\n"));
    EXPECT_EQ(w->Listbox1->ListCount(), 2);  // one more character does
    select(w->Listbox1, {0, 1});
    w->PushButton2->click();
    EXPECT_EQ(w->Listbox1->ListCount(), 0);

    w->TextArea1->setPlainText(kStatement);
    // The length counts the lines after the date, so 10 asks for eleven. Once the first record has
    // taken its eleven, too few are left for a second, and an incomplete record gives no row.
    w->UpArrow->click();
    EXPECT_EQ(w->TextField1->text(), "10");
    EXPECT_EQ(w->Listbox1->ListCount(), 1);  // records of eleven lines
    EXPECT_EQ(w->UpArrow->focusPolicy(), Qt::NoFocus);
    w->DownArrow->click();
    EXPECT_EQ(w->Listbox1->ListCount(), 2);
}

TEST_F(PaymentWindows, BraintreeContinueChecksThenImportsAndCloses) {
    QPointer<WinImportBraintree> w = WinImportBraintree::showShared();
    // The accounts page never opens on nothing to import: a record length
    // the field refuses, or an empty list, keeps the paste page and says why.
    const struct {
        const char* length;
        const char* paste;
        const char* told;
    } refused[] = {
        {"9", "", "You have no data entered. You cannot continue!"},
        {"abc", "statement", "The record length takes a number from 5 to 1,000,000,000."},
        {"4", "statement", "The record length takes a number from 5 to 1,000,000,000."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.length);
        w->TextField1->setText(QString::fromLatin1(r.length));
        w->TextArea1->setPlainText(QString::fromLatin1(r.paste) == QLatin1String("statement") ? kStatement : QString());
        ui.shown.clear();
        w->PushButton1->click();
        EXPECT_EQ(w->PagePanel1->currentIndex(), 0);
        EXPECT_EQ(ui.messages(), QStringList{QString::fromLatin1(r.told)});
    }
    // The last refused case left 4 in the field, so a good length has to go back in before the
    // page can turn.
    w->TextField1->setText(QStringLiteral("9"));
    w->TextArea1->setPlainText(kStatement);
    ui.shown.clear();
    w->PushButton1->click();
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(w->PagePanel1->currentIndex(), 1);
    EXPECT_EQ(w->CombPPAccount->count(), 4);
    savePicture(w, QStringLiteral("WinImportBraintree-accounts"));
    w->PushButton1->click();
    EXPECT_EQ(ui.messages().size(), 3);  // the same three messages
    EXPECT_EQ(ui.messages()[0], "Your selected PayPal account must be a Bank Account.");
    EXPECT_EQ(w->PagePanel1->currentIndex(), 1);

    w->CombPPAccount->setCurrentIndex(w->CombPPAccount->findText("Checking"));
    w->CombINCaccount->setCurrentIndex(w->CombINCaccount->findText("Sales"));
    w->CombFeesAccount->setCurrentIndex(w->CombFeesAccount->findText("Office Supplies"));
    w->TXYear->setText("2012");
    ui.shown.clear();
    w->PushButton1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(ui.messages(), QStringList{"Imported 2 Item(s)."});
    // A statement has no columns to give roles to, so this import saves accounts with an empty
    // role part. Both windows share the one preference, so it also replaces any roles a PayPal
    // import had saved.
    EXPECT_EQ(ModPrefs::PayPalImportSettings, QStringLiteral("%1/%2/%3/---").arg(checking).arg(income).arg(office));

    // The PayPal window then offers these accounts and no roles.
    auto* paypal = paypalOnStep3();
    EXPECT_EQ(paypal->accountsPanel->accounts(), accounts);
    EXPECT_EQ(paypal->roles(), QStringList(5, "None"));
}

}  // namespace
