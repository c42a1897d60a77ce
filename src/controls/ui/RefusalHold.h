#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// A value refused as the user leaves its field holds its place. The click
// that left it (on another section, page, cell or window) goes nowhere, and
// the message about it is the field's: asked over the field's window, which
// comes back to the front, with the keys in the field and its text selected,
// whatever window the click went to. Pressing again once the value is right
// does what the click would have done; the click itself is not replayed.
//
// Where a focus change ends an edit, Qt has already given the focus to the
// control pressed before that control sees the press, so the press can only
// be kept from it, not foreseen.
namespace RefusalHold {

// Called where a field refuses the value it is left with, before the message
// about it is told (at once or later). Until that message has been answered,
// and the press and release on their way have come, no mouse button reaches
// a control but the message's own, and no key a window but the field's and
// the message's. Called while an edit is Ending, the message was told there
// already: only the click on its way is held.
void refused(QWidget* field);

// A value kept typed as the user leaves its field (a question about it
// answered Cancel) holds its place as a refused one does, while an edit is
// Ending: the press on its way goes nowhere. Its edit goes on.
void kept(QWidget* field);

// Held while a control's edit is being ended (a list's cell confirmed): a
// message told meanwhile while the keys are in another window (the click
// that ended it went there) is about that control, in its window.
class Ending {
public:
    explicit Ending(QWidget* control);
    ~Ending();
    Ending(const Ending&) = delete;
    Ending& operator=(const Ending&) = delete;
};

// Whether a refused field holds its place now: from its refusal until its
// message has been answered and the press on its way has come.
bool holding();

// The control a message asked now is about: the refused field while its
// refusal waits for its message; else the control whose edit is Ending, when
// the keys have gone to another window; else null.
QWidget* subject();

// Once the message about `subject` has been answered and the keys given
// back: the hold ends as soon as the event loop has turned.
void answered(QWidget* subject);

// Runs `then` once the hold in force now has ended, at once when none is;
// nothing once `context` is gone.
void afterHold(QObject* context, std::function<void()> then);

}  // namespace RefusalHold
