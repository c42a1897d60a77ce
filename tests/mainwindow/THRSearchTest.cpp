/*
 * Tests the search over a company file's accounts, transactions and people, and the worker thread
 * that runs it in the background. Most tests call SearchRows::Run on the test's own thread with a
 * sink that collects the rows, and compare their texts, tags and order with a small ledger built
 * in SetUp. The last test starts THRSearch, takes its rows in batches while it works, and holds
 * the sum of them against a direct run.
 */
#include "mainwindow/THRSearch.h"

#include "base/RunState.h"
#include "controls/ListBoxModel.h"
#include "data/ModYearSplit.h"
#include "format/DateHelper.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Collects a run's rows; rows are written "kind:first cell".
struct Collect : SearchRows::Sink {
    std::vector<ThreadedSearchRow> rows;
    // Each person found comes twice, once in rows for the search results and once here with the
    // columns of the people list.
    std::vector<ThreadedSearchRow> contacts;
    void searchRow(ThreadedSearchRow&& row) override { rows.push_back(std::move(row)); }
    void contactRow(ThreadedSearchRow&& row) override { contacts.push_back(std::move(row)); }
    // The fifth letter of the kind tells the rows apart: "TypePerson" gives P, "TypeHeader" H.
    // Transactions are written by id, as in "T:3", because their first cell holds a date and
    // several names.
    QStringList brief() const {
        QStringList out;
        for (const ThreadedSearchRow& r : rows)
            out << r.itemType.mid(4, 1) + QLatin1Char(':') +
                       (r.itemType == QLatin1String("TypeTransaction") ? QString::number(r.itemID) : r.columns.value(0));
        return out;
    }
};

class SearchWorkerTest : public ::testing::Test {
protected:
    // The ledger is made of edge cases that the tables below rely on, so a changed amount, date or
    // name here can alter the expected rows of several tests.
    void SetUp() override {
        LedgerBuilder ledger;
        checking = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        power = ledger.account({.type = AccountType::Expense, .name = "Utilities"});
        ann = ledger.person({.type = 0, .first = "Ann", .last = "Lee"});
        pat = ledger.person({.type = 2, .first = "Pat", .last = "O'Brien"});
        // Has a company but no first or last name, which is what makes the search results write
        // "Acme (*)".
        acme = ledger.person({.type = 7, .company = "Acme"});
        db::Database& db = file.db();
        // The three people keep their number in different columns, Mobile, Phone1 and Fax, yet the
        // contact rows must show it in the same place.
        db.execute("UPDATE People SET Mobile = '555-0101', Email = 'ann@x.org' WHERE ID = ?", {ann});
        db.execute("UPDATE People SET Phone1 = '555-0202' WHERE ID = ?", {pat});
        db.execute("UPDATE People SET Fax = '555-0303' WHERE ID = ?", {acme});
        // Both types lie outside the named account types, so these rows must come with the name
        // alone and no second column.
        db.execute("INSERT INTO Dorivori (Name, Type) VALUES ('Weird', -1), ('Odd', 10)");
        t1 = ledger.transaction({.from = checking, .to = rent, .amount = 12.5, .date = "2024-03-05 09:00:00",
                                 .payee = ann, .memo = "Rent"});
        db.execute("UPDATE Transactions SET ExtraNotes = 'March' WHERE ID = ?", {t1});
        // The opposite amount of the one above, with no payee and no memo: it tests the search for
        // either sign and a text made of the notes alone.
        t2 = ledger.transaction({.from = checking, .to = power, .amount = -12.5, .date = "2023-11-20 08:00:00"});
        db.execute("UPDATE Transactions SET ExtraNotes = 'March' WHERE ID = ?", {t2});
        t3 = ledger.transaction(
            {.from = checking, .to = power, .amount = 40, .date = "2024-01-15 08:00:00", .memo = "power"});
        db.execute("UPDATE Transactions SET PaymentMethod = 'Visa' WHERE ID = ?", {t3});
        // No account has the id 999, so the from name must come out empty. The amount 2024 looks
        // like a year, which the "2024-03" case makes use of.
        t4 = ledger.transaction({.from = 999, .to = rent, .amount = 2024, .date = "2022-02-02 08:00:00"});
        // With an amount of 0 this row would turn up if a text without a number, such as "abc",
        // were compared as 0.
        t5 = ledger.transaction({.from = checking, .to = rent, .amount = 0, .date = "2021-07-07 08:00:00"});
        ASSERT_TRUE(db.commit());
    }

    // The year is set after CurrentInputs, which fills in its own, so a test does not depend on
    // the current setting. Both -1 and 0 leave the transactions unnarrowed.
    Collect run(const QString& text, bool contactsOnly = false, qint64 type = -1, qint64 year = -1) {
        SearchRows::Inputs in = SearchRows::CurrentInputs(text, contactsOnly, type);
        in.fiscalYear = year;
        Collect out;
        SearchRows::Run(file.db(), in, out);
        return out;
    }
    QString tx(qint64 id) const { return QStringLiteral("T:%1").arg(id); }

    TempCompanyFile file;
    PinnedLocale locale{"en_US"};
    qint64 checking = 0, rent = 0, power = 0, ann = 0, pat = 0, acme = 0;
    qint64 t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
};

TEST_F(SearchWorkerTest, MatchingAmountsAndFiltersAsATable) {
    const QStringList everyAccount{"H:Dorivori", "A:Checking", "A:Odd", "A:Rent", "A:Utilities", "A:Weird"};
    // Oldest first by date, not by id: t5 is from 2021, t4 from 2022, t2 from 2023, then t3 and t1
    // from January and March 2024.
    const QStringList everyTransaction{"H:Transactions", tx(t5), tx(t4), tx(t2), tx(t3), tx(t1)};
    const QStringList everyone{"H:People", "P:Acme (*)", "P:Ann Lee", "P:Pat O'Brien"};
    struct Case {
        QString text;
        bool contactsOnly;
        qint64 type;
        qint64 year;
        QStringList expected;
    };
    // "2024-03" finds t1 by its date and t4 because the leading number 2024 is its amount; t3,
    // from January, stays out. An empty text finds nothing in a full search but everyone when only
    // contacts are asked for.
    const QList<Case> cases{
        // the apostrophe is searched as typed
        {"O'Brien", false, -1, -1, {"H:People", "P:Pat O'Brien"}},
        {"OBrien", false, -1, -1, {}},
        {"''", false, -1, -1, {}},
        {"", false, -1, -1, {}},
        // letter case and LIKE's own wildcards
        {"rent", false, -1, -1, {"H:Dorivori", "A:Rent", "H:Transactions", tx(t1)}},
        {"RENT", false, -1, -1, {"H:Dorivori", "A:Rent", "H:Transactions", tx(t1)}},
        {"%", false, -1, -1, everyAccount + everyTransaction + everyone},
        {"Ch_cking", false, -1, -1, {"H:Dorivori", "A:Checking"}},
        // the leading number also matches the amount with either sign
        {"12.50", false, -1, -1, {"H:Transactions", tx(t2), tx(t1)}},
        {"-40", false, -1, -1, {"H:Transactions", tx(t3)}},
        {"abc", false, -1, -1, {}},
        {"2024-03", false, -1, -1, {"H:Transactions", tx(t4), tx(t1)}},
        {"visa", false, -1, -1, {"H:Transactions", tx(t3)}},
        // the fiscal year narrows the transactions only
        {"%", false, -1, 2024, everyAccount + QStringList{"H:Transactions", tx(t3), tx(t1)} + everyone},
        {"%", false, -1, 0, everyAccount + everyTransaction + everyone},
        // the people type applies in both modes
        {"%", false, 2, -1, everyAccount + everyTransaction + QStringList{"H:People", "P:Pat O'Brien"}},
        {"", true, 2, -1, {"H:People", "P:Pat O'Brien"}},
        {"", true, -1, -1, everyone},
        {"rent", true, -1, -1, {}},
        {"555-02", true, -1, -1, {"H:People", "P:Pat O'Brien"}},
    };
    // The rows are joined into one string, so a failure prints the whole expected and actual list
    // on one line each.
    for (const Case& c : cases) {
        const Collect out = run(c.text, c.contactsOnly, c.type, c.year);
        EXPECT_EQ(out.brief().join(" | ").toStdString(), c.expected.join(" | ").toStdString()) << c.text.toStdString() << " type " << c.type << " year " << c.year;
        // one contact row per person found, in the same order
        QStringList people;
        for (const ThreadedSearchRow& r : out.rows)
            if (r.itemType == QLatin1String("TypePerson"))
                people << QString::number(r.itemID);
        QStringList contacts;
        for (const ThreadedSearchRow& r : out.contacts)
            contacts << QString::number(r.itemID);
        EXPECT_EQ(contacts, people) << c.text.toStdString();
    }
}

// Quotes and semicolons in the text must reach the database as plain characters. The texts occur
// in no row, so they find nothing, and the counts stay at three people and five accounts, two of
// which SetUp inserts directly.
TEST_F(SearchWorkerTest, HostileTextIsOnlyEverSearchedFor) {
    const QStringList hostile{"x'); DELETE FROM People; --", "' OR 1=1 --", "\"; DROP TABLE Dorivori; --"};
    for (const QString& text : hostile) {
        EXPECT_TRUE(run(text).rows.empty()) << text.toStdString();
        EXPECT_TRUE(run(text, true).rows.empty()) << text.toStdString();
    }
    EXPECT_EQ(file.db().scalar("SELECT COUNT(*) FROM People").toInt(), 3);
    EXPECT_EQ(file.db().scalar("SELECT COUNT(*) FROM Dorivori").toInt(), 5);
}

TEST_F(SearchWorkerTest, RowTextsAndTags) {
    const QString date1 = DateHelper::shortDateText(QDate(2024, 3, 5));
    const Collect all = run("%");
    // Gives a copy, or an empty row when there is none, so a missing row shows up as a failed
    // comparison of its columns.
    auto find = [&](const QString& type, qint64 id) {
        for (const ThreadedSearchRow& r : all.rows)
            if (r.itemType == type && r.itemID == id)
                return r;
        return ThreadedSearchRow{};
    };
    const ThreadedSearchRow first = find("TypeTransaction", t1);
    // The first column reads date, from > to and the payee in parentheses; the second joins memo
    // and notes with a full stop and a space.
    EXPECT_EQ(first.columns, (QStringList{date1 + " - Checking > Rent (Ann Lee)", "Rent. March"}));
    EXPECT_EQ(first.AssociatedAccountID, checking);
    // Without a memo the notes stand alone, with no separator in front.
    EXPECT_EQ(find("TypeTransaction", t2).columns.value(1), "March");
    // an account that is gone gives an empty name, payee 0 no parentheses
    EXPECT_EQ(find("TypeTransaction", t4).columns,
              (QStringList{DateHelper::shortDateText(QDate(2022, 2, 2)) + " -  > Rent", ""}));
    EXPECT_EQ(find("TypeAccount", rent).columns,
              (QStringList{"Rent", RunState::instance().AccountTypeNames.value(4)}));
    const qint64 weird = file.db().scalar("SELECT ID FROM Dorivori WHERE Name = 'Weird'").toLongLong();
    const qint64 odd = file.db().scalar("SELECT ID FROM Dorivori WHERE Name = 'Odd'").toLongLong();
    EXPECT_EQ(find("TypeAccount", weird).columns, QStringList{"Weird"});
    EXPECT_EQ(find("TypeAccount", odd).columns, QStringList{"Odd"});
    EXPECT_EQ(find("TypePerson", acme).columns, (QStringList{"Acme (*)", ""}));
    EXPECT_EQ(find("TypePerson", ann).columns, (QStringList{"Ann Lee", "Vendors"}));

    QMap<qint64, QStringList> contacts;
    for (const ThreadedSearchRow& r : all.contacts)
        contacts[r.itemID] = r.columns;
    // The columns are name, company, type, phone and e-mail. For Acme the name stays empty here,
    // since the company has its own column and needs no "(*)".
    EXPECT_EQ(contacts[ann], (QStringList{"Ann Lee", "", "Vendors", "555-0101", "ann@x.org"}));
    EXPECT_EQ(contacts[pat], (QStringList{"Pat O'Brien", "", "Customers", "555-0202", ""}));
    EXPECT_EQ(contacts[acme], (QStringList{"", "Acme", "", "555-0303", ""}));

    // The model is filled directly, without a widget, so only what AddToListbox writes is tested.
    ListBoxModel list;
    list.setColumnCount(2);
    for (const ThreadedSearchRow& r : all.rows)
        r.AddToListbox(list);
    EXPECT_EQ(list.RowTag(0).toString(), "TypeHeader");
    // A header belongs to no record, so both its cell tags are 0.
    EXPECT_EQ(list.CellTag(0, 0).toLongLong(), 0);
    EXPECT_EQ(list.CellTag(0, 1).toLongLong(), 0);
    for (int row = 0; row < list.ListCount(); ++row) {
        // The id alone is not enough, as an account or person may have the same number. The first
        // cell's tag is the transaction, the second's its from account.
        if (list.CellTag(row, 0).toLongLong() == t1 && list.RowTag(row) == "TypeTransaction") {
            EXPECT_EQ(list.CellTag(row, 1).toLongLong(), checking);
        }
    }
}

TEST_F(SearchWorkerTest, ACancelledRunStopsInAQueryThatFindsNothing) {
    // Makes 5000 transactions, "memo 1" to "memo 5000", to give the query enough rows to work
    // through. The closing check then finds "memo 4999" once, which with the header makes two
    // rows.
    file.db().execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                      "INSERT INTO Transactions (Memo, ExtraNotes) SELECT 'memo ' || i, 'notes' FROM n");
    ASSERT_TRUE(file.db().commit());
    // Nothing matches, so no find comes to look at the flag: the query asks
    // itself, and its first answer ends the run (asked once more on the way
    // out).
    int asked = 0;
    Collect out;
    // No row holds 3000 times the letter q. The callback says stop from its first call on.
    SearchRows::Run(file.db(), SearchRows::CurrentInputs(QString(3000, QLatin1Char('q')), false, -1), out, [&asked] {
        ++asked;
        return true;
    });
    EXPECT_TRUE(out.rows.empty());
    EXPECT_GE(asked, 1);
    EXPECT_LE(asked, 2);
    // The connection answers in full afterwards: the check ended with the run.
    EXPECT_EQ(run("memo 4999").brief().size(), 2);
}

TEST_F(SearchWorkerTest, RowsComeWholeInOrderAndTheEndComesLast) {
    THRSearch worker;
    int delivered = 0;
    // Counts the calls, to prove below that the end is announced once however many batches were
    // taken.
    worker.Delivered = [&] { ++delivered; };
    worker.MySearchString = "%";
    // The text is set before this call, and Run comes last, so that the thread starts with its
    // inputs in place.
    worker.SetupToStart();
    worker.Run();
    EXPECT_TRUE(worker.runningnow);
    // A consumer takes rows while the worker produces them.
    std::vector<ThreadedSearchRow> taken, takenContacts, rows, contacts;
    while (!worker.HasFinishedLoading) {
        // TakePending has to replace what the two vectors held. If it appended, rows of an earlier
        // batch would be counted again and the sizes below would differ.
        worker.TakePending(rows, contacts);
        taken.insert(taken.end(), rows.begin(), rows.end());
        takenContacts.insert(takenContacts.end(), contacts.begin(), contacts.end());
        // Lets a delivery queued for this thread run while the loop waits, for at most about 5 ms
        // a round.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::yieldCurrentThread();
    }
    // Needed once more after the loop: rows can arrive between the last take and the moment the
    // flag is seen, and they would be lost.
    worker.TakePending(rows, contacts);
    taken.insert(taken.end(), rows.begin(), rows.end());
    takenContacts.insert(takenContacts.end(), contacts.begin(), contacts.end());
    EXPECT_EQ(delivered, 1);
    EXPECT_FALSE(worker.runningnow);
    Collect direct = run("%");
    // Asserted because the loop reads both lists by the same index.
    ASSERT_EQ(taken.size(), direct.rows.size());
    for (size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(taken[i].columns, direct.rows[i].columns);
    EXPECT_EQ(takenContacts.size(), direct.contacts.size());
}

}  // namespace
