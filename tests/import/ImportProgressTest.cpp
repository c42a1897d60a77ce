#include "ImportFixture.h"

#include "app/ui/QtUiService.h"
#include "import/IIFImport.h"
#include "import/QIFImport.h"
#include "settings/ui/WinProcessYears.h"

#include "support/AsideGate.h"
#include "support/Waits.h"
#include "support/ui/HeldWork.h"

#include <functional>
#include <vector>

using ModDataDoers::importQIFFile;
using ModDataDoers::importQuickBooksFile;

namespace {

class ImportProgressTest : public ImportFixture {
protected:
    ImportProgressTest() { Ui::install(&qt); }
    ~ImportProgressTest() override { Ui::install(&ui); }
    QtUiService qt;
};

}  // namespace

// An import writes its rows in slices run aside: while one is held in
// flight, the waiting window comes up and goes on taking its events, its
// wheel turning by the clock though no row is counted, and a click on its
// Cancel stops the run, which leaves the file as it was and tells nothing.
// On the old code the rows were written on the main thread, counted by the
// thousand: the held row held the window too.
TEST_F(ImportProgressTest, TheWheelTurnsWhileARowIsHeldAndCancelUndoesTheRun) {
    struct Case {
        const char* name;
        const char* heldStatement;
        const char* table;
        std::function<void()> run;
    };
    const std::vector<Case> cases{
        {"IIF transactions", "INSERT INTO Transactions", "Transactions",
         [this] {
             importQuickBooksFile(
                 write(QStringLiteral("books.iif"),
                       QStringLiteral("!TRNS\tDATE\tACCNT\n!SPL\tACCNT\tAMOUNT\tMEMO\tNAME\n!ENDTRNS\n"
                                      "TRNS\t1/15/2025\tChecking\nSPL\tRent\t10\tx\t\nENDTRNS\n")),
                 QString());
         }},
        {"IIF accounts, a line at a time", "INSERT INTO Dorivori", "Dorivori",
         [this] {
             importQuickBooksFile(write(QStringLiteral("lists.iif"),
                                        QStringLiteral("!ACCNT\tNAME\tACCNTTYPE\nACCNT\tSavings\tBANK\n")),
                                  QStringLiteral("dorivori"));
         }},
        {"QIF", "INSERT INTO Transactions", "Transactions",
         [this] {
             answers.enqueue(checking);
             importQIFFile(write(QStringLiteral("bank.qif"), QStringLiteral("!Type:Bank\nD1/1/2025\nT5\nLRent\n^\n")),
                           QString());
         }},
    };
    // The held row keeps the run going past any moment.
    const PinnedMoment byTheClock(PinnedMoment::ByTheClock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString counted = QStringLiteral("SELECT count(*) FROM ") + QLatin1String(c.table);
        const qint64 before = count(counted);
        HeldWork held;
        AsideGate gate(db(), QString::fromLatin1(c.heldStatement), [&held, &gate] { held.watch(gate); });
        c.run();
        EXPECT_TRUE(gate.held()) << "the row was written aside";
        EXPECT_TRUE(held.turned) << "the wheel turned while the row was held";
        EXPECT_TRUE(held.clicked);
        ASSERT_TRUE(waitForWork([] { return !WinProcessYears::existing() || !WinProcessYears::existing()->isVisible(); }));
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(count(counted), before) << "undone whole";
    }
}
