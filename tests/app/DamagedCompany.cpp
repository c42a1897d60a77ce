#include "DamagedCompany.h"

#include "app/AppCore.h"
#include "base/OpenCompany.h"
#include "db/Database.h"
#include "support/LedgerBuilder.h"

#include <QFile>

#include <gtest/gtest.h>

void zeroPage(const QString& file, const QString& btree, const QString& sql,
              const std::function<qint64(const std::vector<qint64>&)>& pick) {
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        db::Database reader;
        ASSERT_TRUE(reader.open(file, db::Database::Mode::ReadOnly));
        pageSize = reader.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        std::vector<qint64> pages;
        for (const db::Row& row : reader.query(sql, {btree}))
            pages.push_back(row.values.value(0).toLongLong());
        page = pick(pages);
        ASSERT_GT(page, 1) << "a page of " << btree.toStdString();
    }
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::ReadWrite));
    ASSERT_TRUE(bytes.seek((page - 1) * pageSize));
    ASSERT_EQ(bytes.write(QByteArray(int(pageSize), '\0')), pageSize);
}

void zeroLeafPage(const QString& file, const QString& btree) {
    zeroPage(file, btree,
             QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno"),
             [&](const std::vector<qint64>& leaves) {
                 EXPECT_GE(leaves.size(), 3u) << "enough rows for several pages of " << btree.toStdString();
                 return leaves.size() < 3 ? 0 : leaves[leaves.size() / 2];
             });
}

void zeroRootPage(const QString& file, const QString& btree) {
    zeroPage(file, btree, QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = ?"),
             [](const std::vector<qint64>& roots) { return roots.empty() ? 0 : roots.front(); });
}

DamagedCompany makeCompany(AppCore& company, const QString& file) {
    DamagedCompany made;
    EXPECT_TRUE(company.LoadDataBase(file, false, false));
    LedgerBuilder ledger;
    made.bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank")});
    made.sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
    made.customer = ledger.person({.type = 2, .first = QStringLiteral("Ada"), .last = QStringLiteral("Client")});
    for (int i = 1; i <= 600; ++i)
        ledger.transaction({.from = made.sales,
                            .to = made.bank,
                            .amount = double(i),
                            .date = QStringLiteral("2025-01-%1 00:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                            .payee = made.customer,
                            .memo = QStringLiteral("Deposit number %1").arg(i)});
    EXPECT_TRUE(company.OrdersDB->commit());
    OpenCompany::instance().CloseCompanyFile();
    company.OrdersDB.reset();
    return made;
}

DamagedCompany makeDamagedCompany(AppCore& company, const QString& file, const QString& btree) {
    const DamagedCompany made = makeCompany(company, file);
    zeroLeafPage(file, btree);
    return made;
}

QByteArray fileBytes(const QString& file) {
    QFile bytes(file);
    return bytes.open(QIODevice::ReadOnly) ? bytes.readAll() : QByteArray();
}
