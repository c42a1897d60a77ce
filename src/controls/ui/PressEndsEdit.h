#pragma once

// A press that leaves a field being typed in ends the field's edit before
// any other control acts on it, the same way whatever road it takes:
//  - a press on another window of the program: with a window manager the
//    window is activated before the press arrives, which ends the edit; on a
//    bare X server the press comes first and the activation after it, so the
//    activation is made here, ahead of the press;
//  - a press on a button of the field's window that a click gives no focus
//    to, whether it takes none (New, Delete, Set as Default) or takes it by
//    Tab only (a tool button's own way): Qt leaves the focus in the field
//    and the button would act on half of what was typed.
// A value refused on the way holds its place: the press goes nowhere. A
// finished value lets the press go on; after a button the keys stay in the
// field, its text selected.
namespace PressEndsEdit {

// Watches every press of the application from now on; once is enough.
void install();

}  // namespace PressEndsEdit
