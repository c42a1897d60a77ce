#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace db {
class Database;
}

// Names and listings of company files shared by the opening roads and the
// open-file window, and connecting to an existing file. The opening roads
// themselves hang on AppCore (LoadDataBase, DoNewCompany, SelectFileToOpen,
// the sandbox guards).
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

// The sandboxed edition's data folder: "com.corvanesoftware.tallymoor" in
// the user's application-data location; empty when there is none.
QString DataFolderPath();

// Opens an existing company file for reading and writing. A file SQLite
// opens but cannot read (not a database, no permission), or whose write lock
// another program holds, is Failed with the reason kept on the connection; a
// database without the Dorivori or Transactions table is NotACompanyFile and
// is left unchanged. Only a Connected file is switched to WAL mode.
enum class Connection { Connected, Failed, NotACompanyFile };
Connection connectCompanyFile(db::Database& db, const QString& path);

// The message for a NotACompanyFile connection.
QString notACompanyFileText();

}  // namespace CompanyOpener
