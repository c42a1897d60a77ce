#pragma once

#include "db/Database.h"

#include <QString>
#include <QVariantList>

#include <functional>

// The one way the record handles and lookups read a single row.
namespace RecordQuery {
// Runs the query with its bound values on the open company file and hands
// the first row to `read`; when no row came back, `read` still runs and every
// column reads as the empty value of its kind. Returns false, without calling
// `read`, when the database refuses the query. NilObjectException passes on
// when no company file is open.
bool firstRow(const QString& sql, const QVariantList& params, const std::function<void(const db::Statement&)>& read);
}  // namespace RecordQuery
