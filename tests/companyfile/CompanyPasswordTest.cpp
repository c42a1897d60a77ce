/*
 * Checks how a company password is hashed, compared, read, stored and changed, down to what ends
 * up in the file. A stored value is either a salted hash or legacy plain text, and both are
 * compared without regard to case. Reading keeps "no password" apart from "could not read", and a
 * change is checked against the value read before it. Tests that load a protected file must supply
 * the prompt's answer first, because loading asks for it.
 */
#include "OpeningFixture.h"

#include "companyfile/CompanyPassword.h"

namespace {

class CompanyPasswordTest : public OpeningFixture {};

TEST_F(CompanyPasswordTest, MatchingIgnoresCaseOnlyForHashAndLegacyValues) {
    // The "Ä" makes sure that ignoring case reaches beyond ASCII: "sECRET ä" has to match as well.
    const QString hashed = CompanyPassword::hash(QStringLiteral("Secret Ä"), 1000);
    EXPECT_TRUE(hashed.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_FALSE(hashed.contains(QStringLiteral("Secret")));
    EXPECT_NE(hashed, CompanyPassword::hash(QStringLiteral("Secret Ä"), 1000));  // salted
    // The same checks run on a hash and on plain text, so both kinds of stored value must give the
    // same answers. The extra space and the shortened "Secret" show that the whole entry is
    // compared, with nothing trimmed.
    for (const QString& stored : {hashed, QStringLiteral("Secret Ä")}) {
        EXPECT_TRUE(CompanyPassword::matches(QStringLiteral("Secret Ä"), stored));
        EXPECT_TRUE(CompanyPassword::matches(QStringLiteral("sECRET ä"), stored));
        EXPECT_FALSE(CompanyPassword::matches(QStringLiteral("Secret Ä "), stored));
        EXPECT_FALSE(CompanyPassword::matches(QString(), stored));
        EXPECT_FALSE(CompanyPassword::matches(QStringLiteral("Secret"), stored));
    }
    // A damaged hash is not a hash; it can only match its own text.
    EXPECT_FALSE(CompanyPassword::isHashed(QStringLiteral("pbkdf2-sha256$x$y$z")));
}

TEST_F(CompanyPasswordTest, ReadingTellsNoPasswordApartFromAFailedRead) {
    // Each case builds its own LoginInfo. The view in the last one can be prepared but not read:
    // -9223372036854775807 - 1 is the smallest 64-bit integer, its positive value doesn't fit, and
    // SQLite's abs raises an overflow error when the row is fetched. This covers a read that fails
    // after the query has started.
    const struct {
        const char* name;
        QStringList statements;
        // An empty string means the file has no password; nullopt means the read failed and
        // nothing is known about the password.
        std::optional<QString> expected;
    } cases[] = {
        {"no LoginInfo table", {}, QString()},
        {"no row", {QStringLiteral("create table LoginInfo (ID integer NOT NULL PRIMARY KEY, PWS varchar)")}, QString()},
        {"empty value",
         {QStringLiteral("create table LoginInfo (ID integer NOT NULL PRIMARY KEY, PWS varchar)"),
          QStringLiteral("insert into LoginInfo (PWS) values (NULL)")},
         QString()},
        {"first row",
         {QStringLiteral("create table LoginInfo (ID integer NOT NULL PRIMARY KEY, PWS varchar)"),
          QStringLiteral("insert into LoginInfo (PWS) values ('one'), ('two')")},
         QStringLiteral("one")},
        {"no PWS column", {QStringLiteral("create table LoginInfo (ID integer NOT NULL PRIMARY KEY)")}, std::nullopt},
        {"fails while read",
         {QStringLiteral("create view LoginInfo as select abs(-9223372036854775807 - 1) as PWS")},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses the same file name, so the previous case's file must go first or its
        // LoginInfo would still be there.
        const QString file = path(QStringLiteral("Read.db"));
        QFile::remove(file);
        db::Database db;
        ASSERT_TRUE(db.open(file));
        for (const QString& sql : c.statements) db.execute(sql);
        ASSERT_TRUE(db.commit());

        EXPECT_EQ(CompanyPassword::readStored(&db), c.expected);
        // A failed read leaves its reason for the error message.
        EXPECT_EQ(db.hasError(), !c.expected.has_value());
    }
    db::Database closed;
    // An unopened or null database must not read as an empty string, since that would mean the
    // file has no password.
    EXPECT_EQ(CompanyPassword::readStored(&closed), std::nullopt);
    EXPECT_EQ(CompanyPassword::readStored(nullptr), std::nullopt);
}

TEST_F(CompanyPasswordTest, StoringWritesOneCommittedHashAndRemovalIsCommitted) {
    const QString file = makeCompany(QStringLiteral("P.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    // Two rows are put in so that the count of 1 below proves store() replaces whatever was there,
    // rather than updating or adding a row.
    core().db().execute(QStringLiteral("INSERT INTO LoginInfo (PWS) VALUES ('a'), ('b')"));
    ASSERT_TRUE(core().db().commit());

    ASSERT_TRUE(CompanyPassword::store(core().db(), QStringLiteral("NewOne")));
    EXPECT_EQ(readFrom(file, QStringLiteral("SELECT COUNT(*) FROM LoginInfo")).toInt(), 1);
    const QString stored = readFrom(file, QStringLiteral("SELECT PWS FROM LoginInfo")).toString();
    // The count after the first $ is the one store() chooses itself; the other tests pass 1000 to
    // hash() directly.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$100000$")));
    EXPECT_TRUE(CompanyPassword::matches(QStringLiteral("newone"), stored));

    // An empty password means removal: the rows are deleted, and no hash of an empty string is
    // written.
    ASSERT_TRUE(CompanyPassword::store(core().db(), QString()));
    EXPECT_EQ(readFrom(file, QStringLiteral("SELECT COUNT(*) FROM LoginInfo")).toInt(), 0);
}

TEST_F(CompanyPasswordTest, FailedInsertKeepsTheOldPasswordAndShowsNoSuccess) {
    const QString file = makeCompany(QStringLiteral("P.rudo"), QStringLiteral("old"));
    // Loading a protected file asks for its password, so the answer has to be queued before the
    // load.
    passwordAnswers << true;
    ASSERT_TRUE(core().LoadDataBase(file, false, false));  // legacy row becomes a hash here
    // The trigger refuses inserts but lets deletes through, so a change can fail after the old row
    // is already gone. It is created after the load because loading rewrites the legacy row
    // itself.
    core().db().execute(QStringLiteral(
        "CREATE TRIGGER NoInsert BEFORE INSERT ON LoginInfo BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Without this commit, undoing the failed change would also undo the trigger, which would
    // still be part of the same transaction.
    ASSERT_TRUE(core().db().commit());
    ui.shown.clear();

    // The current password is right and the two new entries differ only by case, so both checks
    // pass and the failure can come from writing alone.
    const auto result = CompanyPassword::applyChange(QStringLiteral("OLD"), QStringLiteral("new"),
                                                     QStringLiteral("NEW"),
                                                     CompanyPassword::readStored(core().OrdersDB.get()).value());
    EXPECT_EQ(result, CompanyPassword::ChangeResult::Failed);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Database Error: ")));
    // No transaction may stay open after the failure, and the old password must still match what
    // the file holds.
    EXPECT_FALSE(core().db().inTransaction());
    EXPECT_TRUE(CompanyPassword::matches(QStringLiteral("old"),
                                         readFrom(file, QStringLiteral("SELECT PWS FROM LoginInfo")).toString()));
}

TEST_F(CompanyPasswordTest, ChangeChecksCurrentThenRepeatThenStores) {
    const QString file = makeCompany(QStringLiteral("P.rudo"), QStringLiteral("old"));
    passwordAnswers << true;
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    ui.shown.clear();
    const QString stored = CompanyPassword::readStored(core().OrdersDB.get()).value();
    using R = CompanyPassword::ChangeResult;
    // The current entry is wrong and the new ones differ as well; getting WrongCurrent shows that
    // the current password is checked first.
    EXPECT_EQ(CompanyPassword::applyChange(QStringLiteral("wrong"), QStringLiteral("a"), QStringLiteral("b"), stored),
              R::WrongCurrent);
    // "Old" passes the first check, so "a" against an empty repeat is what fails here.
    EXPECT_EQ(CompanyPassword::applyChange(QStringLiteral("Old"), QStringLiteral("a"), QString(), stored), R::Mismatch);
    EXPECT_EQ(ui.messages(),
              (QStringList{QStringLiteral("You've entered an incorrect Current Password. You must enter the current "
                                          "file password in order to change the password."),
                           QStringLiteral("The New Password and Repeat New Password fields must match. Please try "
                                          "again.")}));
    EXPECT_EQ(CompanyPassword::readStored(core().OrdersDB.get()).value(), stored);  // nothing written

    EXPECT_EQ(CompanyPassword::applyChange(QStringLiteral("OLD"), QStringLiteral("Neu"), QStringLiteral("nEU"), stored),
              R::Updated);
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Your password has been successfully updated!"));
    // The stored value is read again because the update replaced it; the earlier hash belongs to
    // "old" and would refuse "neu". Two empty entries match each other and so ask for removal.
    EXPECT_EQ(CompanyPassword::applyChange(QStringLiteral("neu"), QString(), QString(),
                                           CompanyPassword::readStored(core().OrdersDB.get()).value()),
              R::Removed);
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Your password has been successfully removed!"));
    EXPECT_EQ(readFrom(file, QStringLiteral("SELECT COUNT(*) FROM LoginInfo")).toInt(), 0);
}

TEST_F(CompanyPasswordTest, LegacyPlainFileOpensWithItsPasswordAndThenHoldsAHash) {
    const QString file = makeCompany(QStringLiteral("Legacy.rudo"), QStringLiteral("Plain"));
    QString offered;
    // The hook is set directly so the test can see which value the prompt is given, then answer by
    // a real comparison.
    core().opening.passwordPrompt = [&](const QString& stored) {
        offered = stored;
        return CompanyPassword::matches(QStringLiteral("pLAIN"), stored);
    };
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    // The prompt still gets the plain text, so the row is turned into a hash only after the
    // password has been accepted.
    EXPECT_EQ(offered, QStringLiteral("Plain"));
    const QString now = readFrom(file, QStringLiteral("SELECT PWS FROM LoginInfo")).toString();
    EXPECT_TRUE(CompanyPassword::isHashed(now));
    EXPECT_TRUE(CompanyPassword::matches(QStringLiteral("plain"), now));
}

}  // namespace
