#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// Names and listings of company files shared by the opening roads and the
// open-file window. The operations themselves hang on AppCore
// (LoadDataBase, DoNewCompany, SelectFileToOpen, the sandbox guards).
namespace CompanyOpener {

inline const QString kDataFolderName = QStringLiteral("com.corvanesoftware.tallymoor");
inline const QString kDefaultNewName = QStringLiteral("New Tallymoor Company.rudo");
inline const QString kOpenTypeName = QStringLiteral("Tallymoor Data");
inline const QString kSaveTypeName = QStringLiteral("Tallymoor Data File");
inline const QString kExtension = QStringLiteral("rudo");
// The maker's support article on the sandboxed edition.
inline const QString kSandboxArticle = QStringLiteral("https://www.corvanesoftware.com/support/sandbox");

// The name a file gets in the data folder when its own name is taken there:
// the name without ".rudo" (any case), then 2, 3, ... and ".rudo".
QString freeNameInFolder(const QString& folder, const QString& fileName);
// The first free "New Tallymoor Company-<n>.rudo" in the folder, n from 1.
QString newCompanyNameInFolder(const QString& folder);

struct ListedFile {
    QString name;      // with its extension
    QString path;      // absolute
    QDateTime modified;
    QString modifiedText;
};
// The company and backup files of the data folder, in the folder's own
// order; empty in the standard edition. Creates the folder when missing.
std::vector<ListedFile> listDataFolder();

}  // namespace CompanyOpener
