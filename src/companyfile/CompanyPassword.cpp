/*
 * Turns a password into a storable text and checks later entries against it. hash() and matches()
 * both go through derive(), so the two sides prepare a password alike, while parse() decides
 * whether a stored text is compared as a hash or as plain text. A change from the dialog runs
 * through applyChange() into store(), and upgradeLegacy() ends in the same store(). The salt and
 * iteration count travel inside the stored text, so a check needs nothing but that text and the
 * entry.
 */
#include "companyfile/CompanyPassword.h"

#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "db/Database.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace CompanyPassword {

namespace {

// Also the marker that tells a hash from a plain password: with another text here, existing hashes
// would be compared as plain text and stop matching.
const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
// parse() insists on this key length, so changing it would make it reject hashes already stored.
constexpr int kKeyBytes = 32;

// Case is folded before encoding, so "Secret" and "SECRET" give the same key. Stored hashes depend
// on the fold, the encoding and the digest staying as they are.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toCaseFolded().toUtf8(), salt,
                                              iterations, kKeyBytes);
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Base64 never contains '$', so a hash splits into exactly four parts. On false, `out` may be
// partly filled and must not be used.
bool parse(const QString& stored, Parsed& out) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    if (!ok || out.iterations <= 0)
        return false;
    // Without the abort flag Qt skips invalid characters, and a damaged text could still decode to
    // something.
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty text decodes successfully, so the salt needs its own emptiness check.
    if (!salt || !key || (*salt).isEmpty() || (*key).size() != kKeyBytes)
        return false;
    out.salt = *salt;
    out.key = *key;
    return true;
}

// Runs through all bytes without stopping at the first difference, so the time taken does not tell
// where the keys differ.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

std::optional<QString> readStored(db::Database* db) {
    if (!db || !db->isOpen())
        return std::nullopt;
    try {
        // Only a missing table means "never had a password"; any other failure
        // must not read as one, or a file would open without being asked.
        if (!db->scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? "
                                       "COLLATE NOCASE"),
                        {QStringLiteral("LoginInfo")})
                 .isValid())
            return QString();
        auto st = db->prepare(QStringLiteral("SELECT PWS FROM LoginInfo WHERE 1"));
        if (st.step())
            return st.textValue(0);
        return QString();
    } catch (const db::DatabaseError&) {
        return std::nullopt;
    }
}

bool isHashed(const QString& stored) {
    Parsed p;
    return parse(stored, p);
}

QString hash(const QString& password, int iterations) {
    // A fresh salt gives the same password a different text each time, so stored values cannot be
    // checked by calling hash() again and comparing.
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = derive(password, salt, iterations);
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool matches(const QString& typed, const QString& stored) {
    Parsed p;
    // Uses the iteration count from the stored text, so hashes made with another count than
    // kIterations still match.
    if (parse(stored, p))
        return sameBytes(derive(typed, p.salt, p.iterations), p.key);
    return QString::compare(typed, stored, Qt::CaseInsensitive) == 0;
}

bool store(db::Database& db, const QString& password, bool showError) {
    try {
        // The delete stays uncommitted until the new row is in, so a failed insert can be rolled
        // back to the old password.
        db.execute(QStringLiteral("DELETE FROM LoginInfo WHERE 1"));
        if (!password.isEmpty())
            db.execute(QStringLiteral("INSERT INTO LoginInfo (PWS) VALUES (?)"), {hash(password)});
        if (db.commit())
            return true;
    } catch (const db::DatabaseError&) {
    }
    // DisplayDatabaseError() takes no connection, so it serves only the open company's own;
    // otherwise the rollback is done here.
    if (showError && &db == OpenCompany::instance().OrdersDB.get()) {
        OpenCompany::instance().DisplayDatabaseError(true);
    } else {
        db.rollback();
    }
    return false;
}

void upgradeLegacy(db::Database& db, const QString& stored) {
    // An empty value would make store() delete the rows, and hashing a hash again would lock the
    // user out.
    if (stored.isEmpty() || isHashed(stored))
        return;
    store(db, stored, false);
}

ChangeResult applyChange(const QString& current, const QString& newPassword, const QString& repeat,
                         const QString& toMatch) {
    using localizations::getlocalstring;
    auto& ui = Ui::service();
    if (!toMatch.isEmpty() && !matches(current, toMatch)) {
        Ui::refuse(getlocalstring(QStringLiteral(
            "You've entered an incorrect Current Password. You must enter the current file password in order to "
            "change the password.")));
        return ChangeResult::WrongCurrent;
    }
    // Case is ignored as in derive(): "Abc" and "abc" would give the same key anyway.
    if (QString::compare(newPassword, repeat, Qt::CaseInsensitive) != 0) {
        Ui::refuse(getlocalstring(
            QStringLiteral("The New Password and Repeat New Password fields must match. Please try again.")));
        return ChangeResult::Mismatch;
    }
    // store() shows its own error by default, so no second message is added.
    if (!store(OpenCompany::instance().db(), newPassword))
        return ChangeResult::Failed;
    if (newPassword.isEmpty()) {
        ui.message(getlocalstring(QStringLiteral("Your password has been successfully removed!")));
        return ChangeResult::Removed;
    }
    ui.message(getlocalstring(QStringLiteral("Your password has been successfully updated!")));
    return ChangeResult::Updated;
}

}  // namespace CompanyPassword
