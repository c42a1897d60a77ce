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

// A preprinted layout: in editing mode the margins greyed and the printable
// area framed, then each entry's text at its whole-unit position, size 12,
// black, its left end at x and its baseline at y.
void drawPreprinted(QPainter& g, const PageSetupText::PagePoints& page, bool editing, const QStringList& entries,
                    const QHash<QString, QString>& datas);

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
