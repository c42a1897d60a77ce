#pragma once

#include <QString>
#include <QVariant>

namespace db {
class Database;
}

// The company-settings store over the CompanySettings table.
namespace Globals {
// Reads a setting by kind ("date", "number", "string" or "boolean", case
// ignored); a missing row gives RunState's CompanySettingDefaults[defaultIndex].
QVariant GetCompanySetting(const QString& name, const QString& kind, int defaultIndex);
// Stores the value in the column for its kind and commits; false when the
// write failed (rolled back and shown) or the value has no column.
bool SaveCompanySetting(const QString& name, const QVariant& value);
// The same write as one statement of a larger action: nothing is committed,
// and a failure passes on as db::DatabaseError for the action to roll back.
void WriteCompanySetting(db::Database& db, const QString& name, const QVariant& value);
}  // namespace Globals
