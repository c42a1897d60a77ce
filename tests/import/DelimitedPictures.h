/*
 * Joins a picture's file name to the folder named by the environment variable, or to one under the
 * temp directory, creating the folder first.
 */
#pragma once

#include <QDir>
#include <QString>

// Where the window tests leave their rendered pictures.
inline QString delimitedPicturePath(const QString& name) {
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR")
                               ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                               : QDir::temp().filePath(QStringLiteral("tallymoor-pictures"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}
