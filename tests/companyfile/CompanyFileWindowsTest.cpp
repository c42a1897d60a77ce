/*
 * Drives the password prompt, the set-password dialog and the open-file window as a user would,
 * then checks their results, messages and layout. The modal windows block their caller, so a test
 * first queues its steps with whenShown and then opens the window; the steps run inside the
 * window's own event loop. Messages, beeps and progress calls are collected by the fixture and
 * compared afterwards. The open-file window isn't modal and is handled directly, with its deferred
 * deletion delivered by hand.
 */
#include "OpeningFixture.h"
#include "support/Trace.h"

#include "companyfile/CompanyPassword.h"
#include "companyfile/ui/WinOpenFile.h"
#include "companyfile/ui/WinPasswordEntry.h"
#include "companyfile/ui/WinSetCompanyPassword.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// Runs `steps` on the modal window once its event loop is running.
template <class W>
void whenShown(std::function<void(W&)> steps) {
    // Must be called before the modal window is opened: the zero timer waits until an event loop
    // runs, which here is the window's own. The steps are copied into the timer because this
    // function returns before they run. They have to finish by closing the window, or the call
    // that opened it does not return.
    QTimer::singleShot(0, [steps] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        steps(*w);
    });
}

// Sends both events synchronously, so their effect can be checked on the next line. The events
// carry a key code but no text, which suits keys such as Escape and Return but would not type a
// character.
void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
}

class CompanyFileWindowsTest : public OpeningFixture {};

TEST_F(CompanyFileWindowsTest, PasswordPromptAcceptsOnlyTheStoredPasswordIgnoringCase) {
    // The second argument is the iteration count, kept far below the 100000 that store() uses, so
    // that checking the attempts below costs less.
    const QString stored = CompanyPassword::hash(QStringLiteral("Secret"), 1000);
    // Set from inside the prompt's event loop, since the lock has to be seen while DoModal is
    // still running; after it returns, the lock must be off again.
    bool lockedWhileOpen = false;
    whenShown<WinPasswordEntry>([&](WinPasswordEntry& w) {
        lockedWhileOpen = core().ISLOCKED;
        press(&w, Qt::Key_Escape);  // does nothing
        // Each wrong entry gives one beep and one message, hence the three of each expected below.
        // "Secret " shows that a trailing space isn't trimmed, and the empty entry that a blank
        // field is refused too.
        for (const QString& wrong : {QStringLiteral("Secret "), QString(), QStringLiteral("nope")}) {
            w.TextField1()->setText(wrong);
            w.PushButton1()->click();
        }
        EXPECT_TRUE(w.isVisible());
        w.TextField1()->setText(QStringLiteral("sECRET"));
        // The key goes to the text field, not the button, because that is where the focus is while
        // typing. It also ends the prompt, so it has to be the last step.
        press(w.TextField1(), Qt::Key_Return);  // Return is OK
    });
    WinPasswordEntry prompt;
    EXPECT_TRUE(prompt.DoModal(stored));
    EXPECT_TRUE(lockedWhileOpen);
    EXPECT_FALSE(core().ISLOCKED);
    EXPECT_EQ(ui.beeps(), 3);
    EXPECT_EQ(ui.messages(), QStringList(3, QStringLiteral("You've entered an incorrect password.")));
}

TEST_F(CompanyFileWindowsTest, PasswordPromptCancelAndWindowManagerCloseAnswerFalse) {
    // The first round presses Cancel and the second closes the window, each with a fresh prompt.
    // Both must answer false, so that closing the window can't pass for a correct password.
    for (bool viaClose : {false, true}) {
        whenShown<WinPasswordEntry>([viaClose](WinPasswordEntry& w) {
            if (viaClose)
                w.close();
            else
                w.PushButton2()->click();
        });
        WinPasswordEntry prompt;
        // No entry is tried here, so the stored value "x" plays no part in the answer.
        EXPECT_FALSE(prompt.DoModal(QStringLiteral("x")));
        EXPECT_FALSE(core().ISLOCKED);
    }
}

TEST_F(CompanyFileWindowsTest, PasswordPromptLooksAsLaidOut) {
    WinPasswordEntry prompt;
    // Shown without DoModal, so no nested event loop runs and the checks can stand in the test
    // body.
    prompt.show();
    // It opens through the shared window base, which records its open step.
    EXPECT_TRUE(recordedTrace().contains(QStringLiteral("0001196")));
    // The application's menu bar sits above the laid-out content.
    const auto* bar = prompt.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->actions().isEmpty());
    // Only the content is grabbed, which keeps the menu bar's height out of the size checked
    // below.
    const QImage image = prompt.content()->grab().toImage();
    image.save(home.filePath(QStringLiteral("prompt.png")));
    // The image is measured in device pixels, so it is divided back to layout units: at a ratio of
    // 2 it is 990 by 546, which gives 495 by 273.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(495, 273));
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Enter Password"));
    EXPECT_EQ(prompt.Label1()->text(), QStringLiteral("This Tallymoor file is password protected."));
    EXPECT_EQ(prompt.Label2()->text(), QStringLiteral("Enter Password:"));
    EXPECT_EQ(prompt.TextField1()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(prompt.PushButton1()->geometry(), QRect(395, 233, 80, 20));
    EXPECT_EQ(prompt.Canvas1()->pixmap().size(), QSize(70, 70));
    EXPECT_FALSE(prompt.windowFlags() & Qt::WindowCloseButtonHint);
    // The lock picture is drawn where the layout puts it.
    EXPECT_NE(image.pixelColor(QPoint(90, 80) * image.devicePixelRatio()), image.pixelColor(QPoint(5, 5)));
    prompt.PushButton2()->click();
}

TEST_F(CompanyFileWindowsTest, SetPasswordDialog) {
    const QString file = makeCompany(QStringLiteral("S.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    // Drops whatever loading the company showed, so the messages compared below come from the
    // dialog alone.
    ui.shown.clear();
    // No password yet: the current field is off; a mismatch empties both new
    // fields; entries differing by case are accepted and the first is stored.
    whenShown<WinSetCompanyPassword>([](WinSetCompanyPassword& w) {
        EXPECT_FALSE(w.TextField1()->isEnabled());
        EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Set Company Password - ")));
        // The repeat field is left empty, so "abc" against "" is the mismatch that brings up the
        // first of the two messages.
        w.TextField2()->setText(QStringLiteral("abc"));
        w.PushButton1()->click();
        EXPECT_TRUE(w.TextField2()->text().isEmpty());
        EXPECT_TRUE(w.TextField3()->text().isEmpty());
        w.TextField2()->setText(QStringLiteral("Abc"));
        w.TextField3()->setText(QStringLiteral("aBC"));
        w.PushButton1()->click();
    });
    // Blocks until the steps queued above have closed the dialog, so the message list is complete
    // on the next line.
    WinSetCompanyPassword::SetCompanyPassword();
    EXPECT_EQ(ui.messages(),
              (QStringList{QStringLiteral("The New Password and Repeat New Password fields must match. Please try again."),
                           QStringLiteral("Your password has been successfully updated!")}));
    const QString stored = readFrom(file, QStringLiteral("SELECT PWS FROM LoginInfo")).toString();
    // The dialog was given "Abc" and "aBC"; "abc" still matches because case is ignored when the
    // hash is compared.
    EXPECT_TRUE(CompanyPassword::matches(QStringLiteral("abc"), stored));

    // With a password: a wrong current entry writes nothing and keeps the
    // new fields; Escape does nothing; Cancel closes.
    ui.shown.clear();
    whenShown<WinSetCompanyPassword>([](WinSetCompanyPassword& w) {
        EXPECT_TRUE(w.TextField1()->isEnabled());
        w.TextField1()->setText(QStringLiteral("wrong"));
        w.TextField2()->setText(QStringLiteral("n"));
        w.TextField3()->setText(QStringLiteral("n"));
        w.PushButton1()->click();
        EXPECT_EQ(w.TextField2()->text(), QStringLiteral("n"));
        press(&w, Qt::Key_Escape);
        EXPECT_TRUE(w.isVisible());
        w.PushButton2()->click();
    });
    WinSetCompanyPassword::SetCompanyPassword();
    // The single message is the one for the wrong current password; Escape and Cancel add none.
    EXPECT_EQ(ui.messages().size(), 1);
    // Comparing the stored text itself is a strict check: hashes are salted, so even storing the
    // same password again would change it.
    EXPECT_EQ(readFrom(file, QStringLiteral("SELECT PWS FROM LoginInfo")).toString(), stored);
    EXPECT_EQ(WinSetCompanyPassword::shared(), nullptr);
}

TEST_F(CompanyFileWindowsTest, OpenFileWindowListsTheDataFolder) {
    // Created on the heap without a matching delete, because the window deletes itself after it is
    // closed.
    auto* window = new WinOpenFile;
    window->show();
    EXPECT_EQ(window->LBFiles()->topLevelItemCount(), 0);  // standard edition

    core().APPSTOREBUILD = true;
    window->LoadList();
    // The folder must exist by now, since creating the files below would otherwise fail.
    EXPECT_TRUE(QFileInfo(core().DataFolderPath()).isDir());
    const QDir folder(core().DataFolderPath());
    // The names test the filter: both extensions count in upper or lower case, "c.txt" has another
    // extension, and "rudo" has no dot and so no extension. Three of the five are listed.
    for (const char* name : {"A.RUDO", "B.Tymb", "c.txt", "rudo", "Books.rudo"})
        QFile(folder.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    window->LoadList();
    QStringList names;
    for (int i = 0; i < window->LBFiles()->topLevelItemCount(); ++i)
        names << window->LBFiles()->topLevelItem(i)->text(0);
    // Sorted here so that the comparison doesn't depend on the order in which the window lists the
    // files.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("A.RUDO"), QStringLiteral("B.Tymb"), QStringLiteral("Books.rudo")}));
    auto* item = window->LBFiles()->topLevelItem(0);
    EXPECT_EQ(item->foreground(1).color(), QColor(150, 150, 150));
    EXPECT_TRUE(item->font(1).italic());

    // Open works only on a selection; reloading drops it.
    EXPECT_FALSE(window->BTNOpen()->isEnabled());
    // Called directly, past the disabled button, to show that without a selection it does nothing
    // itself; the empty log confirms that no opening step ran.
    window->TryOpen();
    EXPECT_TRUE(log.isEmpty());
    item->setSelected(true);
    EXPECT_TRUE(window->BTNOpen()->isEnabled());
    window->LoadList();
    EXPECT_TRUE(window->LBFiles()->selectedItems().isEmpty());
    EXPECT_FALSE(window->BTNOpen()->isEnabled());

    const QImage image = window->grab().toImage();
    image.save(home.filePath(QStringLiteral("openfile.png")));
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(600, 400));
    EXPECT_EQ(window->BTNNew()->text(), QStringLiteral("Create New Company"));
    EXPECT_EQ(window->BTNOther()->geometry(), QRect(197, 360, 103, 20));
    EXPECT_EQ(window->LBFiles()->headerItem()->text(1), QStringLiteral("Last Modified"));
    window->close();
    // The test body runs no event loop, so the deletion posted by close() would stay pending
    // without this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CompanyFileWindowsTest, OpenFileWindowOpensTheSelectedFileThenCloses) {
    core().APPSTOREBUILD = true;
    const QString file = makeCompany(QStringLiteral("x.rudo"));
    // QFile::copy doesn't create missing folders, so the data folder has to be made before the
    // copy.
    QDir().mkpath(core().DataFolderPath());
    const QString listed = QDir(core().DataFolderPath()).filePath(QStringLiteral("Backup.tymb"));
    ASSERT_TRUE(QFile::copy(file, listed));

    // A QPointer turns null when its object is destroyed, which is how the test sees that the
    // window has gone without touching freed memory.
    QPointer<WinOpenFile> window = WinOpenFile::showShared();
    ASSERT_EQ(window->LBFiles()->topLevelItemCount(), 1);
    window->LBFiles()->topLevelItem(0)->setSelected(true);
    window->BTNOpen()->click();
    // The order matters as well as the steps: open windows are closed first, then the accounts are
    // loaded, and the company name is updated last.
    EXPECT_EQ(log, (QStringList{QStringLiteral("closeAll keep"), QStringLiteral("loadDorivori"),
                                QStringLiteral("updateCompanyName")}));
    EXPECT_EQ(core().db().path(), listed);  // the backup itself is opened
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    // "Other..." with the dialog cancelled closes the window and keeps the company.
    window = WinOpenFile::showShared();
    window->BTNOther()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(core().db().path(), listed);
}

}  // namespace
