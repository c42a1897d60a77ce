/*
 * Reads and compares the loosely typed tags of list rows and cells, accepting numbers or texts and
 * treating invalid and null tags as empty.
 */
#include "controls/RowTags.h"

namespace RowTags {

namespace {
bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }
}  // namespace

qint64 asInteger(const QVariant& tag) {
    if (!tag.isValid() || tag.isNull())
        return 0;
    bool ok = false;
    // Text is trimmed first: " 42 " gives 42, while "12a" fails and gives 0.
    const qint64 value = isText(tag) ? tag.toString().trimmed().toLongLong(&ok) : tag.toLongLong(&ok);
    return ok ? value : 0;
}

QString asText(const QVariant& tag) { return tag.isValid() ? tag.toString() : QString(); }

bool same(const QVariant& a, const QVariant& b) {
    const bool emptyA = !a.isValid() || a.isNull();
    const bool emptyB = !b.isValid() || b.isNull();
    // Empty equals only empty, so a null tag differs from 0 although asInteger gives 0 for both.
    if (emptyA || emptyB)
        return emptyA && emptyB;
    // One text suffices for text comparison: 12 equals "12" but not "012".
    if (isText(a) || isText(b))
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    return a.toLongLong() == b.toLongLong();
}

bool isAssociation(const QVariant& cellTag) {
    return isText(cellTag) && cellTag.toString().compare(QLatin1String("association"), Qt::CaseInsensitive) == 0;
}

bool isSpecial(const QVariant& rowTag) {
    const QString text = asText(rowTag);
    for (const char* tag : {"SEARCHROW", "RECURRING", "OVERVIEW", "PEOPLE"})
        if (text.compare(QLatin1String(tag), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace RowTags
