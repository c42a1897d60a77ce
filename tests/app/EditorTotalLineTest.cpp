#include "MainWindowHomeTest.h"

#include "base/EditorOpeners.h"
#include "base/OpenCompany.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/WinNewTransaction.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QToolTip>

namespace {

// The transaction editor's total line under a stored split, opened the
// program's way in a company opened with its main window.
class EditorTotalLineTest : public MainWindowHomeTest {
protected:
    // The shown editor of the transaction, opened as a double click in a
    // register opens it.
    WinNewTransaction* opened(qint64 id, qint64 account) {
        Globals::EditTransaction(id, int(account));
        settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WinNewTransaction*>(w); found && found->isVisible()) return found;
        return nullptr;
    }
};

// Filled as soon as the split shows, before any cell is edited; with the
// account named in 300 characters (with spaces or as one word) the line shows
// what fits, shortened with "…", and the whole sentence in a tooltip whose
// lines are no wider than the screen.
TEST_F(EditorTotalLineTest, AStoredSplitShowsItsTotalLineWhateverTheNames) {
    PinnedLocale locale{"en_US"};
    const QString names[] = {QStringLiteral("Checking"), QString(300, QLatin1Char('C')),
                             QStringLiteral("Checking ").repeated(34).left(300)};
    int company = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.left(10).toStdString());
        const QString file = path(QStringLiteral("Total%1.rudo").arg(++company));
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        LedgerBuilder ledger;
        const qint64 bank = ledger.account({.type = AccountType::Bank, .name = name});
        const qint64 rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
        const qint64 fees = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Fees")});
        const qint64 head =
            ledger.transaction({.from = rent, .to = bank, .amount = -120, .attachedTo = LedgerBuilder::SplitHead});
        ledger.transaction({.from = fees, .to = bank, .amount = -80, .attachedTo = head});
        Globals::WriteCompanySetting(core().db(), BalancesPending::kSettingName, true);
        ASSERT_TRUE(core().OrdersDB->commit());
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
        ASSERT_TRUE(core().LoadDataBase(file, true, false));
        settle();

        WinNewTransaction* editor = opened(head, bank);
        ASSERT_TRUE(editor);
        const QString whole =
            QStringLiteral("A total of 200.00 will be paid from \"%1\" to multiple accounts.").arg(name);
        const QLabel* line = editor->StaticText1;
        EXPECT_TRUE(line->isVisible());
        const QString shown = line->text();
        if (name.size() < 300) {
            EXPECT_EQ(shown, whole);
        } else {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_GT(shown.size(), 20);
            EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_EQ(line->toolTip().remove(QLatin1Char('\n')), whole);
            const int screen = line->screen()->availableGeometry().width();
            for (const QString& tipLine : line->toolTip().split(QLatin1Char('\n')))
                EXPECT_LE(QFontMetrics(QToolTip::font()).horizontalAdvance(tipLine), screen);
        }
        delete editor;
        settle();
    }
}

}  // namespace
