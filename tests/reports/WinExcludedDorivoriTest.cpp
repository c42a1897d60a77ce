// The excluded-accounts dialog of a report window.

#include "ReportFixture.h"

#include "data/AccountType.h"
#include "controls/ui/LBmainwin.h"
#include "reports/ui/CanvReports.h"
#include "reports/ui/WinExcludedDorivori.h"
#include "reports/ui/WinReport.h"
#include "support/Waits.h"

#include <QCheckBox>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

class ExcludedDialogTest : public ReportTest {
protected:
    // Seven accounts in all. "fees" is in lower case so that it sorts after "Zeta", and the report
    // opens after the commit. Its timer is stopped so that no load of its own disturbs the counts
    // in the tests.
    void SetUp() override {
        bank = ledger.account({.type = AccountType::Bank, .name = "Checking", .association = QStringLiteral("Home")});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent", .association = QStringLiteral("Home")});
        fees = ledger.account({.type = AccountType::Expense, .name = "fees"});
        bankFees = ledger.account({.type = AccountType::Expense, .name = "Bank Fees", .parent = fees});
        ledger.account({.type = AccountType::Income, .name = "Sales"});
        ledger.account({.type = AccountType::Expense, .name = "Zeta"});
        // An association whose only account is a sub-account has no row.
        ledger.account({.type = AccountType::Expense, .name = "Hidden", .parent = rent, .association = QStringLiteral("Empty")});
        file.db().commit();
        report = WinReport::OpenReport(ReportTypes::AllExpenses, -1);
        report->Timer1->stop();
    }
    // The QPointer is null if a test has already deleted the report, and the delete then does
    // nothing.
    void TearDown() override { delete report.data(); }

    // The dialog is found as a child of the report window. Let a closed one go with settle()
    // before calling this again, or findChild may return the old one.
    WinExcludedDorivori* dialog() {
        report->PushButton1_Action();
        auto* d = report->findChild<WinExcludedDorivori*>();
        EXPECT_NE(d, nullptr);
        return d;
    }
    struct Row {
        QString name;
        bool checkable, ticked;
    };
    // Column 0 holds the box and column 1 the name. An association row has no box, so checkable is
    // false there.
    static QList<Row> rowsOf(WinExcludedDorivori* d) {
        QList<Row> out;
        LBmainwin* list = d->ListDorivori;
        for (int r = 0; r < list->ListCount(); ++r)
            out.append({list->Cell(r, 1), list->rows().IsCheckable(r, 0), list->rows().CellCheck(r, 0)});
        return out;
    }
    // Gives "Rent [x]" when ticked, "Rent [ ]" when not, and the bare name for a row without a
    // box.
    static QStringList describe(const QList<Row>& rows) {
        QStringList out;
        for (const Row& r : rows)
            out << r.name + (r.checkable ? (r.ticked ? " [x]" : " [ ]") : "");
        return out;
    }
    // Closes a dialog and lets it go.
    static void settle() {
        QCoreApplication::processEvents();
        // processEvents() outside a running event loop leaves deferred deletions pending, so they
        // are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    qint64 bank = 0, rent = 0, fees = 0, bankFees = 0;
    QPointer<WinReport> report;
};

TEST_F(ExcludedDialogTest, ListsTheTreeWithTheExclusionsTicked) {
    // 4242 is the ID of no account here. It gets no row, and so drops out of the list when Done
    // writes it back.
    report->Canvas1->ExcludedDorivori = {rent, bankFees, 4242};
    WinExcludedDorivori* d = dialog();
    EXPECT_EQ(d->windowTitle(), "Excluded Dorivori");
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->minimumSize(), QSize(600, 400));
    EXPECT_EQ(d->ListDorivori->Heading(0), "Exclude");
    EXPECT_EQ(d->ListDorivori->Heading(1), "Account");
    EXPECT_EQ(d->ListDorivori->columnWidth(0), 60);
    // Associations first, without a box; then the ungrouped accounts by
    // type, then by name with capitals first; sub-accounts under parents.
    EXPECT_EQ(describe(rowsOf(d)), (QStringList{"Home", "Checking [ ]", "Rent [x]", "Hidden [ ]", "Sales [ ]",
                                                "Zeta [ ]", "fees [ ]", "Bank Fees [x]"}));

    // Done keeps only what is ticked and still exists, in list order, and
    // draws once.
    QSignalSpy started(report->Canvas1, &CanvReports::loadingStarted);
    d->PushButton1->click();
    EXPECT_EQ(report->Canvas1->ExcludedDorivori, (QList<qint64>{rent, bankFees}));
    EXPECT_EQ(started.size(), 1);
    settle();
    EXPECT_EQ(report->findChild<WinExcludedDorivori*>(), nullptr);
}

TEST_F(ExcludedDialogTest, CheckUncheckAllSetsEveryAccountRow) {
    WinExcludedDorivori* d = dialog();
    d->CheckBox1->click();
    // One comparison covers both kinds of row: accounts must be ticked, and the association row,
    // which has no box, must not be.
    for (const Row& r : rowsOf(d))
        EXPECT_EQ(r.ticked, r.checkable) << r.name.toStdString();
    // Row 2 is Rent, after Home and Checking.
    d->ListDorivori->rows().setCellCheck(2, 0, false);
    EXPECT_TRUE(d->CheckBox1->isChecked());  // not derived from the rows
    // The box is still checked, so this click clears the whole list, although one row was already
    // clear.
    d->CheckBox1->click();
    for (const Row& r : rowsOf(d))
        EXPECT_FALSE(r.ticked) << r.name.toStdString();
    d->CheckBox1->click();
    d->SaveDorivori();
    // The seven accounts of SetUp, sub-accounts included; the Home row is not an account and adds
    // nothing.
    EXPECT_EQ(report->Canvas1->ExcludedDorivori.size(), 7);
}

TEST_F(ExcludedDialogTest, TheCloseBoxChangesNothing) {
    report->Canvas1->ExcludedDorivori = {fees};
    WinExcludedDorivori* d = dialog();
    // Ticks all seven accounts, so a close that saved would replace the single exclusion.
    d->CheckBox1->click();
    // Made after the dialog opens, so it counts just the loads that closing might start.
    QSignalSpy started(report->Canvas1, &CanvReports::loadingStarted);
    d->close();
    settle();
    EXPECT_EQ(report->Canvas1->ExcludedDorivori, (QList<qint64>{fees}));
    EXPECT_EQ(started.size(), 0);
    // Each click makes a new dialog, which goes with its report window.
    QPointer<WinExcludedDorivori> again = dialog();
    // The dialog is a child of the report and is destroyed with it, which empties the QPointer.
    delete report.data();
    EXPECT_TRUE(again.isNull());
}

TEST_F(ExcludedDialogTest, AFailingQueryListsNothingAndAMissingCanvasLoadsNothing) {
    // Built without a report window, so there is no canvas to read exclusions from or to write
    // them to.
    WinExcludedDorivori empty;
    empty.IRFloadaccounts(nullptr);
    EXPECT_EQ(empty.ListDorivori->ListCount(), 0);
    empty.SaveDorivori();  // no canvas: nothing to write

    // With the table renamed, the account query fails even though the canvas is valid.
    file.db().execute(QStringLiteral("ALTER TABLE Dorivori RENAME TO Gone"));
    file.db().commit();
    WinExcludedDorivori d;
    d.IRFloadaccounts(report->Canvas1);
    EXPECT_EQ(d.ListDorivori->ListCount(), 0);
    // Puts the table back before the fixture is torn down.
    file.db().execute(QStringLiteral("ALTER TABLE Gone RENAME TO Dorivori"));
    file.db().commit();
}

// Set TALLYMOOR_PICTURES_DIR to keep the picture.
TEST_F(ExcludedDialogTest, RendersTheDialog) {
    // One exclusion, so that the picture shows ticked and unticked boxes.
    report->Canvas1->ExcludedDorivori = {rent};
    WinExcludedDorivori* d = dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d, kWorkDeadlineMs));
    const QImage image = d->grab().toImage();
    EXPECT_TRUE(savePicture(image, QStringLiteral("WinExcludedDorivori.png"), file.folder()));
    // The dialog opens at its minimum size. The image is measured in device pixels, so this holds
    // at a pixel ratio of 1; at 2 it would be 1200 by 800.
    EXPECT_EQ(image.size(), QSize(600, 400));
}

}  // namespace
