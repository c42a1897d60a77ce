#include "RegisterCompanyTest.h"

#include "base/EditorOpeners.h"
#include "controls/ui/CANVimagebutton.h"
#include "mainwindow/ui/LBmainwinCanv.h"
#include "register/ui/WinViewDorivorIeparate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>

namespace {

// Every control of a register's window that a click reaches and that is no
// text field, each pressed with "3x" typed in a Payment cell: the press ends
// the cell's edit as leaving it by a key does. The amount is refused, the
// keys are back in the cell with the text as typed, and no window the press
// would have opened comes up.
class ControlSweepTest : public RegisterCompanyTest {
protected:
    struct Control {
        QString name;
        QPointer<QWidget> widget;
        QPoint at;  // where the click lands, in the widget
    };

    // Whether `w` lies inside a text field, a pop-up's own parts or a scroll
    // bar: none of those is a control that acts on the window.
    static bool partOfAnother(QWidget* w, QWidget* top) {
        for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
            if (qobject_cast<QLineEdit*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<QScrollBar*>(p) ||
                qobject_cast<QTabBar*>(p) || qobject_cast<QMenuBar*>(p))
                return true;
        return false;
    }
    static QString nameOf(QWidget* w) {
        QString name = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty())
            name += QLatin1Char(' ') + w->objectName();
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty())
            name += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
        return name;
    }
    // Every control of the window a click reaches that is no text field,
    // but for the list whose cell is typed in.
    static QList<Control> controlsOf(QWidget* window, QWidget* typedIn) {
        QList<Control> out;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // The menu bar's commands act on the field itself (Copy, Paste)
            // or end its edit as commands; opening a menu ends nothing.
            // The typed list's own header and scroll bars keep its row typed:
            // they choose no row.
            if (!w->isVisible() || !w->isEnabled() || w->window() != window || w->rect().isEmpty() ||
                partOfAnother(w, window) || qobject_cast<QMenuBar*>(w) || (typedIn && typedIn->isAncestorOf(w)))
                continue;
            if (auto* tabs = qobject_cast<QTabBar*>(w)) {
                for (int i = 0; i < tabs->count(); ++i)
                    if (i != tabs->currentIndex() && tabs->isTabEnabled(i))
                        out << Control{nameOf(w) + QStringLiteral(" tab ") + tabs->tabText(i), w,
                                       tabs->tabRect(i).center()};
                continue;
            }
            // A header that sorts nothing takes no press.
            if (auto* header = qobject_cast<QHeaderView*>(w->parentWidget());
                header && w == header->viewport() && !header->sectionsClickable())
                continue;
            if (auto* view = qobject_cast<QAbstractItemView*>(w->parentWidget());
                view && w == view->viewport() && view != typedIn) {
                // A row other than the one chosen, where there is one.
                const QModelIndex current = view->currentIndex();
                QPoint at = w->rect().center();
                for (int row = 0; view->model() && row < view->model()->rowCount(); ++row)
                    if (row != current.row()) {
                        const QRect r = view->visualRect(view->model()->index(row, 0));
                        if (!r.isEmpty() && w->rect().contains(r.center())) {
                            at = r.center();
                            break;
                        }
                    }
                out << Control{nameOf(view), w, at};
                continue;
            }
            if (auto* accounts = qobject_cast<LBmainwinCanv*>(w)) {
                // The first row drawn that is not the one chosen.
                for (size_t row = 0; row < accounts->MyRows.size(); ++row)
                    if (qint64(row) != accounts->ListIndex()) {
                        const CanvRow& drawn = accounts->MyRows[row];
                        out << Control{nameOf(w) + QStringLiteral(" row ") + accounts->Cell(qint64(row), 0), w,
                                       QPoint(w->width() / 2, int(drawn.Y + drawn.Height / 2))};
                        break;
                    }
                continue;
            }
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<CANVimagebutton*>(w))
                out << Control{nameOf(w), w, w->rect().center()};
        }
        return out;
    }

    // Presses each control of the window with "3x" typed in the list's
    // Payment cell.
    void sweep(QWidget* window, LBTransactionViewer& list) {
        const QList<Control> controls = controlsOf(window, &list);
        ASSERT_FALSE(controls.isEmpty());
        QStringList walked;
        for (const Control& c : controls) {
            SCOPED_TRACE(c.name.toStdString());
            if (!c.widget || !c.widget->isVisible())
                continue;
            const QSet<QWidget*> before = visibleTopLevels();
            ASSERT_TRUE(typedPayment(list, QStringLiteral("3x")));
            {
                AnswerWhenUp refusal(input, []() -> QWidget* { return messageBoxUp(); }, Qt::Key_Return);
                // Whatever the press opened that runs its own loop goes.
                AnswerWhenUp popup(input, []() -> QWidget* { return messageBoxUp() ? nullptr : popupUp(); },
                                   Qt::Key_Escape);
                click(c.widget, c.at);
                EXPECT_TRUE(waitForWork([&] { return refusal.answered() || popup.answered(); }))
                    << "the press ended nothing";
                EXPECT_TRUE(refusal.answered()) << "\"3x\" was not refused";
                EXPECT_FALSE(popup.answered()) << "the press acted: a pop-up opened";
                EXPECT_TRUE(waitForWork([] { return !messageBoxUp(); }));
            }
            EXPECT_TRUE(waitForWork([&] { return list.textEditor() && list.textEditor()->hasFocus(); }))
                << "the keys are not back in the cell";
            EXPECT_TRUE(list.textEditor() && list.textEditor()->text() == QStringLiteral("3x"));
            for (QWidget* w : visibleTopLevels())
                if (!before.contains(w)) {
                    ADD_FAILURE() << "the press opened " << nameOf(w).toStdString();
                    w->close();
                }
            // The cell put back as it was before the next control.
            if (list.textEditor() && list.textEditor()->hasFocus())
                key(Qt::Key_Escape);
            settle();
            walked << c.name;
        }
        RecordProperty("walked", walked.join(QStringLiteral("; ")).toStdString());
    }
    static QSet<QWidget*> visibleTopLevels() {
        QSet<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w))
                out << w;
        return out;
    }
};

TEST_F(ControlSweepTest, EveryControlOfTheMainWindowEndsTheTypedCell) {
    LBTransactionViewer& list = registerOf(checking);
    sweep(WinMain::instance(), list);
}

TEST_F(ControlSweepTest, EveryControlOfAnAccountsOwnRegisterWindowEndsTheTypedCell) {
    Globals::ViewAccountInNewWindow(checking);
    auto* window = waitForWindow<WinViewDorivorIeparate>();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitForKeys(window));
    settleRegister(*window->ListTransactions);
    sweep(window, *window->ListTransactions);
    window->close();
}

}  // namespace
