#include "controls/ui/AskingWindow.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QSet>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The windows Qt has told it blocks, as it tells them: a window-modal one
// showing blocks them, its hiding frees them.
class QtBlocks : public QObject {
public:
    QtBlocks() { qApp->installEventFilter(this); }
    ~QtBlocks() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (auto* window = qobject_cast<QWindow*>(o)) {
            if (e->type() == QEvent::WindowBlocked)
                blocked.insert(window);
            else if (e->type() == QEvent::WindowUnblocked)
                blocked.remove(window);
        }
        return false;
    }
    bool holds(QWidget* w) const { return blocked.contains(w->windowHandle()); }
    QSet<QWindow*> blocked;
};

// A sheet (window-modal) opened over a window of a tree of windows: the
// windows it is said to hold before it opens (the waiting rule asks then)
// are the ones Qt blocks once it is up: the window under it, those that one
// was opened over, every other window opened over any of them; not a window
// of another tree, nor one opened over the sheet.
TEST(AskingWindowTest, ASheetHoldsTheWindowsQtBlocksOnceItIsUp) {
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    QWidget editor(&main, Qt::Window);
    editor.setWindowTitle(QStringLiteral("an editor opened from the main window"));
    QWidget overEditor(&editor, Qt::Window);
    overEditor.setWindowTitle(QStringLiteral("a window opened from the editor"));
    QWidget other;
    other.setWindowTitle(QStringLiteral("a window of another tree"));
    QWidget* const windows[] = {&main, &editor, &overEditor, &other};
    for (QWidget* w : windows)
        w->show();
    for (QWidget* under : {&main, &editor, &overEditor}) {
        SCOPED_TRACE("a sheet over " + under->windowTitle().toStdString());
        QDialog sheet(under);
        sheet.setWindowModality(Qt::WindowModal);
        QWidget overSheet(&sheet, Qt::Window);
        QHash<QWidget*, bool> said;
        for (QWidget* w : windows)
            said[w] = AskingWindow::blockedBy(w, &sheet);
        QtBlocks qt;
        sheet.show();
        overSheet.show();
        ASSERT_TRUE(sheet.windowHandle() && sheet.windowHandle()->isVisible());
        for (QWidget* w : windows) {
            SCOPED_TRACE(w->windowTitle().toStdString());
            EXPECT_EQ(said[w], qt.holds(w)) << "said before it opened";
            EXPECT_EQ(AskingWindow::blockedBy(w, &sheet), qt.holds(w)) << "said while it is up";
        }
        EXPECT_FALSE(qt.holds(&overSheet));
        EXPECT_FALSE(AskingWindow::blockedBy(&overSheet, &sheet));
        EXPECT_FALSE(AskingWindow::blockedBy(&sheet, &sheet));
        overSheet.hide();
        sheet.hide();
    }
}

}  // namespace
