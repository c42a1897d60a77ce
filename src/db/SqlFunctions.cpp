/*
 * Lets SQL statements call C++ callables as scalar functions. defineFunction gives SQLite a heap
 * copy of the callable. For each call SQLite runs callScalarFunction, which wraps the raw values
 * in a FunctionArgs, invokes the callable and turns the returned QVariant into an SQL result.
 */
#include "db/SqlFunctions.h"

#include "db/Database.h"

#include <sqlite3.h>

#include <exception>

namespace db {

bool FunctionArgs::isNull(int index) const {
    return index < 0 || index >= count_ || sqlite3_value_type(values_[index]) == SQLITE_NULL;
}

// An index out of range and an SQL NULL both read as 0, so a callable that must tell them from a
// real zero asks isNull first.
qint64 FunctionArgs::intValue(int index) const {
    if (index < 0 || index >= count_)
        return 0;
    if (sqlite3_value_type(values_[index]) == SQLITE_FLOAT)
        return qint64(sqlite3_value_double(values_[index]));
    return sqlite3_value_int64(values_[index]);
}

QString FunctionArgs::textValue(int index) const {
    if (index < 0 || index >= count_)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values_[index]));
    if (!text)
        return {};
    // The byte count is asked after the text: sqlite3_value_text may convert the value to UTF-8,
    // and the count then belongs to that form.
    return QString::fromUtf8(text, sqlite3_value_bytes(values_[index]));
}

QByteArray FunctionArgs::rawText(int index) const {
    if (index < 0 || index >= count_)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values_[index]));
    if (!text)
        return {};
    // Copying the returned array still shares SQLite's buffer; only a detach makes it independent.
    return QByteArray::fromRawData(text, sqlite3_value_bytes(values_[index]));
}

namespace {

void callScalarFunction(sqlite3_context* context, int count, sqlite3_value** values) {
    const auto& function = *static_cast<const ScalarFunction*>(sqlite3_user_data(context));
    QVariant result;
    try {
        result = function(FunctionArgs(count, values));
    } catch (const std::exception& e) {
        // No C++ exception may cross SQLite's C frames.
        sqlite3_result_error(context, e.what(), -1);
        return;
    } catch (...) {
        sqlite3_result_error(context, "function failed", -1);
        return;
    }
    // A type without a case of its own, quint64 and float included, goes out as its toString()
    // text.
    switch (result.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_result_null(context);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_result_int64(context, result.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(context, result.toDouble());
        break;
    default: {
        const QByteArray utf8 = result.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, since utf8 is gone when this block
        // ends.
        sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

void destroyScalarFunction(void* function) { delete static_cast<ScalarFunction*>(function); }

}  // namespace

bool defineFunction(Database& db, const QString& name, int argumentCount, ScalarFunction function) {
    if (!db.handle())
        return false;
    const QByteArray utf8 = name.toUtf8();
    // SQLite owns the copy from here and destroys it, also when it refuses.
    return sqlite3_create_function_v2(db.handle(), utf8.constData(), argumentCount,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                      new ScalarFunction(std::move(function)), callScalarFunction, nullptr, nullptr,
                                      destroyScalarFunction) == SQLITE_OK;
}

}  // namespace db
