#pragma once

#include "format/NumberMask.h"

#include <QLocale>
#include <QString>

// The register's money text (RegisterRows::amountText) for many amounts in a
// row: the mask and the locale are taken once, not for every amount, which
// shows on a register of 100,000 rows. Each text is the one amountText
// writes: rounded to cents, grouped, a minus sign only when negative.
class RegisterMoneyText {
public:
    RegisterMoneyText();  // in the user's locale now
    QString operator()(double amount) const;

private:
    NumberMask mask_;
    QLocale locale_;
    QString group_;
    QString point_;
};
