#pragma once

#include <QVariant>

namespace VariantKinds {
// Whether the value holds a whole number of one of Qt's integer types
// (characters and floating-point numbers are not counted).
bool isWholeNumber(const QVariant& value);
}  // namespace VariantKinds
