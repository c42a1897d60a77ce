/*
 * Feeds hand-written reply payloads to the CompanionLists readers and compares the rows that come
 * back: the text of each cell, the tag kept behind it and whether the row is locked. Because a
 * row's import state depends on what the open company file holds, a test first plants accounts,
 * people or transactions that carry companion IDs and then reads the payload. The last tests cover
 * the check that refuses an item reply and the label built from a setting. None of them connects a
 * link; the fixture serves for its company file and pinned locale.
 */
#include "CompanionFixture.h"

#include "companion/CompanionLists.h"
#include "support/LedgerBuilder.h"

namespace {

// Flattens a row to its cell texts in column order, so that a whole row compares with one string
// list and a failure prints both.
QStringList texts(const CompanionRow& row) {
    QStringList out;
    for (const CompanionCell& cell : row.cells)
        out << cell.text;
    return out;
}

QVariant tagOf(const CompanionRow& row, int column) { return row.cells[column].tag; }

// Puts the same numbered head before and after each entry and counts from 0 without a gap, since a
// gap would end the reading. Two entries a and b become head 0, a, head 0, head 1, b, head 1.
QString people(std::initializer_list<const char*> entries) {
    QString payload;
    int n = 0;
    for (const char* entry : entries) {
        const QString head = QStringLiteral("<CLIENTCONTACT%1>").arg(n++);
        payload += head + QString::fromUtf8(entry) + head;
    }
    return payload;
}

}  // namespace

using CompanionListsTest = CompanionFixture;

// A row's last cell depends on the kind number and on whether an account already carries the
// companion's ID. An unknown kind, a bare entry without separators and a known ID each lock the
// row, but only the known ID gets the state -1.
TEST_F(CompanionListsTest, DebtCreditTypesByKindAndImportState) {
    LedgerBuilder ledger;
    const qint64 travel = ledger.account(AccountType::Income);
    // Marks the account as imported under T2, so the Travel entry must come back locked although
    // its kind is a known one.
    file.db().execute(QStringLiteral("UPDATE Dorivori SET BrannoscopeID = 'T2' WHERE ID = ?"), {travel});
    // Ten slashes part the name, the ID and the kind within an entry. The numbers run 0 to 4 and
    // then 6, so reading ends before Gap and five rows are expected.
    const QString payload = QStringLiteral(
        "<DCTYPE0>Design//////////T1//////////2<DCTYPE0><DCTYPE1>Travel//////////T2//////////0<DCTYPE1>"
        "<DCTYPE2>Discount//////////T3//////////1<DCTYPE2><DCTYPE3>Odd//////////T4//////////5<DCTYPE3>"
        "<DCTYPE4>Bare<DCTYPE4><DCTYPE6>Gap//////////T6//////////1<DCTYPE6>");
    const auto rows = CompanionLists::debtCreditTypes(payload);
    struct Expected {
        QStringList cells;
        QVariant id;
        QVariant state;  // invalid: unset
        bool locked;
    };
    const Expected expected[] = {
        {{" ", "Design", "Hourly", "Income"}, "T1", 3, false},
        {{" ", "Travel", "Expense", "Already Imported"}, "T2", -1, true},
        {{" ", "Discount", "Credit/Discount", "Expense"}, "T3", 4, false},
        // A kind this program does not know is shown, never imported.
        {{" ", "Odd", "", ""}, "T4", {}, true},
        {{" ", "Bare", "", ""}, "", {}, true},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(texts(rows[i]), expected[i].cells) << i;
        // Compared as strings, so the ID of the bare entry may be an empty string or an unset tag.
        EXPECT_EQ(tagOf(rows[i], 0).toString(), expected[i].id.toString()) << i;
        // Compared as variants, because an unset state must not pass for a number such as 0.
        EXPECT_EQ(tagOf(rows[i], 3), expected[i].state) << i;
        EXPECT_EQ(rows[i].locked, expected[i].locked) << i;
    }
    EXPECT_TRUE(CompanionLists::debtCreditTypes(QString()).isEmpty());
}

// The first two letters of an ID decide the kind shown, in either case, as cn2 shows. A contact's
// name is indented by five spaces, and the BLANKLINE entry changes what the entries after it are
// offered as, so the order of the payload matters.
TEST_F(CompanionListsTest, PeopleByPrefixSeparatorAndImportState) {
    LedgerBuilder ledger;
    const qint64 known = ledger.person({.first = QStringLiteral("Known")});
    // The known person is matched by address book ID, not by the companion's own: CL3 is new to
    // the file but carries AB-7, and so counts as imported.
    file.db().execute(QStringLiteral("UPDATE People SET AddressBookID = 'AB-7' WHERE ID = ?"), {known});
    const QString payload = people({
        "</ID/>CL1</ID/></FirstName/>Ann</FirstName/></LastName/>Lee</LastName/>",
        "</ID/>cn2</ID/></FirstName/>Bo</FirstName/>",
        "</ID/>CL3</ID/></LastName/>O'Hara</LastName/></AddressBookID/>AB-7</AddressBookID/>",
        "</ID/>BLANKLINE</ID/></FirstName/>Staff</FirstName/>",
        "</ID/>CL4</ID/></FirstName/>Cy</FirstName/>",
        "</ID/>EM5</ID/></FirstName/>Di</FirstName/></LastName/>Ng</LastName/>",
        "</ID/>XX6</ID/></FirstName/>Ed</FirstName/>",
    });
    QVector<int> modes;
    const auto rows = CompanionLists::people(payload, &modes);
    struct Expected {
        QStringList cells;
        QVariant state;
        bool locked;
    };
    // State 2 goes with Customer, 1 with Employee and -1 with a locked row. Cy has a client's
    // prefix like Ann but stands after the separator, so he gets 1 where she gets 2.
    const Expected expected[] = {
        {{" ", "Ann Lee", "Client", "Customer"}, 2, false},
        {{" ", "     Bo", "Contact", "Customer"}, 2, false},
        {{" ", "O'Hara", "Client", "Already Imported"}, -1, true},
        {{" ", "Staff", "", " "}, -1, true},
        // Everyone after a separator is offered as an employee.
        {{" ", "Cy", "Client", "Employee"}, 1, false},
        {{" ", "Di Ng", "Employee", "Employee"}, 1, false},
        {{" ", "Ed", "", "Employee"}, 1, false},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(texts(rows[i]), expected[i].cells) << i;
        EXPECT_EQ(tagOf(rows[i], 3), expected[i].state) << i;
        EXPECT_EQ(rows[i].locked, expected[i].locked) << i;
    }
    EXPECT_EQ(tagOf(rows[0], 0).toString(), QStringLiteral("CL1"));
    // The tag of the name cell holds the entry's raw fields, not just the name on show.
    EXPECT_TRUE(tagOf(rows[0], 1).toString().contains(QStringLiteral("</LastName/>Lee")));
    // The separator row has no ID behind it, which fits its being locked.
    EXPECT_FALSE(tagOf(rows[3], 0).isValid());
    // Seven rows give five modes, so this list must not be indexed by row number.
    EXPECT_EQ(modes, (QVector<int>{0, 0, 0, 0, 1}));
}

TEST_F(CompanionListsTest, ItemStatesForDebtsAndPayments) {
    LedgerBuilder ledger;
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 income = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Fees")});
    const qint64 receivable = ledger.account(AccountType::DorivoriReceivable);
    // Plants a transaction under a companion ID. The account it goes to is what later tells a
    // settled debt (the bank) from an open one (the receivable).
    auto imported = [&](const char* id, qint64 to) {
        const qint64 row = ledger.transaction({.from = income, .to = to, .amount = 5});
        file.db().execute(QStringLiteral("UPDATE Transactions SET BrannoscopeID = ? WHERE ID = ?"),
                          {QString::fromLatin1(id), row});
    };
    imported("D-done", bank);
    imported("D-open1", receivable);
    imported("D-open2", receivable);
    imported("D-open3", receivable);
    imported("P-open", receivable);
    setting("BRNSYNCdefaultincome", income);
    struct Case {
        int dataType;
        const char* id;
        const char* paid;
        const char* text;
        QVariant state;
        bool locked;
    };
    // An ID the file does not hold is a first import for debts and payments alike. A known debt on
    // the bank is done; on the receivable it can be updated if the reply says it is paid, and is
    // locked otherwise. D-open1 with YES thus gets state 2, while D-open2 with no gets -1. A known
    // payment on the receivable stays unlocked with no state at all.
    const Case cases[] = {
        {1, "D-new", "", "First Import", 1, false},     {2, "P-new", "", "First Import", 1, false},
        {1, "D-done", "", "Already Imported", -1, true}, {1, "D-open1", "YES", "Update to Paid", 2, false},
        {1, "D-open2", "no", "Not Yet Paid", -1, true},  {1, "D-open3", "", "Not Yet Paid", -1, true},
        {2, "P-open", "yes", "", {}, false},
    };
    for (const Case& c : cases) {
        const QString entry = QStringLiteral("</ID/>%1</ID/></PAID/>%2</PAID/>")
                                  .arg(QString::fromLatin1(c.id), QString::fromLatin1(c.paid));
        const auto rows = CompanionLists::items(
            QStringLiteral("<POSSIBLTRANSACTIONITEM0>") + entry + QStringLiteral("<POSSIBLTRANSACTIONITEM0>"),
            c.dataType);
        // An assertion rather than an expectation, since the lines below index the first row.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].cells[5].text, QString::fromLatin1(c.text)) << c.id;
        EXPECT_EQ(tagOf(rows[0], 5), c.state) << c.id;
        EXPECT_EQ(rows[0].locked, c.locked) << c.id;
        EXPECT_EQ(rows[0].cells[4].text, QStringLiteral("Fees")) << c.id;
        EXPECT_EQ(tagOf(rows[0], 4).toLongLong(), income) << c.id;
    }
}

TEST_F(CompanionListsTest, ItemCellsAndEntryReading) {
    // Entry 2 is left out, so D under number 3 is not read and two rows remain.
    const QString payload = QStringLiteral(
        "<POSSIBLTRANSACTIONITEM0></ID/>A</ID/></SQLDATE/>2012-01-15</SQLDATE/></AMOUNT/>1,250.5</AMOUNT/>"
        "</CURRENCY/>CU-2</CURRENCY/><POSSIBLTRANSACTIONITEM0>"
        "<POSSIBLTRANSACTIONITEM1></ID/>B</ID/><POSSIBLTRANSACTIONITEM1>"
        "<POSSIBLTRANSACTIONITEM3></ID/>D</ID/><POSSIBLTRANSACTIONITEM3>");
    const auto rows = CompanionLists::items(payload, 2);
    ASSERT_EQ(rows.size(), 2);
    // The expected text is built with the pinned locale's own short format, so the test does not
    // depend on how that pattern looks.
    EXPECT_EQ(rows[0].cells[1].text, QLocale(QStringLiteral("en_US")).toString(QDate(2012, 1, 15), QLocale::ShortFormat));
    // The amount is shown as it was sent, grouping comma included; the currency ID travels in the
    // tag.
    EXPECT_EQ(rows[0].cells[3].text, QStringLiteral("1,250.5"));
    EXPECT_EQ(tagOf(rows[0], 3).toString(), QStringLiteral("CU-2"));
    EXPECT_EQ(rows[1].cells[1].text, QString());
    // No income account: BRNSYNCdefaultincome is unset.
    EXPECT_EQ(rows[1].cells[4].text, QString());
    // An account number below 1 stands for no account.
    EXPECT_LT(tagOf(rows[1], 4).toLongLong(), 1);

    // Heads that occur once: a missing description reads on into the next.
    const auto once = CompanionLists::items(
        QStringLiteral("<POSSIBLTRANSACTIONITEM0></ID/>A<POSSIBLTRANSACTIONITEM1></DESCRIPTION/>second"), 2);
    ASSERT_EQ(once.size(), 2);
    // Head 0 does not occur again, so entry 0 runs to the end of the text and takes in entry 1
    // with its description.
    EXPECT_EQ(once[0].cells[2].text, QStringLiteral("second"));
    EXPECT_EQ(once[1].cells[2].text, QStringLiteral("second"));
}

// Each reply pairs a good item with one under test, so a refusal shows that a single bad value is
// enough. Empty values are accepted; text that is not wholly a date or number, and numbers out of
// bounds, are not.
TEST_F(CompanionListsTest, AnUnreadableValueRefusesTheWholeReply) {
    struct Case {
        const char* second;
        bool refused;
    };
    const Case cases[] = {
        {"</SQLDATE/>2012-01-15</SQLDATE/></AMOUNT/>-40</AMOUNT/>", false},
        {"</SQLDATE/></SQLDATE/></AMOUNT/></AMOUNT/>", false},
        {"</SQLDATE/>15/01/2012</SQLDATE/>", true},
        {"</AMOUNT/>12 dollars</AMOUNT/>", true},
        {"</ITEMEXCHANGE/>x</ITEMEXCHANGE/>", true},
        // Beyond the imports' bound on amounts, or the bounds of a rate.
        {"</AMOUNT/>99999999999999999999</AMOUNT/>", true},
        {"</AMOUNT/>-999999999999.99</AMOUNT/></ITEMEXCHANGE/>1.25</ITEMEXCHANGE/>", false},
        {"</ITEMEXCHANGE/>0</ITEMEXCHANGE/>", true},
        {"</ITEMEXCHANGE/>2000000000</ITEMEXCHANGE/>", true},
    };
    for (const Case& c : cases) {
        const QString payload = QStringLiteral("<POSSIBLTRANSACTIONITEM0></ID/>ok</ID/><POSSIBLTRANSACTIONITEM0>"
                                               "<POSSIBLTRANSACTIONITEM1></ID/>bad-1</ID/>") +
                                QString::fromUtf8(c.second) + QStringLiteral("<POSSIBLTRANSACTIONITEM1>");
        const QString refusal = CompanionLists::checkItemReply(payload);
        // An empty string means the reply can be read; otherwise the result is the message to
        // show.
        EXPECT_EQ(!refusal.isEmpty(), c.refused) << c.second;
        if (c.refused) {
            // The message ends with the ID of the item at fault, not that of the good one before
            // it.
            EXPECT_TRUE(refusal.endsWith(QStringLiteral(" bad-1"))) << refusal.toStdString();
        }
    }
}

// The setting stores an account ID and the label looks up its name. While it is unset the label
// ends after the colon and its space.
TEST_F(CompanionListsTest, TheBankLabelNamesTheDefaultBankAccount) {
    LedgerBuilder ledger;
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
    EXPECT_EQ(CompanionLists::defaultBankLabel(), QStringLiteral("Default Bank Account: "));
    setting("BRNSYNCdefaultbank", bank);
    EXPECT_EQ(CompanionLists::defaultBankLabel(), QStringLiteral("Default Bank Account: Checking"));
}
