#include "controls/MoneyFieldRules.h"

#include "base/OpenCompany.h"
#include "format/Formatters.h"
#include "format/NumberMask.h"

namespace MoneyFieldRules {

QString calculatemyval(const QString& text, const Flags& flags) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001099"));
    // Text that reads as no amount the program takes is left as typed, for
    // the reader at the save to refuse: rewriting it would show, and then
    // save, another number ("1,5" as 1.00, "abc" as .00).
    if ((flags.isthisamoneyfield && !flags.allowunlimited) || flags.isthisatimeamountfield)
        if (!text.trimmed().isEmpty() && !LocaleNumber::readBounded(text, LocaleNumber::kLargestAmount).ok())
            return text;
    if (flags.isthisamoneyfield) {
        QString money = Formatters::formatmoney(text, flags.allowunlimited, false, QString());
        if (flags.allowpositiveornegative)
            return money;
        const bool negative = money.startsWith(QLatin1Char('-'));
        if (flags.isnegativemoneyfield) {
            if (!negative)
                money.prepend(QLatin1Char('-'));
        } else if (negative) {
            money.remove(0, 1);
        }
        return money;
    }
    if (flags.isthisatimeamountfield)
        return Formatters::formattimevalue(text);
    return text;
}

bool calculatesOnKey(const QString& key, const Flags& flags, Qt::KeyboardModifiers liveModifiers) {
    if (key != QLatin1String("="))
        return false;
    if (!flags.isthisamoneyfield && !flags.isthisatimeamountfield)
        return false;
    return !(liveModifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier));
}

}  // namespace MoneyFieldRules
