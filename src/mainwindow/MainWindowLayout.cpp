/*
 * Holds the main window's controls as a table of design rectangles and works out where each one
 * goes for a given content size. A lookup by name finds the table entry, and EdgeAnchor then moves
 * or stretches its rectangle according to the edges it is locked to. The tables are built on first
 * use and never change afterwards, so callers can keep references and pointers into them.
 */
#include "mainwindow/MainWindowLayout.h"

#include <QStringList>

namespace MainWindowLayout {

// Treats each axis alone: locked to both edges a control stretches, locked only to the far edge it
// moves, otherwise it keeps its place. With a reference of 854 by 530 and content of 1000 by 600
// the differences are 146 and 70, so BTNNew moves from x 798 to 944 and ListTransactions grows
// from 567 by 431 to 713 by 501. Smaller content makes the differences negative, and no minimum
// size is applied here.
QRect EdgeAnchor::at(const QSize& content) const {
    const int dw = content.width() - reference.width();
    const int dh = content.height() - reference.height();
    int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    if ((locks & L) && (locks & R))
        w += dw;
    else if (locks & R)
        x += dw;
    if ((locks & T) && (locks & B))
        h += dh;
    else if (locks & B)
        y += dh;
    return QRect(x, y, w, h);
}

// Rectangles are in window content coordinates even for nested controls: STNoResults starts at
// 307,105 although its parent LBSearch starts at 287,76. Parents come before their children, and
// names must stay unique because find returns the first match. The number after the parent is -1
// outside PagePanel1 and 0 to 4 inside it, with nested controls repeating their parent's.
// ListDorivori and its backdrop share one rectangle, as do EDSearchField and
// NSSearchFieldControlMBS1, so change each pair together.
const QList<Control>& controls() {
    // Creation order, as the window builds them.
    static const QList<Control> table{
        {"ListDorivoriBackdropNotTransparent", "Canvas", "", -1, {0, 76, 288, 454}, L | T | B, true, 29},
        {"CanvToolbarBackground", "CanvasToolbarBackgroundClass", "", -1, {0, 0, 854, 77}, L | T | R, true, 27},
        {"EDSearchField", "TextField", "CanvToolbarBackground", -1, {11, 34, 268, 22}, L | T, false, 0},
        {"BTNOther", "PushButton", "CanvToolbarBackground", -1, {746, 34, 41, 20}, T | R, true, 1},
        {"BTNNew", "PushButton", "CanvToolbarBackground", -1, {798, 34, 41, 20}, T | R, true, 2},
        {"POPYear", "PopupMenu", "CanvToolbarBackground", -1, {291, 35, 131, 20}, L | T, false, 3},
        {"AccountFilter(0)", "LocalizedBevelButton", "", -1, {-1, -49, 78, 22}, L | T, false, 15},
        {"AccountFilter(1)", "LocalizedBevelButton", "", -1, {75, -49, 106, 22}, L | T, false, 16},
        {"AccountFilter(2)", "LocalizedBevelButton", "", -1, {180, -49, 108, 22}, L | T, false, 17},
        {"AccountFilter(3)", "LocalizedBevelButton", "", -1, {300, -49, 108, 22}, L | T, false, 22},
        {"ListDorivori", "LBmainwinCanv", "", -1, {0, 76, 288, 454}, L | T | B, true, 23},
        {"NSSearchFieldControlMBS1", "SearchField", "", -1, {11, 34, 268, 22}, L | T, true, 24},
        {"PagePanel1", "PagePanel", "", -1, {287, 76, 567, 454}, L | T | R | B, true, 28},
        {"CanvTotals", "CANVtotalsbar", "PagePanel1", 0, {287, 506, 567, 24}, L | R | B, true, 0},
        {"ProgressWheel1", "ProgressWheel", "CanvTotals", 0, {833, 510, 16, 16}, R | B, false, 0},
        {"ListTransactions", "LBTransactionViewer", "PagePanel1", 0, {287, 76, 567, 431}, L | T | R | B, true, 1},
        {"ComboingField", "TRNSComboEditor", "ListTransactions", 0, {609, 422, 80, 20}, L | T, false, 0},
        {"EditingField", "TRNSTextEditor", "ListTransactions", 0, {473, 420, 80, 22}, L | T, false, 1},
        {"LBSearch", "ListBox", "PagePanel1", 1, {287, 76, 567, 454}, L | T | R | B, true, 0},
        {"STNoResults", "Label", "LBSearch", 1, {307, 105, 527, 398}, L | T | R | B, false, 0},
        {"ProgressWheel2", "ProgressWheel", "PagePanel1", 1, {833, 510, 16, 16}, R | B, false, 1},
        {"LBRecurringItems", "alternatelistbox", "PagePanel1", 2, {287, 166, 567, 335}, L | T | R | B, true, 1},
        {"CanvRecurringBack", "Canvas", "PagePanel1", 2, {287, 78, 567, 88}, L | T | R, true, 2},
        {"PBReviewPendingRecur", "PushButton", "CanvRecurringBack", 2, {594, 94, 240, 20}, T | R, true, 0},
        {"STRecurExplain", "Label", "CanvRecurringBack", 2, {307, 94, 275, 20}, L | T | R, true, 1},
        {"CanvRecurringBottom", "Canvas", "PagePanel1", 2, {287, 500, 567, 30}, L | R | B, true, 3},
        {"BTNRecurAdd", "PushButton", "CanvRecurringBottom", 2, {293, 511, 24, 16}, L | B, true, 0},
        {"BTNRecurDelete", "PushButton", "CanvRecurringBottom", 2, {320, 511, 24, 16}, L | B, true, 1},
        {"LBPeople", "alternatelistbox", "PagePanel1", 3, {287, 76, 567, 425}, L | T | R | B, true, 1},
        {"CanvRecurringBottom1", "Canvas", "PagePanel1", 3, {287, 500, 567, 30}, L | R | B, true, 2},
        {"BTNPeopleAdd", "PushButton", "CanvRecurringBottom1", 3, {293, 511, 24, 16}, L | B, true, 0},
        {"BTNPeopleDelete", "PushButton", "CanvRecurringBottom1", 3, {320, 511, 24, 16}, L | B, true, 1},
        {"POPPeopleFilter", "PopupMenu", "CanvRecurringBottom1", 3, {713, 504, 135, 20}, R | B, true, 2},
        {"BTNPeopleMerge", "PushButton", "CanvRecurringBottom1", 3, {356, 511, 100, 16}, L | B, true, 3},
        {"STNoResultsContacts", "Label", "PagePanel1", 3, {307, 105, 527, 376}, L | T | R | B, false, 3},
        {"CanvOverview", "CanvasOverviewClass", "PagePanel1", 4, {287, 78, 567, 452}, L | T | R | B, true, 1},
        {"ProgressWheelOverview", "ProgressWheel", "CanvOverview", 4, {813, 490, 30, 30}, R | B, true, 0},
    };
    return table;
}

// Scans the table for an exact name, index included, as in "AccountFilter(0)"; null means no such
// control.
const Control* find(const QString& name) {
    for (const Control& c : controls())
        if (c.name == name)
            return &c;
    return nullptr;
}

// An unknown name gives an empty rectangle rather than an error. The result follows the table's
// design position, so ListDorivori keeps its top at 76 here; the tops in MainWindowFrame::OldStyle
// are not applied.
QRect placeAt(const QString& name, const QSize& content) {
    const Control* c = find(name);
    if (!c)
        return {};
    return EdgeAnchor{c->rect, kDesignContent, c->locks}.at(content);
}

// Rows are identified by position, so inserting one before "Other" would shift it from index 4 to
// 5 for any caller that keeps an index.
const QStringList& peopleFilterRows() {
    static const QStringList rows{"All People Types", "Vendors", "Employees", "Customers", "Other"};
    return rows;
}

}  // namespace MainWindowLayout
