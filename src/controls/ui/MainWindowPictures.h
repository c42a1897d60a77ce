#pragma once

#include <QPixmap>
#include <QString>

// The main window's pictures, PNG resources loaded by name on first use and
// kept for the run. "*2x" pictures are double resolution: their pixmaps
// carry a device pixel ratio of 2, so they draw at half their pixel size.
namespace MainWindowPictures {
QPixmap picture(const QString& name);
// A double-resolution picture, drawn at half its pixel size.
QPixmap halfSize(const QString& name);
}  // namespace MainWindowPictures
