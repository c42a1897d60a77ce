#pragma once

#include <QPixmap>
#include <QString>

// The application's own pictures ("icon_128x128.png", "icon_128x128@2x.png",
// "I8Arrow.png"), read on first use and kept for the run.
namespace AppPictures {
QPixmap picture(const QString& fileName);
}
