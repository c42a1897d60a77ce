#include "CompanySettingsFixture.h"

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
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// The setup assistant run as the program runs it, application-modal, with
// the real windows its pages open. Everything is driven through the window
// system (events on the QWindow), which is where Qt drops the input of a
// window that a modal one blocks.
class SetupAssistantOpenedWindowsTest : public CompanySettingsFixture {
protected:
    void SetUp() override {
        CompanySettingsFixture::SetUp();
        savedServices = AppServices::instance();
        savedFactories = EditorOpeners::factories();
        WinCompanySettings::installAssistant();
        PeopleWindows::install();
        WinEditHistoricalData::install();
        WinImportDelim::install();
        CompanySetupSeams::instance().ShowAddressBookImport = [] { WinImportFromAddressBook::showShared(true); };
    }
    void TearDown() override {
        closeTopLevels([this](QWidget* w) { return opened.contains(w->objectName()); });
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
        QTimer::singleShot(0, w, [this, w, steps] {
            const auto end = qScopeGuard([w] {
                w->IsFinished = true;
                w->close();
            });
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
            ASSERT_EQ(QApplication::activeModalWidget(), w);
            steps(w);
        });
        w->ShowModal();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QWidget* shownWindow(const QString& name) {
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
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    struct Case {
        const char* window;
        int section;  // the row of the section list whose page holds the button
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
            if (!c.file.isEmpty())
                ui.files << c.file;
            if (c.button) {
                QPushButton* button = w->*c.button;
                ASSERT_TRUE(button->isEnabled() && button->isVisible());
                clickThroughWindowSystem(button);
            } else {
                LocalizedWindow::bringForward(WinImportFromBrannoscope::shared());
            }
            QWidget* window = shownWindow(QString::fromLatin1(c.window));
            ASSERT_NE(window, nullptr);
            QPushButton* cancel = visibleButton(window, "Cancel");
            ASSERT_NE(cancel, nullptr);
            EXPECT_TRUE(takesPress(cancel));
            if (window->objectName() == "WinNewPerson") {
                // What a person sees: the editor over the assistant.
                QPixmap shot = w->grab();
                const QPixmap editor = window->grab();
                QPainter painter(&shot);
                painter.drawPixmap((shot.width() - editor.width()) / 2, 30, editor);
                painter.end();
                shot.save(picturePath("setup-assistant-person-editor.png"));
            }
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The assistant itself still answers.
            EXPECT_TRUE(takesPress(w->PushButton2)) << "after " << c.window;
            ++checked;
        }
    });
    EXPECT_EQ(checked, 5);
}

TEST_F(SetupAssistantOpenedWindowsTest, ReturnPressesNextWhereverTheFocusIs) {
    int sections = -1;
    runAssistant([&](WinCompanySettings* w) {
        w->ListBox8->setListIndex(3);  // "Setup Intro"
        ASSERT_TRUE(w->PushButton18->isVisible());
        QApplication::setActiveWindow(w);
        w->PushButton18->setFocus();  // "Generate Sample Data..."
        QTest::keyClick(w->windowHandle(), Qt::Key_Return);
        w->PushButton3->setFocus();  // "Leave" takes no Return either
        QTest::keyClick(w->windowHandle(), Qt::Key_Return);
        sections = w->ListBox8->ListIndex();
    });
    EXPECT_EQ(sections, 5);
    EXPECT_TRUE(ui.shown.isEmpty());
}

}  // namespace
