#include "import/BraintreeStatement.h"

#include "base/Clock.h"
#include "base/UserLocale.h"
#include "base/localizations.h"
#include "data/ModYearSplit.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"
#include "import/ImportRun.h"

#include <cmath>
#include <optional>

namespace BraintreeStatement {

namespace {

bool dropped(QChar c) { return c == u' ' || c == u'$' || c == u'(' || c == u')'; }

// CleanThis into a buffer the caller reuses for every line; `keepSign`
// keeps the "$", so that the amount reader sees a sign alone as no amount.
void cleanInto(QStringView line, QString& out, bool keepSign = false) {
    out.resize(line.size());
    QChar* to = out.data();
    qsizetype kept = 0;
    for (const QChar c : line)
        if (!dropped(c) || (keepSign && c == u'$'))
            to[kept++] = c;
    out.resize(kept);
}

}  // namespace

QString CleanThis(const QString& line) {
    qsizetype first = 0;
    while (first < line.size() && !dropped(line[first]))
        ++first;
    if (first == line.size())
        return line;
    QString out;
    cleanInto(line, out);
    return out;
}

qint64 recordLength(const QString& text) {
    const LocaleNumber::AmountReading typed = LocaleNumber::readBounded(text, double(kMaxRecordLength));
    if (text.trimmed().isEmpty() || !typed.ok())
        return -1;
    const double number = typed.value;
    const double cut = std::trunc(number);
    if (cut < double(kMinRecordLength) || cut > double(kMaxRecordLength))
        return -1;
    return qint64(cut);
}

QString pasteStepProblem(const QString& lengthText, qsizetype rows) {
    const auto tr = [](const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); };
    if (recordLength(lengthText) < 0)
        return LocaleNumber::rangeFieldTakes(tr("The record length"), double(kMinRecordLength),
                                             double(kMaxRecordLength));
    if (rows < 1)
        return tr("You have no data entered. You cannot continue!");
    return {};
}

QString stepRecordLength(const QString& text, int step) {
    // Text that is no number stays: a step never turns it into another one.
    const LocaleNumber::AmountReading typed = LocaleNumber::readBounded(text, ImportText::kMaxAmount);
    return typed.ok() ? PaymentImport::centsText(typed.value + step) : text;
}

bool LoadListFromText(const QString& text, const QString& lengthText, QVector<QStringList>& rows,
                      ImportText::Problem& problem) {
    rows.clear();
    // Statements run to a million lines: they are read in place, and only the
    // cells a row keeps become text of their own.
    QList<PaymentImport::LineSpan> lines;
    if (!PaymentImport::splitPastedSpans(text, true, lines, problem))
        return false;
    const qint64 n = recordLength(lengthText);
    if (n < 0)
        return true;
    const qint64 count = lines.size();
    const auto cleaned = [&](qint64 at) { return CleanThis(lines[at].in(text).toString()); };
    // One reader for the whole paste: taking the user's locale per amount
    // cost more than reading it.
    const LocaleNumber::Reader reader(UserLocale::get());
    const auto amount = [&reader](const QString& text) { return PaymentImport::readAmountOrZero(text, reader); };
    QString buffer;
    // The amount lines are read in the paste's one notation, learnt from all
    // of them on a first walk. An amount line that is no number, or one
    // beyond the import's bounds, refuses the paste, naming its line: no
    // part of it is summed.
    ImportText::Notation notation;
    bool seeing = true;
    bool inBounds = true;
    const auto number = [&](qint64 at) {
        cleanInto(lines[at].in(text), buffer, true);
        double value = 0;
        if (seeing)
            notation.see(buffer, int(at + 1));
        else if (inBounds && !(notation.readAmount(buffer, value) && std::isfinite(value))) {
            inBounds = false;
            problem = notation.amountProblem(int(at + 1), buffer, lines[at].in(text).toString());
        }
        return std::isfinite(value) ? value : 0.0;
    };
    const auto isBlank = [&](qint64 at) {
        for (const QChar c : lines[at].in(text))
            if (!dropped(c))
                return false;
        return true;
    };
    const auto walk = [&] {
        qint64 p = 0;
        while (p < count) {
            if (isBlank(p)) {
                ++p;
                continue;
            }
            if (p + n >= count)
                break;
            const QString gross = PaymentImport::centsText(number(p + 1) + number(p + 5));
            // Each further fee line is added to the sum as the cell shows it.
            QString fees = PaymentImport::centsText(number(p + 2) + number(p + 3) + number(p + 4));
            for (qint64 k = 6; k < n; ++k)
                fees = PaymentImport::centsText(amount(fees) + number(p + k));
            if (!inBounds)
                return false;
            if (!seeing)
                rows.append({cleaned(p), gross, fees, cleaned(p + n)});
            p += n + 1;
        }
        return true;
    };
    walk();
    seeing = false;
    if (!notation.settle(problem) || !walk()) {
        rows.clear();
        return false;
    }
    return true;
}

QDateTime getdatefrompp(const QString& cell, const QString& year) {
    QDateTime date;
    if (ModDataDoers::parsedateb(cell + QLatin1Char('/') + year, date, false) && date.isValid())
        return date;
    return QDateTime();
}

double getamountfrompp(const QString& text) { return PaymentImport::readAmountOrZero(text); }

bool doimport(const QVector<QStringList>& rows, const QString& year,
              const std::array<qint64, PaymentImport::kSlots>& accounts) {
    // The rows are made ready under the import's window, which takes its
    // events meanwhile: Cancel there ends the import before anything is
    // written, telling nothing.
    std::optional<ImportText::ReadingProgress> preparing(
        std::in_place, localizations::getlocalstring(QStringLiteral("Importing transactions:")));
    const QDate today = Clock::today();
    // The statement's dates go through the shared reader of imported dates.
    const auto dateText = [&year](const QString& cell) { return cell + QLatin1Char('/') + year; };
    ImportRun::Dating dating;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (ImportText::ReadingProgress::cancelAsked())
            return false;
        dating.note(dateText(rows[r].value(0)), r + 1);
    }
    if (!dating.settle())
        return false;
    QVector<PaymentImport::Payment> payments;
    payments.reserve(rows.size());
    for (const QStringList& cells : rows) {
        if (ImportText::ReadingProgress::cancelAsked())
            return false;
        PaymentImport::Payment p;
        const QDate date = dating.read(dateText(cells.value(0)));
        p.date = date.isValid() ? date : today;
        p.gross = getamountfrompp(cells.value(1));
        p.fee = 0.0 - getamountfrompp(cells.value(2));  // a fee of 0 stays 0, not -0
        p.payee = QStringLiteral("Braintree");
        payments.append(p);
    }
    QVector<qint64> years;
    if (!PaymentImport::write(payments, accounts, years, false))
        return false;
    preparing.reset();  // told once the window is gone
    PaymentImport::finish(PaymentImport::encodeSettings(accounts, {}), rows.size());
    return true;
}

}  // namespace BraintreeStatement
