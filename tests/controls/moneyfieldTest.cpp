/*
 * Checks how typed amounts are rewritten, in two layers. The first tests call the rules directly
 * with flags, under several pinned locales and without any widget. The fixture then puts two real
 * fields in a window and types into them, where "=" or the loss of focus applies the same rules to
 * the field's text. The fields ask a shared function which modifier keys are held, so the fixture
 * replaces it and must put it back.
 */
#include "support/Trace.h"
#include "ControlsTestPrinters.h"
#include "app/AppCore.h"
#include "controls/MoneyFieldRules.h"
#include "controls/ui/moneyfield.h"
#include "format/ModDataDoers.h"
#include "support/Pins.h"
#include "support/Waits.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Flags = MoneyFieldRules::Flags;

// The flags are given by position: money, always negative, time, unlimited decimals, either sign.
// A changed order in Flags would silently alter all these helpers.
Flags eitherSign() { return {true, false, false, false, true}; }
Flags neverNegative() { return {true, false, false, false, false}; }
Flags alwaysNegative() { return {true, true, false, false, false}; }
// Unlimited keeps the decimals as typed, so -3.14159 loses its sign but is not rounded to 3.14.
Flags unlimitedNeverNegative() { return {true, false, false, true, false}; }
// Neither money nor time is set, so there is no mode to rewrite by, and the text stays as typed,
// sign and decimals included.
Flags exchangeRate() { return {false, false, false, true, true}; }
// Time amounts are written with four decimals: 1.5 becomes 1.5000.
Flags timeAmount() { return {false, false, true, false, false}; }

struct Case {
    Flags flags;
    QString typed;
    QString expected;
};

TEST(MoneyFieldRulesTest, RewritesByFlagsWithPointDecimals) {
    PinnedLocale locale("en_US");
    // Where negatives are not allowed the minus is dropped and the amount kept: -50 gives 50.00.
    // Always negative adds a minus to 50 and does not double the one in -50.
    const Case cases[] = {
        {eitherSign(), "-5.678", "-5.68"},
        {eitherSign(), "7.5", "7.50"},
        {eitherSign(), "1234", "1,234.00"},
        {eitherSign(), "-1234567.891", "-1,234,567.89"},
        {neverNegative(), "-50", "50.00"},
        {neverNegative(), "12.3456", "12.35"},
        // What reads as no amount the program takes stays as typed.
        {neverNegative(), "abc", "abc"},
        {eitherSign(), "1,5", "1,5"},
        {neverNegative(), "12abc", "12abc"},
        {eitherSign(), "1e5", "1e5"},
        {alwaysNegative(), "999999999999999999999", "999999999999999999999"},
        {timeAmount(), "2x", "2x"},
        {alwaysNegative(), "50", "-50.00"},
        {alwaysNegative(), "-50", "-50.00"},
        {unlimitedNeverNegative(), "-3.14159", "3.14159"},
        {exchangeRate(), "-1.23456", "-1.23456"},
        {timeAmount(), "1.5", "1.5000"},
        {{true, false, true, false, true}, "2.5", "2.50"},  // money wins over time
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyFieldRules::calculatemyval(c.typed, c.flags), c.expected) << c.typed.toStdString();
}

// The same rules with the separators exchanged: the point now groups digits and the comma begins
// the decimals, both in what is read and in what is written.
TEST(MoneyFieldRulesTest, RewritesByFlagsWithCommaDecimals) {
    PinnedLocale locale("de_DE");
    const Case cases[] = {
        {eitherSign(), "-5,678", "-5,68"},
        {eitherSign(), "1234", "1.234,00"},
        {eitherSign(), "1.234,5", "1.234,50"},
        {neverNegative(), "-50", "50,00"},
        {neverNegative(), "12,3456", "12,35"},
        {timeAmount(), "1,5", "1,5000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyFieldRules::calculatemyval(c.typed, c.flags), c.expected) << c.typed.toStdString();
}

// The field rewrites an amount it showed, or one typed as the locale writes
// it, to the same amount wherever the locale groups digits otherwise than by
// threes or separates them with other characters.
TEST(MoneyFieldRulesTest, KeepsTheAmountInEveryLocale) {
    // 1234.5 has the four whole digits that Spanish, for one, leaves ungrouped; 150000 and
    // 1234567.89 are grouped differently in India; 0.5 has nothing to group.
    const double amounts[] = {1234.5, 150000, 1234567.89, 0.5, 12345};
    for (const char* name : {"en_US", "de_DE", "es_ES", "pl_PL", "pt_PT", "sq_AL", "be_BY", "en_IN", "hi_IN", "bn_IN",
                             "fr_FR", "de_CH", "sv_SE", "ar_EG"}) {
        PinnedLocale pinned(name);
        // Has to be read after the pin, so that the texts built below are written as the locale
        // under test writes them.
        const QLocale locale = UserLocale::get();
        for (const double amount : amounts) {
            const QString shown = ModDataDoers::cstb(amount);
            // The expected minus is always the plain hyphen, although some locales, such as
            // Swedish, write another character. The last check below feeds in the locale's own
            // sign and still expects this one.
            const QString negative = QLatin1Char('-') + shown;
            EXPECT_EQ(MoneyFieldRules::calculatemyval(shown, neverNegative()), shown) << name;
            EXPECT_EQ(MoneyFieldRules::calculatemyval(negative, eitherSign()), negative) << name;
            EXPECT_EQ(MoneyFieldRules::calculatemyval(shown, alwaysNegative()), negative) << name;
            EXPECT_EQ(MoneyFieldRules::calculatemyval(locale.toString(amount, 'f', 2), neverNegative()), shown)
                << name;
            // Three decimals go in and two come out: in en_US, -1,234.500 must give -1,234.50.
            EXPECT_EQ(MoneyFieldRules::calculatemyval(locale.toString(-amount, 'f', 3), eitherSign()), negative)
                << name;
        }
    }
}

// The key must be "=", the field in money or time mode, and none of Shift, Control and Meta held.
// Alt does not prevent it, and Return, character 13, never calculates.
TEST(MoneyFieldRulesTest, EqualsRecalculatesOnlyInAModeWithNoModifierHeld) {
    EXPECT_TRUE(MoneyFieldRules::calculatesOnKey("=", neverNegative(), Qt::NoModifier));
    EXPECT_TRUE(MoneyFieldRules::calculatesOnKey("=", timeAmount(), Qt::AltModifier));
    EXPECT_FALSE(MoneyFieldRules::calculatesOnKey("=", neverNegative(), Qt::ShiftModifier));
    EXPECT_FALSE(MoneyFieldRules::calculatesOnKey("=", neverNegative(), Qt::ControlModifier));
    EXPECT_FALSE(MoneyFieldRules::calculatesOnKey("=", neverNegative(), Qt::MetaModifier));
    EXPECT_FALSE(MoneyFieldRules::calculatesOnKey("=", exchangeRate(), Qt::NoModifier));
    EXPECT_FALSE(MoneyFieldRules::calculatesOnKey(QString(QChar(13)), neverNegative(), Qt::NoModifier));
}

class moneyfieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        field = new moneyfield(&window);
        // The second field is there to take the focus, which makes the first one lose it.
        other = new moneyfield(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWorkDeadlineMs));
        field->setFocus();
        // Simulated key presses do not change the real keyboard state the fields would otherwise
        // ask for, so the tests set held instead.
        moneyfield::liveModifiers = [this] { return held; };
    }
    void TearDown() override {
        // The function is shared by all money fields and captures this fixture; left in place, it
        // would read held after the fixture is gone.
        moneyfield::liveModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    }
    PinnedLocale locale{"en_US"};
    QWidget window;
    moneyfield* field = nullptr;
    moneyfield* other = nullptr;
    Qt::KeyboardModifiers held = Qt::NoModifier;
};

TEST_F(moneyfieldTest, EqualsRewritesAndSelectsInsteadOfTyping) {
    field->isthisamoneyfield = true;
    QStringList keys;
    // Answering false lets the key go on into the field. The "=" that recalculates must not show
    // up in this list.
    field->KeyDown = [&](const QString& key) { return keys << key, false; };
    AppCore::instance().clearTraceTrail();
    // Either sign is not allowed here, so the minus goes and 12.3456 is rounded to 12.35. The
    // result is left selected, ready to be typed over.
    QTest::keyClicks(field, "-12.3456=");
    EXPECT_EQ(field->text(), "12.35");
    EXPECT_EQ(field->selectedText(), "12.35");
    EXPECT_TRUE(recordedTrace().contains("0001099"));
    EXPECT_FALSE(keys.contains("="));

    QTest::keyClicks(field, "99");  // typing replaces the selected amount
    EXPECT_EQ(field->text(), "99");

    held = Qt::ShiftModifier;  // "=" that needs Shift is typed
    QTest::keyClicks(field, "=");
    EXPECT_EQ(field->text(), "99=");

    held = Qt::NoModifier;
    // Return reaches the owner as character 13 and leaves even the unfinished "99=" alone.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "99=") << "Return never rewrites";
    EXPECT_EQ(keys.last(), QString(QChar(13)));
}

TEST_F(moneyfieldTest, FocusLossRewritesUnlessTheOwnerAnswersTrue) {
    field->isthisamoneyfield = true;
    field->allowpositiveornegative = true;
    QTest::keyClicks(field, "-5.678");
    other->setFocus();
    EXPECT_EQ(field->text(), "-5.68");

    bool keep = true;
    // Answering true keeps the field from rewriting, so 7.5 does not become 7.50.
    field->LostFocus = [&] { return keep; };
    field->setFocus();
    field->setText("7.5");
    other->setFocus();
    EXPECT_EQ(field->text(), "7.5");
}

TEST_F(moneyfieldTest, KeepsItsAmountWhenItRewritesItsOwnText) {
    field->isthisamoneyfield = true;
    const struct {
        const char* locale;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"es_ES", "1234,5", "1.234,50"},
        {"en_IN", "1,50,000", "150,000.00"},
        {"en_IN", "150000", "150,000.00"},
    };
    // Each amount is rewritten twice, by "=" and then by the loss of focus, which has to read back
    // what the field itself wrote. The Indian 1,50,000 is understood as typed but shown grouped by
    // threes.
    for (const auto& c : cases) {
        PinnedLocale pinned(c.locale);
        field->setFocus();
        // The field still holds the previous case's amount, and new keys could be added to it.
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(c.typed) + QLatin1Char('='));
        EXPECT_EQ(field->text(), c.shown) << c.locale;
        other->setFocus();  // focus loss reads the shown text again
        EXPECT_EQ(field->text(), c.shown) << c.locale;
    }
}

TEST_F(moneyfieldTest, ExchangeRateFieldsAreNeverRewritten) {
    // The money flag stays off: sign and decimals alone make no mode, so "=" is typed like any
    // other character and losing the focus changes nothing.
    field->allowpositiveornegative = true;
    field->allowunlimited = true;
    QTest::keyClicks(field, "1.2345=");
    EXPECT_EQ(field->text(), "1.2345=");
    other->setFocus();
    EXPECT_EQ(field->text(), "1.2345=");
}

}  // namespace
