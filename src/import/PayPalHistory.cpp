/*
 * Turns pasted, tab-separated PayPal history into payments and hands them to PaymentImport to be
 * written. parse builds rows of equal width, the role functions record what each column holds, and
 * dowarnings checks those roles and sets the flags that doimport obeys. doimport reads every
 * amount and settles the dates before it writes, so an amount it cannot read ends the import with
 * the ledger untouched. Roles are matched to cells by position, so the role list and the rows must
 * come from the same paste.
 */
#include "import/PayPalHistory.h"

#include "base/Clock.h"
#include "base/UiService.h"
#include "base/UserLocale.h"
#include "base/localizations.h"
#include "data/ModYearSplit.h"
#include "import/ImportRun.h"
#include "import/ImportText.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace PayPalHistory {

namespace {

QString tr(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

// A whole number as the date reader takes it: commas dropped, read as the
// imports read numbers, cut toward zero; 0 for anything unreadable.
qint64 wholeNumber(QString text) {
    // The comma goes first because the day of "Sep 30, 2010" arrives here as "30,".
    text.remove(QLatin1Char(','));
    double value = 0;
    // Infinity and NaN have no whole-number value, so they count as unreadable. getdatefrompp
    // takes the 0 as "keep today's part".
    if (!ImportText::readNumber(text, value, LocaleNumber::Reader(UserLocale::get())) || !std::isfinite(value))
        return 0;
    return qint64(std::trunc(value));
}

}  // namespace

QString normaliseLineEnds(const QString& text) {
    QString out = text;
    // The pairs must go first: with the steps swapped, "a\r\nb" would become "a\r\rb" and gain an
    // empty line.
    out.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    out.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return out;
}

bool parse(const QString& text, Table& table, ImportText::Problem& problem) {
    // Emptied at the start, so a failed parse never leaves an earlier paste in the table.
    table = Table();
    QStringList lines;
    if (!PaymentImport::splitPasted(text, false, lines, problem))
        return false;
    QVector<QStringList> split;
    split.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Empty fields count too: "a", tab, "b", tab makes three fields, the last one empty.
        const qsizetype fields = lines[i].count(QLatin1Char('\t')) + 1;
        if (fields > PaymentImport::kMaxColumns) {
            // The number counts pasted lines from 1, including the single-field lines that give no
            // row.
            problem = {int(i + 1), tr("The line has more than 1,000 columns.")};
            table = Table();
            return false;
        }
        // The final width is known only after the last line, so padding waits for the second loop.
        // A paste of single-field lines alone ends with one column and no rows.
        table.columns = std::max(table.columns, int(fields));
        if (fields >= 2)
            split.append(lines[i].split(QLatin1Char('\t')));
    }
    table.rows.reserve(split.size());
    for (QStringList& cells : split) {
        for (QString& cell : cells)
            cell = cell.trimmed();
        // Short rows are filled with empty cells, so any column below the table's width exists in
        // every row. With five columns, a line of three fields gains two.
        while (cells.size() < table.columns)
            cells.append(QString());
        table.rows.append(std::move(cells));
    }
    return true;
}

// The result is an index from 0: five rows give 1, one row gives 0. Test for -1 before using it.
int sampleRow(int rowCount) {
    if (rowCount >= 2)
        return 1;
    return rowCount == 1 ? 0 : -1;
}

const QStringList& roleNames() {
    // Built once on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList names{QStringLiteral("None"), QStringLiteral("Payee"), QStringLiteral("Date"),
                                   QStringLiteral("Gross"), QStringLiteral("Fee")};
    return names;
}

// Text is compared without trimming: "GROSS" gives "Gross", but " Gross" gives "None".
QString canonicalRole(const QString& text) {
    for (const QString& name : roleNames())
        if (name.compare(text, Qt::CaseInsensitive) == 0)
            return name;
    return QString::fromLatin1(kNone);
}

QStringList restoreRoles(const QString& settings, int columns) {
    // Saved roles "Date/Payee/Gross/" split into three names and an empty field. For five columns
    // the result is Date, Payee, Gross, None, None, since a field past the end reads as empty text
    // and canonicalRole turns that into "None".
    const QStringList fields = PaymentImport::savedRoles(settings).split(QLatin1Char('/'));
    QStringList roles;
    for (int i = 0; i < columns; ++i)
        roles << canonicalRole(fields.value(i));  // field i + 1, counting from 1
    return roles;
}

void chooseRole(QStringList& roles, int row, const QString& role, QVector<int>* cleared) {
    if (row < 0 || row >= roles.size())
        return;
    // An unknown name becomes "None" here, so it clears the row instead of storing a role nobody
    // looks for.
    const QString chosen = canonicalRole(role);
    roles[row] = chosen;
    // Many columns may be "None" at once, while each other role has a single owner.
    if (chosen == QLatin1String(kNone))
        return;
    for (int i = 0; i < roles.size(); ++i) {
        // With Date, Gross, Fee, giving row 2 "Gross" leaves Date, None, Gross and puts 1 in the
        // cleared list.
        if (i != row && roles[i].compare(chosen, Qt::CaseInsensitive) == 0) {
            roles[i] = QString::fromLatin1(kNone);
            if (cleared)
                cleared->append(i);
        }
    }
}

bool hasRole(const QStringList& roles, const QString& role) {
    for (const QString& r : roles)
        if (r.compare(role, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int getdatacolumn(const QStringList& roles, const QString& role) {
    for (int i = 0; i < roles.size(); ++i)
        if (roles[i].compare(role, Qt::CaseInsensitive) == 0)
            return i;
    // 0 is also a real column, so the result alone cannot show that a role is missing. doimport
    // guards Payee with hasRole and Date and Fee with the flags, and relies on dowarnings having
    // insisted on Gross.
    return 0;
}

bool showactualwarning(const QString& message, const QString& explanation) {
    const int pressed = Ui::service().ask(localizations::getlocalstring(message),
                                          localizations::getlocalstring(explanation),
                                          {tr("Continue"), tr("Cancel")}, 0, 1);
    // Continue is first in the list, so index 0 means go on and any other answer stops the chain.
    return pressed == 0;
}

bool dowarnings(const QStringList& roles, const std::function<bool()>& accountCheck, Flags& flags) {
    // A failed account check returns before either flag is touched.
    if (!accountCheck())
        return false;
    // Without Gross there is no amount to write, so this case is refused outright instead of being
    // asked about.
    if (!hasRole(roles, QStringLiteral("Gross"))) {
        Ui::service().message(tr("You have no column selected for Gross amount. Please assign this to a column "
                                 "before attempting to import."));
        return false;
    }
    flags.splittingwithfees = hasRole(roles, QStringLiteral("Fee"));
    if (!flags.splittingwithfees &&
        !showactualwarning(QStringLiteral("You have no column selected for Fees amount!"),
                           QStringLiteral("This means your transactions will be imported without their associated "
                                          "Fees. Would you like to continue?")))
        return false;
    if (!hasRole(roles, QStringLiteral("Payee")) &&
        !showactualwarning(QStringLiteral("You have no column selected for Payee!"),
                           QStringLiteral("This means your transactions will be imported without their associated "
                                          "Payees. Would you like to continue?")))
        return false;
    // When this is set, doimport leaves the date column unread. It must, because getdatacolumn
    // would point it at column 0.
    flags.alldatestoday = !hasRole(roles, QStringLiteral("Date"));
    if (!flags.alldatestoday)
        return true;
    return showactualwarning(QStringLiteral("You have no column selected for Date!"),
                             QStringLiteral("This means your transactions will be imported with today's date. "
                                            "Would you like to continue?"));
}

// Tries the numeric reader first and then falls back to month name, day and year split at spaces.
// With today in 2024, "Feb 30, 2023" has its day cut to 28 and gives 28 February 2023.
QDate getdatefrompp(const QString& text, const QDate& today) {
    // The activity download writes numeric dates ("10/01/2019").
    if (const QDate numeric =
            ImportText::readDate(text, ImportText::localeDayFirst(), ImportText::TwoDigitYears::Window);
        numeric.isValid())
        return numeric;
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int year = today.year();
    int month = today.month();
    int day = today.day();
    // Three letters are enough, so "September" matches "Sep". Text that matches no month keeps
    // today's month.
    const QString start = text.left(3);
    for (int m = 0; m < 12; ++m)
        if (start.compare(QLatin1String(kMonths[m]), Qt::CaseInsensitive) == 0)
            month = m + 1;
    const QStringList fields = text.split(QLatin1Char(' '));
    // Clamped while still 64 bits wide, so a very large number cannot overflow the int. A day of
    // 45 becomes 31 here and may shrink again at the end.
    if (const qint64 d = wholeNumber(fields.value(1)); d != 0)
        day = int(std::clamp<qint64>(d, 1, 31));
    // A year is read as the numeric dates' are: two digits in the imports'
    // window, four as written; any other year is no date to write.
    if (const qint64 y = wholeNumber(fields.value(2)); y != 0) {
        // The digit count is taken from the number, not the text, so leading zeros are not
        // counted: "0010" is handled as the two-digit year 10.
        year = y > 0 && y <= 9999 ? ImportText::fullYear(int(y), int(QString::number(y).size())) : 0;
        if (year == 0)
            return {};
    }
    // The day clamped to its month.
    return QDate(year, month, std::min(day, QDate(year, month, 1).daysInMonth()));
}

namespace {

// The amount text of a Gross or Fee cell, read whole: one currency code
// beside the amount ("EUR 7.25", "1 234.56 USD") and the yen sign are
// dropped, and a sign written apart before the number is joined to it
// ("- 12.50"); the reader drops "$", "€" and "£" itself, and a sign after
// the number ("12.50 -") or any other text leaves no amount.
QString amountText(const QString& cell) {
    // Both code patterns need white space between code and number, so "EUR7.25" keeps its letters.
    static const QRegularExpression codeFirst(QStringLiteral("^[A-Z]{3}\\s+(\\S.*)$"));
    static const QRegularExpression codeLast(QStringLiteral("^(.*\\S)\\s+[A-Z]{3}$"));
    static const QRegularExpression signApart(QStringLiteral("^([-+\u2212])\\s+(\\S.*)$"));
    QString text = cell.trimmed();
    // Removed before the sign is joined, so "-¥ 500" becomes "- 500" and then "-500".
    text.remove(QChar(0x00A5));
    if (text.isEmpty())
        return cell.trimmed();  // a yen sign alone is no amount either
    // Only one code is dropped: "EUR 7.25 USD" becomes "7.25 USD" and keeps the second.
    if (const QRegularExpressionMatch m = codeFirst.match(text); m.hasMatch())
        text = m.captured(1);
    else if (const QRegularExpressionMatch m = codeLast.match(text); m.hasMatch())
        text = m.captured(1);
    // Runs after the code is gone, so "USD - 12.50" becomes "- 12.50" and then "-12.50".
    if (const QRegularExpressionMatch m = signApart.match(text); m.hasMatch())
        text = m.captured(1) + m.captured(2);
    return text;
}

}  // namespace

double getamountfrompp(const QString& text) {
    const QString amount = amountText(text);
    ImportText::Notation notation;
    // The notation sees this one cell, while doimport shows it all the amounts first, so the two
    // can differ on a cell that is ambiguous alone.
    notation.see(amount, 1);
    ImportText::Problem problem;
    double value = 0;
    // settle must come before readAmount. A result of 0 may be a real zero or a refused cell.
    return notation.settle(problem) && notation.readAmount(amount, value) ? value : 0;
}

bool doimport(const QVector<QStringList>& rows, const QStringList& roles, const Flags& flags,
              const std::array<qint64, PaymentImport::kSlots>& accounts) {
    // The rows are made ready under the import's window, which takes its
    // events meanwhile: Cancel there ends the import before anything is
    // written, telling nothing.
    std::optional<ImportText::ReadingProgress> preparing(
        std::in_place, localizations::getlocalstring(QStringLiteral("Importing transactions:")));
    // Taken once, so an import running past midnight still gives all undated rows the same day.
    const QDate today = Clock::today();
    const int dateColumn = getdatacolumn(roles, QStringLiteral("Date"));
    const int grossColumn = getdatacolumn(roles, QStringLiteral("Gross"));
    const int feeColumn = getdatacolumn(roles, QStringLiteral("Fee"));
    const bool withPayee = hasRole(roles, QStringLiteral("Payee"));
    const int payeeColumn = getdatacolumn(roles, QStringLiteral("Payee"));
    // Every Gross and Fee amount, read in the history's one notation before
    // anything is written; a cell read as no amount refuses the import,
    // naming its line and text.
    const QVector<int> amountColumns{grossColumn, flags.splittingwithfees ? feeColumn : -1};
    ImportText::Notation notation;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (ImportText::ReadingProgress::cancelAsked())
            return false;
        for (const int column : amountColumns)
            if (column >= 0)
                notation.see(amountText(rows[r].value(column)), int(r + 1));
    }
    ImportText::Problem problem;
    bool read = notation.settle(problem);
    QVector<std::array<double, 2>> amounts(rows.size(), {0.0, 0.0});
    // Both loops stop at the first failure, so the problem shown belongs to that cell. If settle
    // failed, the loop is skipped and its own problem is shown.
    for (qsizetype r = 0; read && r < rows.size(); ++r) {
        if (ImportText::ReadingProgress::cancelAsked())
            return false;
        for (int k = 0; read && k < 2; ++k) {
            if (amountColumns[k] < 0)
                continue;
            const QString cell = rows[r].value(amountColumns[k]);
            const QString amount = amountText(cell);
            read = notation.readAmount(amount, amounts[r][k]) && std::isfinite(amounts[r][k]);
            if (!read)
                problem = notation.amountProblem(int(r + 1), amount, cell);
        }
    }
    if (!read) {
        ImportText::showProblem(problem);
        return false;
    }
    ImportRun::Dating dating;
    dating.readNamedMonths([today](const QString& text) { return getdatefrompp(text, today); });
    if (!flags.alldatestoday) {
        // As with the amounts, the whole column is noted before settle, and no date is read until
        // settle has succeeded.
        for (qsizetype r = 0; r < rows.size(); ++r) {
            if (ImportText::ReadingProgress::cancelAsked())
                return false;
            dating.note(rows[r].value(dateColumn), r + 1);
        }
        if (!dating.settle())
            return false;
    }
    QVector<PaymentImport::Payment> payments;
    payments.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (ImportText::ReadingProgress::cancelAsked())
            return false;
        const QStringList& cells = rows[r];
        PaymentImport::Payment p;
        const QDate date = flags.alldatestoday ? QDate() : dating.read(cells.value(dateColumn));
        // A missing Date column and a cell that gives no valid date both end as today.
        p.date = date.isValid() ? date : today;
        p.gross = amounts[r][0];
        // An unset fee and a fee of 0 differ: write adds a fee row whenever a value is present,
        // even 0.00.
        if (flags.splittingwithfees)
            p.fee = amounts[r][1];
        // Without a Payee column the payee stays unset, and write then stores 0 without looking up
        // a name.
        if (withPayee)
            p.payee = cells.value(payeeColumn);
        payments.append(p);
    }
    QVector<qint64> years;
    // The last argument makes write owe a recalculation of every year, so the collected years are
    // not needed here.
    if (!PaymentImport::write(payments, accounts, years, true))
        return false;
    preparing.reset();  // told once the window is gone
    // Reached only after a successful write, so a cancelled or failed import leaves the saved
    // choices alone. The count is of payments; fee rows are not added to it.
    PaymentImport::finish(PaymentImport::encodeSettings(accounts, roles), rows.size());
    return true;
}

}  // namespace PayPalHistory
