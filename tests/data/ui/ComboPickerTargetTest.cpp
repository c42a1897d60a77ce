/*
 * Fills combo boxes from two accounts in a temporary company file and checks which row, text and
 * tag result. One editable combo is filled twice under a signal counter, then a plain combo takes
 * the popup filler and a fill without a match, and a third takes the associations.
 */
#include "data/ui/ComboPickerTarget.h"

#include "support/LedgerBuilder.h"
#include "support/TempCompanyFile.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class ComboPickerTargetTest : public ::testing::Test {
protected:
    // No association stored, as in files whose accounts never had one.
    qint64 addAccount(const QString& name) { return ledger.account({.name = name, .association = QVariant()}); }
    TempCompanyFile file;
    LedgerBuilder ledger;
};

TEST_F(ComboPickerTargetTest, FillingSelectsOnlyWhatTheFillerSelectsAndRaisesNoSignal) {
    const qint64 bank = addAccount(QStringLiteral("Bank"));
    const qint64 cash = addAccount(QStringLiteral("Cash"));
    QComboBox editable;
    editable.setEditable(true);
    int changes = 0;
    QObject::connect(&editable, &QComboBox::currentIndexChanged, [&] { ++changes; });
    QObject::connect(&editable, &QComboBox::editTextChanged, [&] { ++changes; });

    Globals::LoadInfoToCombo(&editable, 0, 0, QStringLiteral("Typed"), -2, -1);
    EXPECT_EQ(editable.count(), 2);
    EXPECT_EQ(editable.currentIndex(), -1);  // Qt's own choice of row 0 is undone
    EXPECT_EQ(editable.currentText(), QStringLiteral("Typed"));
    // The tag is the account's ID, which leads from a row back to its account.
    EXPECT_EQ(ComboPickerTarget::rowTag(&editable, 1), cash);

    Globals::LoadInfoToCombo(&editable, 0, bank, QString(), -2, -1);
    EXPECT_EQ(editable.currentIndex(), 0);
    EXPECT_EQ(editable.currentText(), QStringLiteral("Bank"));
    // Covers both fills: the index went from -1 to 0 and the text from Typed to Bank without a
    // signal.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(editable.signalsBlocked());

    QComboBox popup;
    Globals::LoadInfoToPopUp(&popup, 1, 0);
    EXPECT_EQ(popup.count(), 2);  // "None" and the separator
    EXPECT_EQ(popup.currentIndex(), 0);
    EXPECT_EQ(ComboPickerTarget::rowTag(&popup, 0), -1);
    // 99 finds no row to select, and as this combo is not editable, the text becomes its
    // placeholder.
    Globals::LoadInfoToCombo(&popup, 0, 99, QStringLiteral("Pick one"), -2, -1);
    EXPECT_EQ(popup.currentIndex(), -1);
    EXPECT_EQ(popup.placeholderText(), QStringLiteral("Pick one"));

    QComboBox associations;
    EXPECT_EQ(Globals::GetAssociationsList(&associations), QStringList{QString()});  // NULL reads as empty
    EXPECT_EQ(associations.count(), 2);
    EXPECT_EQ(associations.itemText(0), QStringLiteral("None"));
}

}  // namespace
