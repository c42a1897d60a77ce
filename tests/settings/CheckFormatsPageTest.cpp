/*
 * Tests the settings page that gives each bank account a check format, opens a format for editing
 * and stores the currency words. SetUp commits accounts with an empty, a valid and an out-of-range
 * format, plus a trigger that logs each format update. Tests then open the window, act on its
 * lists and compare three views: the rows shown, the log of writes and the value seen from a
 * second connection. The data must be in place before the window opens, because its lists are
 * filled at that point.
 */
#include "CompanySettingsFixture.h"

#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "support/LedgerBuilder.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The position in this list is the number stored for the format, 0 for Full Check up to 4.
const QStringList kFormatNames{"Full Check", "Onto Preprinted Check Type 1", "Onto Preprinted Check Type 2",
                               "Onto Preprinted Check Type 3", "Onto Preprinted Check Type 4"};

class CheckFormatsPageTest : public CompanySettingsFixture {
protected:
    void SetUp() override {
        CompanySettingsFixture::SetUp();
        WinCompanySettings::installPages();
        // Records the format number instead of opening an editor, so a test can tell which format
        // was asked for and how often.
        WinCompanySettings::hooks().EditCheckFormat = [this](QWidget*, int format) { edited << format; };
        LedgerBuilder ledger;
        // Created out of order and in mixed case. The page must sort them ignoring case, which
        // makes Alpha row 0, alpha2 row 1 and beta row 2 in the tests below.
        beta = ledger.account({.type = AccountType::Bank, .name = "beta"});
        alpha = ledger.account({.type = AccountType::Bank, .name = "Alpha"});
        alpha2 = ledger.account({.type = AccountType::Bank, .name = "alpha2"});
        // Neither a cash account nor a credit card may appear among the bank accounts.
        ledger.account({.type = AccountType::Cash, .name = "Petty cash"});
        ledger.account({.type = AccountType::CreditCard, .name = "Card"});
        db().execute("UPDATE Dorivori SET CheckPrintFormat = NULL WHERE ID = ?", {beta});
        db().execute("UPDATE Dorivori SET CheckPrintFormat = 3 WHERE ID = ?", {alpha});
        // 7 lies outside the formats 0 to 4, so it has no text to show.
        db().execute("UPDATE Dorivori SET CheckPrintFormat = 7 WHERE ID = ?", {alpha2});
        // Every format write is counted, also one that changes nothing.
        db().execute("CREATE TABLE FormatLog (ID INTEGER, Format INTEGER)");
        // Created after the three updates above, so the log starts empty and holds only what a
        // test causes.
        db().execute("CREATE TRIGGER log_format AFTER UPDATE OF CheckPrintFormat ON Dorivori BEGIN INSERT INTO "
                     "FormatLog VALUES (NEW.ID, NEW.CheckPrintFormat); END");
        db().commit();
    }

    // Clicks the cell and answers the format menu, if one opens, with the
    // entry of that text ("" dismisses it). Returns the entries offered.
    QStringList clickAndPick(WinCompanySettings* w, int row, int column, const QString& choice, bool& handled) {
        QStringList offered;
        // The menu blocks inside CellClick until it is answered. The answer is therefore queued
        // beforehand and runs in the menu's own event loop.
        QTimer::singleShot(0, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup)
                return;
            QAction* target = nullptr;
            for (QAction* a : popup->actions()) {
                offered << a->text();
                if (a->text() == choice)
                    target = a;
            }
            if (target) {
                popup->setActiveAction(target);
                QTest::keyClick(popup, Qt::Key_Return);
            } else {
                // An open menu has to be closed on this path too, or CellClick would never return
                // and the test would hang.
                QTest::keyClick(popup, Qt::Key_Escape);
            }
        });
        handled = w->ListAccountCheckPF->CellClick(row, column, 4, 4);
        // The queued function refers to local variables here, so it must have run before they go
        // out of scope.
        QCoreApplication::processEvents();  // the answer runs now when no menu opened
        return offered;
    }

    // One text per row: name, format text and the format number in the cell's tag. An out-of-range
    // format reads as alpha2||7.
    QStringList rowsShown(WinCompanySettings* w) const {
        QStringList out;
        alternatelistbox* list = w->ListAccountCheckPF;
        for (int r = 0; r < list->ListCount(); ++r)
            out << QString("%1|%2|%3").arg(list->Cell(r, 0), list->Cell(r, 1), list->CellTag(r, 1).toString());
        return out;
    }

    // Writes in the order they happened, each as account ID and format, for example 12=2.
    QStringList formatWrites() const {
        QStringList out;
        auto st = db().prepare("SELECT ID, Format FROM FormatLog ORDER BY rowid");
        while (st.step())
            out << st.textValue(0) + "=" + st.textValue(1);
        return out;
    }

    // Read on a connection of its own: only what was committed shows.
    int committedFormat(qint64 id) const {
        db::Database other;
        other.open(file.path(), db::Database::Mode::ReadOnly);
        return other.scalar("SELECT CheckPrintFormat FROM Dorivori WHERE ID = ?", {id}).toInt();
    }

    qint64 beta = 0, alpha = 0, alpha2 = 0;
    QList<int> edited;
};

TEST_F(CheckFormatsPageTest, BankAccountsOnlyByNameWithEmptyInRangeAndOutOfRangeFormats) {
    WinCompanySettings* w = open(false);
    // An empty format counts as Full Check with tag 0. The unknown 7 shows no text, but its tag
    // keeps the number, so opening the page does not change what is stored.
    EXPECT_EQ(rowsShown(w), QStringList({"Alpha|Onto Preprinted Check Type 3|3", "alpha2||7", "beta|Full Check|0"}));
    EXPECT_EQ(w->ListAccountCheckPF->CellTag(0, 0).toLongLong(), alpha);
    ASSERT_EQ(w->ListCheckPrintFormats->ListCount(), 5);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(w->ListCheckPrintFormats->Cell(r, 0), kFormatNames[r]);
        EXPECT_EQ(w->ListCheckPrintFormats->CellTag(r, 0).toInt(), r);
    }
    w->show();
    EXPECT_EQ(int(w->ListAccountCheckPF->ColumnAlignment(1) & Qt::AlignHorizontal_Mask), int(Qt::AlignHCenter));
}

TEST_F(CheckFormatsPageTest, OnlyAClickOnAnAccountsFormatCellOpensTheFiveFormats) {
    struct Case {
        int row, column;
        bool opens;
    };
    // Only column 1 of rows 0 to 2 opens the menu; -1 and 3 lie just outside them. Row 1 holds the
    // unknown format 7 and must still offer all five.
    for (const Case c : {Case{1, 1, true}, Case{1, 0, false}, Case{-1, 1, false}, Case{3, 1, false}}) {
        WinCompanySettings* w = open(false);
        bool handled = false;
        const QStringList offered = clickAndPick(w, c.row, c.column, QString(), handled);
        EXPECT_EQ(handled, c.opens) << c.row << "," << c.column;
        EXPECT_EQ(offered, c.opens ? kFormatNames : QStringList()) << c.row << "," << c.column;
        if (c.opens) {
            // The click selects its row before the menu opens, since the pick is applied to
            // whichever row is selected.
            EXPECT_EQ(w->ListAccountCheckPF->ListIndex(), c.row) << "the dismissed menu leaves the row selected";
        }
    }
    EXPECT_TRUE(formatWrites().isEmpty());
}

TEST_F(CheckFormatsPageTest, APickIsCommittedForThatAccountAndShownInItsRowOnly) {
    WinCompanySettings* w = open(false);
    bool handled = false;
    clickAndPick(w, 0, 1, "Onto Preprinted Check Type 2", handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(formatWrites(), QStringList{QString("%1=2").arg(alpha)});
    // The log is read on the connection that wrote it and would also show an open transaction;
    // this check proves the commit.
    EXPECT_EQ(committedFormat(alpha), 2);
    EXPECT_EQ(rowsShown(w), QStringList({"Alpha|Onto Preprinted Check Type 2|2", "alpha2||7", "beta|Full Check|0"}));

    // The same format again is written again; the list is not reloaded.
    clickAndPick(w, 0, 1, "Onto Preprinted Check Type 2", handled);
    EXPECT_EQ(formatWrites().size(), 2);

    // The text is matched ignoring case.
    w->ListAccountCheckPF->setListIndex(2);
    // Called directly, without a menu, so it works on the row selected just before, which is beta.
    w->ContCheck_Action("onto preprinted check type 4", QString());
    EXPECT_EQ(committedFormat(beta), 4);
    EXPECT_EQ(w->ListAccountCheckPF->Cell(2, 1), "Onto Preprinted Check Type 4");

    // A text that is no format, or no account selected, writes nothing.
    w->ContCheck_Action("Onto Preprinted Check Type 9", QString());
    w->ListAccountCheckPF->setListIndex(-1);
    w->ContCheck_Action("Full Check", QString());
    // Two picks for Alpha and one for beta; the unknown text and the missing selection add
    // nothing.
    EXPECT_EQ(formatWrites().size(), 3);

    // The new window reads its rows from the database, so the choice has to survive outside the
    // list.
    WinCompanySettings* again = open(false);
    EXPECT_EQ(again->ListAccountCheckPF->Cell(0, 1), "Onto Preprinted Check Type 2");
}

TEST_F(CheckFormatsPageTest, AFailedWriteIsShownRolledBackAndTheCellKeepsItsFormat) {
    // Makes SQLite reject every change of a format, so the pick fails at the write itself, after
    // the menu has been answered.
    db().execute("CREATE TRIGGER refuse BEFORE UPDATE OF CheckPrintFormat ON Dorivori BEGIN SELECT RAISE(ABORT, "
                 "'refused'); END");
    db().commit();
    WinCompanySettings* w = open(false);
    bool handled = false;
    clickAndPick(w, 2, 1, "Onto Preprinted Check Type 4", handled);
    EXPECT_TRUE(handled);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].text.startsWith("Database Error: ")) << ui.shown[0].text.toStdString();
    EXPECT_TRUE(ui.shown[0].text.contains("refused"));
    EXPECT_EQ(w->ListAccountCheckPF->Cell(2, 1), "Full Check");
    // The cell may change only after the write succeeded; otherwise the list would show a format
    // that is not stored.
    EXPECT_EQ(w->ListAccountCheckPF->CellTag(2, 1).toInt(), 0);
    // The column is still NULL, which reads as 0 here.
    EXPECT_EQ(committedFormat(beta), 0);
}

TEST_F(CheckFormatsPageTest, EditOpensTheSelectedFormatOnly) {
    WinCompanySettings* w = open(false);
    EXPECT_FALSE(w->BevelButton1->isEnabled());
    // With no row selected, both the double click and the direct call must do nothing, not just
    // the disabled button.
    w->ListCheckPrintFormats->DoubleClick();
    w->EditSelectCheckFormat();
    EXPECT_TRUE(edited.isEmpty());

    w->ListCheckPrintFormats->setListIndex(0);
    EXPECT_TRUE(w->BevelButton1->isEnabled());
    w->BevelButton1->click();
    w->ListCheckPrintFormats->setListIndex(3);
    w->ListCheckPrintFormats->DoubleClick();
    // One entry each for the button and the double click; the row number is passed on as the
    // format.
    EXPECT_EQ(edited, QList<int>({0, 3}));

    w->ListCheckPrintFormats->setListIndex(-1);
    EXPECT_FALSE(w->BevelButton1->isEnabled());
}

TEST_F(CheckFormatsPageTest, TheCurrencyWordsAreStoredWholePerKeystrokeButNotWhileLoading) {
    // Stored before the window opens, with a trailing space that has to come back untrimmed.
    Globals::SaveCompanySetting("CurrencySymbol", "EUR ");
    WinCompanySettings* w = open(false);
    EXPECT_EQ(w->EDcurstring->text(), "DOLLARS");
    EXPECT_EQ(w->EDcursymb->text(), "EUR ");
    // DOLLARS is only a default on display. Filling the fields must not store it, and the single
    // symbol write is the test's own.
    EXPECT_TRUE(writesOf("CurrencyString").isEmpty());
    EXPECT_EQ(writesOf("CurrencySymbol").size(), 1);

    w->EDcurstring->clear();
    QTest::keyClicks(w->EDcurstring, "Eu ");
    // Clearing the field is a change as well, hence the empty first entry. The last one keeps its
    // trailing space.
    EXPECT_EQ(writesOf("CurrencyString"), QStringList({"CurrencyString=", "CurrencyString=E", "CurrencyString=Eu",
                                                       "CurrencyString=Eu "}));
    w->EDcursymb->clear();
    EXPECT_EQ(stored("CurrencySymbol", "string").toString(), "");
    EXPECT_EQ(Globals::GetCompanySetting("CurrencySymbol", "string", 8).toString(), "")
        << "a cleared field is stored, not the default";
}

}  // namespace
