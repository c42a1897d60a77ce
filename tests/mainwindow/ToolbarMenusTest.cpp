/*
 * Checks the toolbar's two pop-up menus at three levels: the items listed for a menu name, the
 * command each tag runs, and a real button press that goes through both. Recording lambdas stand
 * in for the commands and for the pop-up itself, so no editor opens and no menu waits for a user.
 */
#include "MainWindowFixture.h"

#include <QMenu>
#include <QPushButton>

namespace {

// Flattens a menu to one string per item, "-" for a separator and otherwise the tag, so a single
// comparison covers order, tags and grouping.
QStringList shape(const QList<ToolbarMenus::Item>& items) {
    QStringList out;
    for (const auto& i : items)
        out << (i.isSeparator() ? QStringLiteral("-") : QString::number(i.tag));
    return out;
}

TEST(ToolbarMenusTest, ItemsOrderTagsAndSeparators) {
    EXPECT_EQ(shape(ToolbarMenus::itemsFor("MenuTypeAdd")), (QStringList{"0", "1", "2", "-", "3", "4"}));
    // The lower-case name must still find its menu, while an unknown name gives an empty list.
    EXPECT_EQ(shape(ToolbarMenus::itemsFor("menutypeother")), (QStringList{"6", "-", "8", "9", "10", "-", "11"}));
    EXPECT_TRUE(ToolbarMenus::itemsFor("Other").isEmpty());
}

using ToolbarMenusWindowTest = MainWindowFixture;

TEST_F(ToolbarMenusWindowTest, TagsRunTheirCommands) {
    QStringList ran;
    auto& c = ToolbarMenus::commands();
    c.EditTransaction = [&](qint64 t, qint64 a) { ran << QStringLiteral("EditTransaction %1 %2").arg(t).arg(a); };
    c.EditAccount = [&](qint64 a, bool w) { ran << QStringLiteral("EditAccount %1 %2").arg(a).arg(w); };
    c.EditPerson = [&](qint64 p, bool s) { ran << QStringLiteral("EditPerson %1 %2").arg(p).arg(s); };
    c.NewBillOrPayment = [&](int t) { ran << QStringLiteral("NewBillOrPayment %1").arg(t); };
    c.PayBillsOrPayments = [&](int t) { ran << QStringLiteral("PayBillsOrPayments %1").arg(t); };
    c.ShowCharts = [&] { ran << "Charts"; };
    c.DoBrannoscopeImport = [&](const QString& m) { ran << "Import[" + m + "]"; };
    c.ShowPreferences = [&] { ran << "Prefs"; };
    // Fourteen tags go in and ten commands come out: 5, 7, 12 and -1 must run nothing.
    for (qint64 tag : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1})
        ToolbarMenus::PerformMenuAction(tag);
    EXPECT_EQ(ran, (QStringList{"EditTransaction -1 -1", "EditAccount -1 0", "EditPerson -1 0", "NewBillOrPayment 6",
                                "NewBillOrPayment 5", "Charts", "PayBillsOrPayments 6", "PayBillsOrPayments 5",
                                "Import[]", "Prefs"}));

    // Pressing "..." pops the menu at the button and runs the chosen item.
    WinMain window;
    QStringList texts;
    QPoint at;
    // Takes the place of showing the menu; the action returned counts as the user's choice, and
    // null as a dismissal.
    WinMain::popUpMenu = [&](QMenu& menu, const QPoint& where) -> QAction* {
        at = where;
        QAction* chosen = nullptr;
        for (QAction* a : menu.actions()) {
            texts << (a->isSeparator() ? "-" : a->text());
            if (a->text() == "Preferences")
                chosen = a;
            if (!a->isSeparator()) {
                EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
            }
        }
        return chosen;
    };
    // Drops the ten entries recorded above, so what follows comes from the button alone.
    ran.clear();
    window.BTNOther->click();
    EXPECT_EQ(texts, (QStringList{"Charts", "-", "Pay Bills", "Receive Payments", "Import Brannoscope Transactions", "-",
                                  "Preferences"}));
    EXPECT_EQ(at, window.BTNOther->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(ran, QStringList{"Prefs"});
    WinMain::popUpMenu = [](QMenu&, const QPoint&) -> QAction* { return nullptr; };
    window.BTNNew->click();  // dismissed
    // Still the one earlier entry: a dismissed menu runs no command.
    EXPECT_EQ(ran, QStringList{"Prefs"});
}

}  // namespace
