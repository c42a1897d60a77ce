#include "format/Formatters.h"

#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "format/NumberMask.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Formatters {

QString formatmoney(const QString& amount, bool keepAsTyped, bool plus, const QString& symbol) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0000778"));
    QString mask = plus ? QStringLiteral("+") : QStringLiteral("-");
    // The symbol goes in as a literal, so a "#" or "0" symbol is shown as typed.
    if (!symbol.isEmpty())
        mask += QLatin1Char('\\') + symbol.left(1);
    if (keepAsTyped)
        return amount;
    // To the cent by the digits written, as every amount field keeps them.
    const double value = LocaleNumber::toCents(amount, LocaleNumber::readWritten(amount));
    return NumberMask(mask + QStringLiteral("###,###,###,###.00")).format(value);
}

QString formattimevalue(const QString& number) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0000779"));
    return NumberMask(QStringLiteral("-#.0000")).format(LocaleNumber::readWritten(number));
}

void RemoveCurrencyInfo(QString& text) {
    text.remove(QLatin1Char('$'));
    text.remove(QChar(0x00A3));
    text.remove(QChar(0x20AC));
}

QString getmonthtext(int month, bool shortName) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0000781"));
    static const char* const longNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    static const char* const shortNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12)
        return {};
    return localizations::getlocalstring(QString::fromLatin1(shortName ? shortNames[month - 1] : longNames[month - 1]));
}

QString getstringthatfits(QPainter* g, int width, const QString& text, bool keepEnd) {
    if (!g)
        return text;
    const QFontMetricsF metrics(g->font());
    return getstringthatfits([&metrics](const QString& s) { return metrics.horizontalAdvance(s); }, width, text,
                             keepEnd);
}

QString getstringthatfits(const std::function<double(const QString&)>& measure, int width, const QString& text,
                          bool keepEnd) {
    // A text only grows wider with every character kept, so the longest
    // shortening that fits is searched for (doubling, then halving) rather
    // than tried one character at a time, and a text whose start is already
    // too wide is not measured whole: a page pasted into the search field
    // costs its row a few measurements hardly wider than the room, not one
    // of its whole length per character.
    const auto fits = [&measure, width](const QString& s) { return width > measure(s); };
    const QString dots = QStringLiteral("...");
    const qsizetype length = text.size();
    const auto shortened = [&](qsizetype kept) { return keepEnd ? dots + text.right(kept) : text.left(kept) + dots; };
    const bool dotsFit = fits(dots);
    qsizetype fitting = 0;       // kept characters known to fit with "..."
    qsizetype tooWide = length;  // kept characters known not to (all of them go without "...")
    for (qsizetype probe = 1; dotsFit && probe < tooWide; probe *= 2) {
        if (!fits(shortened(probe))) {
            tooWide = probe;
            break;
        }
        fitting = probe;
    }
    const qsizetype start = std::min(length, 2 * tooWide);
    const bool startTooWide = start < length && !fits(keepEnd ? text.right(start) : text.left(start));
    if (!startTooWide && fits(text))
        return text;
    if (length == 0 || !dotsFit)
        return {};
    while (tooWide - fitting > 1) {
        const qsizetype middle = fitting + (tooWide - fitting) / 2;
        if (fits(shortened(middle)))
            fitting = middle;
        else
            tooWide = middle;
    }
    return shortened(fitting);
}

}  // namespace Formatters
