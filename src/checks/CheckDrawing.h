#pragma once

#include "checks/PageSetupText.h"

#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

// Drawing both kinds of check onto any painter. A drawing unit is a point
// (1/72 inch); fonts are sized in drawing units, so size 12 is 12 points on
// paper and 12 pixels in an editor's picture.
namespace CheckDrawing {

// Makes one drawing unit a point on a device that counts in its own dots
// (a printer page).
void scaleToPoints(QPainter& g);

// A text fitted into a room: at its size, from its place, where it fits;
// else moved in from any edge of the room it passes; shrunk when wider or
// taller than the room; below half size wrapped (at word boundaries where
// it can be) instead of shrunk further in width, then shrunk further where
// even one character is wider than the room, and to the room's height.
// Nothing of the text is ever left out, and none of it leaves the room.
struct PlacedField {
    QPointF at;         // the left end of the first line's baseline
    double scale = 1;   // of the font's size
    QStringList lines;  // the text, one entry per line drawn
    QRectF box;         // what the text covers, at scale
    double lineStep = 0;  // from one baseline to the next, before scaling
};
struct TextToFit {
    QString text;      // split into lines at its line ends
    QString reserved;  // a text the box keeps room for too (its lines)
    double minWidth = 0;
    QFont font;           // measured as printed, without hinting
    double lineStep = 0;  // 0: the font's line spacing
    double above = 0;     // reach above the first baseline, at least the font's ascent
    double below = 0;     // reach below the last one, at least the font's descent
    QPointF at;           // where the first baseline starts when it fits
    bool rightAligned = false;  // `at` is where the box ends instead
    QRectF room;
};
PlacedField fitText(const TextToFit& text);
// The font a fitted text is measured and drawn with.
QFont fittedFont(int size, bool bold = false);
// Draws a fitted text in its font and colour.
void drawFitted(QPainter& g, const PlacedField& placed, const QFont& font, const QColor& colour);

// Where a field's text goes on the page. The field's box is what its text
// covers, and at least what its reserved text (CheckLayout::reservedText)
// and its stored width cover, from kReachAbove above the first baseline to
// kReachBelow below the last one, fitted (fitText) into the printable area
// (PageSetupText::printableArea). Where the box fits, the field is at its
// whole-unit position, as stored.
PlacedField placeField(const QString& entry, const QString& shown, const QString& reserved, const QRectF& area);
// Each entry's frame: the box of its name and its reserved text, placed in
// the page's printable area. The editor draws these frames and picks fields up by them, and
// the printed text of a field stays inside the room its frame opens, so
// fields framed apart never print over one another, whatever they print.
QList<PlacedField> fieldFrames(const PageSetupText::PagePoints& page, const QStringList& entries,
                               const QHash<QString, QString>& reserved);
// The room of each frame: the frame widened to the right and down as far as
// the printable area and the other fields let it, the rooms never
// overlapping. Where two frames overlap (a layout that cannot hold both
// apart, as on a smaller paper) the room of one ends where the other begins,
// or where its own frame ends with the other starting beyond it: whichever
// leaves the more squeezed of the two the most room.
QList<QRectF> fieldRooms(const QList<QRectF>& frames, const QRectF& area);
// Every entry's text, in order, fitted into its frame's room; a text wider
// than the room goes onto the lines its frame keeps (the amount in words
// keeps two) where they hold it at its size, and is shrunk otherwise.
QList<PlacedField> placeFields(const PageSetupText::PagePoints& page, const QStringList& entries,
                               const QHash<QString, QString>& datas, const QHash<QString, QString>& reserved);
// The smallest size, in points on paper, at which a check's text (shrunk to
// stay in its room) is still read: fine print, as a full check shrunk onto
// A6 prints its address.
constexpr double kSmallestReadableSize = 4;
// The names of the entries whose text would print smaller than that on the
// page (their room too small for even one character), in order, each once.
QStringList unreadableFields(const PageSetupText::PagePoints& page, const QStringList& entries,
                             const QHash<QString, QString>& datas, const QHash<QString, QString>& reserved);

// A preprinted layout: in editing mode the margins greyed and the printable
// area framed, then each entry's text, size 12, black, its left end at x and
// its baseline at y, kept whole in its room (placeFields). In editing mode
// each field's frame is drawn, so the editor shows the room its value keeps.
void drawPreprinted(QPainter& g, const PageSetupText::PagePoints& page, bool editing, const QStringList& entries,
                    const QHash<QString, QString>& datas, const QHash<QString, QString>& reserved = {});

// The full check, 550 x 240 units from the painter's origin.
constexpr int kFullCheckWidth = 550;
constexpr int kFullCheckHeight = 240;

struct FullCheck {
    qint64 CheckNumber = 0;
    QString AddressIn;
    QDateTime DateIn;
    double AmountIn = 0;
    QString Payee;
    QString Memo;
    QString RoutingNumber;
    QString AccountNumber;
    QString MyCompanyName;
    QString CurrencyWord;  // the company's CurrencyString
};

// The bank-line picture for a digit ("0"-"9"), the routing symbol ("-1") or
// the end symbol ("-2"); a null image is skipped without advancing.
using GlyphSource = std::function<QImage(const QString& code)>;

// The check number as the check shows it: at least four digits.
QString checkNumberText(qint64 number);

// Every text of the full check is fitted into its own part of the check
// (fitText), inside the frame and clear of every other element; the amount
// in words is shrunk, then wrapped, but always whole with its cents.
void drawFullCheck(QPainter& g, const FullCheck& check, const GlyphSource& glyphs);
// The scale the whole full check is drawn at in a room (a printable area,
// in points): 1 where it holds the check, less where the check must shrink.
double fullCheckScale(const QSizeF& room);
// The names of the full check's values (its number, date, company name and
// address, payee, amount, currency word, amount in words, memo and bank
// line) that would print smaller than kSmallestReadableSize on paper, the
// check drawn at `scale`; in order, each once.
QStringList unreadableFullCheckFields(const FullCheck& check, const GlyphSource& glyphs, double scale);

}  // namespace CheckDrawing
