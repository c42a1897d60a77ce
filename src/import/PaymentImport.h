#pragma once

#include "import/ImportText.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

// What the PayPal history and Braintree statement imports share: the limits
// of a paste, the three accounts they write to and their type check, the
// remembered choices, and the writer of received amounts with their fees.
namespace PaymentImport {

// A table of pasted text wider than this is refused.
inline constexpr int kMaxColumns = 1000;

// Cuts pasted text into lines at CR LF, CR or LF. A line end at the very end
// opens one more, empty line only when `keepTrailingEmpty`. Text longer than
// ImportText::kMaxFileBytes characters, or a line longer than
// ImportText::kMaxLineLength, is a problem naming the line.
bool splitPasted(const QString& text, bool keepTrailingEmpty, QStringList& lines, ImportText::Problem& problem);
// The same lines as places in `text`, for pastes too long to copy line by
// line: a line runs from `start` to `end`, the last one (end -1) to the end.
struct LineSpan {
    qsizetype start = 0;
    qsizetype end = -1;
    QStringView in(const QString& text) const {
        return QStringView(text).mid(start, (end < 0 ? text.size() : end) - start);
    }
};
bool splitPastedSpans(const QString& text, bool keepTrailingEmpty, QList<LineSpan>& lines,
                      ImportText::Problem& problem);

// Shows a refused paste: the reason, naming its line.
void showPasteProblem(const ImportText::Problem& problem);

// ---- the three account boxes ------------------------------------------------
// Slot 0 receives the money, slot 1 is the income, slot 2 the fees account.
inline constexpr int kSlots = 3;
// The account type each slot needs (Bank, Income, Expense).
int requiredType(int slot);
// The message of a slot whose account fails its type check (not looked up).
QString slotMessage(int slot);

// An account chosen in each slot; none where the box selects no row.
using Choice = std::array<std::optional<qint64>, kSlots>;

// Checks the three slots in order and records each result. With
// `showMessages` each failing slot's message is shown, one after the other.
// True when all three pass.
bool checkAccounts(const Choice& choice, std::array<bool, kSlots>& statusesokay, bool showMessages);

// ---- the remembered choices (one preference for both imports) --------------
inline constexpr char kDefaultSettings[] = "-1/-1/-1---";
// The three saved account IDs; an unreadable field gives 0, which matches no
// account.
std::array<qint64, kSlots> savedAccounts(const QString& value);
// The text between the first and the second "---"; empty without one.
QString savedRoles(const QString& value);
// "a/b/c/---" followed by each role and "/".
QString encodeSettings(const std::array<qint64, kSlots>& accounts, const QStringList& roles);

// ---- writing ------------------------------------------------------------------
// One received amount: a head row (income to receiving account) and, when
// `fee` is set, a fee part (fees account to receiving account) of that
// amount, sign as given, attached to the head.
struct Payment {
    QDate date;
    double gross = 0;
    std::optional<double> fee;
    // The payee's name, looked up (or added) once per name; none: payee 0.
    std::optional<QString> payee;
};

// Writes every payment as one action and commits it with the three accounts
// owed to the stored balances (LedgerAction::Owed), over every year unless
// the rows fall in one year and !everyYear. The fee parts' payee is the
// person "Fee". The fiscal year of each row joins `years` once. False when
// the action failed: nothing is left written, the error is shown.
bool write(const QVector<Payment>& payments, const std::array<qint64, kSlots>& accounts,
           QVector<qint64>& years, bool everyYear);

// After a committed import: saves the preference, then says
// "Imported N Item(s).".
void finish(const QString& settings, qint64 count);

// A number rounded to cents in the user's locale, without trailing zeros
// ("105", "2.9"), which the amount reader reads back as the same sum.
QString centsText(double value);

// The shared amount reader, with anything unreadable or out of bounds as 0.
double readAmountOrZero(const QString& text);
// The same with a reader made once for many amounts.
double readAmountOrZero(const QString& text, const LocaleNumber::Reader& reader);

}  // namespace PaymentImport
