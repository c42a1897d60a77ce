/*
 * Builds a small ledger through the program's own load path, commits and closes it, and can then
 * zero a page in the closed file, so a test's next open has to read the damage from disk.
 */
#include "DamagedCompany.h"

#include "app/AppCore.h"
#include "base/OpenCompany.h"
#include "db/Database.h"
#include "support/LedgerBuilder.h"

#include <QFile>

#include <gtest/gtest.h>

DamagedCompany makeCompany(AppCore& company, const QString& file) {
    DamagedCompany made;
    EXPECT_TRUE(company.LoadDataBase(file, false, false));
    LedgerBuilder ledger;
    made.bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank")});
    made.sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
    made.customer = ledger.person({.type = 2, .first = QStringLiteral("Ada"), .last = QStringLiteral("Client")});
    // The day is 1 + i % 28, padded to two digits, so it stays within 01 to 28: i = 27 gives 28
    // and i = 28 gives 01.
    for (int i = 1; i <= 600; ++i)
        ledger.transaction({.from = made.sales,
                            .to = made.bank,
                            .amount = double(i),
                            .date = QStringLiteral("2025-01-%1 00:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                            .payee = made.customer,
                            .memo = QStringLiteral("Deposit number %1").arg(i)});
    // The commit has to come before the close and the reset, which end this session's use of the
    // database.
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
    // A file that can't be opened gives the same empty array as an empty file.
    return bytes.open(QIODevice::ReadOnly) ? bytes.readAll() : QByteArray();
}
