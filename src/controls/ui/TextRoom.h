#pragma once

class QWidget;

// The windows' frames come from a layout measured on a screen whose check
// boxes, buttons and fonts were a little narrower than this platform's. A
// caption that does not fit its frame would be cut, so a control placed by
// hand takes the room its text needs when it is shown: check boxes and radio
// buttons grow to the right, one-line labels away from their alignment, push
// buttons on both sides. Nothing shrinks, and controls in a layout are the
// layout's to size.
namespace TextRoom {

// Gives one control the room its text needs, when it is placed by hand.
void fit(QWidget* control);

// Fits every control of the program as it is shown.
void install();

}  // namespace TextRoom
