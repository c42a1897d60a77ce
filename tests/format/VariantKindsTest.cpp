/*
 * Checks that a variant counts as a whole number by its stored type and not by its value.
 */
#include "format/VariantKinds.h"

#include <QDate>

#include <gtest/gtest.h>

TEST(VariantKindsTest, OnlyIntegerTypesAreWholeNumbers) {
    // Short values passed straight to the constructor would be stored as int, so fromValue is used
    // to keep the exact type.
    const QVariant whole[] = {QVariant(int(-3)), QVariant(uint(3)), QVariant::fromValue(long(4)),
                              QVariant::fromValue(ulong(5)), QVariant(qint64(-6)), QVariant(quint64(7)),
                              QVariant::fromValue(short(8)), QVariant::fromValue(ushort(9))};
    for (const QVariant& v : whole)
        EXPECT_TRUE(VariantKinds::isWholeNumber(v)) << v.typeName();
    // 2.0 is refused although its value is whole, and so are bool and char, which C++ counts as
    // integer types.
    const QVariant other[] = {QVariant(), QVariant(2.0), QVariant(2.0f), QVariant(true), QVariant(QStringLiteral("2")),
                              QVariant::fromValue(char('2')), QVariant(QDate(2024, 1, 1))};
    for (const QVariant& v : other)
        EXPECT_FALSE(VariantKinds::isWholeNumber(v)) << (v.isValid() ? v.typeName() : "invalid");
}
