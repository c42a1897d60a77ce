#pragma once

#include "db/Database.h"

#include <QString>
#include <QTemporaryDir>

// A new company file in a temporary folder, made by the program's own create
// path and installed as the open company (AppCore::instance().OrdersDB), with
// the account types and setting defaults loaded. The upgrade's one change is
// committed, as a first opening would, so the file starts with nothing
// pending. The destructor closes the file and resets AppCore.
//
//     TempCompanyFile file;
//     file.db().execute(...);          // the open company's connection
//     db::Database other;              // a second connection sees commits only
//     other.open(file.path(), db::Database::Mode::ReadOnly);
class TempCompanyFile {
public:
    TempCompanyFile();
    ~TempCompanyFile();
    TempCompanyFile(const TempCompanyFile&) = delete;
    TempCompanyFile& operator=(const TempCompanyFile&) = delete;

    QString path() const { return path_; }
    db::Database& db() const;
    // The temporary folder, for helpers that want more files beside it.
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
};
