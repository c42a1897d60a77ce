#pragma once

class QLabel;
class QString;
class QWidget;

// The windows' frames come from a layout measured on a screen whose check
// boxes, buttons and fonts were a little narrower than this platform's. A
// caption that does not fit its frame would be cut, so a control placed by
// hand takes the room its text needs when it is shown: check boxes and radio
// buttons grow to the right, one-line labels away from their alignment, push
// buttons on both sides. A label never grows over a control beside it nor
// past its parent's edge: there it wraps inside the room it has, and its frame
// grows down to the lines it takes; where a control below leaves no room for
// them, it shows one line shortened with "..." and the whole text in its
// tooltip, broken into lines no wider than a part of the screen (a line break
// added between words, or inside a word without spaces). Nothing shrinks,
// and controls in a layout are the layout's to size.
namespace TextRoom {

// Gives one control the room its text needs, when it is placed by hand.
void fit(QWidget* control);

// Shows a file's name or path in a label without widening it: whole when it
// fits the label's frame (over its lines, for a label that wraps), else on
// one line with its middle left out and the whole text in the label's
// tooltip, broken into lines as above. A name has no spaces to wrap at, and
// a label grown to it would run over the controls beside it.
void showPath(QLabel* label, const QString& path);

// Fits every control of the program as it is shown.
void install();

}  // namespace TextRoom
