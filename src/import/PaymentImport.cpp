/*
 * Supplies the steps behind the payment import: cutting pasted text into lines, checking the
 * chosen accounts, keeping the choices in one settings string, writing payments to the ledger, and
 * reading and showing amounts. One slot order runs through it: 0 is the bank account, 1 the income
 * account and 2 the fee expense account. The type table, the messages, the saved string and the
 * inserts all depend on that order. finish belongs after a successful write, since it saves the
 * choices and reports the count.
 */
#include "import/PaymentImport.h"

#include "base/FailureLog.h"
#include "base/UiService.h"
#include "base/UserLocale.h"
#include "base/localizations.h"
#include "data/AccountInfo.h"
#include "data/AccountType.h"
#include "data/LedgerAction.h"
#include "data/LedgerDates.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"
#include "data/NameLookups.h"
#include "data/RecordIds.h"
#include "db/BulkWork.h"
#include "db/Database.h"
#include "format/NumberMask.h"
#include "import/ImportRun.h"
#include "data/ModPrefs.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace PaymentImport {

namespace {

QString tr(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

}  // namespace

// Finds lines without copying them. The spans are offsets into the text, so they are good only
// while that same text is unchanged; an end of -1 means the line runs to the end of the text.
bool splitPastedSpans(const QString& text, bool keepTrailingEmpty, QList<LineSpan>& lines,
                      ImportText::Problem& problem) {
    lines.clear();
    if (text.size() > ImportText::kMaxFileBytes) {
        problem = {0, tr("The pasted text is larger than 128 MB.")};
        return false;
    }
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    // Only a size hint: a paste broken by CR alone has no LF to count, and the list simply grows.
    lines.reserve(text.count(QLatin1Char('\n')) + 1);
    qsizetype start = 0;
    for (;;) {
        qsizetype end = start;
        while (end < size && data[end] != u'\r' && data[end] != u'\n')
            ++end;
        // Tested before the line is added, so the size plus one is this line's number. Spans found
        // earlier stay in the list on this failure.
        if (end - start > ImportText::kMaxLineLength) {
            problem = {int(lines.size() + 1), tr("The line is longer than 65,536 characters.")};
            return false;
        }
        if (end == size) {
            // Text ending in a line break leaves an empty last line, kept only on request: "a\r\n"
            // gives one line, or two with keepTrailingEmpty. Wholly empty text always gives one
            // empty line.
            if (start < size || keepTrailingEmpty || size == 0)
                lines.append({start, -1});
            break;
        }
        lines.append({start, end});
        // CR LF is one break, so in "a\r\nb" the next line starts at 3. LF followed by CR counts
        // as two.
        if (data[end] == u'\r' && end + 1 < size && data[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return true;
}

bool splitPasted(const QString& text, bool keepTrailingEmpty, QStringList& lines, ImportText::Problem& problem) {
    lines.clear();
    QList<LineSpan> spans;
    // On failure the caller's list stays empty, whatever spans were found before the problem.
    if (!splitPastedSpans(text, keepTrailingEmpty, spans, problem))
        return false;
    lines.reserve(spans.size());
    for (const LineSpan& line : std::as_const(spans))
        lines.append(line.end < 0 ? text.mid(line.start) : text.mid(line.start, line.end - line.start));
    return true;
}

void showPasteProblem(const ImportText::Problem& problem) {
    QString explanation = problem.what;
    if (problem.line > 0)
        explanation = tr("Line %1: ").arg(problem.line) + problem.what;
    Ui::refuse(tr("The pasted text cannot be imported."), explanation);
}

int requiredType(int slot) {
    // Indexed by slot, so the argument must be from 0 to kSlots - 1, as in slotMessage.
    static constexpr AccountType kTypes[kSlots] = {AccountType::Bank, AccountType::Income, AccountType::Expense};
    return AccountTypes::code(kTypes[slot]);
}

// Returns the untranslated English text; checkAccounts passes it through the translation lookup.
QString slotMessage(int slot) {
    static const char* const kMessages[kSlots] = {
        "Your selected PayPal account must be a Bank Account.",
        "Your selected Income Account must be an Income Account.",
        "Your selected PayPal Fees Account must be an Expense Account.",
    };
    return QString::fromUtf8(kMessages[slot]);
}

bool checkAccounts(const Choice& choice, std::array<bool, kSlots>& statusesokay, bool showMessages) {
    bool allPass = true;
    // Goes on after a failure, so each slot gets its status and each failing one its own message.
    // A slot with no choice fails without an account lookup.
    for (int slot = 0; slot < kSlots; ++slot) {
        bool pass = false;
        if (choice[slot]) {
            AccountInfo account;
            account.AccountNumber = *choice[slot];
            pass = account.GetMyAccountType() == requiredType(slot);
        }
        statusesokay[slot] = pass;
        if (!pass) {
            allPass = false;
            if (showMessages)
                Ui::refuse(localizations::getlocalstring(slotMessage(slot)));
        }
    }
    return allPass;
}

std::array<qint64, kSlots> savedAccounts(const QString& value) {
    const qsizetype marker = value.indexOf(QLatin1String("---"));
    // From "12/7/9/---Date/" the part before the marker splits into 12, 7, 9 and an empty field,
    // which the slot limit ignores. A missing or unreadable field leaves its slot at 0.
    const QStringList fields = (marker < 0 ? value : value.left(marker)).split(QLatin1Char('/'));
    std::array<qint64, kSlots> ids{};
    for (int slot = 0; slot < kSlots && slot < fields.size(); ++slot) {
        // Read in the C locale because encodeSettings writes plain digits; the user's own number
        // format must not affect saved IDs.
        const double number = LocaleNumber::readWritten(fields[slot].trimmed(), QLocale::c());
        // IDs are whole numbers; anything beyond them matches no account.
        if (std::isfinite(number) && std::fabs(number) < 9.0e15)
            ids[slot] = qint64(std::trunc(number));
    }
    return ids;
}

QString savedRoles(const QString& value) {
    const QStringList parts = value.split(QLatin1String("---"));
    // Settings without the marker have no role part, and the empty result makes restoreRoles give
    // "None" to each column.
    return parts.size() > 1 ? parts[1] : QString();
}

// Accounts 12, 7, 9 with roles Date and Gross give "12/7/9/---Date/Gross/". savedAccounts and
// savedRoles depend on this layout, so the three must change together.
QString encodeSettings(const std::array<qint64, kSlots>& accounts, const QStringList& roles) {
    QString value;
    for (qint64 id : accounts)
        value += QString::number(id) + QLatin1Char('/');
    value += QLatin1String("---");
    for (const QString& role : roles)
        value += role + QLatin1Char('/');
    return value;
}

bool write(const QVector<Payment>& payments, const std::array<qint64, kSlots>& accounts, QVector<qint64>& years,
           bool everyYear) {
    ImportRun::Progress progress(tr("Importing transactions:"), payments.size());
    int startMonth = 1;
    int startDay = 1;
    // The inserts and the note of what must be recalculated belong to one action; false from the
    // body reports a failed write.
    return LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        try {
            LedgerDates::settingMonthDay(QStringLiteral("FiscalYearStartDate"), startMonth, startDay);
            const db::BulkWorkScope bulk(db);  // rows spread over every index of a large ledger
            Globals::PayeeFinder people(db);
            const auto personFor = [&people](const QString& name) { return people.find(name); };
            auto insert = db.prepare(QStringLiteral(
                "INSERT INTO Transactions (DateCreated, FiscalYear, Amount, AccountTo, AccountFrom, Payee, "
                "TransactionAttachedTo, Currency, ID, ExchangeRate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // The statement is the account's own: its amounts are in its currency.
            const QVariant currency = LedgerMoney::accountCurrency(db, accounts[0]);
            const QVariant rate = LedgerMoney::entryRate(currency);
            // The bank account is AccountTo in both kinds of row, and amounts keep their sign.
            // Gross 20.00 with fee -0.88 writes 20.00 from the income account and -0.88 from the
            // fee account.
            const auto row = [&](const QString& date, qint64 year, double amount, qint64 from, qint64 payee,
                                 qint64 attachedTo) {
                // Clears the previous run so that the one prepared statement can be used for each
                // row.
                insert.reset();
                insert.bindText(1, date)
                    .bindInt(2, year)
                    .bindDouble(3, amount)
                    .bindInt(4, accounts[0])
                    .bindInt(5, from)
                    .bindInt(6, payee)
                    .bindInt(7, attachedTo)
                    .bind(8, currency)
                    .bindInt(9, RecordIds::Next(db, RecordIds::Table::Transactions))
                    .bind(10, rate);
                insert.run();
            };
            qsizetype next = 0;
            // Writes one payment per call, with its fee row, and returns whether more remain. The
            // first test covers an empty list.
            const auto nextPayment = [&] {
                if (next >= payments.size())
                    return false;
                const Payment& p = payments[next++];
                const QDateTime day = p.date.startOfDay();
                const QString date = LedgerDates::toSqlDateTime(day);
                const qint64 year = ModYearSplit::FiscalYearForDate(day, startMonth, startDay);
                if (!years.contains(year))
                    years.append(year);
                const qint64 payee = p.payee ? personFor(*p.payee) : 0;
                // A payment with a fee row carries -2 in TransactionAttachedTo and one without
                // carries 0. The fee row carries the row ID of its payment.
                row(date, year, p.gross, accounts[1], payee, p.fee ? -2 : 0);
                // Read at once: the part belongs to the head just written.
                const qint64 head = db.lastInsertRowId();
                // The fee row takes the fixed payee "Fee", not the payment's own, but shares its
                // date and fiscal year.
                if (p.fee)
                    row(date, year, *p.fee, accounts[2], personFor(QStringLiteral("Fee")), head);
                return next < payments.size();
            };
            if (!progress.write(db, nextPayment))
                return false;  // undone whole
            progress.commitAside(db);
            // A single year is owed only when all payments fall in it and the caller did not ask
            // for every year. An empty list also takes the EveryYear branch, so first() is never
            // called on it.
            const qint64 owedYear = everyYear || years.size() != 1 ? ModYearSplit::EveryYear : years.first();
            for (const qint64 id : accounts)
                owed.add(id, owedYear);
            return true;
        } catch (const db::DatabaseError&) {
            // Database errors go on to LedgerAction::Run; other standard exceptions are logged
            // below and become a failed write.
            throw;
        } catch (const std::exception& e) {
            FailureLog::swallowed(lcData(), "PaymentImport::write", e);
            ImportRun::failUnexpected();
            return false;
        }
    });
}

void finish(const QString& settings, qint64 count) {
    // Assigned before SavePreferences, so the save includes the new choices.
    ModPrefs::PayPalImportSettings = settings;
    ModPrefs::SavePreferences();
    Ui::service().message(tr("Imported") + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') +
                          tr("Item(s)."));
}

QString centsText(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double cents = std::round(value * 100.0) / 100.0;
    const QLocale locale = UserLocale::get();
    // The comparison turns negative zero into plain zero, so -0.001 shows as "0" and not "-0".
    QString text = locale.toString(cents == 0 ? 0.0 : cents, 'f', 2);
    const QString point = locale.decimalPoint();
    const qsizetype at = text.lastIndexOf(point);
    // Zeros are cut only after a decimal point: 12.50 becomes "12.5", while 100.00 loses its
    // decimals and then the point, leaving "100".
    if (at >= 0) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

double readAmountOrZero(const QString& text) {
    return readAmountOrZero(text, LocaleNumber::Reader(UserLocale::get()));
}

// Taking the reader as an argument lets a caller use one for many texts. The 0 for unreadable or
// infinite input looks the same as a real zero.
double readAmountOrZero(const QString& text, const LocaleNumber::Reader& reader) {
    double amount = 0;
    if (!ImportText::readAmount(text, amount, reader) || !std::isfinite(amount))
        return 0;
    return amount;
}

}  // namespace PaymentImport
