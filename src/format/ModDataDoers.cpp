/*
 * Turns numbers, booleans and pictures into text or bytes and back. Number texts for display
 * follow masks in the user's locale, while stored rates hold no decimal separator, so they do not
 * depend on the locale they were written under. FRMtostdblfromdouble() and FRMtodoublefromstdbl()
 * form a pair and must change together.
 */
#include "format/ModDataDoers.h"

#include "base/Exceptions.h"
#include "format/Formatters.h"
#include "format/NumberMask.h"

#include <QBuffer>

#include <cmath>

namespace {
// The prefix ends with the separator itself, so splitting a stored rate at the separator puts the
// whole part at index 1 and the decimals at index 2.
const QString kStdblPrefix = QStringLiteral("stdbl/\\");
const QString kStdblSeparator = QStringLiteral("/\\");
}  // namespace

namespace ModDataDoers {

QString cstb(double number, bool moreDecimals) {
    return NumberMask::apply(number, moreDecimals ? QStringLiteral("-###,###,###,###,###.00############")
                                                  : QStringLiteral("-###,###,###,###,###.00"));
}

// rateForm wins over trimmed. Trimmed, 5 is first written as "5." and then loses its separator,
// while 5.5 stays as it is.
QString FRMmoney(double number, bool rateForm, bool trimmed) {
    if (rateForm)
        return NumberMask::apply(number, QStringLiteral("-###,###,###,###,###.00######"));
    if (trimmed) {
        QString text = NumberMask::apply(number, QStringLiteral("-###,###,###,###,###.##"));
        // A whole amount ends in the decimal separator, whichever the locale's is.
        const QString separator = NumberMask::localDecimalSeparator();
        if (text.endsWith(separator))
            text.chop(separator.size());
        return text;
    }
    return Formatters::formatmoney(cstb(number), false, false, QString());
}

QString FRMtostdblfromdouble(double number) {
    const QString separator = NumberMask::localDecimalSeparator();
    const QString text = NumberMask::apply(number, QStringLiteral("-#######################.00######"));
    // The mask has no grouping and at least two decimals, so the separator is there to be found:
    // 1.25 becomes stdbl/\1/\25, and 0.5 becomes stdbl/\/\50 with an empty whole part.
    const qsizetype at = text.lastIndexOf(separator);
    return kStdblPrefix + text.left(at) + kStdblSeparator + text.mid(at + separator.size());
}

double FRMtodoublefromstdbl(const QString& text) {
    if (!text.left(6).startsWith(QStringLiteral("stdbl/"), Qt::CaseInsensitive)) {
        bool ok = false;
        const double value = LocaleNumber::readWritten(text, &ok);
        if (ok)
            return value;
        // Rates written as plain numbers under another locale ("1.00" read
        // where "," is the decimal separator).
        bool plainOk = false;
        // If this reading fails too, the first one's value stands: 12 for "12abc", 0 for letters
        // alone.
        const double plain = QLocale::c().toDouble(text.trimmed(), &plainOk);
        return plainOk && std::isfinite(plain) ? plain : value;
    }
    const QStringList fields = text.split(kStdblSeparator);
    const QString integerPart = fields.value(1);
    const double integerValue = LocaleNumber::readWritten(integerPart);
    // readWritten() expects the user's own separator, so the decimals are put behind that one and
    // not behind a fixed point.
    const double fraction =
        LocaleNumber::readWritten(QStringLiteral("0") + NumberMask::localDecimalSeparator() + fields.value(2));
    // The sign comes from the text because -0.5 has just "-" as its whole part, which reads as 0;
    // 0 - 0.5 then gives -0.5.
    return integerPart.startsWith(QLatin1Char('-')) ? integerValue - fraction : integerValue + fraction;
}

QString BooleanToString(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

bool StringToBoolean(const QString& text) { return text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0; }

QByteArray ImageToString(const QImage& picture) {
    if (picture.isNull())
        return {};
    // Encoded in memory: no file in the shared temporary folder.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPEG"))
        throw TallymoorException(QStringLiteral("The picture could not be stored as JPEG."));
    return bytes;
}

QImage StringToImage(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    // Bytes that hold no readable picture give a null image, not an exception.
    return QImage::fromData(bytes);
}

void CopyArray(const QStringList& source, QStringList& destination) { destination = QStringList(source); }

void CopyArray(const QList<double>& source, QList<double>& destination) { destination = QList<double>(source); }

}  // namespace ModDataDoers
