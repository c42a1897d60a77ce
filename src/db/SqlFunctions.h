#pragma once

#include <QString>
#include <QVariant>

#include <functional>

struct sqlite3_value;

namespace db {

class Database;

// The arguments of one call of a function defined on a connection, read as
// a statement's columns are.
class FunctionArgs {
public:
    FunctionArgs(int count, sqlite3_value** values) : count_(count), values_(values) {}
    int count() const { return count_; }
    bool isNull(int index) const;
    qint64 intValue(int index) const;
    QString textValue(int index) const;
    // The value as SQLite's UTF-8 text, not copied: valid only until the
    // function returns.
    QByteArray rawText(int index) const;

private:
    int count_;
    sqlite3_value** values_;
};

// A scalar SQL function of our own: its value for one call, an invalid
// QVariant for NULL.
using ScalarFunction = std::function<QVariant(const FunctionArgs&)>;

// Defines a scalar SQL function on the connection, for set-based passes whose
// rule lives in C++: it stays until the connection closes or the same name
// and argument count is defined again. The function must give the same value
// for the same arguments, and is callable only from our own statements, never
// from the schema of a file. A C++ exception thrown by it fails the statement
// that called it. False when SQLite refuses (a statement calling it then
// fails with SQLite's own message).
bool defineFunction(Database& db, const QString& name, int argumentCount, ScalarFunction function);

}  // namespace db
