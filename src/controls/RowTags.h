#pragma once

#include <QString>
#include <QVariant>

// The tags the rows carry: empty, an integer, or text. Empty equals empty, an
// integer the same integer, text the same text ignoring case; read as an
// integer, empty and non-numeric text give 0.
namespace RowTags {
qint64 asInteger(const QVariant& tag);
QString asText(const QVariant& tag);
bool same(const QVariant& a, const QVariant& b);
bool isAssociation(const QVariant& cellTag);
// One of OVERVIEW, RECURRING, PEOPLE, SEARCHROW (any case).
bool isSpecial(const QVariant& rowTag);
}  // namespace RowTags
