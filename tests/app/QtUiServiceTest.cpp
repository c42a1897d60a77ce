#include "app/ui/QtUiService.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QAbstractButton>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs `inside` from the event loop of the next dialog shown.
class InsideNextDialog : public QObject {
public:
    explicit InsideNextDialog(std::function<void()> inside) : inside_(std::move(inside)) {
        qApp->installEventFilter(this);
    }
    ~InsideNextDialog() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (qobject_cast<QDialog*>(watched) && event->type() == QEvent::Show) {
            qApp->removeEventFilter(this);
            shown = true;
            dialog = static_cast<QDialog*>(watched);
            QTimer::singleShot(0, qApp, inside_);
        }
        return false;
    }
    bool shown = false;
    QPointer<QDialog> dialog;

private:
    std::function<void()> inside_;
};

// The program's own message boxes and dialogs open over the window in front.
// That window may be deleted while one is up (a close queued before it, a
// timer): the box goes with it, answers as though dismissed, and nothing is
// freed twice.
TEST(QtUiServiceTest, TheWindowInFrontGoesWhileADialogOverItIsUp) {
    QtUiService dialogs;
    const struct {
        const char* name;
        std::function<bool()> run;  // true when the answer is "cancelled"
    } cases[] = {
        {"message", [&] { dialogs.message(QStringLiteral("Told"), QStringLiteral("More")); return true; }},
        {"question",
         [&] {
             return dialogs.ask(QStringLiteral("Sure?"), {}, {QStringLiteral("Delete"), QStringLiteral("Cancel")}, 0,
                                1) == 1;
         }},
        {"open file", [&] { return dialogs.chooseOpenFile({}, QDir::tempPath(), {}, {}).isEmpty(); }},
        {"save file", [&] { return dialogs.chooseSaveFile({}, QDir::tempPath(), QStringLiteral("a.txt"), {}, {}).isEmpty(); }},
        {"folder", [&] { return dialogs.chooseFolder({}, QDir::tempPath()).isEmpty(); }},
        {"colour", [&] { return !dialogs.chooseColor(Qt::red, QStringLiteral("Pick")).isValid(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> front = new QWidget;
        front->resize(300, 200);
        front->show();
        QApplication::setActiveWindow(front);
        ASSERT_EQ(QApplication::activeWindow(), front.data());
        InsideNextDialog inside([&] {
            delete front.data();
            // Whatever is still up is dismissed as a user would.
            QTimer::singleShot(0, qApp, [] {
                if (QWidget* still = QApplication::activeModalWidget())
                    QTest::keyClick(still, Qt::Key_Escape);
            });
        });
        EXPECT_TRUE(c.run());
        EXPECT_TRUE(inside.shown);
        EXPECT_FALSE(front);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        delete front.data();
    }
    // The dialogs that went with their windows are freed now, not in the
    // next test's event loop, where they would still be shown and hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A question or message too long for the screen: its frame and its buttons
// are on the screen, its text is shortened in its middle, and the whole of it
// is under Show Details.
TEST(QtUiServiceTest, AVeryLongQuestionFitsTheScreenWithItsButtons) {
    QtUiService dialogs;
    QString words;
    for (int i = 0; words.size() < 10000; ++i)
        words += QStringLiteral("payee%1 ").arg(i);
    const struct {
        const char* name;
        QString subject;
    } cases[] = {{"words", words.trimmed()},
                 {"one word", QString(10000, QLatin1Char('x'))},
                 {"lines", QString(QStringLiteral("line\r")).repeated(400)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString question = QStringLiteral("The Payee named \"") + c.subject + QStringLiteral("\" does not exist?");
        const QString explanation = QStringLiteral("Would you like to set up this person now?");
        bool looked = false;
        InsideNextDialog* watching = nullptr;
        InsideNextDialog inside([&] {
            auto* box = qobject_cast<QMessageBox*>(watching->dialog.data());
            ASSERT_NE(box, nullptr);
            looked = true;
            const QRect screen = box->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(box->frameGeometry()))
                << box->frameGeometry().x() << "," << box->frameGeometry().y() << " "
                << box->frameGeometry().width() << "x" << box->frameGeometry().height() << " on a screen "
                << screen.width() << "x" << screen.height();
            const QList<QAbstractButton*> buttons = box->buttons();
            EXPECT_GE(buttons.size(), 2);
            for (QAbstractButton* button : buttons) {
                const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
                EXPECT_TRUE(screen.contains(at)) << button->text().toStdString();
                EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
            }
            // The question's start and end stay in sight; the whole text is
            // in the details.
            EXPECT_TRUE(box->text().startsWith(QStringLiteral("The Payee named \"")));
            EXPECT_TRUE(box->text().endsWith(QStringLiteral("\" does not exist?")));
            EXPECT_EQ(box->informativeText(), explanation);
            EXPECT_TRUE(box->detailedText().contains(QString(question).replace(QLatin1Char('\r'), QLatin1Char('\n'))));
            EXPECT_TRUE(box->detailedText().contains(explanation));
            for (QAbstractButton* button : buttons)
                if (button->text() == QStringLiteral("Cancel"))
                    button->click();
        });
        watching = &inside;
        EXPECT_EQ(dialogs.ask(question, explanation, {QStringLiteral("Quick Add"), QStringLiteral("Cancel")}, 0, 1), 1);
        EXPECT_TRUE(looked);
    }

    // A short message is left whole, with no details.
    InsideNextDialog* watching = nullptr;
    InsideNextDialog inside([&] {
        auto* box = qobject_cast<QMessageBox*>(watching->dialog.data());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Saved."));
        EXPECT_TRUE(box->detailedText().isEmpty());
        box->accept();
    });
    watching = &inside;
    dialogs.message(QStringLiteral("Saved."), {});
}

}  // namespace
