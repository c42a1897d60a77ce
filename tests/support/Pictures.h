#pragma once

#include <QDir>
#include <QString>

// Where tests put the pictures they render offscreen, for a person to look
// at: TALLYMOOR_PICTURES_DIR when set, else a folder in the temporary folder.
inline QString picturePath(const QString& name) {
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR")
                               ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                               : QDir::temp().filePath(QStringLiteral("tallymoor-pictures"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}
