/*
 * Prints a QString in double quotes and a QStringList in braces; GoogleTest finds these PrintTo
 * overloads by argument-dependent lookup.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable Qt texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << '{';
    for (const QString& t : texts)
        *os << '"' << t.toStdString() << "\" ";
    *os << '}';
}
