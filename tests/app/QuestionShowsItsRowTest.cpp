#include "MainWindowHomeTest.h"

#include "base/Clock.h"
#include "base/EditorOpeners.h"
#include "controls/ui/CANVimagebutton.h"
#include "data/ModPrefs.h"
#include "data/ModYearSplit.h"
#include "register/ui/WinViewDorivorIeparate.h"
#include "support/Pins.h"
#include "support/ui/WindowSystemInput.h"

#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <functional>

namespace {

// A row chosen, the wheel turned until it left the view, then a delete or a
// duplicate by each of its roads, in the main window and in a separate
// account window: the question opens over the row it acts on and names it
// as the register shows it, in the user's locale.
class QuestionShowsItsRowTest : public MainWindowHomeTest {
protected:
    void SetUp() override {
        MainWindowHomeTest::SetUp();
        ModPrefs::DisplayOrder = 0;
        openShown(QStringLiteral("Asked.rudo"), [&](LedgerBuilder& ledger) {
            // "All Time" chosen in the last session.
            ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllTime;
            checking = ledger.account({.type = AccountType::Bank, .name = "Checking"});
            const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
            const qint64 fees = ledger.account({.type = AccountType::Income, .name = "Fees"});
            split = ledger.transaction({.from = checking, .to = rent, .amount = 3000, .date = "2020-01-12 00:00:00",
                                        .attachedTo = LedgerBuilder::SplitHead,
                                        .payee = ledger.person({.first = "Bo", .last = "Park"})});
            part = ledger.transaction(
                {.from = checking, .to = fees, .amount = 233.04, .date = "2020-01-12 00:00:00", .attachedTo = split});
            plain = ledger.transaction({.from = checking, .to = rent, .amount = 1250.5, .date = "2020-01-13 00:00:00",
                                        .payee = ledger.person({.first = "Ann", .last = "Lee"})});
            // Rows enough below them for the wheel to take them out of view.
            for (int day = 0; day < 80; ++day) {
                const qint64 id = ledger.transaction({.from = checking, .to = rent, .amount = 1,
                                    .date = QDate(2021, 1, 1).addDays(day).toString("yyyy-MM-dd 00:00:00")});
                if (day == 40)
                    middle = id;
            }
        });
        // The register times its double clicks by this clock: pinned, so
        // that no two clicks of the test fall within one however fast the
        // machine runs them.
        Clock::pinTicks(1000);
        main = WinMain::instance();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        registerOf(checking);
    }
    void TearDown() override {
        Clock::unpinTicks();
        ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllYears;
        MainWindowHomeTest::TearDown();
    }

    // The list's window in front with the keys, the list's rows in.
    static void toFront(LBTransactionViewer& list) {
        QWidget* top = list.window();
        QApplication::setActiveWindow(top);
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        settleRegister(list);
    }
    static QRect drawn(LBTransactionViewer& list, int row) { return list.visualRect(list.rows().index(row, 1)); }
    static bool wholeInView(LBTransactionViewer& list, int row) {
        return row >= 0 && list.viewport()->rect().contains(drawn(list, row));
    }
    static bool outOfView(LBTransactionViewer& list, int row) {
        return !list.viewport()->rect().intersects(drawn(list, row));
    }
    // The wheel turned over the list a notch at a time (up: towards the
    // first rows) until `done`.
    static bool wheelUntil(LBTransactionViewer& list, bool up, const std::function<bool()>& done) {
        for (int notch = 0; notch < 200 && !done(); ++notch) {
            const QPointF at = QRectF(list.viewport()->rect()).center();
            QWheelEvent turn(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(list.viewport(), &turn);
            QCoreApplication::processEvents();
        }
        return done();
    }
    static void press(LBTransactionViewer& list, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(list.window()->windowHandle(), key, modifiers);
        QCoreApplication::processEvents();
    }
    // The row brought into view by the wheel and clicked in `column`
    // (Balance opens no editor; Escape then, as the user pressed it), then
    // (`away`) the wheel turned until the row left the view.
    static void chooseAndScrollAway(LBTransactionViewer& list, qint64 id, int column, bool away = true) {
        ASSERT_TRUE(wheelUntil(list, true, [&] { return wholeInView(list, rowOf(list, id)); }))
            << "row " << rowOf(list, id) << " of " << list.ListCount();
        const int row = rowOf(list, id);
        QWidget* top = list.window();
        // A second after the last click: a click on the cell clicked last is
        // no double click.
        Clock::stepTicks(60);
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                          list.viewport()->mapTo(top, list.visualRect(list.rows().index(row, column)).center()));
        QCoreApplication::processEvents();
        ASSERT_EQ(list.ListIndex(), row);
        if (column == 9)
            press(list, Qt::Key_Escape);
        if (!away)
            return;
        ASSERT_TRUE(wheelUntil(list, false, [&] { return outOfView(list, rowOf(list, id)); }));
        ASSERT_EQ(list.ListIndex(), rowOf(list, id)) << "the wheel leaves the row chosen";
    }
    QString named(qint64 id) const {
        return id == split ? QStringLiteral("\n\nDate: 12.01.2020\nPayee: Bo Park\nAmount: 3.233,04")
                           : QStringLiteral("\n\nDate: 13.01.2020\nPayee: Ann Lee\nAmount: 1.250,50");
    }
    // What the register showed as the question opened.
    struct Seen {
        bool asked = false;
        bool inView = false;
        qint64 chosen = 0;
    };
    void watchQuestionOver(LBTransactionViewer& list, qint64 id, Seen& seen) {
        ui.whenAsked = [&list, id, &seen](const ScriptedUi::Shown&) {
            seen.asked = true;
            seen.inView = wholeInView(list, rowOf(list, id));
            const int row = list.ListIndex();
            seen.chosen = row < 0 ? 0 : list.CellTag(row, 0).toLongLong();
        };
    }
    WinViewDorivorIeparate* separateWindow() {
        Globals::ViewAccountInNewWindow(checking);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WinViewDorivorIeparate*>(w); found && found->isVisible())
                return found;
        return nullptr;
    }
    qint64 count(const QString& where, const QVariantList& values = {}) {
        return core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE ") + where, values)
            .toLongLong();
    }

    PinnedLocale locale{"de_DE"};
    WinMain* main = nullptr;
    qint64 checking = 0, split = 0, part = 0, plain = 0, middle = 0;
};

TEST_F(QuestionShowsItsRowTest, EveryRoadAsksOverTheRowItActsOnAndNamesIt) {
    const char* const deleting = "Are you sure you want to delete this Transaction?";
    const char* const duplicating = "Are you sure you want to duplicate this Transaction?";
    struct Road {
        const char* name;
        const char* sentence;
        int column;  // the cell clicked to choose the row: Payee opens its editor, which takes the keys
        std::function<void(LBTransactionViewer&)> run;
        bool separateOnly = false;
    };
    const auto ctrlDelete = [](LBTransactionViewer& l) { press(l, Qt::Key_Delete, Qt::ControlModifier); };
    const auto ctrlD = [](LBTransactionViewer& l) {
        pressControlChord(l.window()->windowHandle(), Qt::Key_D);
        QCoreApplication::processEvents();
    };
    const Road roads[] = {
        {"Ctrl+Delete", deleting, 9, ctrlDelete},
        {"Ctrl+Backspace", deleting, 9,
         [](LBTransactionViewer& l) { press(l, Qt::Key_Backspace, Qt::ControlModifier); }},
        {"Ctrl+D", duplicating, 9, ctrlD},
        {"Edit > Delete", deleting, 9, [](LBTransactionViewer&) { EXPECT_TRUE(chooseFromMenu("EditClear")); }},
        {"Edit > Duplicate", duplicating, 9,
         [](LBTransactionViewer&) { EXPECT_TRUE(chooseFromMenu("EditDuplicate")); }},
        {"Ctrl+Delete in the Payee cell's editor", deleting, 3, ctrlDelete},
        {"Ctrl+D in the Payee cell's editor", duplicating, 3, ctrlD},
        {"the minus button", deleting, 9,
         [](LBTransactionViewer& l) {
             auto* window = qobject_cast<WinViewDorivorIeparate*>(l.window());
             ASSERT_TRUE(window);
             clickThroughWindowSystem(window->CANVminusbutton1);
             QCoreApplication::processEvents();
         },
         true},
        {"the actions button's Delete Transaction...", deleting, 9,
         [](LBTransactionViewer& l) {
             auto* window = qobject_cast<WinViewDorivorIeparate*>(l.window());
             ASSERT_TRUE(window);
             // Its menu's second item, chosen by the keys once it is up.
             QTimer::singleShot(0, [] {
                 if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                     QTest::keyClick(menu, Qt::Key_Down);
                     QTest::keyClick(menu, Qt::Key_Down);
                     QTest::keyClick(menu, Qt::Key_Return);
                 }
             });
             clickThroughWindowSystem(window->CANVactions1);
             QCoreApplication::processEvents();
         },
         true},
    };
    QPointer<WinViewDorivorIeparate> separate = separateWindow();
    ASSERT_TRUE(separate);
    const qint64 stored = count(QStringLiteral("1"));
    for (LBTransactionViewer* list : {main->ListTransactions, separate->ListTransactions}) {
        const bool inSeparate = list != main->ListTransactions;
        SCOPED_TRACE(inSeparate ? "a separate account window" : "the main window");
        // The rows taken in turn, so no click follows one on the same cell.
        for (const Road& road : roads) {
            if (road.separateOnly && !inSeparate)
                continue;
            for (const qint64 id : {split, plain}) {
                SCOPED_TRACE(road.name);
                SCOPED_TRACE(id == split ? "the split row" : "a plain row");
                toFront(*list);
                ASSERT_NO_FATAL_FAILURE(chooseAndScrollAway(*list, id, road.column));
                Seen seen;
                watchQuestionOver(*list, id, seen);
                ui.shown.clear();
                ui.answers << QStringLiteral("Cancel");
                road.run(*list);
                ui.whenAsked = nullptr;
                ASSERT_EQ(ui.shown.size(), 1) << ui.messages().join(QStringLiteral(" | ")).toStdString();
                EXPECT_EQ(ui.shown.at(0).text.toStdString(), road.sentence + named(id).toStdString());
                EXPECT_TRUE(seen.inView) << "the question opened with its row out of view";
                EXPECT_EQ(seen.chosen, id);
                ui.answers.clear();
                if (road.column != 9)
                    press(*list, Qt::Key_Escape);
            }
        }
    }
    EXPECT_EQ(count(QStringLiteral("1")), stored) << "every question was cancelled";

    // A row whole in view stays where it is on the screen.
    {
        LBTransactionViewer& list = *main->ListTransactions;
        toFront(list);
        const auto middleThird = [&] {
            const QRect r = drawn(list, rowOf(list, middle));
            const int third = list.viewport()->height() / 3;
            return r.top() >= third && r.bottom() <= 2 * third;
        };
        ASSERT_TRUE(wheelUntil(list, drawn(list, rowOf(list, middle)).top() < 0, middleThird));
        ASSERT_NO_FATAL_FAILURE(chooseAndScrollAway(list, middle, 9, false));
        const QRect before = drawn(list, rowOf(list, middle));
        ui.answers << QStringLiteral("Cancel");
        ctrlD(list);
        EXPECT_EQ(drawn(list, rowOf(list, middle)), before);
        ui.answers.clear();
    }

    // Answered: the split named goes whole, the row named is copied.
    const auto answered = [&](LBTransactionViewer& on, qint64 id, const char* answer,
                              const std::function<void(LBTransactionViewer&)>& road) {
        toFront(on);
        ASSERT_NO_FATAL_FAILURE(chooseAndScrollAway(on, id, 9));
        ui.answers << QString::fromLatin1(answer);
        road(on);
        settleRegister(on);
    };
    ASSERT_NO_FATAL_FAILURE(answered(*main->ListTransactions, split, "Delete", ctrlDelete));
    EXPECT_EQ(count(QStringLiteral("ID IN (?, ?)"), {split, part}), 0);
    EXPECT_EQ(count(QStringLiteral("1")), stored - 2);
    ASSERT_NO_FATAL_FAILURE(answered(*separate->ListTransactions, plain, "Duplicate", ctrlD));
    EXPECT_EQ(count(QStringLiteral("Amount = 1250.5")), 2);
    EXPECT_EQ(count(QStringLiteral("1")), stored - 1);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QStringLiteral(" | ")).toStdString();
}

}  // namespace
