/*
 * Works out a paste, cut or copy as plain values, by splitting the field's text at the selection
 * into head, selected part and tail.
 */
#include "controls/CopyPasteCutRules.h"

#include <algorithm>

namespace CopyPasteCutRules {

Outcome apply(const QString& rowText, const FieldState& field, const std::optional<QString>& clipboard) {
    Outcome out;
    const int size = static_cast<int>(field.text.size());
    // Clamping start first keeps size - start from going negative: with 5 characters, start 9 and
    // length 3 become 5 and 0.
    const int start = std::clamp(field.selStart, 0, size);
    const int length = std::clamp(field.selLength, 0, size - start);
    const QString head = field.text.left(start);
    const QString tail = field.text.mid(start + length);
    const QString selected = field.text.mid(start, length);

    if (rowText.compare(QLatin1String("Paste"), Qt::CaseInsensitive) == 0) {
        if (!clipboard)
            return out;
        out.changesField = true;
        out.field.text = head + *clipboard + tail;
        // The caret lands behind the pasted text: "xyz" pasted at 2 puts it at 5.
        out.field.selStart = static_cast<int>(head.size() + clipboard->size());
        out.field.selLength = 0;
    } else if (rowText.compare(QLatin1String("cut"), Qt::CaseInsensitive) == 0) {
        out.clipboardText = selected;
        out.changesField = true;
        out.field.text = head + tail;
        out.field.selStart = static_cast<int>(head.size());
        out.field.selLength = 0;
    } else if (rowText.compare(QLatin1String("copy"), Qt::CaseInsensitive) == 0) {
        out.clipboardText = selected;
    }
    return out;
}

}  // namespace CopyPasteCutRules
