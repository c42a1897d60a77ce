/*
 * Turns raw bytes into text and options, runs one import parser on them and checks what comes
 * back. A refused input still passes if the refusal is well formed, which means, depending on the
 * parser, a line number in range or an output left empty or unchanged. Accepted results must have
 * bounded or finite amounts and, for tables, rows of equal width. The functions here keep no state
 * between calls, and inputs too short for their option bytes pass unparsed.
 */
#pragma once

// One entry per parser, taking raw bytes as a file would give them. The
// seeded ctest (ParserFuzzTest) and the libFuzzer drivers (LibFuzzerMain.cpp,
// built with clang) both call these. Each returns false when a result breaks
// a rule every parse must keep.

#include "import/BraintreeStatement.h"
#include "import/DelimitedImport.h"
#include "import/DelimitedText.h"
#include "import/IIFImport.h"
#include "import/ImportText.h"
#include "import/PayPalHistory.h"
#include "import/QIFImport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ImportFuzz {

// False means that the text itself could not be split; the problem is dropped, and iif() and qif()
// then pass the input without parsing it.
inline bool lines(const uint8_t* data, size_t size, QStringList& out) {
    ImportText::Problem problem;
    return ImportText::splitLines(
        ImportText::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))), out, problem);
}

inline QString decoded(const uint8_t* data, size_t size) {
    return ImportText::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
}

// Reads the same text in three modes, with a fresh result for each. The split lines serve only to
// bound the reported line: with 3 lines, 1 to 3 pass and 0 or 4 fail.
inline bool iif(const uint8_t* data, size_t size) {
    QStringList text;
    if (!lines(data, size, text))
        return true;
    const QString whole = decoded(data, size);
    for (IIF::Mode mode : {IIF::Mode::Transactions, IIF::Mode::Accounts, IIF::Mode::People}) {
        IIF::Parsed parsed;
        ImportText::Problem problem;
        if (!IIF::parse(whole, mode, parsed, problem)) {
            if (problem.line < 1 || problem.line > text.size())
                return false;
            continue;
        }
        // Written as !(x <= max) and not as x > max because a NaN fails both comparisons: this
        // form rejects it, the other would let it through.
        for (const IIF::Group& g : parsed.groups)
            for (const IIF::Split& s : g.splits)
                if (!(std::fabs(s.amount) <= ImportText::kMaxAmount))
                    return false;
        for (const IIF::Account& a : parsed.accounts)
            if (!(std::fabs(a.openingBalance) <= ImportText::kMaxAmount))
                return false;
    }
    return true;
}

inline bool qif(const uint8_t* data, size_t size) {
    QStringList text;
    if (!lines(data, size, text))
        return true;
    QVector<QIF::Record> records;
    ImportText::Problem problem;
    if (!QIF::parse(decoded(data, size), records, problem))
        return problem.line >= 1 && problem.line <= text.size();
    for (const QIF::Record& r : records) {
        if (!(std::fabs(r.amount) <= ImportText::kMaxAmount))
            return false;
        if (r.splitStarted && r.splits.isEmpty())
            return false;
        for (const QIF::Split& s : r.splits)
            if (!(std::fabs(s.amount) <= ImportText::kMaxAmount))
                return false;
    }
    return true;
}

// The first bytes choose the options; the rest is the text.
inline bool delimited(const uint8_t* data, size_t size) {
    if (size < 3)
        return true;
    // Bits 0 to 4 of the first byte switch the delimiters, 5 joins consecutive ones, 6 sets the
    // quote qualifier and 7 the CRLF break. So 0x61 means the first delimiter, consecutive as one,
    // quotes and a plain LF break.
    std::array<bool, 5> flags{};
    for (int i = 0; i < 5; ++i)
        flags[i] = (data[0] >> i) & 1;
    const bool consecutive = (data[0] >> 5) & 1;
    const QString qualifier = (data[0] >> 6) & 1 ? QStringLiteral("\"") : QString();
    const QString lineBreak = (data[0] >> 7) & 1 ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // The remainder keeps the sign, so the first row runs from -7 to 7: a byte of 0xF7 is -9 and
    // gives -1.
    const qint64 firstRow = qint64(int8_t(data[1]) % 8);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const auto table =
        ModDataDoers::delimitedtoarray(text, flags, QStringLiteral("x"), consecutive, qualifier, lineBreak, firstRow);
    if (table.isEmpty())
        return true;
    for (const auto& row : table)
        if (row.size() != table.first().size())
            return false;
    // A qualified field with line breaks in it joins its lines into one row.
    const qsizetype lines = text.split(lineBreak).size() - (firstRow - 1);
    // Five lines from row 2 must give 5 - (2 - 1) = 4 rows; with a qualifier, 4 is the upper
    // limit.
    return qualifier.isEmpty() ? table.size() == lines : table.size() <= lines;
}

// The delimited import's reading and splitting with options from the first
// bytes: the line break the text gets, a split that keeps the column limit
// and a rectangular table, and the mapped cells and headings built from it.
inline bool delimitedImport(const uint8_t* data, size_t size) {
    if (size < 4)
        return true;
    DelimitedImport::SplitOptions options;
    for (int i = 0; i < 5; ++i)
        options.delimiters[size_t(i)] = (data[0] >> i) & 1;
    options.consecutiveAsOne = (data[0] >> 5) & 1;
    // Bits 6 and 7 together pick one of four: 0x80 gives index 2, "None".
    static const char* const kQualifiers[] = {"\"", "'", "None", ""};
    options.qualifier = DelimitedImport::qualifierOf(QString::fromLatin1(kQualifiers[(data[0] >> 6) & 3]));
    static const char* const kOthers[] = {"|", "x", "", "ab", ",", "\t", "\"", "\r"};
    options.other = QString::fromLatin1(kOthers[data[1] % 8]);
    static const char* const kStarts[] = {"1", "2", "0", "", "abc", "-3", "2.9", "99999999999999999999"};
    // A start text that cannot be read becomes 0, which the BadStartRow case accepts as below 1.
    options.startRow = DelimitedImport::readStartRow(QString::fromLatin1(kStarts[data[2] % 8])).value_or(0);
    const QString text = ImportText::decode(QByteArray(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3)));
    const QString lineBreak = DelimitedImport::chooseLineBreak(text);
    if (lineBreak != QLatin1String("\r\n") && lineBreak != QLatin1String("\r") && lineBreak != QLatin1String("\n"))
        return false;
    // The row put in beforehand helps to show that a refused split left the table alone: its size
    // must still be 1.
    ModDataDoers::TextTable table{{QStringLiteral("kept")}};
    ImportText::Problem problem;
    switch (DelimitedImport::split(text, lineBreak, options, table, problem)) {
    case DelimitedImport::SplitResult::BadStartRow:
        return options.startRow < 1 && table.size() == 1;
    case DelimitedImport::SplitResult::TooWide:
    case DelimitedImport::SplitResult::Unclosed:
        return problem.line >= 1 && table.size() == 1;
    case DelimitedImport::SplitResult::Split:
        break;
    }
    const qsizetype width = table.isEmpty() ? 0 : table.first().size();
    if (width > DelimitedImport::kMaxColumns)
        return false;
    QStringList headings = DelimitedImport::keepHeadings({QStringLiteral("Amount"), QString()}, width);
    for (const auto& row : table) {
        if (row.size() != width)
            return false;
        for (const QString& cell : row)
            if (DelimitedImport::withoutQualifier(cell, data[2] % 3).size() > cell.size())
                return false;
    }
    // An empty table has no column to name, and the remainder by a width of 0 would be undefined.
    if (width > 0)
        DelimitedImport::setlistboxheading(headings, data[1] % width, QStringLiteral("amount"));
    // Naming a column "amount" must take away an "Amount" kept elsewhere, so the two spellings
    // together occur at most once.
    return headings.size() == width && headings.count(QStringLiteral("Amount")) + headings.count(QStringLiteral("amount")) <= 1;
}

// Pasted PayPal text: every row as wide as the table, and every cell read as
// a date of the imports' years or none, and an amount within bounds.
inline bool paypal(const uint8_t* data, size_t size) {
    const QString text = ImportText::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    PayPalHistory::Table table;
    ImportText::Problem problem;
    if (!PayPalHistory::parse(text, table, problem))
        return problem.isProblem() && table.rows.isEmpty();
    if (table.columns > PaymentImport::kMaxColumns)
        return false;
    // A fixed day keeps a failing input reproducible whenever it is run.
    const QDate today(2025, 1, 31);
    for (const QStringList& row : table.rows) {
        if (row.size() != table.columns)
            return false;
        for (const QString& cell : row) {
            // Each cell is tried as a date and as an amount, whatever its column. An invalid date
            // is a fair answer; a valid one outside the years is not.
            if (const QDate date = PayPalHistory::getdatefrompp(cell, today);
                date.isValid() && (date.year() < ImportText::kFirstYear || date.year() > ImportText::kLastYear))
                return false;
            if (!(std::fabs(PayPalHistory::getamountfrompp(cell)) <= ImportText::kMaxAmount))
                return false;
        }
    }
    return true;
}

// Pasted Braintree lines; the first byte chooses the record length text.
inline bool braintree(const uint8_t* data, size_t size) {
    if (size < 1)
        return true;
    static const char* const kLengths[] = {"9", "5", "6", "9.7", "-1", "", "x", "0", "1e9", "12"};
    const QString length = QString::fromLatin1(kLengths[data[0] % 10]);
    const QString text = ImportText::decode(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    QVector<QStringList> rows;
    ImportText::Problem problem;
    // The length goes in as raw text, so signs, fractions, exponents and letters reach the
    // parser's own reading: a first byte of 13 gives index 3, "9.7".
    if (!BraintreeStatement::LoadListFromText(text, length, rows, problem))
        return problem.isProblem() && rows.isEmpty();
    for (const QStringList& row : rows) {
        if (row.size() != 4)
            return false;
        if (!std::isfinite(BraintreeStatement::getamountfrompp(row[1])) ||
            !std::isfinite(BraintreeStatement::getamountfrompp(row[2])))
            return false;
        // The result is dropped: the call only has to return, whatever text the cell holds.
        BraintreeStatement::getdatefrompp(row[0], QStringLiteral("2012"));
    }
    return true;
}

}  // namespace ImportFuzz
