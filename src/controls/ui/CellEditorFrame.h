#pragma once

#include <QRect>

class QWidget;

// Where an editor laid over a list's cell goes. The editor has less room for
// its text than the cell it covers (its frame, its margins, a pop-up's
// arrow) and draws at the editor's font, which may be larger than the
// list's: a date or a figure the cell shows whole would scroll partly out of
// sight in it. So the editor covers the cell while its text fits, and
// otherwise widens about the text's alignment until the whole text shows,
// kept inside the area it lies on.
namespace CellEditorFrame {

// The width an editor (a text field or an editable pop-up) gives its text
// when it is `width` wide.
int textRoom(const QWidget* editor, int width, int height);

// The editor's frame for the text it holds now: cell and area in the same
// coordinates, `height` the editor's own height, centred on the cell.
QRect over(const QWidget* editor, const QRect& cell, int height, const QRect& area);

}  // namespace CellEditorFrame
