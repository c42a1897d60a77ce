#pragma once

#include <QHash>
#include <QString>

// The text lookup every user-visible text passes through. The table is filled
// before start-up finishes (or by a test) and only read afterwards, so workers
// may call it freely.
namespace localizations {
QString getlocalstring(const QString& text);

// Replaces the table; meant for start-up and tests, never while workers run.
void setlocalstrings(const QHash<QString, QString>& table);
void clearlocalstrings();
}  // namespace localizations
