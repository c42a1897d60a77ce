#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPagedPaintDevice;

// What core code may ask of the person at the screen. The application answers
// with real dialogs; tests with a scripted fake. Callers pass texts that have
// already been through the text lookup where the program looks them up.
class UiService {
public:
    virtual ~UiService() = default;

    // A plain message box with one OK button.
    virtual void message(const QString& text, const QString& explanation = {}) = 0;

    // A message with buttons captioned for the choice; returns the index of
    // the button pressed (a window-manager close counts as cancelIndex).
    virtual int ask(const QString& text, const QString& explanation, const QStringList& buttons,
                    int defaultIndex = 0, int cancelIndex = -1) = 0;

    virtual void beep() = 0;

    // File choices; an empty result means the user cancelled. An empty
    // caption leaves the dialog's own title. typeName describes the files the
    // extensions stand for ("Tallymoor Data" shows as "Tallymoor Data (*.rudo)");
    // no extensions means no filter. A save choice never names one of the
    // open company's files: the dialog refuses it and stays open. It asks
    // whether to replace an existing file unless the caller asks later itself.
    virtual QString chooseOpenFile(const QString& caption, const QString& folder, const QString& typeName,
                                   const QStringList& extensions) = 0;
    virtual QString chooseSaveFile(const QString& caption, const QString& folder, const QString& proposedName,
                                   const QString& typeName, const QStringList& extensions,
                                   bool askToReplace = true) = 0;

    // A small progress window for long work done on the main thread; the
    // caller shows it, works, and hides it. Events are processed on show.
    virtual void showProgress(const QString& caption, const QString& label) = 0;
    virtual void hideProgress() = 0;
    // The same window with a Cancel button, for work the user may stop. The
    // work asks progressCancelled() now and then: the window takes its
    // events there, and the answer is whether Cancel was pressed since the
    // window showed. The defaults show the plain window and never cancel.
    virtual void showCancellableProgress(const QString& caption, const QString& label) {
        showProgress(caption, label);
    }
    virtual bool progressCancelled() { return false; }
    // From here on the work can no longer be stopped: the window shown with
    // Cancel keeps going without it.
    virtual void progressCancelTakenAway() {}
    // Work done in slices on the main thread tells how far it has come
    // after each slice: the window shows it, and takes its events as
    // progressCancelled() does, so it moves and answers between slices.
    virtual void progressMoved(qint64 done, qint64 total) {
        Q_UNUSED(done);
        Q_UNUSED(total);
    }
    // The window shown goes on to another step of the same work (see
    // Ui::Waiting): it shows the step's label and waits, busy, for the
    // step's own figures, and neither goes nor comes back.
    virtual void progressStep(const QString& label) { Q_UNUSED(label); }

    // The system colour picker, opened on `initial` with a prompt; an
    // invalid colour means the user cancelled. The default answers cancel.
    virtual QColor chooseColor(const QColor& initial, const QString& prompt);
    // The system folder chooser; an empty result means the user cancelled.
    // The default answers cancel.
    virtual QString chooseFolder(const QString& caption, const QString& folder);
    // The print dialog for the shared page setup, with no parent window. The
    // device to print on (kept by the seam), or null when the user cancelled;
    // a seam without printers answers cancel.
    virtual QPagedPaintDevice* choosePrinter() { return nullptr; }
};

// The seam in use for this run. Never null: until the application installs
// its own, a silent default answers (messages go to the log, questions
// answer cancel).
namespace Ui {
UiService& service();
void install(UiService* service);  // not owned; nullptr restores the default

// One waiting window over work done in steps (an opening's one-time steps,
// a removal): the outermost scope shows it and hides it as it ends; a step
// that begins inside shows its label in that same window. A user sees one
// window from the first step to the last, never one that goes and comes
// back between them.
class Waiting {
public:
    enum class Cancel { NotOffered, Offered };
    explicit Waiting(const QString& label, Cancel cancel = Cancel::NotOffered, const QString& caption = {});
    ~Waiting();
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
    // A scope is up: work that would show a window of its own shows a step
    // in this one.
    static bool up();
    // The window goes on to another step, or another count, of this work.
    void step(const QString& label);

private:
    bool outermost_;
};

// The waiting window over work run on a thread of its own
// (db::Database::runAside) or in bounded passes: shown once the work has
// gone on for a moment, so work that ends within one shows none and takes
// no events; under a Waiting already up, a step of it from the work's
// first turn.
class WaitingAfterAMoment {
public:
    static constexpr qint64 kMomentMs = 100;
    explicit WaitingAfterAMoment(QString label, Waiting::Cancel cancel = Waiting::Cancel::NotOffered,
                                 QString caption = {});
    ~WaitingAfterAMoment();
    WaitingAfterAMoment(const WaitingAfterAMoment&) = delete;
    WaitingAfterAMoment& operator=(const WaitingAfterAMoment&) = delete;
    // Shows it now, whatever the time.
    void show();
    bool shown() const;
    // For runAside's turn: the window once the moment is over, then its
    // events and its busy bar.
    void turn();
    // Cancel was pressed in the window (always false before it shows).
    bool cancelled();

    // Tests only: whether the moment has passed, whatever the time, or (no
    // value) by the clock again; under a window up already too, where the
    // step otherwise shows at the work's first turn. Pinned as never passing,
    // quick work shows no window and no step on a machine slow or fast.
    // Answers the pin it replaces.
    static std::optional<bool> pinMomentPassed(std::optional<bool> passed);

private:
    QString label_;
    Waiting::Cancel cancel_;
    QString caption_;
    qint64 startedMs_;
    std::unique_ptr<Waiting> window_;
};

// A message shown by service() once the event loop is back from the work that
// raised it. A message box runs an event loop of its own, and the events it
// takes can close windows and reload lists: work that goes on using a window,
// its rows or a walk over windows after telling (a reload, a refresh of every
// window, a timer's tick, a focus change) tells this way. Messages show in the
// order told; one told again while still waiting shows once. With no
// application object there is no loop to wait for, and it shows at once.
// Installing another seam drops the messages still waiting for this one.
void tellLater(const QString& text, const QString& explanation = {});
// The same for a message that refuses a field's value (see refuse).
void tellLaterRefusal(const QString& text, const QString& explanation = {});

// A message that refuses the value of the field that has the keys: once it
// is answered, the keys go back to that field with its text selected, so the
// value typed next replaces the one refused. Every other message and
// question gives the keys back with the text, caret and selection exactly as
// they were, so the next key continues what was being typed: a question
// about a command (delete, quit, a file gone), work behind the user (a
// backup, a failed read), a reply. A caller whose refusal is about another
// field than the one with the keys moves the keys there after the answer;
// one whose question's answer refuses (Cancel, No) does so too.
void refuse(const QString& text, const QString& explanation = {});

// How many refusals (refuse) have been told so far: a value is refused once
// the user has been told so. A question answered Cancel or No refuses
// nothing the user typed, whatever its caller makes of the answer.
quint64 refusalsTold();

// The field that has the keys when a message is told or a question asked
// gets them back once it is answered, in the window the user was working
// in, so that no key reaches the window behind or a button: its text
// selected after a refusal (refuse), else exactly as it was. Every seam holds
// one over each message and question; whoever draws the windows says how the
// keys are kept (a seam with no windows keeps none).
class KeysKept {
public:
    KeysKept();
    ~KeysKept();
    KeysKept(const KeysKept&) = delete;
    KeysKept& operator=(const KeysKept&) = delete;

    // Takes note of where the keys are now; answers what gives them back,
    // the text selected or not.
    using Keeper = std::function<std::function<void()>(bool select)>;
    static void setKeeper(Keeper keeper);

private:
    std::function<void()> giveBack_;
};

}  // namespace Ui
