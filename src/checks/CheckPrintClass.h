#pragma once

#include <QDateTime>
#include <QString>

// One check to print, filled by the print command from the transaction rows
// and read by the check canvases.
struct CheckPrintClass {
    double Amount = 0;
    QDateTime Date;
    QString Memo;
    qint64 CheckNumber = 0;
    qint64 PayeeNumber = 0;
    QString PayeeName;
    QString PayeeAddress;
    QString AccountNumber;
    QString RoutingNumber;
};
