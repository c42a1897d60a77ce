#pragma once

#include <QList>

// How a list shares its width among its columns, from the layout's widths
// and what each column's heading and cells need. Decided apart from any
// window, so the rule is the same for every list.
namespace ColumnFit {

// A layout entry of kShared ("*") shares what the fixed columns leave.
inline constexpr int kShared = -1;

// Whether a layout is meant to scroll sideways: its fixed columns are wider
// than the list it was laid out for. A layout with a "*" column never is.
bool scrolls(const QList<int>& design, int listWidth);

// The widths of the columns in a room of `room` pixels. design holds per
// column a width, kShared, or 0 for a column left out (it stays 0); need
// what its heading and cells need.
//  - "*" columns share what the fixed ones leave equally;
//  - every column is widened to what it needs;
//  - room still left goes to the last column, as a list fills its width;
//  - unless the layout scrolls, a total wider than the room is given back
//    by the columns with most to spare, down to what they need, before the
//    list scrolls sideways. A layout that scrolls keeps its widths.
//  - a list that cannot scroll sideways (canScroll false) whose texts still
//    need more than the room cuts its "*" columns (every column when it has
//    none), the widest first, down to kLeast: a column out of sight shows
//    nothing at all, a cut payee still shows most of it.
QList<int> share(const QList<int>& design, const QList<int>& need, int room, bool scrolls, bool canScroll = true);
inline constexpr int kLeast = 16;

}  // namespace ColumnFit
