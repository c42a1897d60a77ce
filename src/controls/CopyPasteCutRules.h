#pragma once

#include <QString>

#include <optional>

// What a copy, cut or paste row does to a text field, worked out without the
// field or the clipboard: the caller applies the result to both.
namespace CopyPasteCutRules {

struct FieldState {
    QString text;
    int selStart = 0;   // 0 before the first character
    int selLength = 0;
};

struct Outcome {
    bool changesField = false;
    FieldState field;                       // valid when changesField
    std::optional<QString> clipboardText;   // set when the clipboard is written
};

// rowText is compared ignoring case with "Paste", "cut" and "copy"; any other
// row changes nothing. clipboard is the clipboard's text, none when it holds
// no text.
Outcome apply(const QString& rowText, const FieldState& field, const std::optional<QString>& clipboard);

}  // namespace CopyPasteCutRules
