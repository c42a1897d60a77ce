/*
 * Runs the checks behind a bill's account and payee boxes against an in-memory box and looks at
 * the verdict, the picked row, the text, the focus requests and the dialogs. A box row pairs a
 * text with a tag, here the id of an account or person in the fixture's company file. Where a
 * check asks a question, an answer other than cancel has to be queued in ui.answers before the
 * call. Making a new account or person goes through an EditorOpeners factory that the test fills
 * in.
 */
#include "bills/BillChecks.h"

#include "BillsFixture.h"

#include <stdexcept>

namespace {

// A box as the checks see it, with the text a combo box shows for a pick.
class FakeBox : public CheckedBox {
public:
    FakeBox(QList<QPair<QString, qint64>> rows, QString typed) : rows_(std::move(rows)), typed_(std::move(typed)) {}
    int rowCount() const override { return static_cast<int>(rows_.size()); }
    QString rowText(int row) const override { return rows_.at(row).first; }
    qint64 rowTag(int row) const override { return rows_.at(row).second; }
    int selectedRow() const override { return selected_; }
    // Picking a row replaces the typed text with the row's own, and -1 empties it. A check that
    // drops the pick this way must put the typed text back, or the comparisons of text() fail.
    void selectRow(int row) override {
        selected_ = row;
        typed_ = row >= 0 ? rows_.at(row).first : QString();
    }
    QString text() const override { return typed_; }
    void setText(const QString& text) override { typed_ = text; }
    void appendRow(const QString& text, qint64 tag) override { rows_.append({text, tag}); }
    void takeFocus() override { ++focused; }

    int focused = 0;

private:
    QList<QPair<QString, qint64>> rows_;
    QString typed_;
    int selected_ = -1;
};

class BillChecksTest : public BillsFixture {
protected:
    QStringList asked() const {
        QStringList out;
        for (const auto& s : ui.shown)
            if (s.kind == QLatin1String("ask"))
                out << s.text;
        return out;
    }
};

TEST_F(BillChecksTest, TheBoxTextMatchesAWholeRowIgnoringCaseOnly) {
    const qint64 rentExpense = ledger.account({.type = AccountType::Expense, .name = "Rent Expense"});
    const qint64 otherSales = ledger.account({.type = AccountType::Income, .name = "sales"});
    commit();
    // Rows 2 and 3 differ only in case, so "SALES" fits both and must take the first. Row 4 has
    // the tag 0, which stands for no account: its text is matched and the row picked, yet the
    // create offer still comes.
    const QList<QPair<QString, qint64>> list = {
        {"Rent", rent}, {"Rent Expense", rentExpense}, {"Sales", sales}, {"sales", otherSales}, {"Zero", 0}};
    const struct {
        const char* typed;
        bool passes;
        int selected;
        const char* question;  // the create offer, or nothing
    } cases[] = {
        {"rENT", true, 0, nullptr},
        {"Rent Exp", false, -1, "The Account named \"Rent Exp\" does not exist?"},
        {" Rent", false, -1, "The Account named \" Rent\" does not exist?"},
        {"SALES", true, 2, nullptr},
        {"Zero", false, 4, "The Account named \"Zero\" does not exist?"},
    };
    for (const auto& c : cases) {
        ui.shown.clear();
        FakeBox box(list, QString::fromUtf8(c.typed));
        EXPECT_EQ(BillChecks::CheckNewBillAccount(box, payable), c.passes) << c.typed;
        EXPECT_EQ(box.selectedRow(), c.selected) << c.typed;
        EXPECT_EQ(asked(), c.question ? QStringList{QString::fromUtf8(c.question)} : QStringList()) << c.typed;
        if (!c.passes && c.selected < 0) {
            EXPECT_EQ(box.text(), QString::fromUtf8(c.typed)) << "the typed text is kept";
        }
    }
}

TEST_F(BillChecksTest, EachWindowHasItsOwnTypeTest) {
    // These are not the accounts passed as apar below, so their refusal comes from their type and
    // not from being the bill's own account.
    const qint64 secondPayable = ledger.account({.type = AccountType::DorivoriPayable, .name = "AP 2"});
    const qint64 secondReceivable = ledger.account({.type = AccountType::DorivoriReceivable, .name = "AR 2"});
    commit();
    // The index ties an account to both expectations. A new bill takes income, expense, asset and
    // liability accounts (3, 4, 7 and 8), whichever apar it is for; paying takes bank, cash,
    // credit card and income (0 to 3).
    const qint64 byType[10] = {bank, cash, card, sales, rent, secondReceivable, secondPayable, equipment, loan, equity};
    const bool entryPasses[10] = {false, false, false, true, true, false, false, true, true, false};
    for (int type = 0; type < 10; ++type) {
        for (const qint64 apar : {payable, receivable}) {
            ui.shown.clear();
            FakeBox box({{"Chosen", byType[type]}}, "chosen");
            EXPECT_EQ(BillChecks::CheckNewBillAccount(box, apar), entryPasses[type]) << type;
            EXPECT_EQ(ui.messages(), entryPasses[type] ? QStringList()
                                                       : QStringList{"This is not a compatible Account Type."})
                << type;
            EXPECT_EQ(box.focused, entryPasses[type] ? 0 : 1) << type;
        }
        FakeBox box({{"Chosen", byType[type]}}, "Chosen");
        EXPECT_EQ(BillChecks::CheckPayBillsAccount(box), type <= 3) << type;
    }
}

TEST_F(BillChecksTest, EmptyBoxes) {
    FakeBox account({{"Rent", rent}}, "");
    EXPECT_FALSE(BillChecks::CheckNewBillAccount(account, payable));
    EXPECT_FALSE(BillChecks::CheckPayBillsAccount(account));
    EXPECT_EQ(ui.messages(), QStringList(2, "You must select an Account for this item."));
    EXPECT_EQ(account.focused, 2);

    ui.shown.clear();
    // An empty payee passes without a word, while an empty account is refused by both checks
    // above.
    FakeBox payee({{"Ann Lee", ann}}, "");
    EXPECT_TRUE(BillChecks::CheckNewBillPayee(payee));
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(BillChecksTest, TheCreateOfferMakesTheAccountInItsEditor) {
    QStringList editorOpenedWith;
    // What the account editor saves when it is opened; none: closed unsaved.
    std::function<qint64()> make;
    // Holds references to this test's locals, so it must not be called after the test body; the
    // fixture's destructor drops it.
    EditorOpeners::factories().newAccountModal = [&](const QString& name) {
        editorOpenedWith << name;
        return make ? make() : qint64(-1);
    };
    // Every call starts from a fresh box holding only "Rent", so an added row shows as a row count
    // of 2 and a pick of 1. A null answer queues nothing, for the case where no question may come.
    const auto offer = [&](const char* answer, const char* typed) {
        if (answer)
            ui.answers << answer;
        FakeBox box({{"Rent", rent}}, typed);
        const bool passed = BillChecks::CheckNewBillAccount(box, payable);
        return std::make_tuple(passed, box.rowCount(), box.selectedRow(), box.text(), box.focused);
    };

    make = [&] { return ledger.account({.type = AccountType::Expense, .name = "Office Rent"}); };
    EXPECT_EQ(offer("Yes", "Office Rnt"), std::make_tuple(true, 2, 1, QString("Office Rent"), 0))
        << "appended with its saved name";
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].explanation, "Would you like to set up this account now?");
    EXPECT_EQ(ui.shown[0].buttons, QStringList({"Yes", "No"}));

    ui.shown.clear();
    make = [&] { return ledger.account({.type = AccountType::Bank, .name = "Bank Rnt"}); };
    EXPECT_EQ(offer("Yes", "Bank Rnt"), std::make_tuple(false, 1, -1, QString("Bank Rnt"), 1))
        << "a refused type is not listed";
    EXPECT_EQ(ui.messages(), QStringList{"This is not a compatible Account Type."});
    // The name is on file now: found there and refused again, never offered
    // to be made a second time.
    ui.shown.clear();
    // The fresh box does not list the bank account, so the check takes it from the company file:
    // the row is appended and picked before its type is refused. The refusal right after creation
    // differs, as it leaves the row count at 1.
    EXPECT_EQ(offer(nullptr, "Bank Rnt"), std::make_tuple(false, 2, 1, QString("Bank Rnt"), 1));
    EXPECT_EQ(ui.messages(), QStringList{"This is not a compatible Account Type."});
    EXPECT_EQ(ui.shown.size(), 1) << "no question";

    ui.shown.clear();
    make = nullptr;
    EXPECT_EQ(offer("Yes", "Office Rnt"), std::make_tuple(false, 1, -1, QString("Office Rnt"), 1))
        << "closed without saving: the name has the keys back";
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(offer("No", "Office Rnt"), std::make_tuple(false, 1, -1, QString("Office Rnt"), 1));
    // Five offers but three openings: the name already on file and the answer "No" never reach the
    // editor.
    EXPECT_EQ(editorOpenedWith, (QStringList{"Office Rnt", "Bank Rnt", "Office Rnt"}));
}

TEST_F(BillChecksTest, QuickAddAddsThePayee) {
    QStringList quickAdded;
    EditorOpeners::factories().quickAddPerson = [&](const QString& name) {
        quickAdded << name;
        return ledger.person({.first = "Jane", .last = "Doe"});
    };
    FakeBox box({{"Ann Lee", ann}}, "Jane Doe");
    ui.answers << "Cancel";
    EXPECT_FALSE(BillChecks::CheckNewBillPayee(box));
    EXPECT_TRUE(quickAdded.isEmpty());
    ui.answers << "Quick Add";
    EXPECT_TRUE(BillChecks::CheckNewBillPayee(box));
    EXPECT_EQ(quickAdded, QStringList{"Jane Doe"});
    EXPECT_EQ(box.selectedRow(), 1);
    EXPECT_EQ(box.rowText(1), "Jane Doe");
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[1].text, "The Payee named \"Jane Doe\" does not exist?");
    EXPECT_EQ(ui.shown[1].explanation, "Would you like to set up this person now?");
    EXPECT_EQ(ui.shown[1].buttons, QStringList({"Quick Add", "Cancel"}));

    EditorOpeners::factories().quickAddPerson = [](const QString&) { return qint64(-1); };
    FakeBox refused({}, "Bo");
    ui.answers << "Quick Add";
    EXPECT_FALSE(BillChecks::CheckNewBillPayee(refused));
    EXPECT_EQ(refused.rowCount(), 0);
}

TEST_F(BillChecksTest, AFailureInsideThePaymentCheckIsCaughtAndShown) {
    // The return type is written out because a body that only throws would be deduced as void,
    // which does not fit the factory's signature.
    EditorOpeners::factories().newAccountModal = [](const QString&) -> qint64 {
        throw std::runtime_error("editor failed");
    };
    FakeBox box({}, "New Bank");
    ui.answers << "Yes";
    EXPECT_FALSE(BillChecks::CheckPayBillsAccount(box));
    EXPECT_EQ(ui.messages(), QStringList{"Error checking Account."});
}

}  // namespace
