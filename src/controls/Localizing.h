#pragma once

#include <QString>

// Rules the localized controls and windows apply to their design-time texts.
namespace Localizing {

// A trailing ":" stays outside the lookup, so "Name:" and "Name" share one
// entry of the lookup table. The empty text goes to the lookup whole.
QString colonRule(const QString& text);

// Where a window of the given extent starts so that it sits in the middle of
// a screen of the given extent: half the difference, truncated toward zero
// (a 101-pixel difference gives 50, -101 gives -50).
int centeredStart(int screenExtent, int windowExtent);

}  // namespace Localizing
