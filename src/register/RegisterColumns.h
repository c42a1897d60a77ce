#pragma once

#include <QList>
#include <QString>
#include <QVector>

// The register's ten columns: how their widths are written and read.
namespace RegisterColumns {

inline constexpr int kColumnCount = 10;
inline constexpr int kShared = -1;  // "*": shares the width left over

// A comma-separated width list ("0,80,50,*,*,80,28,80,40,100"), one entry
// per column: points (0 hides the column), kShared for "*"; a missing, empty
// or unreadable entry shares the width left over too.
QVector<int> parseWidths(const QString& text, int columns = kColumnCount);

// The register's columns at creation.
struct Column {
    QString heading;
    int width;  // -1 shares the remaining width
};
const QList<Column>& registerColumns();

}  // namespace RegisterColumns
