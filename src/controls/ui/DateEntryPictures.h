#pragma once

#include <QPixmap>
#include <QString>

// The date-entry and search-field artwork ("datecell.png", "topbar.png",
// "minical1" ...), each loaded on first use and kept until the application
// ends. GUI thread only.
namespace DateEntryPictures {
// The picture by its resource name; ".png" is added when missing. A null
// pixmap for an unknown name.
const QPixmap& picture(const QString& name);
}  // namespace DateEntryPictures
