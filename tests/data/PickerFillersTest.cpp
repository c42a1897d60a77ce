/*
 * Checks the Globals functions that fill combo boxes, pop-up menus and value lists, by running
 * them against a control that only records the calls made to it. The tests put accounts and people
 * into a temporary ledger, call a filler, and compare the recorded rows, tags, selected index and
 * text with literal expectations. Some tests reuse one control across several calls, so those also
 * show that rows from the call before are cleared. The last test breaks the database on purpose
 * and ends without a usable connection, so its steps must stay in their order.
 */
#include "data/PickerFillers.h"

#include "app/AppCore.h"
#include "base/Exceptions.h"
#include "support/LedgerBuilder.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

namespace {

// Records what the fillers do to a control.
class FakePicker : public PickerTarget {
public:
    // A row starts with tag -1, so a row the filler never tags, such as "None" or a separator,
    // shows up as -1 in tags().
    struct Row {
        QString text;
        qint64 tag = -1;
        bool separator = false;
    };
    // Clears the rows and the selection but leaves the text alone, so an empty text afterwards
    // proves that the filler called setText itself.
    void removeAllRows() override {
        rows.clear();
        index = -1;
    }
    void addRow(const QString& t) override { rows.push_back({t}); }
    // A separator takes up a row number like any other row. After "None" and a separator, the
    // first real entry is therefore row 2.
    void addSeparator() override { rows.push_back({QString(), -1, true}); }
    // There is no range check: the row must already have been added.
    void setRowTag(int row, qint64 tag) override { rows[row].tag = tag; }
    int rowCount() const override { return int(rows.size()); }
    void setListIndex(int row) override { index = row; }
    void setText(const QString& t) override { text = t; }

    // Separators come out as "-", so a whole menu can be compared as one list of strings.
    QStringList texts() const {
        QStringList out;
        for (const Row& r : rows) out << (r.separator ? QStringLiteral("-") : r.text);
        return out;
    }
    QList<qint64> tags() const {
        QList<qint64> out;
        for (const Row& r : rows) out << r.tag;
        return out;
    }
    std::vector<Row> rows;
    int index = -1;
    // Starts as a value no test expects, so a filler that never sets the text fails the checks for
    // an empty one.
    QString text = QStringLiteral("untouched");
};

class PickerFillersTest : public ::testing::Test {
protected:
    // One account of every type, named after it so the order by name is known.
    void addEveryType() {
        // The position in this array is the type number, so ids[0] is the bank and ids[5] the
        // receivable. The lower-case "asset" is deliberate: a case-sensitive sort would put it
        // last instead of first.
        const char* names[] = {"Bank",       "Cash",    "Credit", "Income",    "Expense",
                               "Receivable", "Payable", "asset",  "Liability", "Equity"};
        // The asset account is the one made inactive, and the tests still expect it in the lists.
        for (int type = 0; type < 10; ++type)
            ids << ledger.account({.type = static_cast<AccountType>(type),
                                   .name = QString::fromLatin1(names[type]),
                                   .inactive = AccountTypes::is(type, AccountType::Asset)});
    }
    // Returns the rows of a fresh combo of kind 0 (accounts). A partner ID limits the list by that
    // account's type, 0 limits it by partnerType instead, and -2 lifts the limit.
    QStringList comboAccounts(qint64 selected, const QString& fallback, qint64 partner, int partnerType) {
        FakePicker box;
        Globals::LoadInfoToCombo(box, 0, selected, fallback, partner, partnerType);
        return box.texts();
    }
    TempCompanyFile file;
    LedgerBuilder ledger;
    // Empty until addEveryType has run, so a test must call that before it indexes this list.
    QList<qint64> ids;  // by type
};

TEST_F(PickerFillersTest, AccountComboIsLimitedToPartnerTypes) {
    addEveryType();
    // A child of the bank. It stays in the bank's own list because only the partner's ID is left
    // out, not its type or its children. It also makes the unlimited count 11.
    const qint64 sub = ledger.account({.type = AccountType::Bank, .name = "Sub Bank", .parent = ids[0]});
    const QStringList bankPartners = {QStringLiteral("asset"),     QStringLiteral("Cash"),    QStringLiteral("Credit"),
                                      QStringLiteral("Equity"),    QStringLiteral("Expense"), QStringLiteral("Income"),
                                      QStringLiteral("Liability"), QStringLiteral("Sub Bank")};
    // The register of the bank: every partner type, not the bank itself, no 5 or 6.
    EXPECT_EQ(comboAccounts(0, {}, ids[0], -1), bankPartners);
    // A partner that names no account reads as type 0 (Bank), and leaves nothing out by ID.
    EXPECT_EQ(comboAccounts(0, {}, 4711, -1),
              (QStringList{"asset", "Bank", "Cash", "Credit", "Equity", "Expense", "Income", "Liability", "Sub Bank"}));
    // No limit: every account, ordered by name ignoring case; partnerType is not read.
    EXPECT_EQ(comboAccounts(0, {}, -2, AccountTypes::code(AccountType::Income)).size(), 11);
    // partnerAccountID 0 with Income's partner list.
    EXPECT_EQ(comboAccounts(0, {}, 0, AccountTypes::code(AccountType::Income)),
              (QStringList{"asset", "Bank", "Cash", "Credit", "Liability", "Payable", "Receivable", "Sub Bank"}));
    // A limiting type the table lacks: nothing passes.
    EXPECT_EQ(comboAccounts(0, {}, 0, 42), QStringList());

    FakePicker box;
    Globals::LoadInfoToCombo(box, 0, sub, QStringLiteral("typed"), ids[0], -1);
    // Must stop the test on failure, because the next lines use the index to reach into rows and
    // -1 would be out of range.
    ASSERT_GE(box.index, 0);
    EXPECT_EQ(box.rows[box.index].text, QStringLiteral("Sub Bank"));
    EXPECT_EQ(box.rows[box.index].tag, sub);
    EXPECT_EQ(box.text, QString());  // cleared at the start, no fallback once selected
}

TEST_F(PickerFillersTest, FallbackTextUnlessItIsThePrompt) {
    addEveryType();
    struct Case {
        int kind;
        qint64 selected;
        const char* fallback;
        const char* text;
    };
    const qint64 receivable = ids[5];
    // Every case uses the bank as partner. Each kind drops only its own prompt, whatever its case:
    // "Account..." is blanked for kind 0 but kept as ordinary text for kind 1, where "PAYEE..." is
    // the one dropped.
    const Case cases[] = {
        {0, receivable, "Receivable?", "Receivable?"},  // filtered out: counts as not found
        {0, 0, "account...", ""},
        {0, 0, "Account...", ""},
        {0, 0, "", ""},
        {1, 0, "Account...", "Account..."},
        {1, 0, "PAYEE...", ""},
        {1, 0, "Someone", "Someone"},
    };
    for (const Case& c : cases) {
        FakePicker box;
        Globals::LoadInfoToCombo(box, c.kind, c.selected, QString::fromLatin1(c.fallback), ids[0], -1);
        EXPECT_EQ(box.index, -1) << c.fallback;
        EXPECT_EQ(box.text, QString::fromLatin1(c.text)) << c.fallback;
    }
}

TEST_F(PickerFillersTest, PeopleAreOrderedByFirstNameAndIgnoreThePartner) {
    addEveryType();
    const qint64 anna = ledger.person({.first = "anna", .last = "Berg", .company = "None"});
    // With no first or last name the company is shown, marked "(*)". Its row comes before the
    // blank person's, so the order does not follow the displayed text.
    const qint64 acme = ledger.person({.company = "Acme"});
    const qint64 blank = ledger.person({});
    const qint64 bob = ledger.person({.first = "Bob", .company = "Bobco"});
    FakePicker box;
    Globals::LoadInfoToCombo(box, 1, anna, QStringLiteral("ignored"), ids[0], AccountTypes::code(AccountType::Asset));
    EXPECT_EQ(box.texts(), (QStringList{"Acme (*)", "", "anna Berg", "Bob"}));
    EXPECT_EQ(box.tags(), (QList<qint64>{acme, blank, anna, bob}));
    EXPECT_EQ(box.index, 2);
    EXPECT_EQ(box.text, QString());
}

TEST_F(PickerFillersTest, PopUps) {
    FakePicker menu;
    // With no accounts there is nothing to select, so the index stays -1. The people menu below
    // always has "None" to fall back on, so an unknown ID selects row 0.
    Globals::LoadInfoToPopUp(menu, 0, 5);
    EXPECT_TRUE(menu.rows.empty());
    EXPECT_EQ(menu.index, -1);

    Globals::LoadInfoToPopUp(menu, 1, 5);
    EXPECT_EQ(menu.texts(), (QStringList{"None", "-"}));
    EXPECT_EQ(menu.index, 0);

    addEveryType();
    const qint64 carl = ledger.person({.first = "Carl"});
    // No account has this ID, so the first row is selected.
    Globals::LoadInfoToPopUp(menu, 0, 999);
    EXPECT_EQ(menu.rowCount(), 10);
    EXPECT_EQ(menu.index, 0);
    Globals::LoadInfoToPopUp(menu, 3, ids[5]);  // every account, receivable included
    EXPECT_EQ(menu.rows[menu.index].tag, ids[5]);
    Globals::LoadInfoToPopUp(menu, 1, carl);
    EXPECT_EQ(menu.texts(), (QStringList{"None", "-", "Carl"}));
    EXPECT_EQ(menu.tags(), (QList<qint64>{-1, -1, carl}));
    EXPECT_EQ(menu.index, 2);
    // Kind 2 adds nothing, but the rows and selection of the previous call must still go.
    Globals::LoadInfoToPopUp(menu, 2, carl);
    EXPECT_TRUE(menu.rows.empty());
    EXPECT_EQ(menu.index, -1);
}

TEST_F(PickerFillersTest, ValueLists) {
    // "Sales" and "sales" merge under the first spelling, and "NONE" is dropped. The blank one is
    // returned as an empty string but gets no row in the box, which has its own "None".
    ledger.account({.type = AccountType::Bank, .name = "A", .association = "Sales"});
    ledger.account({.type = AccountType::Bank, .name = "B", .association = "sales"});
    ledger.account({.type = AccountType::Bank, .name = "C", .association = "NONE"});
    ledger.account({.type = AccountType::Bank, .name = "D", .association = ""});
    ledger.account({.type = AccountType::Bank, .name = "E", .association = "admin"});
    FakePicker box;
    box.addRow(QStringLiteral("stale"));
    EXPECT_EQ(Globals::GetAssociationsList(&box), (QStringList{"", "admin", "Sales"}));
    EXPECT_EQ(box.texts(), (QStringList{"None", "-", "admin", "Sales"}));
    EXPECT_EQ(box.index, -1);
    EXPECT_EQ(Globals::GetAssociationsList(), (QStringList{"", "admin", "Sales"}));

    EXPECT_EQ(Globals::GetCardTypeList(&box), (QStringList{"American Express", "Discover", "Mastercard", "Visa"}));
    EXPECT_EQ(box.texts(), (QStringList{"None", "-", "American Express", "Discover", "Mastercard", "Visa"}));
    // "VISA" merges into the built-in "Visa", while "Diners" is new and sorted in. R has no card
    // type, which brings the empty entry into the returned list.
    ledger.person({.first = "P", .company = "zeta Ltd", .cardType = "VISA"});
    ledger.person({.first = "Q", .company = "Acme", .cardType = "Diners"});
    ledger.person({.first = "R", .company = "none"});
    EXPECT_EQ(Globals::GetCardTypeList(),
              (QStringList{"", "American Express", "Diners", "Discover", "Mastercard", "Visa"}));
    EXPECT_EQ(Globals::GetCompaniesList(&box), (QStringList{"Acme", "zeta Ltd"}));
    EXPECT_EQ(box.texts(), (QStringList{"None", "-", "Acme", "zeta Ltd"}));
}

TEST_F(PickerFillersTest, FailuresLeaveTheControlClearedAndPassOn) {
    addEveryType();
    ledger.person({.first = "Anna"});
    // Makes reads of People fail while the connection stays open. The menu has its "None" and
    // separator by then, and they remain when the exception passes through.
    file.db().execute(QStringLiteral("ALTER TABLE People RENAME TO Elsewhere"));
    FakePicker menu;
    EXPECT_THROW(Globals::LoadInfoToPopUp(menu, 1, 0), NilObjectException);
    EXPECT_EQ(menu.texts(), (QStringList{"None", "-"}));
    // A refused value-list query counts as no rows.
    EXPECT_EQ(Globals::GetCardTypeList(&menu), (QStringList{"American Express", "Discover", "Mastercard", "Visa"}));

    // Now there is no database at all, which the value lists report by throwing, unlike the
    // refused query above. Later steps cannot rely on AppCore's connection.
    AppCore::instance().OrdersDB.reset();
    FakePicker box;
    box.addRow(QStringLiteral("old"));
    // Selects the old row so that the -1 expected below shows a real reset.
    box.setListIndex(0);
    EXPECT_THROW(Globals::LoadInfoToCombo(box, 0, 0, QStringLiteral("typed"), -2, -1), NilObjectException);
    EXPECT_TRUE(box.rows.empty());
    EXPECT_EQ(box.index, -1);
    EXPECT_EQ(box.text, QString());
    // The value lists leave a given box untouched.
    box.addRow(QStringLiteral("kept"));
    EXPECT_THROW(Globals::GetAssociationsList(&box), NilObjectException);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("kept")});
}

}  // namespace
