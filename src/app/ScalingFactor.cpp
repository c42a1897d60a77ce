#include "app/ScalingFactor.h"

#include "base/WindowService.h"

#include <QPaintDevice>

float Globals::ScalingFactor() {
    // The main window is a widget, and so a paint device; asking it never
    // makes one, so early callers get the standard scale.
    if (auto* device = dynamic_cast<QPaintDevice*>(Windows::service().mainWindow()))
        return static_cast<float>(device->devicePixelRatioF());
    return 1.0f;
}
