#include "app/ui/QtUiService.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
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
            QTimer::singleShot(0, qApp, inside_);
        }
        return false;
    }
    bool shown = false;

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
}

}  // namespace
