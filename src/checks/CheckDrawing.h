#pragma once

#include "checks/PageSetupText.h"

#include <QDateTime>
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

// Where a field's text goes on the page. The field's box is what its text
// covers, and at least what its reserved text (CheckLayout::reservedText)
// and its stored width cover, from kReachAbove above the first baseline to
// kReachBelow below the last one. The box is kept whole on the page: moved
// in from any edge it passes; shrunk when wider or taller than the page;
// below half size the text is wrapped (at word boundaries where it can be)
// instead of shrunk further in width. Nothing of the text is ever left out.
// Where the box fits, the field is at its whole-unit position, as stored.
struct PlacedField {
    QPointF at;         // the left end of the first line's baseline
    double scale = 1;   // of text size 12
    QStringList lines;  // the text, one entry per line drawn
    QRectF box;         // on the page, at scale
};
PlacedField placeField(const QString& entry, const QString& shown, const QString& reserved, double pageWidth,
                       double pageHeight);
// Every entry's place, in order, for the texts it shows.
QList<PlacedField> placeFields(const PageSetupText::PagePoints& page, const QStringList& entries,
                               const QHash<QString, QString>& datas, const QHash<QString, QString>& reserved);

// A preprinted layout: in editing mode the margins greyed and the printable
// area framed, then each entry's text, size 12, black, its left end at x and
// its baseline at y, kept whole on the page (placeField). In editing mode
// each field's box is framed, so the editor shows where its value prints.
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

void drawFullCheck(QPainter& g, const FullCheck& check, const GlyphSource& glyphs);

}  // namespace CheckDrawing
