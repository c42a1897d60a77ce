/*
 * Opens the account editor, the account picker and the association rename window over a small
 * ledger, draws each offscreen and saves the picture. The checks are coarse: a fixed window size,
 * an image of the same size and enough different colours to rule out a blank window. The windows
 * are destroyed inside the test, while the fixture's database still exists.
 */
#include "editors/ui/WinEditAssociation.h"
#include "editors/ui/WinNewAccount.h"
#include "editors/ui/WinSelectAccountByName.h"

#include "AccountEditorFixture.h"

#include "controls/ui/SelectAllEditField.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QSet>

namespace {

class AccountWindowPicturesTest : public AccountEditorFixture {
protected:
    // The window drawn offscreen and kept as a picture; a window with its
    // controls drawn has many colours.
    static void render(QWidget* w, const QString& name) {
        w->show();
        // Lets the pending layout and paint events run before the window is grabbed.
        QCoreApplication::processEvents();
        const QImage image = w->grab().toImage();
        EXPECT_EQ(image.size(), w->size()) << name.toStdString();
        QSet<QRgb> colours;
        // Every third pixel in both directions is enough; a 585 by 625 window gives 195 times 209
        // samples.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 8) << name.toStdString();
        EXPECT_TRUE(image.save(picturePath(name))) << name.toStdString();
    }
};

TEST_F(AccountWindowPicturesTest, TheThreeWindows) {
    const qint64 parent = ledger.account({.type = AccountType::Bank, .name = "Checking", .association = "Home"});
    const qint64 child = ledger.account({.type = AccountType::Bank,
                                         .name = "Savings",
                                         .parent = parent,
                                         .startingBalance = 2500,
                                         .startDate = "2026-01-01 00:00:00",
                                         .association = "Home"});
    ledger.account({.type = AccountType::Expense, .name = "Rent"});
    commit();

    QPointer<WinNewAccount> editor = new WinNewAccount;
    editor->LoadAccountTypes();
    // loadinaccount() takes no argument, so the id has to be set before it is called.
    editor->myaccountid = int(child);
    editor->loadinaccount();
    editor->showHelp("POPSubAccountOf");
    render(editor, "WinNewAccount.png");
    EXPECT_EQ(editor->size(), QSize(585, 625));

    QPointer<WinSelectAccountByName> picker = new WinSelectAccountByName;
    // None of the accounts above has this name.
    picker->prepare("Bank Charges");
    render(picker, "WinSelectAccountByName.png");
    EXPECT_EQ(picker->size(), QSize(631, 393));

    Globals::EditAssociation("Home");
    // EditAssociation() does not hand back its window, so it is fetched here.
    QPointer<WinEditAssociation> rename = WinEditAssociation::existing();
    ASSERT_TRUE(rename);
    render(rename, "WinEditAssociation.png");
    EXPECT_EQ(rename->size(), QSize(543, 319));

    delete editor.data();
    delete picker.data();
    rename->close();
    // No event loop runs after this, so a deletion that close() has deferred is carried out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
