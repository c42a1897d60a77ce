/*
 * Builds the program's fixed table of file types and answers questions about it: dialog filters,
 * lookup by name, and what kind of document a path is. _Initialize fills the table and the named
 * pointers together, and the accessors, all and named only read them, so it has to run first.
 * documentKind runs it itself and then tries the types one after another through accepts. All of
 * this state is shared and has no lock.
 */
#include "app/FileTypes.h"

#include <QFileInfo>

#include <memory>
#include <vector>

namespace {
// Owns the types for the rest of the run. Each sits in its own allocation, so the raw pointers
// below stay valid while the vector grows.
std::vector<std::unique_ptr<FileType>> pAllFileTypes;
const FileType* pText = nullptr;
const FileType* pImageJpeg = nullptr;
const FileType* pImageGif = nullptr;
const FileType* pImagePict = nullptr;
const FileType* pImagePng = nullptr;
const FileType* pImageTiff = nullptr;
const FileType* pImageXBmp = nullptr;
const FileType* pQuickbooksIIFFile = nullptr;
const FileType* pSpecialAny = nullptr;
const FileType* pTallymoorBackupFile = nullptr;
const FileType* pTallymoorData = nullptr;

// Appends one type and returns a borrowed pointer to it. The order of the calls is the order all()
// gives.
const FileType* make(const char* name, const char* extensions, const char* macType, const char* macCreator) {
    auto type = std::make_unique<FileType>();
    type->Name = QString::fromUtf8(name);
    type->Extensions = QString::fromUtf8(extensions);
    type->MacType = QString::fromUtf8(macType);
    type->MacCreator = QString::fromUtf8(macCreator);
    type->MimeType = QString();
    type->Imported = true;
    type->ConformsTo = QString();
    pAllFileTypes.push_back(std::move(type));
    return pAllFileTypes.back().get();
}
}  // namespace

QStringList FileType::extensionList() const {
    QStringList out;
    // The list is stored with dots and compared without them: ".jfx;.tif;.tiff" becomes jfx, tif,
    // tiff. Empty parts are dropped.
    for (const QString& ext : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << (ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext);
    return out;
}

QString FileType::nameFilter() const { return FileTypes::nameFilter(Name, extensionList()); }

bool FileType::accepts(const QString& path) const {
    const QStringList exts = extensionList();
    if (exts.isEmpty())
        return MacType == QLatin1String("????");
    // Only the text after the last dot counts, so "Books.tymb.zip" has the suffix "zip" and is no
    // backup.
    const QString suffix = QFileInfo(path).suffix();
    for (const QString& e : exts)
        if (suffix.compare(e, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace FileTypes {

QString nameFilter(const QString& name, const QStringList& extensions) {
    QStringList patterns;
    for (const QString& e : extensions)
        patterns << QStringLiteral("*.") + e;
    // For image/tiff this gives "*.jfx *.tif *.tiff", which the next line wraps as "image/tiff
    // (*.jfx *.tif *.tiff)".
    const QString joined = patterns.isEmpty() ? QStringLiteral("*") : patterns.join(QLatin1Char(' '));
    return name.isEmpty() ? joined : name + QStringLiteral(" (") + joined + QLatin1Char(')');
}

void _Initialize() {
    // A second run would add each type again and point the accessors at the new copies.
    if (!pAllFileTypes.empty())
        return;
    pText = make("text", "", "TEXT", "");
    pImageJpeg = make("image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw");
    pImageGif = make("image/gif", ".gif", "GIFf", "prvw");
    pImagePict = make("image/pict", ".pict;.pic;.pct", "PICT", "ttxt");
    pImagePng = make("image/png", ".png", "PNGf", "ogle");
    pImageTiff = make("image/tiff", ".jfx;.tif;.tiff", "TIFF", "????");
    pImageXBmp = make("image/x-bmp", ".bmp", "BMPf", "ogle");
    pQuickbooksIIFFile = make("Quickbooks IIF File", ".iif", "", "");
    pSpecialAny = make("special/any", "", "????", "????");
    pTallymoorBackupFile = make("Tallymoor Backup File", ".tymb", "tymb", "RUDO");
    pTallymoorData = make("Tallymoor Data", ".rudo", "rudo", "RUDO");
}

const FileType* Text() { return pText; }
const FileType* ImageJpeg() { return pImageJpeg; }
const FileType* ImageGif() { return pImageGif; }
const FileType* ImagePict() { return pImagePict; }
const FileType* ImagePng() { return pImagePng; }
const FileType* ImageTiff() { return pImageTiff; }
const FileType* ImageXBmp() { return pImageXBmp; }
const FileType* QuickbooksIIFFile() { return pQuickbooksIIFFile; }
const FileType* SpecialAny() { return pSpecialAny; }
const FileType* TallymoorBackupFile() { return pTallymoorBackupFile; }
const FileType* TallymoorData() { return pTallymoorData; }

QList<const FileType*> all() {
    QList<const FileType*> out;
    for (const auto& t : pAllFileTypes)
        out << t.get();
    return out;
}

// The comparison is exact, case included: "image/PNG" finds nothing.
const FileType* named(const QString& name) {
    for (const auto& t : pAllFileTypes)
        if (t->Name == name)
            return t.get();
    return nullptr;
}

DocumentKind documentKind(const QString& path) {
    // Makes the pointers below non-null even when a document arrives before start-up has created
    // the types.
    _Initialize();
    if (pTallymoorData->accepts(path))
        return DocumentKind::CompanyFile;
    if (pTallymoorBackupFile->accepts(path))
        return DocumentKind::Backup;
    if (pQuickbooksIIFFile->accepts(path))
        return DocumentKind::QuickBooksImport;
    return DocumentKind::Other;
}

}  // namespace FileTypes
