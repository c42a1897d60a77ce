#pragma once

#include "support/CompanyFileChecks.h"

#include <QString>

#include <functional>
#include <vector>

class AppCore;

using CompanyFileChecks::zeroLeafPage;
using CompanyFileChecks::zeroPage;
using CompanyFileChecks::zeroRootPage;

// Company files with a damaged page, as a failing disk or a cut copy leaves
// them, for the tests that open them the program's way.

// A company of 600 deposits from one customer into the bank, 1 + 2 + ...
// + 600 = 180,300.00 over many pages; the file is closed. The damaged one
// has one leaf page of `btree` zeroed.
struct DamagedCompany {
    qint64 bank = 0;
    qint64 sales = 0;
    qint64 customer = 0;
};
DamagedCompany makeCompany(AppCore& company, const QString& file);
DamagedCompany makeDamagedCompany(AppCore& company, const QString& file, const QString& btree);

// The bytes of a file, to tell whether anything wrote to it.
QByteArray fileBytes(const QString& file);
