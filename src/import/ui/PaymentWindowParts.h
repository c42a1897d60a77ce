#pragma once

#include "controls/ui/EdgeLocks.h"

#include <QRect>
#include <QStringList>
#include <QVector>

class QWidget;
class alternatelistbox;

// Small pieces both payment-import windows build from.
namespace PaymentWindowParts {

// Sets a control's frame and the window edges it follows.
template <typename T>
T* place(T* control, const QRect& frame, const EdgeLocks& locks) {
    control->setGeometry(frame);
    EdgeLocks::apply(control, locks);
    return control;
}

// Every row of a preview list, every cell a text, first to last.
QVector<QStringList> rowsOf(const alternatelistbox& list);

// Removes the selected rows, last to first; nothing when none is selected.
void removeSelected(alternatelistbox& list);

}  // namespace PaymentWindowParts
