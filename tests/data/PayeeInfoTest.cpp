/*
 * Checks the texts built for a person: display name, printed name, default phone and formatted
 * address. The naming rule is first tested on plain strings, then through rows in a temporary
 * company file. A PayeeInfo here carries just the person's number, and its getters read the row
 * when called, so changes to the database after it was made affect their answers. The last test
 * takes away first the table and then the database to tell the failures apart.
 */
#include "data/PayeeInfo.h"

#include "app/AppCore.h"
#include "base/Exceptions.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

namespace {

class PayeeInfoTest : public ::testing::Test {
protected:
    // Columns by name; the rest stay NULL.
    PayeeInfo addPerson(const QVariantMap& columns) {
        // Names, marks and values all follow this one list, which keeps each value under its
        // column. City and Zip, for example, give "(Type, City,Zip) VALUES (0, ?,?)". At least one
        // column is needed, since an empty map would leave a comma with nothing after it.
        QStringList names = columns.keys();
        QStringList marks;
        QVariantList values;
        for (const QString& name : names) {
            marks << QStringLiteral("?");
            values << columns.value(name);
        }
        file.db().execute(QStringLiteral("INSERT INTO People (Type, %1) VALUES (0, %2)")
                              .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                          values);
        PayeeInfo info;
        // Must be read straight after the insert, before another one changes it.
        info.PayeeNumber = file.db().lastInsertRowId();
        return info;
    }
    TempCompanyFile file;
};

TEST(PayeeInfoNames, DisplayNameRuleAndThePrintedName) {
    struct Case {
        const char *first, *last, *company, *name, *printed;
    };
    // The company counts only when both first and last name are empty. The display name then marks
    // it with " (*)", so "Acme" shows as "Acme (*)", while the printed name leaves the mark out.
    const Case cases[] = {
        {"Anna", "Berg", "Acme", "Anna Berg", "Anna Berg"},
        {"Anna", "", "Acme", "Anna", "Anna"},
        {"", "Berg", "Acme", "Berg", "Berg"},
        {"", "", "Acme", "Acme (*)", "Acme"},
        {"", "", "", "", ""},
        {" ", "", "Acme", " ", " "},  // nothing is trimmed, so a blank is a name
        {"", "", "None", "None (*)", "None"},
        {"", "", "Ink (*)", "Ink (*) (*)", "Ink (*)"},  // a company's own text is kept
    };
    for (const Case& c : cases) {
        const QString first = QString::fromLatin1(c.first), last = QString::fromLatin1(c.last),
                      company = QString::fromLatin1(c.company);
        EXPECT_EQ(PayeeInfo::GetNameFrom(first, last, company), QString::fromLatin1(c.name));
        EXPECT_EQ(PayeeInfo::GetPrintedNameFrom(first, last, company), QString::fromLatin1(c.printed));
    }
}

TEST_F(PayeeInfoTest, NamePhoneAndAddress) {
    const PayeeInfo full = addPerson({{"FirstName", "Anna"},
                                      {"LastName", "Berg"},
                                      {"Company", "Acme"},
                                      {"Phone2", "555-2"},
                                      {"Mobile", "555-3"},
                                      {"Address1", "1 Main St"},
                                      {"Address2", "Suite 4"},
                                      {"City", "Springfield"},
                                      {"State", "IL"},
                                      {"Zip", "62701"},
                                      {"Country", "USA"}});
    EXPECT_EQ(full.GetMyName(), QStringLiteral("Anna Berg"));
    EXPECT_EQ(Globals::GetPersonName(full.PayeeNumber), QStringLiteral("Anna Berg"));
    // Phone1 is NULL here, so the next number that is filled in, Phone2, is taken ahead of Mobile.
    EXPECT_EQ(full.GetMyDefaultPhone(), QStringLiteral("555-2"));
    EXPECT_EQ(full.GetMyFormattedAddress(), QStringLiteral("1 Main St\nSuite 4\nSpringfield, IL 62701\nUSA"));

    struct Case {
        QVariantMap columns;
        const char* address;
    };
    // Street lines and the city line each end with a line break and empty ones are left out, so an
    // address without a country ends in a break. The country comes last and has none. The comma
    // appears only between a city and a state: "Springfield, IL 62701", but "Paris 75001" and "ST
    // 12345".
    const Case cases[] = {
        {{{"Address1", "1 Main St"}, {"City", "Springfield"}, {"State", "IL"}, {"Zip", "62701"}},
         "1 Main St\nSpringfield, IL 62701\n"},
        {{{"Address2", "Suite 4"}, {"State", "ST"}, {"Zip", "12345"}}, "Suite 4\nST 12345\n"},
        {{{"City", "Paris"}, {"Zip", "75001"}, {"Country", "France"}}, "Paris 75001\nFrance"},
        {{{"Country", "France"}}, "France"},
        {{{"City", "Oslo"}}, "Oslo\n"},
        {{{"FirstName", "Nobody"}}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(addPerson(c.columns).GetMyFormattedAddress(), QString::fromLatin1(c.address));

    // Mobile is preferred to Fax.
    EXPECT_EQ(addPerson({{"Mobile", "555-3"}, {"Fax", "555-4"}}).GetMyDefaultPhone(), QStringLiteral("555-3"));
    // A blank is not trimmed, so it counts as a number and hides the fax.
    EXPECT_EQ(addPerson({{"Phone1", " "}, {"Fax", "555-4"}}).GetMyDefaultPhone(), QStringLiteral(" "));
    const PayeeInfo company = addPerson({{"Company", "Acme"}});
    EXPECT_EQ(company.GetMyName(), QStringLiteral("Acme (*)"));
    EXPECT_EQ(company.GetMyPrintedName(), QStringLiteral("Acme"));
    // The static reader takes the database and an ID and gives the display name, mark included,
    // not the printed one.
    EXPECT_EQ(PayeeInfo::ReadName(file.db(), company.PayeeNumber), QStringLiteral("Acme (*)"));
    EXPECT_EQ(full.GetMyPrintedName(), QStringLiteral("Anna Berg"));
}

TEST_F(PayeeInfoTest, FailuresGiveEmptyTextsButGetPersonNamePassesNoFileOn) {
    PayeeInfo none;  // PayeeNumber 0: no person
    EXPECT_EQ(none.GetMyName(), QString());
    EXPECT_EQ(none.GetMyPrintedName(), QString());
    EXPECT_EQ(none.GetMyDefaultPhone(), QString());
    EXPECT_EQ(none.GetMyFormattedAddress(), QString());
    // An ID without a row gives an empty name, not an error.
    EXPECT_EQ(Globals::GetPersonName(999), QString());

    // Must be inserted before the rename, as the helper writes to People. The filled columns make
    // sure that the empty texts below come from the failure and not from missing data.
    const PayeeInfo anna = addPerson({{"FirstName", "Anna"}, {"Phone1", "1"}, {"City", "Oslo"}});
    file.db().execute(QStringLiteral("ALTER TABLE People RENAME TO Elsewhere"));
    EXPECT_EQ(anna.GetMyName(), QString());
    EXPECT_EQ(anna.GetMyPrintedName(), QString());
    EXPECT_EQ(Globals::GetPersonName(anna.PayeeNumber), QString());

    // From here on there is no database at all. The getters still answer with empty texts.
    AppCore::instance().OrdersDB.reset();
    EXPECT_EQ(anna.GetMyName(), QString());
    EXPECT_EQ(anna.GetMyDefaultPhone(), QString());
    EXPECT_EQ(anna.GetMyFormattedAddress(), QString());
    // A failed query gave an empty name above, but a missing database is passed on as an
    // exception, so callers of this function must be ready for it.
    EXPECT_THROW(Globals::GetPersonName(anna.PayeeNumber), NilObjectException);
}

}  // namespace
