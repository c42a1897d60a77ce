#include "register/RegisterMoneyText.h"

#include "base/UserLocale.h"

#include <cmath>

// The amount rounded to cents and written with the money mask: what reading
// the two-decimal text back and writing it again with the same grouping gives.
RegisterMoneyText::RegisterMoneyText()
    : mask_(QStringLiteral("-###,###,###,###.00")),
      locale_(UserLocale::get()),
      group_(locale_.groupSeparator()),
      point_(locale_.decimalPoint()) {}

// Writes the mask's text straight from whole cents, which every amount a
// ledger holds is; the mask itself takes the rest (too large to count in
// cents exactly, or not a number).
QString RegisterMoneyText::operator()(double amount) const {
    const double cents = std::round(std::fabs(amount) * 100.0);
    if (!(cents < 4.0e15))
        return mask_.format(amount, locale_);
    auto whole = static_cast<long long>(cents);
    const int fraction = int(whole % 100);
    whole /= 100;
    char16_t digits[24];
    int n = 0;
    for (; whole > 0; whole /= 10)
        digits[n++] = char16_t(u'0' + whole % 10);
    QString out;
    out.reserve(n + n / 3 * group_.size() + point_.size() + 3);
    if (amount < 0 && cents != 0)
        out += QLatin1Char('-');
    for (int k = n - 1; k >= 0; --k) {
        out += QChar(digits[k]);
        if (k > 0 && k % 3 == 0)
            out += group_;
    }
    out += point_;
    out += QChar(u'0' + fraction / 10);
    out += QChar(u'0' + fraction % 10);
    return out;
}
