/*
 * Checks which windows and buttons take input while an application-modal dialog runs, and which
 * button Return reaches. The two modal tests queue their body on a zero timer before exec(), so it
 * runs inside the dialog's own event loop and leaves its answers in locals that are read once
 * exec() returns. The last test needs no modal loop: it sends a key to each window and reads the
 * recorded clicks.
 */
#include "support/ui/WindowSystemInput.h"
#include "support/Waits.h"

#include "controls/ui/LocalizedWindow.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(WindowsUnderModalTest, AWindowOpenedWhileAModalWindowRunsTakesInput) {
    QDialog modal;
    modal.resize(300, 200);
    auto* leave = new QPushButton("Leave", &modal);
    leave->setGeometry(10, 10, 80, 24);
    QObject::connect(leave, &QPushButton::clicked, &modal, &QDialog::reject);
    std::unique_ptr<QWidget> opened;
    bool openedTakes = false, modalTakes = false;
    QTimer::singleShot(0, &modal, [&] {
        // Closes the dialog on every way out of the lambda. A failed ASSERT_TRUE only returns from
        // the lambda, and exec() could then wait forever.
        const auto end = qScopeGuard([&] { modal.reject(); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal, kWorkDeadlineMs));
        // A parentless window and a parentless dialog, as openers make them.
        for (bool dialog : {false, true}) {
            opened = dialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
            opened->resize(200, 100);
            auto* button = new QPushButton("Cancel", opened.get());
            button->setGeometry(10, 10, 80, 24);
            opened->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(opened.get(), kWorkDeadlineMs));
            openedTakes = takesPress(button);
            EXPECT_TRUE(openedTakes) << dialog;
            modalTakes = takesPress(leave);
            EXPECT_TRUE(modalTakes) << dialog;
            opened.reset();
        }
    });
    modal.setWindowModality(Qt::ApplicationModal);
    modal.exec();
    // Each round overwrites both answers, so these are the dialog's; the plain window's are
    // checked inside the loop.
    EXPECT_TRUE(openedTakes);
    EXPECT_TRUE(modalTakes);
}

// A shared window open before the modal window started is brought forward
// from it (the assistant asking for the open historical data editor): it
// gets no show event then, and must take input all the same.
TEST(WindowsUnderModalTest, AnOpenWindowBroughtForwardUnderAModalWindowTakesInput) {
    QWidget open;
    open.resize(200, 100);
    auto* button = new QPushButton("Save", &open);
    button->setGeometry(10, 10, 80, 24);
    open.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&open, kWorkDeadlineMs));
    QDialog modal;
    modal.resize(300, 200);
    // Both start opposite to the expected answers, so a lambda that returns before asking fails
    // the checks at the end.
    bool before = true, after = false;
    QTimer::singleShot(0, &modal, [&] {
        const auto end = qScopeGuard([&] { modal.reject(); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal, kWorkDeadlineMs));
        // Shows that the modal window does block this one; without it the second answer would say
        // nothing about bringForward.
        before = takesPress(button);
        LocalizedWindow::bringForward(&open);
        after = takesPress(button);
    });
    modal.setWindowModality(Qt::ApplicationModal);
    modal.exec();
    EXPECT_FALSE(before);  // blocked until brought forward
    EXPECT_TRUE(after);
}

TEST(WindowsUnderModalTest, OnlyTheDefaultButtonTakesReturn) {
    QDialog dialog;
    dialog.resize(300, 100);
    auto* other = new QPushButton("Generate", &dialog);
    auto* next = new QPushButton("Next", &dialog);
    next->setDefault(true);
    other->setGeometry(10, 10, 100, 24);
    next->setGeometry(120, 10, 100, 24);
    QStringList clicks;
    QObject::connect(other, &QPushButton::clicked, [&] { clicks << "Generate"; });
    QObject::connect(next, &QPushButton::clicked, [&] { clicks << "Next"; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kWorkDeadlineMs));
    QApplication::setActiveWindow(&dialog);
    // Were focus to decide who takes Return, the list would hold Generate.
    other->setFocus();
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(clicks, QStringList{"Next"});

    // A dialog without a default button gets none from the focus either.
    QDialog plain;
    auto* only = new QPushButton("Delete", &plain);
    QObject::connect(only, &QPushButton::clicked, [&] { clicks << "Delete"; });
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain, kWorkDeadlineMs));
    QApplication::setActiveWindow(&plain);
    only->setFocus();
    QTest::keyClick(plain.windowHandle(), Qt::Key_Return);
    // The click from the first dialog is still in the list, so an unchanged list means Delete was
    // not clicked.
    EXPECT_EQ(clicks, QStringList{"Next"});
    // Qt makes a push button in a QDialog auto-default unless told otherwise, and such a button
    // takes Return when focused.
    EXPECT_FALSE(only->autoDefault());
}

}  // namespace
