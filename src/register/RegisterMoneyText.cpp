#include "register/RegisterMoneyText.h"

#include "base/UserLocale.h"

// The amount rounded to cents and written with the money mask: what reading
// the two-decimal text back and writing it again with the same grouping gives.
RegisterMoneyText::RegisterMoneyText()
    : mask_(QStringLiteral("-###,###,###,###.00")), locale_(UserLocale::get()) {}
