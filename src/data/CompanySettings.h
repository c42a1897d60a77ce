#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Database;
}

// The company-settings store over the CompanySettings table.
namespace Globals {
// Reads a setting by kind ("date", "number", "string" or "boolean", case
// ignored); a missing row gives RunState's CompanySettingDefaults[defaultIndex].
// Nothing when the store could not be read: that is no missing row, and
// whatever shows a setting to be changed, or writes on its strength, stops.
std::optional<QVariant> ReadCompanySetting(const QString& name, const QString& kind, int defaultIndex);
// The same, with a store that could not be read answering as one that lacks
// the key: only for readers that show or compute with the value and write
// nothing back on its strength.
QVariant GetCompanySetting(const QString& name, const QString& kind, int defaultIndex);
// Stores the value in the column for its kind and commits; false when the
// write failed (rolled back and shown) or the value has no column.
bool SaveCompanySetting(const QString& name, const QVariant& value);
// The same write as one statement of a larger action: nothing is committed,
// and a failure passes on as db::DatabaseError for the action to roll back.
void WriteCompanySetting(db::Database& db, const QString& name, const QVariant& value);
}  // namespace Globals
