/*
 * Splits delimited text into a rectangular table in a single pass, carrying quote state from line
 * to line so that a quoted field may span line breaks. The shorter splitting overload forwards to
 * the longer one, which also fills its notes: the origin of each row on success, or the refused
 * line when it returns an empty table. Two word parsers turn cell text into an account type code
 * and a taxable flag, and a lookup gives the column labels of each import kind.
 */
#include "import/DelimitedText.h"

#include "base/OpenCompany.h"

#include <QStringList>

namespace ModDataDoers {

namespace {
bool same(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
}  // namespace

// The labels come as one comma-joined string, so no label may hold a comma itself. An unknown kind
// gives an empty string.
QString getimportlabels(const QString& kind) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0000845"));
    if (same(kind, "account"))
        return QStringLiteral("Name,Account Number,Description,Notes,Type,Notes,Association,Opening Date,"
                              "Opening Balance,Taxable");
    if (same(kind, "transaction"))
        return QStringLiteral("Account To,Account From,Payee,Amount,Debit Amount,Credit Amount,Date,Number,Memo");
    if (same(kind, "person"))
        return QStringLiteral("Full Name,First Name,Last Name,Title,Company,Email,Work Phone,Home Phone,Mobile,"
                              "Fax,Address 1,Address 2,City,State,Postal Code,Country,Notes");
    return QString();
}

TextTable delimitedtoarray(const QString& text, const std::array<bool, 5>& flags, const QString& other,
                           bool consecutiveAsOne, const QString& qualifier, const QString& lineBreak,
                           qint64 firstRow) {
    // A column limit of 0 turns the width check off. As the notes are dropped, an empty result
    // here does not tell an unclosed qualifier from empty text or a start row out of range.
    SplitNotes unused;
    return delimitedtoarray(text, flags, other, consecutiveAsOne, qualifier, lineBreak, firstRow, 0, unused);
}

TextTable delimitedtoarray(const QString& text, const std::array<bool, 5>& flags, const QString& other,
                           bool consecutiveAsOne, const QString& qualifier, const QString& lineBreak,
                           qint64 firstRow, qsizetype maxColumns, SplitNotes& notes,
                           const SplitProgress& progress) {
    notes = SplitNotes();
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0000839"));
    // Only single characters can match a character of the text; the rest of
    // the list never splits, so it is left out.
    QString delimiters;
    const QString fixed[4] = {QStringLiteral("\t"), QStringLiteral(";"), QStringLiteral(","), QStringLiteral(" ")};
    for (int i = 0; i < 4; ++i)
        if (flags[i])
            delimiters += fixed[i];
    if (flags[4] && other.size() == 1)
        delimiters += other;

    // Lines are viewed in the text, never copied: a file of millions of
    // short lines keeps only its rows.
    const qsizetype lineCount = lineBreak.isEmpty() ? 1 : text.count(lineBreak) + 1;
    TextTable table;
    // These cases return an empty table with the notes just reset, so they do not read as a
    // refused line. A final line break counts as starting one more, empty line.
    if (text.isEmpty() || firstRow < 1 || firstRow > lineCount)
        return table;
    const qsizetype first = qsizetype(firstRow - 1);
    // An upper bound: a field that runs over line ends joins several lines into one row.
    table.reserve(lineCount - first);
    notes.rows.lines.reserve(lineCount - first);
    notes.rows.fields.reserve(lineCount - first);
    qsizetype columns = 1;
    bool insideQualifier = false;
    bool afterDelimiter = false;
    qint64 openedOn = 0;
    // A qualifier of any other length switches quoting off altogether.
    const bool hasQualifier = qualifier.size() == 1;
    const QChar folded = hasQualifier ? qualifier.at(0).toCaseFolded() : QChar();
    qsizetype at = 0;
    qsizetype j = 0;
    for (qsizetype i = 0; i < lineCount; ++i) {
        qsizetype end = lineBreak.isEmpty() ? -1 : text.indexOf(lineBreak, at);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).mid(at, end - at);
        at = end + lineBreak.size();
        if (progress)
            progress(i + 1, lineCount);
        // Skipped lines still count for progress and line numbers, but their qualifiers are not
        // looked at, so a quote opened above the start row has no effect below it.
        if (i < first)
            continue;
        if (insideQualifier) {
            // The line before ended inside a qualified field: its line break
            // is the field's text, and this line goes on in the same cell.
            table.last()[j] += lineBreak;
            afterDelimiter = false;
        } else {
            table.append(QVector<QString>(1));
            // Lines and fields grow only together with the table, so one index serves all three. A
            // row that spans lines keeps the number of its first.
            notes.rows.lines.append(i + 1);
            notes.rows.fields.append(1);
            j = 0;
        }
        QVector<QString>& row = table.last();
        // The characters between two delimiters go into their cell at once.
        qsizetype start = 0;
        for (qsizetype k = 0; k < line.size(); ++k) {
            const QChar c = line[k];
            // The qualifier stays in the cell's text; it only toggles whether delimiters split. A
            // doubled one toggles twice and so changes nothing: "a,b",c gives the cells "a,b" with
            // its quotes and c.
            if (hasQualifier && c.toCaseFolded() == folded) {
                insideQualifier = !insideQualifier;
                if (insideQualifier)
                    openedOn = i + 1;
            }
            if (!insideQualifier && delimiters.contains(c, Qt::CaseInsensitive)) {
                // Appends, because the cell may already hold text from earlier lines.
                row[j] += line.mid(start, k - start);
                start = k + 1;
                // With merging on, a,,b gives two cells: the second comma finds afterDelimiter set
                // and stays in the empty cell that b then fills. With it off there are three.
                if (!(consecutiveAsOne && afterDelimiter)) {
                    ++j;
                    // Checked before the row grows: with a limit of 1000, the 999th delimiter
                    // still makes the last allowed cell and the 1000th refuses the line.
                    if (maxColumns > 0 && j >= maxColumns) {
                        notes = SplitNotes();
                        notes.tooWideLine = i + 1;
                        return {};
                    }
                    row.resize(j + 1);
                    columns = std::max(columns, j + 1);
                }
                afterDelimiter = true;
            } else {
                afterDelimiter = false;
            }
        }
        row[j] += line.mid(start);
        // Taken before the padding below, and overwritten when a row goes on over another line, so
        // it ends as the row's own field count.
        notes.rows.fields.last() = j + 1;
        // Only a field enclosed from its first character goes on over a line
        // end; a qualifier opened inside a field (12" pipe) would run the
        // lines after it into that field.
        if (insideQualifier && !(row[j].size() > 0 && row[j].at(0).toCaseFolded() == folded)) {
            notes = SplitNotes();
            notes.unclosedLine = openedOn;
            return {};
        }
    }
    // The text ended inside a field. The line reported is the one where the qualifier opened, not
    // the last one read.
    if (insideQualifier) {
        notes = SplitNotes();
        notes.unclosedLine = openedOn;
        return {};
    }
    // Pads short rows with empty cells to the widest row's width.
    for (QVector<QString>& row : table)
        row.resize(columns);
    return table;
}

// The whole text must match a word or code, ignoring case but not surrounding spaces. Anything
// unknown gives 0, the same as BANK.
int FigureAccountTypeFromString(const QString& text) {
    static const QVector<QPair<int, QStringList>> words = {
        {0, {QStringLiteral("BANK"), QStringLiteral("0")}},
        {1, {QStringLiteral("CASH"), QStringLiteral("1")}},
        {2,
         {QStringLiteral("CREDIT"), QStringLiteral("CARD"), QStringLiteral("CREDITCARD"),
          QStringLiteral("CREDIT CARD"), QStringLiteral("2")}},
        {3, {QStringLiteral("INC"), QStringLiteral("INCOME"), QStringLiteral("EXINC"), QStringLiteral("3")}},
        {4, {QStringLiteral("EXP"), QStringLiteral("EXPENSE"), QStringLiteral("EXEXP"), QStringLiteral("4")}},
        {5,
         {QStringLiteral("AR"), QStringLiteral("DORIVORIRECEIVABLE"), QStringLiteral("ACCOUNTRECEIVABLE"),
          QStringLiteral("DORIVORI RECEIVABLE"), QStringLiteral("ACCOUNT RECEIVABLE"), QStringLiteral("5")}},
        {6,
         {QStringLiteral("AP"), QStringLiteral("DORIVORIPAYABLE"), QStringLiteral("ACCOUNTPAYABLE"),
          QStringLiteral("DORIVORI PAYABLE"), QStringLiteral("ACCOUNT PAYABLE"), QStringLiteral("6")}},
    };
    for (const auto& [code, list] : words)
        if (list.contains(text, Qt::CaseInsensitive))
            return code;
    return 0;
}

// Whatever is not listed counts as taxable, so "yes" and "1" give true, while an empty cell gives
// false.
bool FigureTaxableFromString(const QString& text) {
    static const QStringList no = {QString(), QStringLiteral("NO"), QStringLiteral("NO TAX"),
                                   QStringLiteral("NOT TAXABLE"), QStringLiteral("0")};
    return !no.contains(text, Qt::CaseInsensitive);
}

}  // namespace ModDataDoers
