#pragma once

#include <QColor>
#include <QVector>

// The user's preferences, written through to the preferences file.
namespace ModPrefs {
// One colour per account type, indexed by type number.
extern QVector<QColor> AccountColors;
}  // namespace ModPrefs
