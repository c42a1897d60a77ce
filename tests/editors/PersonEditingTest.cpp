/*
 * Exercises the rules behind editing one person, then the list and the printout of that person's
 * transactions. The rule tests run plain functions over tables of cases and need no company file.
 * The save tests read the whole People table as text before and after a call and compare the two,
 * so a change to a column no check names still shows. The printout tests hand
 * PersonTransactions::print a surface that keeps a record of the texts drawn, with page, position,
 * size and color, and compare those records with the layout numbers.
 */
#include "editors/PersonEditing.h"
#include "editors/PersonTransactions.h"

#include "PeopleFixture.h"

#include "app/AppCore.h"
#include "reports/ReportSurface.h"

#include <QImage>

using namespace PersonEditing;

namespace {

// Serves the tests that need a company file. The rule, amount and printout tests are plain TEST
// cases, as they read and write no rows.
class PersonEditingTest : public PeopleFixture {
protected:
    // A person with every column the file has, security code included.
    qint64 storedPerson() {
        // The values match the column list by position, so a new column needs its value at the
        // same place. The notes hold a tab and a line break to show that a round trip keeps both.
        // No other column holds exactly 123, which lets the round trip test find the security code
        // by its value.
        db().execute(
            QStringLiteral(
                "INSERT INTO People (Type, Company, FirstName, LastName, Title, Email, Address1, Address2, City, "
                "State, Zip, Country, Phone1, Phone2, Mobile, Fax, Notes, CreditCard, CreditCardExpire, "
                "CreditCardType, CreditCardSecurityCode, Other1, Other2, AddressBookID, BrannoscopeID, SyncingMode) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {2, "Acme", "Ann", "Lee", "Dr", "ann@example.com", "1 Main St", "Suite 2", "Springfield", "IL", "62701",
             "USA", "555-1", "555-2", "555-3", "555-4", "Line one\tand a tab\nline two", "4111 1111", "12/29", "Visa",
             "123", "o1", "o2", "AB-9", "BR-7", 3});
        const qint64 id = db().lastInsertRowId();
        // Committed, so that a rollback inside a later save cannot take the person away with it.
        commit();
        return id;
    }
};

// ---- the name check and the company rule ---------------------------------------------

TEST(PersonRules, TheNameCheckCountsAnyTextAndTheCompanyRuleFillsInNone) {
    // The check and the rule judge a company differently. A single space counts as text for the
    // check and is stored as it is. A lone "-" also passes the check but is stored as "None",
    // while "--" is an ordinary name. Only three empty texts fail.
    struct Case {
        const char *first, *last, *company;
        bool passes;
        const char* stored;
    } cases[] = {
        {"", "", "", false, "None"}, {" ", "", "", true, "None"},    {"", " ", "", true, "None"},
        {"", "", " ", true, " "},    {"Ann", "", "", true, "None"},  {"", "Lee", "-", true, "None"},
        {"", "", "-", true, "None"}, {"", "", "None", true, "None"}, {"", "", "Acme", true, "Acme"},
        {"", "", "--", true, "--"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nameCheckPasses(c.first, c.last, c.company), c.passes)
            << c.first << "/" << c.last << "/" << c.company;
        EXPECT_EQ(companyRule(c.company), c.stored) << c.company;
    }
    EXPECT_EQ(nameCheckMessage(), "Please enter a first name, last name, or company name for this Person.");
}

TEST(PersonRules, AStoredTypeOutsideTheFourShowsAsVendor) {
    // Stored types 0 to 3 are their own row numbers. Anything above or below that range, such as 4
    // or -1, falls back to row 0.
    const struct {
        qint64 stored;
        int row;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {99, 0}, {-1, 0}, {-5, 0}};
    for (const auto& c : cases) EXPECT_EQ(typeRow(c.stored), c.row) << c.stored;
}

// ---- loading and saving ----------------------------------------------------------------

TEST_F(PersonEditingTest, ARoundTripKeepsEveryColumnAndClearsTheSecurityCode) {
    const qint64 id = storedPerson();
    // The status is asserted before the fields are used, because the save below writes these same
    // fields back and would prove nothing if the load had found no row.
    const Loaded loaded = load(id);
    ASSERT_EQ(loaded.status, Loaded::Stored);
    EXPECT_TRUE(loaded.hasCompany);
    EXPECT_TRUE(loaded.hasCardType);
    EXPECT_EQ(loaded.fields.type, 2);
    EXPECT_EQ(loaded.fields.notes, "Line one\tand a tab\nline two");
    EXPECT_EQ(loaded.fields.card, "4111 1111");
    EXPECT_EQ(loaded.fields.cardType, "Visa");

    const QStringList before = people();
    ASSERT_EQ(save(id, loaded.fields), SaveResult::Saved);
    const QStringList after = people();
    // Replacing works in place, so it is done on a copy of the old row. The bars on both sides
    // make the match a whole cell, so the digits could not be hit inside a longer value.
    ASSERT_EQ(after.size(), 1);
    // Every column as it was, but the security code, which a save clears.
    EXPECT_EQ(after[0], QString(before[0]).replace(QStringLiteral("|123|"), QStringLiteral("|NULL|")));
    // These three columns are read again by name: the save must carry them through although the
    // test never touches them in the fields.
    EXPECT_EQ(rows("SELECT AddressBookID, BrannoscopeID, SyncingMode FROM People"), QStringList{"AB-9|BR-7|3"});
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(PersonEditingTest, AnInsertWritesTheFieldsAndLeavesTheLinksNull) {
    // An id of -1 asks for a new row. The single space in the first name must survive untrimmed,
    // and the last name that was never set is stored as an empty text, which prints as nothing
    // between two bars, while the link columns print NULL.
    Fields f;
    f.type = 1;
    f.company = "None";
    f.first = " ";
    f.notes = "n";
    f.card = "5500";
    ASSERT_EQ(save(-1, f), SaveResult::Saved);
    EXPECT_EQ(rows("SELECT Type, Company, FirstName, LastName, Notes, CreditCard, CreditCardSecurityCode, "
                   "AddressBookID, BrannoscopeID, SyncingMode FROM People"),
              QStringList{"1|None| ||n|5500|NULL|NULL|NULL|NULL"});
}

TEST_F(PersonEditingTest, AMissingRowLoadsNothingAndASaveOfItChangesNoRow) {
    // With one row in the table, its ID plus 50 is an ID that no row has. The row is also there to
    // show that a save aimed at the missing ID does not land on another person.
    const qint64 other = ledger.person({.first = "Bo"});
    commit();
    EXPECT_EQ(load(other + 50).status, Loaded::NotFound);
    const QStringList before = people();
    Fields f;
    f.first = "Ghost";
    EXPECT_EQ(save(other + 50, f), SaveResult::Vanished);
    EXPECT_EQ(ui.messages(), QStringList{vanishedMessage()});
    // The commit comes before the comparison, so that whatever the vanished save might have left
    // pending is made final and counted.
    ASSERT_TRUE(db().commit());
    EXPECT_EQ(people(), before);
}

TEST_F(PersonEditingTest, AFailedSaveIsShownAndRolledBack) {
    const qint64 id = storedPerson();
    // The trigger has to be committed before the save, which refuse() does: SQLite undoes a CREATE
    // TRIGGER on rollback, so an uncommitted one would disappear together with the failed update.
    refuse(QStringLiteral("BEFORE UPDATE ON People BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList before = people();
    Fields f = load(id).fields;
    f.first = "Changed";
    EXPECT_EQ(save(id, f), SaveResult::Failed);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("Database Error: ")) << ui.messages()[0].toStdString();
    // The error text must not repeat what was typed, as the fields can hold private details of a
    // person.
    EXPECT_FALSE(ui.messages()[0].contains("Changed"));
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(people(), before);
}

// ---- the transactions list -----------------------------------------------------------

TEST(PersonAmounts, TheAmountTextUnderTwoLocales) {
    // An amount below one has no zero before the decimal sign, so 0.5 reads ".50" and 0 reads
    // ".00". The locale decides the grouping and decimal signs: -1234.5 is "-1,234.50" in en_US
    // and "-1.234,50" in de_DE.
    const struct {
        const char* locale;
        double amount;
        const char* text;
    } cases[] = {
        {"en_US", 0.5, ".50"}, {"en_US", 0, ".00"}, {"en_US", -1234.5, "-1,234.50"}, {"en_US", 9, "9.00"},
        {"de_DE", 0.5, ",50"}, {"de_DE", 0, ",00"}, {"de_DE", -1234.5, "-1.234,50"},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so each case is formatted under its own locale.
        PinnedLocale pin(c.locale);
        EXPECT_EQ(PersonTransactions::amountText(c.amount), c.text) << c.locale << " " << c.amount;
    }
}

TEST_F(PersonEditingTest, TheListConvertsCurrenciesSkipsUndatedRowsAndListsEveryPart) {
    // The second currency has a rate of 2 against the default one, so the 10 entered in it below
    // must be listed as 20.00. The fixture's destructor resets ModCurrency, which keeps this table
    // out of later tests.
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1", {}, {}, {}}, {"CU-2222", "E", "EUR", "2", {}, {}, {}}});
    ModCurrency::setdefaultcurrency("CU-1111");
    const qint64 ann = ledger.person({.first = "Ann"});
    const qint64 bo = ledger.person({.first = "Bo"});
    const qint64 plain =
        ledger.transaction({.from = bank, .to = rent, .amount = 12.5, .date = "2027-01-05 00:00:00", .payee = ann});
    const qint64 euro = ledger.transaction(
        {.from = bank, .to = rent, .amount = 10, .date = "2027-01-06 00:00:00", .payee = ann, .currency = "CU-2222"});
    // Belongs to Ann but has no date, so it must be missing from the list; its ID is not kept
    // because nothing looks for it.
    ledger.transaction({.from = bank, .to = rent, .amount = 99, .date = QVariant(), .payee = ann});
    // The head of the split belongs to Bo and its two parts to Ann. Ann's list must therefore show
    // both parts and not the head, which makes four rows with the two plain ones.
    const qint64 head = ledger.transaction({.from = sales,
                                            .to = bank,
                                            .amount = 30,
                                            .date = "2027-02-01 00:00:00",
                                            .attachedTo = LedgerBuilder::SplitHead,
                                            .payee = bo});
    const qint64 part1 = ledger.transaction(
        {.from = sales, .to = bank, .amount = 20, .date = "2027-02-01 00:00:00", .attachedTo = head, .payee = ann});
    const qint64 part2 = ledger.transaction(
        {.from = rent, .to = bank, .amount = -1234.5, .date = "2027-02-01 00:00:00", .attachedTo = head, .payee = ann});
    commit();

    // A load that fails gives no value; it is turned into an empty list here, so the size check
    // stops the test before any row is indexed.
    const QList<PersonTransactions::Row> list =
        PersonTransactions::load(ann, AppCore::TransactionFieldsWithoutImage).value_or(QList<PersonTransactions::Row>());
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].id, plain);
    EXPECT_EQ(list[0].cells, (QStringList{"1/5/2027", "Checking", "Rent", "12.50"}));
    EXPECT_EQ(list[1].id, euro);
    EXPECT_EQ(list[1].cells[3], "20.00");
    EXPECT_EQ(list[2].id, part1);
    EXPECT_EQ(list[2].cells, (QStringList{"2/1/2027", "Sales", "Checking", "20.00"}));
    EXPECT_EQ(list[3].id, part2);
    EXPECT_EQ(list[3].cells, (QStringList{"2/1/2027", "Rent", "Checking", "-1,234.50"}));
    // An ID of -1 is answered with a list that is present but empty, which differs from the
    // missing value of a failed load.
    const auto none = PersonTransactions::load(-1, AppCore::TransactionFieldsWithoutImage);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
}

// ---- the printout -----------------------------------------------------------------------

// Records what a printout draws instead of drawing it.
class RecordingSurface : public ReportSurface {
public:
    struct Drawn {
        int page;
        QString text;
        int x, y, size;
        QColor color;
    };
    // The surface is given a painter over a real image, because print also measures texts, and a
    // width can only be measured with a font on a device.
    RecordingSurface(int width, int height) : picture_(width, height, QImage::Format_RGB32), own_(&picture_) {
        attach(&own_, width, height);
    }
    // Size and color are read at the moment of the call, since print changes them between the
    // title, the headings and the rows.
    void DrawString(const QString& text, int x, int y) override {
        drawn.push_back({page, text, x, y, font().pixelSize(), foreColor()});
    }
    // Counting replaces the page change, so a page number left at 1 means that no new page was
    // asked for.
    void NextPage() override { ++page; }
    // The baselines of the texts drawn at x 10 (dates and "Date") on a page.
    QList<int> column0(int onPage) const {
        QList<int> ys;
        for (const Drawn& d : drawn)
            if (d.page == onPage && d.x == 10) ys << d.y;
        return ys;
    }
    int page = 1;
    std::vector<Drawn> drawn;

private:
    // The image is declared before the painter on purpose: members are built in this order and
    // destroyed in reverse, so the painter never outlives the image it paints on.
    QImage picture_;
    QPainter own_;
};

TEST(PersonPrintout, TitlesFollowTheDisplayName) {
    // A first or last name wins over the company, a company alone is marked with "(*)", and with
    // no name at all the title keeps the space before "Transactions".
    const struct {
        const char *first, *last, *company, *title;
    } cases[] = {{"John", "", "", "John Transactions"},
                 {"John", "Smith", "Acme", "John Smith Transactions"},
                 {"", "Smith", "", "Smith Transactions"},
                 {"", "", "Acme", "Acme (*) Transactions"},
                 {"", "", "", " Transactions"}};
    for (const auto& c : cases) EXPECT_EQ(PersonTransactions::title(c.first, c.last, c.company), c.title);
}

TEST(PersonPrintout, PagesHold45Then46RowsAndNoPageOfHeadingsAlone) {
    const auto rowsOf = [](int n) {
        QList<QStringList> rows;
        for (int i = 0; i < n; ++i) rows << QStringList{QString::number(i), "From", "To", "1.00"};
        return rows;
    };
    {
        RecordingSurface g(540, 720);
        // Rows are 16 apart. On page one the headings are at 40 and the rows start at 56, so the
        // 45th is at 56 + 44 * 16 = 760. Later pages have no title, so headings are at 20, rows
        // start at 36, and the 46th is at 36 + 45 * 16 = 756. The last 3 rows and a heading give
        // page three its 4 entries.
        PersonTransactions::print(g, "Ann Transactions", rowsOf(45 + 46 + 3), 792);
        EXPECT_EQ(g.page, 3);
        QList<int> first = g.column0(1);
        ASSERT_EQ(first.size(), 46);  // "Date" and 45 rows
        EXPECT_EQ(first.front(), 40);
        EXPECT_EQ(first[1], 56);
        EXPECT_EQ(first.back(), 760);
        QList<int> second = g.column0(2);
        ASSERT_EQ(second.size(), 47);
        EXPECT_EQ(second.front(), 20);
        EXPECT_EQ(second[1], 36);
        EXPECT_EQ(second.back(), 756);
        EXPECT_EQ(g.column0(3).size(), 4);
    }
    {
        RecordingSurface g(540, 720);
        PersonTransactions::print(g, "Ann Transactions", rowsOf(45), 792);
        EXPECT_EQ(g.page, 1) << "exactly one full page needs no second page";
    }
}

TEST(PersonPrintout, ColumnsTitleAndHeadingsSitWhereTheLayoutPutsThem) {
    RecordingSurface g(540, 720);
    PersonTransactions::print(g, "Ann Transactions", {{"1/5/2027", "Checking", "Rent", "12.50"}}, 792);
    // The three values fit 100 + (width - 190) / 2 in whole numbers: 540 gives 100 + 175, and 191
    // gives 100 + 0, as the half is dropped.
    EXPECT_EQ(PersonTransactions::accountToColumn(540), 275);
    EXPECT_EQ(PersonTransactions::accountToColumn(191), 100);
    EXPECT_EQ(PersonTransactions::accountToColumn(100), 55);  // truncated toward zero: -45
    // One title, four headings and four cells, recorded in drawing order: index 0, then 1 to 4,
    // then 5 to 8. The checks below rely on that order.
    ASSERT_EQ(g.drawn.size(), 9u);
    const auto& title = g.drawn[0];
    EXPECT_EQ(title.text, "Ann Transactions");
    EXPECT_EQ(title.y, 20);
    EXPECT_EQ(title.size, 12);
    const QStringList heads{"Date", "Account From", "Account To", "Amount"};
    // The -1 marks the right-aligned column, whose x depends on the width of its text and is
    // checked at the end.
    const int headX[] = {10, 100, 275, -1};
    for (int i = 0; i < 4; ++i) {
        const auto& h = g.drawn[1 + i];
        EXPECT_EQ(h.text, heads[i]);
        EXPECT_EQ(h.y, 40);
        EXPECT_EQ(h.size, 11);
        EXPECT_EQ(h.color, QColor(150, 150, 150));
        if (headX[i] >= 0) {
            EXPECT_EQ(h.x, headX[i]);
        }
    }
    const auto& amount = g.drawn[8];
    EXPECT_EQ(amount.text, "12.50");
    EXPECT_EQ(amount.y, 56);
    EXPECT_EQ(amount.size, 10);
    EXPECT_EQ(amount.color, QColor(Qt::black));
    // Widths are measured at the surface's current text size, so it is set to the size of the text
    // in question first: 10 for a cell, 11 for a heading. Both must end 10 short of the right
    // edge.
    g.setTextSize(10);
    EXPECT_EQ(amount.x, 540 - 10 - g.StringWidth("12.50"));
    g.setTextSize(11);
    EXPECT_EQ(g.drawn[4].x, 540 - 10 - g.StringWidth("Amount"));
}

}  // namespace
