#include "AppFakes.h"

#include "app/ui/App.h"
#include "base/OpenCompany.h"
#include "data/LedgerDates.h"
#include "data/ModPrefs.h"
#include "data/ModYearSplit.h"
#include "support/AsideGate.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace {

// The company file goes away while the fiscal-year pass runs, and its window
// takes the question that says so (reached from a timer, as the program
// reaches it): Save As there makes a copy of what was committed, the program
// goes on with it, and the pass stops, told once, leaving nothing of itself
// in the copy.
class CompanyGoneDuringAPassTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        services().ShowMainWindow = [] {};
        core().LoadAccountTypes();
    }
    void TearDown() override {
        ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllYears;
        AppHomeTest::TearDown();
    }

    // What a company file holds, read on a connection of its own: its first
    // fiscal month, the years of its rows and its list of years.
    struct Held {
        QString start;
        QList<qint64> rowYears, listed;
        bool operator==(const Held&) const = default;
    };
    static Held heldIn(const QString& file) {
        db::Database db;
        Held held;
        if (!QFileInfo::exists(file) || !db.open(file, db::Database::Mode::ReadOnly))
            return held;
        held.start = db.scalar(QStringLiteral("SELECT SettingDateValue FROM CompanySettings WHERE SettingName = ?"),
                               {QStringLiteral("FiscalYearStartDate")})
                         .toString();
        for (const db::Row& r : db.query(QStringLiteral("SELECT FiscalYear FROM Transactions ORDER BY ID")))
            held.rowYears << r.values.value(0).toLongLong();
        for (const db::Row& r : db.query(QStringLiteral("SELECT YearNumber FROM FiscalYears ORDER BY YearNumber")))
            held.listed << r.values.value(0).toLongLong();
        return held;
    }

    PinnedLocale locale{"en_US"};
    PinnedClock now{2024, 3, 15};
    const QScopedValueRollback<bool> reported{ModPrefs::ShowErrorWarnings, true};
};

TEST_F(CompanyGoneDuringAPassTest, SaveAsWhileThePassReadsCopiesOnlyWhatWasCommittedAndStopsThePassOnce) {
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Stick")));
    const QString file = QDir(path(QStringLiteral("Stick"))).filePath(QStringLiteral("Books.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    LedgerBuilder ledger;
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank")});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
    for (int month = 1; month <= 12; ++month)
        ledger.transaction({.from = sales,
                            .to = bank,
                            .amount = double(month),
                            .date = QStringLiteral("2024-%1-10 00:00:00").arg(month, 2, 10, QLatin1Char('0'))});
    ASSERT_TRUE(core().OrdersDB->commit());
    ASSERT_TRUE(ModYearSplit::PutYearsIntoTransactions());
    ASSERT_TRUE(ModYearSplit::ProcessAndSplitYears(true));
    const Held before = heldIn(file);
    ASSERT_EQ(before.listed, (QList<qint64>{2024}));
    ui.shown.clear();

    const QString saved = path(QStringLiteral("Rescued.rudo"));
    ui.answers << "Save As...";
    ui.files << saved;
    OpenCompany& company = OpenCompany::instance();
    bool asked = false;
    std::unique_ptr<AsideGate> gate;
    gate = std::make_unique<AsideGate>(*core().OrdersDB, QStringLiteral("SELECT DISTINCT DateCreated"), [&] {
        gate->open();
        ASSERT_TRUE(QDir(path(QStringLiteral("Stick"))).removeRecursively());
        ASSERT_EQ(company.checkCompanyFile(), CompanyFiles::Whereabouts::State::Gone);
        company.tellCompanyFileGone(false);
        asked = true;
    });
    // A new first month: the pass writes it first, then reads the rows'
    // dates aside.
    EXPECT_FALSE(ModYearSplit::PutYearsIntoTransactions(QDateTime(QDate(2020, 7, 1), QTime(0, 0))));
    gate.reset();
    ASSERT_TRUE(asked) << "the window took no event while the dates were read";
    waitFor([] { return false; }, 100);

    EXPECT_EQ(QFileInfo(core().OrdersDB->path()), QFileInfo(saved));
    EXPECT_TRUE(core().hasOpenCompany());
    EXPECT_FALSE(core().OrdersDB->inTransaction());
    EXPECT_EQ(heldIn(saved), before);
    const QStringList messages = ui.messages();
    ASSERT_EQ(messages.size(), 2) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The company was saved as \"Rescued.rudo\"")))
        << messages[0].toStdString();
    EXPECT_EQ(messages[1],
              QStringLiteral("Database Error: 4\n\n") + QString::fromLatin1(db::Database::kClosedUnderWork));
}

}  // namespace
