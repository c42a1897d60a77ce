#pragma once

#include "checks/CheckDrawing.h"
#include "checks/CheckPrintClass.h"

#include <QDateTime>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;
class QPrinter;

// The full check: a whole 550 x 240 check with its bank line, drawn into
// a picture of its own (which painting shows) or onto a given painter.
// The check's values (CheckNumber, AddressIn, DateIn, AmountIn, Payee,
// Memo, RoutingNumber, AccountNumber, MyCompanyName) are the canvas's own
// properties.
class CanvCheckView : public QWidget, public CheckDrawing::FullCheck {
    Q_OBJECT
public:
    explicit CanvCheckView(QWidget* parent = nullptr);

    QPixmap MyDrawPict;

    // Takes the check (or the sample when none is given) and the company's
    // name and address, then draws; flag is not used. Always true.
    bool LoadTransactionAsCheck(const CheckPrintClass* check, bool flag, QPainter* g);
    // The check's values (the sample when none is given) and the company's
    // name, address and currency word, without drawing.
    void TakeValues(const CheckPrintClass* check);
    // Onto g, or into a new MyDrawPict when g is null.
    void CreateMyDrawPict(QPainter* g);
    // The bank-line picture of a digit or symbol code ("-1" routing, "-2"
    // end); anything else is the 0 picture. Loaded once per run.
    static QImage GetPictureForRoutingNumber(const QString& code);

    // Prints one check as a full check on `printer` (the shared page setup)
    // after the print dialog; false when the user cancelled, or when a value
    // would print too small to read on the paper chosen (the user is told
    // which, and nothing is printed). The check sits at the corner of the
    // printable area.
    static bool PrintFullCheck(const CheckPrintClass* check, QPrinter& printer, QWidget* parent = nullptr);
    // What printing draws on the page, from the corner of the printable
    // area, with `room` the printable area's size in points: the check,
    // shrunk where the room is smaller, so none of it falls outside what the
    // printer prints.
    static void DrawOnPage(const CheckPrintClass* check, QPainter& page, const QSizeF& room);

protected:
    void paintEvent(QPaintEvent* event) override;
};
