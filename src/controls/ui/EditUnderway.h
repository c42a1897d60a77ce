#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

// Whether the user is in the middle of typing a value: the field that has
// the keys now has been changed by the user since they came into it. A
// window the program opens by itself waits for that edit to end.
//
// The edit ends when the field is left within its window (Tab, a click on
// another control, a list's cell closed by Return or Escape), when the
// program puts a new text in it (a list's editor moved on to another cell),
// or when its value is refused: once the refusal is answered the field has
// the keys back with nothing typed since. A message, a question, a pop-up
// or another window taking the keys meanwhile does not end it: they come
// back to the same edit, which goes on.
namespace EditUnderway {

// Follows the keys from now on; once is enough.
void install();

// A control whose edit spans more than the field that has the keys (a
// register's typed row, whose cell editors the program fills anew as the
// keys move from cell to cell or come back after a question): while `typed`
// answers true for the control that has the keys (null: none has them), the
// user's edit goes on, whatever text the program set in it, until it is
// refused and the user told so (Ui::refuse): a question about it answered
// Cancel or No keeps it typed, and the edit goes on. For as long as `owner`
// lives.
void heldBy(QObject* owner, std::function<bool(const QWidget* field)> typed);

// Whether the field that has the keys holds an edit of the user's.
bool underway();

// The edit under way, if any, is over (its value refused).
void ended();

}  // namespace EditUnderway
