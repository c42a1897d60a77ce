/*
 * Hands the typed text and the field's flags to MoneyFieldRules and puts back the rewritten text,
 * either on a calculating key or on focus loss when the owner does not ask to keep the text.
 */
#include "controls/ui/moneyfield.h"

#include <QGuiApplication>

std::function<Qt::KeyboardModifiers()> moneyfield::liveModifiers = [] {
    return QGuiApplication::queryKeyboardModifiers();
};

moneyfield::moneyfield(QWidget* parent) : SelectAllEditField(parent) {}

MoneyFieldRules::Flags moneyfield::flags() const {
    return {isthisamoneyfield, isnegativemoneyfield, isthisatimeamountfield, allowunlimited, allowpositiveornegative};
}

void moneyfield::calculatemyval() {
    const QString rewritten = MoneyFieldRules::calculatemyval(text(), flags());
    if (rewritten != text())
        setText(rewritten);
}

bool moneyfield::Event_KeyDown(const QString& key) {
    // An empty liveModifiers counts as no modifier held.
    if (MoneyFieldRules::calculatesOnKey(key, flags(), liveModifiers ? liveModifiers() : Qt::NoModifier)) {
        calculatemyval();
        // Selected so that the next typed character replaces the result.
        selectAll();
        return true;
    }
    return raiseKeyDown(key);
}

void moneyfield::Event_LostFocus() {
    if (raiseMoneyLostFocus())
        return;
    calculatemyval();
}

bool moneyfield::raiseMoneyLostFocus() { return LostFocus ? LostFocus() : false; }
