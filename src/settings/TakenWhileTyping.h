#pragma once

#include <QString>

// What a field that stores its value as it is typed gives back when the text
// it is left with is refused or empty: the value it held when the user
// entered it, or the one the user last finished there (Return, or leaving
// with a text that reads). The values stored on the way, while typing or
// erasing (".9" of ".92" erased, "5" of "50"), were never chosen: none of
// them outlives the refusal.
class TakenWhileTyping {
public:
    // The user entered the field on `value`, or finished `value` there.
    void start(const QString& value) { held_ = value; }
    // What a refused or empty text gives way to.
    const QString& held() const { return held_; }

private:
    QString held_;
};
