/*
 * Opens windows on top of the setup assistant while it runs modally, and checks that they get the
 * mouse and keys and that the assistant behind stays put. runAssistant() posts the test's steps to
 * the event queue and then blocks in ShowModal(), so the steps run inside the modal loop. The
 * steps pick a page through ListBox8, press the button that opens a window, find that window by
 * object name and send it input. A failed ASSERT leaves just the lambda it stands in, so the tests
 * keep a counter or result outside the steps and compare it after the loop has ended.
 */
#include "CompanySettingsFixture.h"

#include "app/ui/QtUiService.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LBmainwin.h"
#include "editors/ui/WinNewPerson.h"
#include "support/LedgerBuilder.h"
#include "support/ui/MessageBoxAnswerer.h"

#include "base/AppServices.h"
#include "base/EditorOpeners.h"
#include "companion/ui/WinImportFromBrannoscope.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/LocalizedWindow.h"
#include "controls/ui/alternatelistbox.h"
#include "editors/ui/PeopleWindows.h"
#include "editors/ui/WinEditHistoricalData.h"
#include "import/ui/WinImportDelim.h"
#include "import/ui/WinImportFromAddressBook.h"
#include "platform/ContactSource.h"
#include "support/Pictures.h"
#include "support/ui/TopLevels.h"
#include "support/ui/WindowSystemInput.h"
#include "support/Waits.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <optional>

namespace {

// The setup assistant run as the program runs it, application-modal, with
// the real windows its pages open. Everything is driven through the window
// system (events on the QWindow), which is where Qt drops the input of a
// window that a modal one blocks.
class SetupAssistantOpenedWindowsTest : public CompanySettingsFixture {
protected:
    void SetUp() override {
        CompanySettingsFixture::SetUp();
        // Both tables are copied before the install calls below, so TearDown() can put back what
        // was there whichever entries those calls change.
        savedServices = AppServices::instance();
        savedFactories = EditorOpeners::factories();
        WinCompanySettings::installAssistant();
        PeopleWindows::install();
        WinEditHistoricalData::install();
        WinImportDelim::install();
        CompanySetupSeams::instance().ShowAddressBookImport = [] { WinImportFromAddressBook::showShared(true); };
    }
    void TearDown() override {
        // Closes by object name, so a test that opens a further kind of window has to add its name
        // to `opened`, or the window is not closed here.
        closeTopLevels([this](QWidget* w) { return opened.contains(w->objectName()); });
        // Carries out pending deleteLater() calls now, so that a window waiting for its deletion
        // does not outlive the base fixture's TearDown() on the next line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CompanySettingsFixture::TearDown();
        AppServices::instance() = savedServices;
        EditorOpeners::factories() = savedFactories;
        CompanySetupSeams::instance().reset();
        AppCore::instance().opening.showCompanySettingsModal = nullptr;
        QuitGuard::set({});
        Platform::setContactSourceFactory({});
    }

    // Runs the assistant modally; `steps` runs inside its event loop, and
    // the assistant ends afterwards whatever the steps did.
    void runAssistant(const std::function<void(WinCompanySettings*)>& steps) {
        WinCompanySettings* w = WinCompanySettings::instance();
        w->IsCreation = true;
        // A zero timer fires once an event loop runs, which here is the one ShowModal() starts
        // below. Passing `w` as context drops the call if the assistant is destroyed first.
        QTimer::singleShot(0, w, [this, w, steps] {
            // An ASSERT that fails in the steps returns from the lambda early; without the guard
            // the assistant would stay open and ShowModal() would not return.
            const auto end = qScopeGuard([w] {
                w->IsFinished = true;
                w->close();
            });
            // Input is sent to the native window, so the steps wait until it is on screen.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
            ASSERT_EQ(QApplication::activeModalWidget(), w);
            steps(w);
        });
        w->ShowModal();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QWidget* shownWindow(const QString& name) {
        // Hidden windows are passed over, so an instance that was closed but still exists does not
        // count as opened. Null when none is showing.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }
    static QPushButton* visibleButton(QWidget* window, const QString& caption) {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == caption && b->isVisible())
                return b;
        return nullptr;
    }

    AppServices savedServices;
    EditorOpeners::Factories savedFactories;
    QStringList opened{"WinNewPerson", "WinEditHistoricalData", "WinImportDelim", "WinImportFromAddressBook",
                       "WinImportFromBrannoscope"};
};

TEST_F(SetupAssistantOpenedWindowsTest, WindowsOpenedFromTheAssistantTakeInput) {
    QTemporaryDir dir;
    const QString people = dir.filePath("people.csv");
    const QString book = dir.filePath("book.vcf");
    for (const auto& [path, text] : {std::pair{people, "Ann,Lee\n"},
                                     std::pair{book, "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann;;;\nFN:Ann Lee\nEND:VCARD\n"}}) {
        // The file is closed at the end of each pass, which flushes the text before an import
        // reads it by path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    struct Case {
        const char* window;
        int section;  // the row of the section list whose page holds the button
        // A pointer to member, since the assistant does not exist yet when the table is built; it
        // is applied to `w` inside the steps. Null means that no button opens the window and the
        // steps bring it up themselves.
        QPushButton* WinCompanySettings::*button;
        QString file;  // what the file dialog answers
    };
    const Case cases[] = {
        {"WinNewPerson", 5, &WinCompanySettings::PushButton8, {}},
        {"WinImportFromAddressBook", 5, &WinCompanySettings::PushButton9, book},
        {"WinImportDelim", 5, &WinCompanySettings::PushButton7, people},
        {"WinEditHistoricalData", 6, &WinCompanySettings::PushButton11, {}},
        {"WinImportFromBrannoscope", 4, nullptr, {}},  // opened when the companion answers
    };
    int checked = 0;
    runAssistant([&](WinCompanySettings* w) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.window);
            w->ListBox8->setListIndex(c.section);
            // Queued before the click, because the file dialog is answered during it. Cases
            // without a file queue nothing, so that no answer is left over for a later dialog.
            if (!c.file.isEmpty())
                ui.files << c.file;
            if (c.button) {
                QPushButton* button = w->*c.button;
                ASSERT_TRUE(button->isEnabled() && button->isVisible());
                clickThroughWindowSystem(button);
            } else {
                LocalizedWindow::bringForward(WinImportFromBrannoscope::shared());
            }
            // Looked up straight after the click with no wait, so the window has to be up by the
            // time the click has been handled.
            QWidget* window = shownWindow(QString::fromLatin1(c.window));
            ASSERT_NE(window, nullptr);
            QPushButton* cancel = visibleButton(window, "Cancel");
            ASSERT_NE(cancel, nullptr);
            // Qt drops presses aimed at a window that a modal one blocks, so a Cancel button that
            // reacts shows that the new window is not shut out by the assistant.
            EXPECT_TRUE(takesPress(cancel));
            if (window->objectName() == "WinNewPerson") {
                // What a person sees: the editor over the assistant.
                QPixmap shot = w->grab();
                const QPixmap editor = window->grab();
                QPainter painter(&shot);
                // Centres the editor across the assistant, 30 pixels from the top: an 800 wide
                // assistant and a 500 wide editor give x = 150.
                painter.drawPixmap((shot.width() - editor.width()) / 2, 30, editor);
                // Painting on the pixmap has to end before it is saved.
                painter.end();
                shot.save(picturePath("setup-assistant-person-editor.png"));
            }
            window->close();
            // The closed window has to be gone before the assistant is tried, and before the next
            // case opens another.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The assistant itself still answers.
            EXPECT_TRUE(takesPress(w->PushButton2)) << "after " << c.window;
            ++checked;
        }
    });
    // One for each row of the table; fewer means that an ASSERT ended the steps early.
    EXPECT_EQ(checked, 5);
}

// A value refused in a window opened over the assistant, told in a real
// message box answered by Return, Escape or a click: the window the user
// was working in keeps the keys, and the value typed at once through the
// window system replaces the refused one in its field. No key reaches the
// assistant behind: a space there pressed "Create New Person..." again, a
// Return its Next.
TEST_F(SetupAssistantOpenedWindowsTest, ARefusalInAWindowOverTheAssistantKeepsTheKeysInThatWindow) {
    LedgerBuilder ledger;
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
    // A start in January 2005 makes "January 2005" the first row of the history list, and "2005-1"
    // the date stored for it.
    Globals::SaveCompanySetting("HistoricalDataStartYear", 2005);
    Globals::SaveCompanySetting("HistoricalDataStartMonth", 1);
    db().commit();
    QtUiService real;
    Ui::install(&real);
    // Declared after `real`, so it is destroyed first: the scripted service is installed again
    // before the real one goes out of scope.
    const auto scripted = qScopeGuard([this] { Ui::install(&ui); });

    const auto typeNow = [](const QString& text) {
        // What the window system had queued before the keys (the activation
        // a closed message box gives back) comes first, as it does for a user.
        QCoreApplication::processEvents();
        EXPECT_TRUE(typeThroughWindowSystem(text)) << "no window has the keys";
    };
    const auto pressNow = [](Qt::Key key) {
        QCoreApplication::processEvents();
        // The key goes to whichever window holds the focus and not to a named one, so a focus that
        // fell back to the assistant would show up as a wrong result.
        QWindow* window = QGuiApplication::focusWindow();
        ASSERT_NE(window, nullptr) << "no window has the keys";
        QTest::keyClick(window, key);
    };
    struct Case {
        const char* window;
        int section;
        QPushButton* WinCompanySettings::*button;
        // Reaches the refusal in the window opened, the message answered
        // by `boxes`; then types the corrected value at once and checks it.
        std::function<void(QWidget*)> refuse;
        std::function<void(QWidget*)> correct;
    };
    const Case cases[] = {
        {"WinNewPerson", 5, &WinCompanySettings::PushButton8,
         [](QWidget* window) { clickThroughWindowSystem(static_cast<WinNewPerson*>(window)->PushButton1); },
         [&](QWidget* window) {
             // Pressing PushButton1 on the empty editor was refused. The name typed now, without a
             // click into the field, has to land in CombCompany, and the second press then saves
             // it.
             auto* person = static_cast<WinNewPerson*>(window);
             typeNow(QStringLiteral("Acme Supplies"));
             EXPECT_EQ(person->CombCompany->currentText(), QStringLiteral("Acme Supplies"));
             clickThroughWindowSystem(person->PushButton1);
             QCoreApplication::processEvents();
             // group_concat joins the names of all rows with commas, so a person saved twice would
             // read "Acme Supplies,Acme Supplies" and fail the comparison.
             EXPECT_EQ(db().scalar(QStringLiteral("SELECT group_concat(Company) FROM People")).toString(),
                       QStringLiteral("Acme Supplies"));
             // The same case runs once per way of answering on the same database, so its row has
             // to go before the next pass.
             db().execute(QStringLiteral("DELETE FROM People"));
             db().commit();
         }},
        {"WinEditHistoricalData", 6, &WinCompanySettings::PushButton11,
         [sales](QWidget* window) {
             auto* history = static_cast<WinEditHistoricalData*>(window);
             const auto click = [history](LocalizedListBox* list, int row, int column) {
                 // visualRect() is in the coordinates of the list's viewport, while the event is
                 // sent to the window, hence the mapping of the cell's centre.
                 const QRect cell = list->visualRect(list->rows().index(row, column));
                 QTest::mouseClick(history->windowHandle(), Qt::LeftButton, {},
                                   list->viewport()->mapTo(history, cell.center()));
             };
             // The account is found by the ID in its cell tag, so its position in the list does
             // not matter; -1 stays when it is not listed, and the ASSERT stops there.
             int account = -1;
             for (int row = 0; row < history->ListDorivori->ListCount(); ++row)
                 if (history->ListDorivori->CellTag(row, 0).toLongLong() == sales)
                     account = row;
             ASSERT_GE(account, 0);
             click(history->ListDorivori, account, 0);
             ASSERT_EQ(history->ListBox2->Cell(0, 0), "January 2005");
             click(history->ListBox2, 0, 1);
             ASSERT_NE(history->ListBox2->cellEditor(), nullptr);
             // Text that is no amount: Return tries to store it and brings up the message.
             ASSERT_TRUE(typeThroughWindowSystem(QStringLiteral("12abc")));
             QTest::keyClick(history->windowHandle(), Qt::Key_Return);
         },
         [&](QWidget* window) {
             auto* history = static_cast<WinEditHistoricalData*>(window);
             typeNow(QStringLiteral("25"));
             ASSERT_NE(history->ListBox2->cellEditor(), nullptr);
             // Exactly "25" shows that the refused text was replaced; had the typing been
             // appended, the field would read "12abc25".
             EXPECT_EQ(history->ListBox2->cellEditor()->text(), QStringLiteral("25"));
             pressNow(Qt::Key_Return);
             clickThroughWindowSystem(history->PushButton1);
             QCoreApplication::processEvents();
             // Joins date and amount as text. SQLite writes a real number with its decimal part,
             // so 25 reads back as "25.0".
             EXPECT_EQ(db().scalar(QStringLiteral("SELECT group_concat(DateInfo || '|' || Amount) FROM HistoricalData"))
                           .toString(),
                       QStringLiteral("2005-1|25.0"));
             db().execute(QStringLiteral("DELETE FROM HistoricalData"));
             db().commit();
         }},
    };
    const struct {
        const char* name;
        std::optional<Qt::Key> key;  // none: OK clicked
    } answers[] = {{"Return", Qt::Key_Return}, {"Escape", Qt::Key_Escape}, {"a click on OK", std::nullopt}};
    int walked = 0;
    runAssistant([&](WinCompanySettings* w) {
        for (const Case& c : cases) {
            for (const auto& answer : answers) {
                SCOPED_TRACE(std::string(c.window) + ", answered by " + answer.name);
                w->ListBox8->setListIndex(c.section);
                clickThroughWindowSystem(w->*c.button);
                QWidget* window = shownWindow(QString::fromLatin1(c.window));
                ASSERT_NE(window, nullptr);
                // Keys follow the active window, so the refusal is not provoked until the opened
                // window has become active.
                ASSERT_TRUE(QTest::qWaitForWindowActive(window, kWorkDeadlineMs));
                // A new answerer for each pass, so `seen` counts the messages of this pass alone.
                MessageBoxAnswerer boxes;
                if (answer.key)
                    boxes.keys << *answer.key;
                c.refuse(window);
                // Exactly one message must have come up, and the same count after the correction
                // shows that the corrected value was accepted without another.
                ASSERT_EQ(boxes.seen.size(), 1);
                c.correct(window);
                EXPECT_EQ(boxes.seen.size(), 1) << "told again: " << boxes.seen.join(" | ").toStdString();
                // A Return that slipped through to the assistant would press its Next and change
                // the selected row.
                EXPECT_EQ(w->ListBox8->ListIndex(), c.section) << "the assistant moved on";
                int windows = 0;
                // Each match adds 1, so 2 would mean that a stray space pressed the opening button
                // again. None is fine too, as saving may have closed the window.
                for (QWidget* top : QApplication::topLevelWidgets())
                    windows += top->objectName() == QLatin1String(c.window) && top->isVisible();
                EXPECT_LE(windows, 1) << "the assistant opened another";
                // Closes what is still open, so the next pass finds its own window by name and not
                // this one.
                closeTopLevels([&c](QWidget* top) { return top->objectName() == QLatin1String(c.window); });
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ++walked;
            }
        }
    });
    // Two windows times three ways of answering.
    EXPECT_EQ(walked, 6);
}

TEST_F(SetupAssistantOpenedWindowsTest, ReturnPressesNextWhereverTheFocusIs) {
    // Starts at -1, so steps that stop early cannot pass for a row; it is read inside the steps,
    // before the assistant is ended.
    int sections = -1;
    runAssistant([&](WinCompanySettings* w) {
        w->ListBox8->setListIndex(3);  // "Setup Intro"
        ASSERT_TRUE(w->PushButton18->isVisible());
        QApplication::setActiveWindow(w);
        w->PushButton18->setFocus();  // "Generate Sample Data..."
        // Two Returns lead from row 3 to 4 to 5. Had the focused button taken one instead, the row
        // would fall short of 5, and `ui.shown` is checked for anything put to the user.
        QTest::keyClick(w->windowHandle(), Qt::Key_Return);
        w->PushButton3->setFocus();  // "Leave" takes no Return either
        QTest::keyClick(w->windowHandle(), Qt::Key_Return);
        sections = w->ListBox8->ListIndex();
    });
    EXPECT_EQ(sections, 5);
    EXPECT_TRUE(ui.shown.isEmpty());
}

}  // namespace
