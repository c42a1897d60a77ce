/*
 * Suggests, reads and checks check numbers, and checks typed amounts. Typed text goes through
 * LocaleNumber with a fixed range, and the same range words the refusal, so what is accepted and
 * what the user is told stay in step. The two database look-ups decide which account a row pays
 * out of by the sign of its amount: AccountTo when negative, otherwise AccountFrom.
 */
#include "data/CheckNumbers.h"

#include "base/OpenCompany.h"
#include "base/Exceptions.h"
#include "base/FailureLog.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/AccountInfo.h"
#include "data/AccountType.h"
#include "format/NumberMask.h"

// Gives -1 when there is no number to offer: an Income or Expense account, no numbered check yet,
// the top of the range reached, or a logged failure.
qint64 AccountInfo::GetNextCheckNumber() const {
    try {
        const int type = GetMyAccountType();
        if (AccountTypes::isIncomeOrExpense(type))
            return -1;
        // Rows with a zero amount match neither side here, although ConfirmCheckNumber counts them
        // on the From side.
        auto st = OpenCompany::instance().db().prepare(QStringLiteral(
            "SELECT CheckNumber FROM Transactions WHERE CheckNumber > 0 AND (( AccountTo = ? AND Amount < 0 ) OR "
            "( AccountFrom = ? AND Amount > 0 )) ORDER BY CheckNumber DESC LIMIT 1"));
        st.bindInt(1, AccountNumber);
        st.bindInt(2, AccountNumber);
        if (!st.step())
            return -1;
        // After the largest number the file holds exactly there is none to
        // offer: one more would be stored as another.
        const qint64 highest = st.intValue(0);
        // With 1041 as the highest the offer is 1042; gaps below the highest are not filled.
        return highest > 0 && highest < LocaleNumber::kLargestWhole ? highest + 1 : -1;
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "AccountInfo::GetNextCheckNumber", e);
        return -1;
    } catch (const TallymoorException& e) {
        FailureLog::swallowed(lcData(), "AccountInfo::GetNextCheckNumber", e);
        return -1;
    }
}

namespace Globals {

LocaleNumber::WholeReading ReadCheckNumber(const QString& typed) {
    return LocaleNumber::readWholeIn(typed, kCheckNumbers);
}

LocaleNumber::WholeReading ReadCheckNumber(const QString& typed, const LocaleNumber::Reader& reader) {
    return LocaleNumber::readWholeIn(typed, reader, kCheckNumbers);
}

QString CheckNumberRefusal(const LocaleNumber::WholeReading& reading, const QString& typed) {
    return LocaleNumber::refusalMessage(reading.problem, typed, kCheckNumbers);
}

QString CheckNumberTakes() {
    return LocaleNumber::wholeFieldTakes(localizations::getlocalstring(QStringLiteral("The check number")),
                                         kCheckNumbers);
}

void TellCheckNumberRefused(const LocaleNumber::WholeReading& reading, const QString& typed) {
    Ui::refuse(CheckNumberRefusal(reading, typed), CheckNumberTakes());
}

// Only tells whether the text is acceptable; the amount read is dropped, so the caller has to read
// it again.
bool TypedAmountTaken(const QString& typed, const QString& field) {
    using namespace LocaleNumber;
    const AmountReading reading = readBounded(typed, kLargestAmount);
    if (reading.ok())
        return true;
    Ui::refuse(refusalMessage(reading.problem, typed, kLargestAmount),
               amountFieldTakes(field, kLargestAmount));
    return false;
}

bool ConfirmCheckNumber(qint64 checkNumber, qint64 accountID, qint64 transactionID) {
    bool clash = false;
    try {
        AccountInfo account;
        account.AccountNumber = accountID;
        const int type = account.GetMyType();
        if (AccountTypes::isIncomeOrExpense(type))
            return true;
        auto st = OpenCompany::instance().db().prepare(
            QStringLiteral("SELECT AccountTo, AccountFrom, Amount, ID FROM Transactions WHERE CheckNumber = ?"));
        st.bindInt(1, checkNumber);
        while (!clash && st.step()) {
            // Saving a row again under its own number must not raise the question.
            if (st.intValue(3) == transactionID)
                continue;
            const qint64 to = st.intValue(0);
            const qint64 from = st.intValue(1);
            if (to != accountID && from != accountID)
                continue;
            // For account 7, a row with To 7, From 3 and amount -50 clashes; with +50 it pays out
            // of 3 and does not.
            clash = st.doubleValue(2) < 0 ? to == accountID : from == accountID;
        }
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "Globals::ConfirmCheckNumber", e);
        return true;
    } catch (const TallymoorException& e) {
        FailureLog::swallowed(lcData(), "Globals::ConfirmCheckNumber", e);
        return true;
    }
    // The look-up statement is already released here, so no read stays open while the question
    // waits for an answer.
    if (!clash)
        return true;
    const QString message = localizations::getlocalstring(QStringLiteral("The check number \"")) +
                            QString::number(checkNumber) +
                            localizations::getlocalstring(QStringLiteral("\" has already been used for this Account."));
    const QString explanation =
        localizations::getlocalstring(QStringLiteral("Would you like to continue and use this check number?"));
    // Button 0 is OK; any other result means the number is not to be used.
    return Ui::service().ask(message, explanation,
                             {QStringLiteral("OK"), localizations::getlocalstring(QStringLiteral("Cancel"))}, 0,
                             1) == 0;
}

}  // namespace Globals
