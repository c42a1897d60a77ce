#pragma once

#include <QLocale>

// The one source of the user's locale (number separators, the system's short
// date format). QLocale::setDefault does not change QLocale::system(), so
// tests pin the locale here instead.
namespace UserLocale {
QLocale get();
void pin(const QLocale& locale);  // tests only
void unpin();
}  // namespace UserLocale
