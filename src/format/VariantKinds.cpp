/*
 * Judges a QVariant by its stored type id alone, converting nothing, so a string of digits, a bool
 * or an invalid variant gives false.
 */
#include "format/VariantKinds.h"

namespace VariantKinds {

bool isWholeNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

}  // namespace VariantKinds
