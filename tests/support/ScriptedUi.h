#pragma once

#include "base/UiService.h"

#include <QColor>
#include <QQueue>
#include <QStringList>

#include <functional>

// The UI seam for tests: records every message and question, and answers
// from queues filled by the test. An unscripted question answers cancel.
//
//     ui.answers << QStringLiteral("Delete");  // the button with that caption
//     ui.answers << 1;                         // the second button
class ScriptedUi : public UiService {
public:
    // A queued answer to ask(): a button's index, or its caption. A caption
    // the question does not offer fails the test and answers cancel.
    struct Answer {
        Answer(int index) : index(index) {}
        Answer(const QString& caption) : byCaption(true), caption(caption) {}
        Answer(const char* caption) : Answer(QString::fromUtf8(caption)) {}
        int index = -1;
        bool byCaption = false;
        QString caption;
    };

    struct Shown {
        QString kind;  // "message", "ask", "beep", "open", "save", "progress", "progress step", "color", "folder"
        QString text;
        QString explanation;
        QStringList buttons;
        QString typeName;  // the file type a file dialog offers
    };

    ScriptedUi();   // installs itself as the seam
    ~ScriptedUi() override;  // restores the default seam

    void message(const QString& text, const QString& explanation) override;
    int ask(const QString& text, const QString& explanation, const QStringList& buttons, int defaultIndex,
            int cancelIndex) override;
    void beep() override;
    QString chooseOpenFile(const QString& caption, const QString& folder, const QString& typeName,
                           const QStringList& extensions) override;
    QString chooseSaveFile(const QString& caption, const QString& folder, const QString& proposedName,
                           const QString& typeName, const QStringList& extensions,
                           bool askToReplace = true) override;
    void showProgress(const QString& caption, const QString& label) override;
    void hideProgress() override;
    void showCancellableProgress(const QString& caption, const QString& label) override;
    bool progressCancelled() override;
    // Recorded, and the event loop runs, as the real window takes its
    // events after each slice of work.
    void progressMoved(qint64 done, qint64 total) override;
    void progressCancelTakenAway() override { progressCancellable = false; }
    // Listed among what was shown, as kind "progress step": the label the
    // window went on to, in the same window.
    void progressStep(const QString& label) override;
    QColor chooseColor(const QColor& initial, const QString& prompt) override;
    QString chooseFolder(const QString& caption, const QString& folder) override;
    QPagedPaintDevice* choosePrinter() override { return printer; }

    QQueue<Answer> answers;    // for ask()
    QQueue<QString> files;     // for chooseOpenFile() and chooseSaveFile()
    QQueue<QColor> colors;     // for chooseColor(); none left, or an invalid one, cancels
    QQueue<QString> folders;   // for chooseFolder(); none left, or an empty one, cancels
    QPagedPaintDevice* printer = nullptr;  // for choosePrinter(), not owned; none cancels
    QList<QColor> initialColors;  // the colour each picker opened on
    QList<Shown> shown;
    int progressShown = 0;
    bool progressVisible = false;
    bool progressCancellable = false;  // the shown window has Cancel
    bool pressCancel = false;          // Cancel is pressed on a cancellable window
    int cancelLooks = 0;               // the work's looks at Cancel
    QList<std::pair<qint64, qint64>> progressMoves;  // done and total, as told
    // message() and ask() let the event loop run while they are up, as a
    // real dialog's own loop does: timers and queued calls fire under them.
    bool modalLoops = false;
    // Runs as a question opens, before it is answered: the test looks at
    // what the screen shows under it.
    std::function<void(const Shown& asked)> whenAsked;

    QStringList messages() const;  // the texts of message() calls, in order
    int beeps() const;
};
