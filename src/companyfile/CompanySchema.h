#pragma once

#include <QString>
#include <QStringList>

// The company file's fixed texts: the statements that build a new file, the
// statements that bring an older file up to date, and the seeded check
// print formats. AppCore's CreateDatabaseFile, UpdateDataBaseFile and
// CheckForDBVersionFunctions (CompanySchema.cpp) run them.
namespace CompanySchema {

// The schema version a file is stamped with after its first opening.
constexpr int kCurrentVersion = 2;

// The eleven create statements, in the order a new file runs them.
const QStringList& createStatements();
// The upgrade statements every opening runs; each fails harmlessly when its
// column or table already exists.
const QStringList& upgradeStatements();

// Where each field sits on preprinted check stock, shared by the four
// preprinted formats of a new file.
QString defaultCheckLayout();

// The label of the progress window shown while the fiscal-year pass runs.
QString processYearsLabel();

}  // namespace CompanySchema
