/*
 * Plays the user for code that talks to the Ui seam: each dialog call is appended to shown, then
 * answered from the matching queue, or as cancelled when that queue is empty. Progress calls keep
 * flags instead, which progressCancelled() combines with the test's pressCancel. Several calls run
 * the event loop before they return, so timers and queued calls may re-enter this object and
 * change its queues.
 */
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

ScriptedUi::ScriptedUi() { Ui::install(this); }

ScriptedUi::~ScriptedUi() { Ui::install(nullptr); }

void ScriptedUi::message(const QString& text, const QString& explanation) {
    const Ui::KeysKept kept;
    shown.append({QStringLiteral("message"), text, explanation, {}, {}});
    if (modalLoops)
        QCoreApplication::processEvents();
}

int ScriptedUi::ask(const QString& text, const QString& explanation, const QStringList& buttons, int,
                    int cancelIndex) {
    const Ui::KeysKept kept;
    // Recorded before the hook runs, because the hook is handed this last entry.
    shown.append({QStringLiteral("ask"), text, explanation, buttons, {}});
    if (whenAsked)
        whenAsked(shown.last());
    // Events run before the queue is read, so an answer queued by a timer firing here still
    // counts, and a nested question takes its answer first.
    if (modalLoops)
        QCoreApplication::processEvents();
    if (answers.isEmpty()) return cancelIndex;
    const Answer answer = answers.dequeue();
    // An index is returned as it stands, without a check against the buttons.
    if (!answer.byCaption) return answer.index;
    // The caption must match exactly: with the buttons "Cancel" and "Delete", the answer "Delete"
    // gives 1.
    const int index = int(buttons.indexOf(answer.caption));
    if (index < 0) {
        ADD_FAILURE() << "the scripted answer \"" << answer.caption.toStdString()
                      << "\" is no button of the question \"" << text.toStdString() << "\"; its buttons: \""
                      << buttons.join(QStringLiteral("\", \"")).toStdString() << "\"";
        // ADD_FAILURE does not stop the test, so the caller still needs a result. The unmatched
        // answer is already used up.
        return cancelIndex;
    }
    return index;
}

void ScriptedUi::beep() { shown.append({QStringLiteral("beep"), {}, {}, {}, {}}); }

QString ScriptedUi::chooseOpenFile(const QString& caption, const QString&, const QString& typeName,
                                   const QStringList&) {
    shown.append({QStringLiteral("open"), caption, {}, {}, typeName});
    // Open and save dialogs draw from one queue, so files must be queued in the order the dialogs
    // appear.
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedUi::chooseSaveFile(const QString& caption, const QString&, const QString& proposedName,
                                   const QString& typeName, const QStringList&, bool) {
    // The proposed name is kept in the explanation field.
    shown.append({QStringLiteral("save"), caption, proposedName, {}, typeName});
    return files.isEmpty() ? QString() : files.dequeue();
}

void ScriptedUi::showProgress(const QString& caption, const QString& label) {
    shown.append({QStringLiteral("progress"), caption, label, {}, {}});
    ++progressShown;
    progressVisible = true;
    progressCancellable = false;
}

// Hiding adds no entry to shown, and it makes progressCancelled() answer false from here on.
void ScriptedUi::hideProgress() { progressVisible = false; }

void ScriptedUi::showCancellableProgress(const QString& caption, const QString& label) {
    showProgress(caption, label);
    // Must follow showProgress(), which resets the flag to false.
    progressCancellable = true;
}

bool ScriptedUi::progressCancelled() {
    // Counts every look, including those made while no window is up.
    ++cancelLooks;
    return progressVisible && progressCancellable && pressCancel;
}

void ScriptedUi::progressStep(const QString& label) {
    shown.append({QStringLiteral("progress step"), {}, label, {}, {}});
    // Lets queued events run between steps, so one of them can set pressCancel in the middle of
    // the work.
    QCoreApplication::processEvents();
}

void ScriptedUi::progressMoved(qint64 done, qint64 total) {
    progressMoves.append({done, total});
    QCoreApplication::processEvents();
}

QColor ScriptedUi::chooseColor(const QColor& initial, const QString& prompt) {
    shown.append({QStringLiteral("color"), prompt, {}, {}, {}});
    initialColors << initial;
    // An invalid colour stands for a cancelled picker.
    return colors.isEmpty() ? QColor() : colors.dequeue();
}

QString ScriptedUi::chooseFolder(const QString& caption, const QString&) {
    shown.append({QStringLiteral("folder"), caption, {}, {}, {}});
    return folders.isEmpty() ? QString() : folders.dequeue();
}

QStringList ScriptedUi::messages() const {
    QStringList out;
    for (const auto& s : shown)
        if (s.kind == QLatin1String("message"))
            out << s.text;
    return out;
}

int ScriptedUi::beeps() const {
    int n = 0;
    // The comparison adds 1 for a beep and 0 for anything else.
    for (const auto& s : shown)
        n += s.kind == QLatin1String("beep");
    return n;
}
