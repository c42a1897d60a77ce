#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The file types the program names in open and save dialogs and drop
// targets. Mac type and creator codes are kept as data; they mean nothing
// here, and dialogs filter by extension.
struct FileType {
    QString Name;
    QString Extensions;  // each with its dot, joined by ";"
    QString MacType;
    QString MacCreator;
    QString MimeType;
    bool Imported = true;
    QString ConformsTo;

    QStringList extensionList() const;  // without dots: {"rudo"}
    // "Tallymoor Data (*.rudo)"; a type without extensions accepts everything.
    QString nameFilter() const;
    bool accepts(const QString& path) const;
};

namespace FileTypes {
// A dialog filter: "Tallymoor Data (*.rudo)"; no extensions match every file
// ("*"), and without a name only the patterns are given.
QString nameFilter(const QString& name, const QStringList& extensions);
// Creates the eleven types once, at start-up; later calls change nothing.
void _Initialize();
// Each returns its type, or null before initialisation.
const FileType* Text();
const FileType* ImageJpeg();
const FileType* ImageGif();
const FileType* ImagePict();
const FileType* ImagePng();
const FileType* ImageTiff();
const FileType* ImageXBmp();
const FileType* QuickbooksIIFFile();
const FileType* SpecialAny();
const FileType* TallymoorBackupFile();
const FileType* TallymoorData();
// All eleven in creation order; empty before initialisation.
QList<const FileType*> all();
// The type of this name, or null.
const FileType* named(const QString& name);

// What a document handed to the program is, by its extension (any case).
enum class DocumentKind { CompanyFile, Backup, QuickBooksImport, Other };
DocumentKind documentKind(const QString& path);
}  // namespace FileTypes
