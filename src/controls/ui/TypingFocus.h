#pragma once

class QLineEdit;
class QWidget;

// Where the program, not the user, moves the keyboard focus: a window
// opened, Create Another, a refusal, a question answered. The field it moves
// into has its text selected, as Tab leaves it, so the next keys the user
// types replace what is there instead of being added to it. Qt's fields
// select their text only when Tab, Backtab or a shortcut brings the focus,
// and not at all when they hold it already.
namespace TypingFocus {

// The single-line text a control takes typing into: a line edit itself, the
// line edit of an editable combo box or of a spin box; null for a control
// that takes no text (a button, a list, a pop-up menu, a tab bar) and for a
// multi-line text, which Tab does not select either.
QLineEdit* lineOf(QWidget* control);

// Whether typed keys become text in the control: a single-line field, an
// editable combo box, a spin box or a multi-line text that can be edited.
bool takesText(const QWidget* control);

// Gives `control` the focus with its text selected, its tab brought to the
// front where it lies on a hidden one. When its window is not
// active yet (being opened, or coming back from a message), the selection is
// made when the focus really arrives, so a text filled in meanwhile (the
// account an opener presets) is the one selected.
void moveInto(QWidget* control);

// The first control of the window's Tab order that takes text, shown and
// enabled; null when the window has none.
QWidget* firstField(QWidget* window);

// The focus of a window opening: `control` when given, else the first field
// of its Tab order. A window with no field keeps Qt's choice.
void openOn(QWidget* window, QWidget* control = nullptr);

}  // namespace TypingFocus
