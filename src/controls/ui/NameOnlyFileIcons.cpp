/*
 * Picks a generic icon from the path's kind, and a type text from the file name's extension.
 */
#include "controls/ui/NameOnlyFileIcons.h"

#include <QFileInfo>

QIcon NameOnlyFileIcons::icon(const QFileInfo& info) const {
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString NameOnlyFileIcons::type(const QFileInfo& info) const {
    if (!info.isFile())
        return QFileIconProvider::type(info);  // folders, drives and links: no read
    const QMimeType mime = names_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    // The default type means no extension matched; only then is ownType_ asked, and an empty
    // answer falls through to the MIME text.
    if (mime.isDefault() && ownType_)
        if (const QString own = ownType_(info.fileName()); !own.isEmpty())
            return own;
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}
