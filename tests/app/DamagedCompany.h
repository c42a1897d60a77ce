#pragma once

#include <QString>

#include <functional>
#include <vector>

class AppCore;

// Company files with a damaged page, as a failing disk or a cut copy leaves
// them, for the tests that open them the program's way.

// Zeroes a page of a table's or an index's b-tree: the one `pick` chooses
// among the pages `sql` lists (page numbers, given the b-tree's name). The
// file is closed.
void zeroPage(const QString& file, const QString& btree, const QString& sql,
              const std::function<qint64(const std::vector<qint64>&)>& pick);
// A leaf page from the middle of a b-tree of several.
void zeroLeafPage(const QString& file, const QString& btree);
// The root page of a b-tree, its only page while it holds few rows.
void zeroRootPage(const QString& file, const QString& btree);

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
