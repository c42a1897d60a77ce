#pragma once

#include "controls/MoneyFieldRules.h"
#include "controls/ui/SelectAllEditField.h"

// The field in which an amount is typed: "=" and focus loss rewrite the text
// as a money or time amount, with the sign rule its flags choose.
class moneyfield : public SelectAllEditField {
    Q_OBJECT
public:
    explicit moneyfield(QWidget* parent = nullptr);

    bool isthisamoneyfield = false;
    bool isnegativemoneyfield = false;
    bool isthisatimeamountfield = false;
    bool allowunlimited = false;
    bool allowpositiveornegative = false;

    // Answers true when the field should keep its text as it is.
    std::function<bool()> LostFocus;

    void calculatemyval();

    // The keyboard's modifier keys at this moment (not those recorded in a
    // key event); tests replace it.
    static std::function<Qt::KeyboardModifiers()> liveModifiers;

protected:
    bool Event_KeyDown(const QString& key) override;
    void Event_LostFocus() override;
    virtual bool raiseMoneyLostFocus();

private:
    MoneyFieldRules::Flags flags() const;
};
