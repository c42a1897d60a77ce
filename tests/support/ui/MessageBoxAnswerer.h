#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

// Answers the program's real message boxes as a person does: from inside
// each box's own event loop, once the box has been up for a few turns of
// that loop (whatever was queued before it shows has run by then), it clicks
// the button captioned next in `captions`, or OK when none is left. Every
// box's text is kept, in order, with its informative text after a blank line.
class MessageBoxAnswerer : public QObject {
public:
    explicit MessageBoxAnswerer(QStringList captions = {}) : captions_(std::move(captions)) {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start();
    }

    QStringList seen;
    // Keys that answer the next boxes instead, one box each, pressed through
    // the window system on the box's window as a person's keyboard does.
    QList<Qt::Key> keys;

private:
    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            looks_ = 0;
            return;
        }
        if (++looks_ < kTurnsUp)
            return;
        looks_ = 0;
        seen << box->text() + (box->informativeText().isEmpty() ? QString() : "\n\n" + box->informativeText());
        if (!keys.isEmpty()) {
            QTest::keyClick(box->windowHandle(), keys.takeFirst());
            return;
        }
        const QString wanted = captions_.isEmpty() ? QStringLiteral("OK") : captions_.takeFirst();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == wanted) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << wanted.toStdString() << " on " << box->text().toStdString();
        box->reject();
    }

    static constexpr int kTurnsUp = 5;
    QStringList captions_;
    QTimer timer_;
    int looks_ = 0;
};
