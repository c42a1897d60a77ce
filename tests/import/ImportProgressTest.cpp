#include "ImportFixture.h"

#include "app/ui/QtUiService.h"
#include "import/BraintreeStatement.h"
#include "import/DelimitedImport.h"
#include "import/IIFImport.h"
#include "import/PayPalHistory.h"
#include "import/QIFImport.h"
#include "settings/ui/WinProcessYears.h"

#include "support/AsideGate.h"
#include "support/Waits.h"
#include "support/ui/HeldWork.h"

#include <QTest>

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

namespace {

// The program's own waiting window, with the questions scripted: each is
// held open while the test looks at the window under it, then answered
// with the button that goes on (Continue, OK).
class HeldQuestionsUi : public QtUiService {
public:
    void message(const QString& text, const QString&) override { told << text; }
    int ask(const QString& text, const QString&, const QStringList&, int, int) override {
        told << text;
        if (whenAsked)
            whenAsked();
        return 0;
    }
    QStringList told;
    std::function<void()> whenAsked;
};

// What a question held open sees of the import's window under it: up with
// its Cancel, its wheel turning; then a click on that Cancel.
struct UnderTheQuestion {
    bool up = false;
    bool turned = false;
    bool clicked = false;
    qsizetype toldBefore = 0;

    void look(const QStringList& told) {
        toldBefore = told.size();
        WinProcessYears* w = WinProcessYears::existing();
        up = w && w->isVisible() && w->CancelButton->isVisible() && w->CancelButton->isEnabled();
        if (!up)
            return;
        const int first = w->ProgressWheel1->step();
        turned = waitForWork([w, first] { return w->ProgressWheel1->step() != first; });
        QTest::mouseClick(w->CancelButton, Qt::LeftButton);
        clicked = true;
    }
};

}  // namespace

// Between the reading of a file and the writing of its rows, while the rows
// are made ready and their questions asked, the import's window stays up
// with its Cancel and its wheel turning, the questions shown over it. Cancel
// pressed there ends the import when the question is answered: no row is
// written and nothing further is told. On the old code the reading's window
// went before the rows were made ready and no window was up under these
// questions; the imports whose file was read by an earlier step showed none
// before the writing.
TEST_F(ImportProgressTest, TheWindowStaysUpWhileTheRowsAreMadeReadyAndCancelThereWritesNothing) {
    HeldQuestionsUi held;
    Ui::install(&held);
    const qint64 income = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
    ASSERT_TRUE(db().commit());
    const std::array<qint64, PaymentImport::kSlots> paymentAccounts{checking, income, office};
    const auto table = [](QStringList headings, QVector<QStringList> rows) {
        DelimitedImport::MappedTable out;
        out.headings = std::move(headings);
        out.rows = std::move(rows);
        return out;
    };
    struct Case {
        const char* name;
        // Where the import waits: the account picker or a question.
        bool atThePicker;
        std::function<void()> run;
    };
    const std::vector<Case> cases{
        {"IIF transactions, an account asked for", true,
         [this] {
             importQuickBooksFile(
                 write(QStringLiteral("books.iif"),
                       QStringLiteral("!TRNS\tDATE\tACCNT\n!SPL\tACCNT\tAMOUNT\tMEMO\tNAME\n!ENDTRNS\n"
                                      "TRNS\t1/15/2025\tChecking\nSPL\tUtilities\t10\tx\t\nENDTRNS\n"
                                      "TRNS\t1/16/2025\tChecking\nSPL\tRent\t20\ty\t\nENDTRNS\n")),
                 QString());
         }},
        {"QIF, its account asked for", true,
         [this] {
             importQIFFile(write(QStringLiteral("bank.qif"), QStringLiteral("!Type:Bank\nD1/1/2025\nT5\nLRent\n^\n")),
                           QString());
         }},
        {"IIF transactions, dates that cannot be read", false,
         [this] {
             importQuickBooksFile(
                 write(QStringLiteral("dates.iif"),
                       QStringLiteral("!TRNS\tDATE\tACCNT\n!SPL\tACCNT\tAMOUNT\tMEMO\tNAME\n!ENDTRNS\n"
                                      "TRNS\tsoon\tChecking\nSPL\tRent\t10\tx\t\nENDTRNS\n")),
                 QString());
         }},
        {"delimited transactions, the direction confirmed", false,
         [&table] {
             EXPECT_EQ(DelimitedImport::doimporttransaction(
                           table({"Account To", "Account From", "Amount", "Date"},
                                 {{"Checking", "Rent", "5", "1/1/2025"}, {"Checking", "Rent", "6", "1/2/2025"}}),
                           {}),
                       DelimitedImport::Outcome::Stopped);
         }},
        {"delimited accounts, dates that cannot be read", false,
         [&table] {
             EXPECT_EQ(DelimitedImport::doimportaccount(
                           table({"Name", "Opening Date"}, {{"Savings", "soon"}, {"Petty Cash", "1/1/2025"}}), false),
                       DelimitedImport::Outcome::Stopped);
         }},
        {"PayPal history, dates that cannot be read", false,
         [&paymentAccounts] {
             EXPECT_FALSE(PayPalHistory::doimport({{"45/45/2025", "Ann", "Completed", "$5.00 USD", "-$0.30 USD"}},
                                                  {"Date", "Payee", "None", "Gross", "Fee"}, {}, paymentAccounts));
         }},
        {"Braintree statement, dates that cannot be read", false,
         [&paymentAccounts] {
             EXPECT_FALSE(
                 BraintreeStatement::doimport({{"xx/yy", "105", "2.9", "102.10"}}, "2012", paymentAccounts));
         }},
    };
    // The window comes up at the import's first look.
    const PinnedMoment passed(PinnedMoment::Always);
    const Globals::AccountPromptPicker fixturePicker = Globals::setSelectAccountByNamePrompt({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        held.told.clear();
        const QStringList tables{"Transactions", "Dorivori", "People"};
        QVector<qint64> before;
        for (const QString& t : tables)
            before << count(QStringLiteral("SELECT count(*) FROM ") + t);
        UnderTheQuestion seen;
        int asked = 0;
        held.whenAsked = [&] {
            ++asked;
            if (!c.atThePicker)
                seen.look(held.told);
        };
        Globals::setSelectAccountByNamePrompt([&](const QString&, int) -> qint64 {
            ++asked;
            if (c.atThePicker)
                seen.look(held.told);
            return checking == 0 ? -1 : office;
        });
        AsideGate gate(db(), QStringLiteral("INSERT"), [&gate] { gate.open(); });
        c.run();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(seen.up) << "the window is up under the question, with its Cancel";
        EXPECT_TRUE(seen.turned) << "its wheel turns";
        EXPECT_TRUE(seen.clicked);
        EXPECT_FALSE(gate.held()) << "no row began to be written";
        EXPECT_EQ(held.told.size(), seen.toldBefore) << "nothing told after Cancel: " << held.told.join(" | ").toStdString();
        EXPECT_FALSE(db().inTransaction());
        for (qsizetype t = 0; t < tables.size(); ++t)
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ") + tables[t]), before[t]) << tables[t].toStdString();
        ASSERT_TRUE(waitForWork([] { return !WinProcessYears::existing() || !WinProcessYears::existing()->isVisible(); }));
    }
    Globals::setSelectAccountByNamePrompt(fixturePicker);
    Ui::install(&qt);
}
