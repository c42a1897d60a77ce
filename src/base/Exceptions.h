#pragma once

#include <QString>

#include <stdexcept>

// Failures passed on to callers. The application's handler names each kind
// in the error report ("a NilObjectException error", ...) and carries on.
class TallymoorException : public std::runtime_error {
public:
    explicit TallymoorException(const QString& what) : std::runtime_error(what.toStdString()) {}
    // How the error report names this kind of failure.
    virtual QString kindName() const { return QStringLiteral("an error"); }
};

class NilObjectException : public TallymoorException {
public:
    using TallymoorException::TallymoorException;
    NilObjectException() : TallymoorException(QStringLiteral("NilObjectException")) {}
    QString kindName() const override { return QStringLiteral("a NilObjectException error"); }
};

class OutOfBoundsException : public TallymoorException {
public:
    using TallymoorException::TallymoorException;
    OutOfBoundsException() : TallymoorException(QStringLiteral("OutOfBoundsException")) {}
    QString kindName() const override { return QStringLiteral("an OutOfBoundsException error"); }
};

class KeyNotFoundException : public TallymoorException {
public:
    using TallymoorException::TallymoorException;
    KeyNotFoundException() : TallymoorException(QStringLiteral("KeyNotFoundException")) {}
    QString kindName() const override { return QStringLiteral("a KeyNotFoundException error"); }
};
