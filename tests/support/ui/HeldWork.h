#pragma once

#include "controls/ui/ProgressWheel.h"
#include "settings/ui/WinProcessYears.h"
#include "support/AsideGate.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// What a user sees of long work held in flight: the waiting window up, its
// wheel turning by the clock while the held slice counts nothing, and a
// click on its Cancel. Watched from the turns of the event loop the work
// itself takes, so nothing here takes an event the work does not.
struct HeldWork {
    int firstStep = -1;
    bool turned = false;
    bool clicked = false;

    // Starts watching once the gate holds; opens the gate after the click,
    // or when the window never comes or never turns.
    void watch(AsideGate& gate) {
        auto* poll = new QTimer(QCoreApplication::instance());
        auto* since = new QElapsedTimer;
        since->start();
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, since, &gate] {
            const WinProcessYears* w = WinProcessYears::existing();
            if (w && w->isVisible() && w->CancelButton->isVisible()) {
                const int step = w->ProgressWheel1->step();
                if (firstStep < 0) {
                    firstStep = step;
                } else if (step != firstStep) {
                    turned = true;
                    QTest::mouseClick(w->CancelButton, Qt::LeftButton);
                    clicked = true;
                }
            }
            if (!clicked && !since->hasExpired(kWorkDeadlineMs))
                return;
            poll->stop();
            poll->deleteLater();
            delete since;
            gate.open();
        });
        poll->start();
    }
};
