#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

// Fixtures free the windows a test left up through these. Closing or
// deleting one window may free others with it (a window takes the ones it
// opened), so each window is held by a guard taken before any is touched,
// and one already freed is passed over rather than read.
inline QList<QPointer<QWidget>> topLevelsNow() {
    QList<QPointer<QWidget>> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        out << w;
    return out;
}

// Closes the top-level windows `which` picks.
template <typename Which>
void closeTopLevels(Which which) {
    for (const QPointer<QWidget>& w : topLevelsNow())
        if (w && which(w.data()))
            w->close();
}

// Deletes the top-level windows `which` picks.
template <typename Which>
void deleteTopLevels(Which which) {
    for (const QPointer<QWidget>& w : topLevelsNow())
        if (w && which(w.data()))
            delete w.data();
}
