#pragma once

#include <QString>
#include <Qt>

// How a money entry field rewrites its text, worked out without the field.
namespace MoneyFieldRules {

struct Flags {
    bool isthisamoneyfield = false;       // money mode
    bool isnegativemoneyfield = false;    // money mode: always a leading "-"
    bool isthisatimeamountfield = false;  // time mode, when money mode is off
    bool allowunlimited = false;          // money mode: the text is kept as typed
    bool allowpositiveornegative = false; // money mode: the sign stays as typed
};

// The text after the field recalculates it (money text, sign rule, or time
// text); unchanged when neither mode is on, and when it reads as no amount
// within LocaleNumber::kLargestAmount.
QString calculatemyval(const QString& text, const Flags& flags);

// Whether a key makes the field recalculate instead of typing it: "=" in
// money or time mode while Control (Command), Meta and Shift are all up as
// the keyboard reports them at that moment.
bool calculatesOnKey(const QString& key, const Flags& flags, Qt::KeyboardModifiers liveModifiers);

}  // namespace MoneyFieldRules
