#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// The decisions of the transaction editor that need no window: how a stored
// row turns into a split line, where the cell editor goes next, the sentence
// under the split list, the picture thumbnail and the remembered window frame.
namespace TransactionEditorRules {

// ---- orientation ------------------------------------------------------------
// A split line always shows money moving into the editor's To account: a row
// whose AccountTo is that account keeps its amount and its AccountFrom; any
// other row is turned around (-Amount from its AccountTo).
struct OrientedLine {
    double amount = 0;
    qint64 fromAccount = 0;
};
OrientedLine orient(qint64 rowAccountTo, qint64 rowAccountFrom, double rowAmount, qint64 toAccountID);

// ---- moving the open cell editor --------------------------------------------
enum class MoveKind {
    None,           // nothing happens
    Open,           // open the editor of (row, column)
    AppendOnly,     // add a blank line; the editor stays where it is
    AppendAndOpen,  // add a blank line and open its Payee cell
    ToDateField     // close the editor and go to the date field
};
struct SplitMove {
    MoveKind kind = MoveKind::None;
    int row = -1;
    int column = -1;
};
// tabEndBehavior is the "Tab To End of Line" preference: 0 Next Row, 1 Same Row.
SplitMove moveEdit(const QString& direction, int row, int column, int lineCount, qint64 tabEndBehavior);
// The four directions the editors send; any other text moves nothing.
bool isDirection(const QString& direction);

// ---- the sentence under the split list --------------------------------------
struct TotalsLine {
    QString amountText;
    QString fromTag;  // the From Account tag as text; empty when never set
    QString fromText;
};
// toAccount is the chosen To account: -1 none, -2 a name of no account.
QString totalsSentence(qint64 toAccount, const QString& toText, const QList<TotalsLine>& lines);

// Money text as the split list shows amounts (".00" for zero).
QString moneyText(double amount);
// Amount text typed or shown, read back; text with no number is 0.
double readAmount(const QString& text);

// ---- picture -------------------------------------------------------------------
// The thumbnail of a picture for a well: a landscape picture gets the well's
// width less 30, any other the well's height less 30, the other side in
// proportion and truncated; no side is below 1. Empty for an empty picture.
QSize thumbnailSize(const QSize& picture, const QSize& well);

// ---- window frame --------------------------------------------------------------
struct Frame {
    bool centred = true;  // nothing stored: the window is centred at its own size
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
// Reads "left,top,width,height" as stored: a missing or unreadable field is
// 0, fractions are cut off; a left beyond the screen's width or a top beyond
// its height becomes 200.
Frame readFrame(const QString& stored, const QSize& screen);
QString frameText(const QRect& frame);

}  // namespace TransactionEditorRules
