/*
 * Damages a company file by overwriting one b-tree page with zeros, and checks an open one for
 * stale balances and for IDs that lead nowhere. The damage goes round SQLite: a brief read-only
 * connection finds the page number, then a plain file write blanks that page, so the file is
 * expected to be closed by then. The checks work on a database the caller has open; one reports
 * through gtest, the other returns texts for the caller to compare.
 */
#include "support/CompanyFileChecks.h"

#include "data/AccountBalances.h"
#include "data/BalanceCache.h"
#include "db/Database.h"

#include <QFile>

#include <gtest/gtest.h>

namespace CompanyFileChecks {

void zeroPage(const QString& file, const QString& btree, const QString& sql,
              const std::function<qint64(const std::vector<qint64>&)>& pick) {
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        // The inner scope ends this connection before the bytes are changed, so the reader and the
        // raw write never hold the file at once.
        db::Database reader;
        ASSERT_TRUE(reader.open(file, db::Database::Mode::ReadOnly));
        pageSize = reader.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        std::vector<qint64> pages;
        for (const db::Row& row : reader.query(sql, {btree}))
            pages.push_back(row.values.value(0).toLongLong());
        page = pick(pages);
        // Page 1 starts with the SQLite file header and is refused, as is the 0 that a pick
        // returns when it finds nothing suitable.
        ASSERT_GT(page, 1) << "a page of " << btree.toStdString();
    }
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::ReadWrite));
    // SQLite counts pages from 1: with 4096-byte pages, page 3 starts at byte 8192.
    ASSERT_TRUE(bytes.seek((page - 1) * pageSize));
    ASSERT_EQ(bytes.write(QByteArray(int(pageSize), '\0')), pageSize);
}

void zeroLeafPage(const QString& file, const QString& btree) {
    zeroPage(file, btree,
             QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno"),
             [&](const std::vector<qint64>& leaves) {
                 // ASSERT can't be used in a lambda that returns a value, so too few leaves are
                 // reported here and the 0 then stops zeroPage. Of 5 leaves, index 2 is taken.
                 EXPECT_GE(leaves.size(), 3u) << "enough rows for several pages of " << btree.toStdString();
                 return leaves.size() < 3 ? 0 : leaves[leaves.size() / 2];
             });
}

void zeroRootPage(const QString& file, const QString& btree) {
    zeroPage(file, btree, QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = ?"),
             [](const std::vector<qint64>& roots) { return roots.empty() ? 0 : roots.front(); });
}

void expectEveryStoredBalanceCurrent(db::Database& db) {
    for (const db::Row& stored : db.query(QStringLiteral("SELECT ID, CurrentBalance, YearStartBalances FROM Dorivori"))) {
        const qint64 id = stored.value(QStringLiteral("ID")).toLongLong();
        // Collects the freshly computed balance for comparison with the stored one. One write per
        // account is expected; any other number ends the whole check.
        BalanceCache::CollectingSink sink;
        AccountBalances::CalculateMyBalance(db, sink, id, 0, {}, {}, {}, false, {}, -2);
        const std::vector<BalanceCache::Write> fresh = sink.take();
        ASSERT_EQ(fresh.size(), 1u) << id;
        EXPECT_NEAR(stored.value(QStringLiteral("CurrentBalance")).toDouble(), fresh[0].currentBalance, 1e-9)
            << "account " << id;
        EXPECT_EQ(stored.value(QStringLiteral("YearStartBalances")).toString(), fresh[0].yearStarts)
            << "account " << id;
    }
}

// Each SELECT yields an ID text and a side text, joined below: transaction 7 with a missing
// AccountTo of 12 gives "7: To 12". UNION ALL keeps one row per broken reference, so a transaction
// can appear several times. The cast makes a setting stored as 5.0 read "Account 5".
std::vector<QString> rowsNamingWhatIsGone(db::Database& db) {
    std::vector<QString> rows;
    for (const db::Row& row : db.query(QStringLiteral(
             "SELECT ID, 'To ' || AccountTo FROM Transactions WHERE AccountTo NOT IN (SELECT ID FROM Dorivori) "
             "UNION ALL SELECT ID, 'From ' || AccountFrom FROM Transactions "
             "WHERE AccountFrom NOT IN (SELECT ID FROM Dorivori) "
             "UNION ALL SELECT ID, 'Payee ' || Payee FROM Transactions "
             "WHERE Payee > 0 AND Payee NOT IN (SELECT ID FROM People) "
             "UNION ALL SELECT ID, 'Head ' || TransactionAttachedTo FROM Transactions "
             "WHERE TransactionAttachedTo > 0 AND TransactionAttachedTo NOT IN (SELECT ID FROM Transactions) "
             "UNION ALL SELECT 'Recurring ' || ID, 'From ' || AccountFrom FROM RecurringTransactions "
             "WHERE AccountFrom > 0 AND AccountFrom NOT IN (SELECT ID FROM Dorivori) "
             "UNION ALL SELECT 'Recurring ' || ID, 'To ' || AccountTo FROM RecurringTransactions "
             "WHERE AccountTo > 0 AND AccountTo NOT IN (SELECT ID FROM Dorivori) "
             "UNION ALL SELECT 'Recurring ' || ID, 'Payee ' || Payee FROM RecurringTransactions "
             "WHERE Payee > 0 AND Payee NOT IN (SELECT ID FROM People) "
             "UNION ALL SELECT 'Account ' || ID, 'Parent ' || AccountAttachedTo FROM Dorivori "
             "WHERE AccountAttachedTo > 0 AND AccountAttachedTo NOT IN (SELECT ID FROM Dorivori) "
             "UNION ALL SELECT 'Historical ' || ID, 'Account ' || AccountFor FROM HistoricalData "
             "WHERE AccountFor NOT IN (SELECT ID FROM Dorivori) "
             "UNION ALL SELECT 'Setting ' || SettingName, 'Account ' || CAST(SettingNumberValue AS INTEGER) "
             "FROM CompanySettings WHERE SettingName IN ('BRNSYNCdefaultbank', 'BRNSYNCdefaultincome') "
             "AND SettingNumberValue > 0 AND SettingNumberValue NOT IN (SELECT ID FROM Dorivori)")))
        rows.push_back(row.values.value(0).toString() + QStringLiteral(": ") + row.values.value(1).toString());
    return rows;
}

}  // namespace CompanyFileChecks
