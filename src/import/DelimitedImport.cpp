/*
 * Turns the text of a delimited file into account, person or transaction records. The text is
 * loaded with its line break detected, split into a table of cells, and given a role per column
 * through the headings; a mapped table then goes to one of three import functions. Amounts, check
 * numbers and dates are read over the whole table before the first insert, because the row writers
 * take them as already accepted and report no error for a single cell. The inserts of one import
 * run as a single ledger action, so a cancelled or failed run leaves none of its rows behind.
 */
#include "import/DelimitedImport.h"

#include "base/AppServices.h"
#include "base/Clock.h"
#include "base/FailureLog.h"
#include "base/UiService.h"
#include "base/UserLocale.h"
#include "base/localizations.h"
#include "data/AccountPairing.h"
#include "data/CheckNumbers.h"
#include "data/LedgerAction.h"
#include "data/LedgerDates.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"
#include "data/NameLookups.h"
#include "data/RecordIds.h"
#include "db/BulkWork.h"
#include "db/Database.h"
#include "format/Formatters.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"
#include "format/WholeRange.h"
#include "import/IIFImport.h"
#include "import/ImportRun.h"

#include <QFileInfo>
#include <QHash>

#include <cmath>

namespace DelimitedImport {

namespace {

// The lookup is the application's own, with the text itself as the key, so changing a literal also
// changes what is looked up.
QString tr(const char* text) {
    return localizations::getlocalstring(QString::fromUtf8(text));
}
bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
// A single space is the stored form of a column without a role; keepHeadings and setlistboxheading
// write it, and an empty text is not treated the same here.
bool isNoRole(const QString& heading) {
    return heading == QLatin1String(" ");
}

// An amount in the file's notation; out of bounds or no number reads 0
// (readAmounts refused such a file before anything is written).
double readNumber(const QString& text, const ImportText::Notation& notation) {
    double value = 0;
    if (!notation.readAmount(text, value) || !std::isfinite(value)) return 0;
    return value;
}

// For each column, the position of its heading among the labels (each
// through the text lookup), or -1 for no role and for text that is none.
QVector<int> columnRoles(const QStringList& headings, const QStringList& labels) {
    // The first matching label wins, and the result is a position in the label list. Where the
    // lookup leaves the labels as they are, the transaction headings "Date", " ", "Amount" give 8,
    // -1, 5.
    QStringList looked;
    for (const QString& label : labels) looked << localizations::getlocalstring(label);
    QVector<int> roles;
    for (const QString& heading : headings) {
        int role = -1;
        if (!isNoRole(heading))
            for (int i = 0; i < looked.size() && role < 0; ++i)
                if (sameText(heading, looked[i])) role = i;
        roles << role;
    }
    return roles;
}

// A row with no cells at all also counts as empty, while a cell holding just a space makes the row
// a real one. The checks and the writers share this test, so a skipped row cannot refuse an
// import.
bool emptyRow(const QStringList& cells) {
    for (const QString& cell : cells)
        if (!cell.isEmpty()) return false;
    return true;
}

// Runs the inserts of one import as one action, with what they owe the stored
// balances (LedgerAction::Owed): a refused statement rolls
// everything back and shows the database error; any other failure rolls
// back and says the import failed; inserts that answer false (the user
// cancelled) are undone quietly. True once committed.
bool writeAll(const std::function<bool(db::Database&, LedgerAction::Owed&)>& inserts) {
    return LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        try {
            // Rows of a large file go into every index of the ledger at their
            // own places: the usual page cache would read most back.
            const db::BulkWorkScope bulk(db);
            return inserts(db, owed);
        } catch (const db::DatabaseError&) {
            // This clause stands before the general one so that a refused statement reaches
            // LedgerAction::Run with its database error, instead of being reported as an
            // unexpected failure.
            throw;
        } catch (const std::exception& e) {
            FailureLog::swallowed(lcData(), "DelimitedImport::writeAll", e);
            ImportRun::failUnexpected();
            return false;
        }
    });
}

// Every amount of the rows to write, read in the file's one notation before
// anything is: amounts of two notations, one the file's cannot read whole or
// one beyond the import's bounds refuse the import, naming the line.
ImportText::FileAmounts noteAmounts(const MappedTable& table, const QVector<int>& roles,
                                    std::initializer_list<int> amountRoles) {
    ImportText::FileAmounts amounts;
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        // The caller looks again and stops.
        if (ImportText::ReadingProgress::cancelAsked()) break;
        const QStringList& cells = table.rows[r];
        if (emptyRow(cells)) continue;
        for (qsizetype c = 0; c < roles.size(); ++c) {
            // Columns of other roles are passed over, so a memo or a check number cannot influence
            // which notation the file is taken to use.
            if (std::find(amountRoles.begin(), amountRoles.end(), roles[c]) == amountRoles.end()) continue;
            const QString cell = cells.value(c);
            // An empty cell says nothing about the notation and is not noted. The number kept with
            // a cell is its line in the file, which need not equal the row index.
            if (!cell.isEmpty()) amounts.note(cell, int(table.lineOf(r)));
        }
    }
    return amounts;
}

// With `mayAsk`, a file whose amounts read two ways is read as the user
// answers: the import asks a question before it writes anyway.
bool readAmounts(ImportText::FileAmounts& amounts, bool mayAsk = false) {
    ImportText::Problem problem;
    // The notation is settled from all the noted amounts together; when that works no question is
    // asked, whatever mayAsk says.
    if (amounts.read(problem)) return true;
    if (mayAsk && amounts.notation().readsTwoWays()) {
        const std::optional<bool> firstAsGroup = ImportText::askTwoWays(amounts.notation());
        // No answer means the user backed out, so the import stops here without showing a problem.
        if (!firstAsGroup) return false;
        // Reading under the chosen meaning can still fail. It then fills the problem anew, and the
        // message below tells that one.
        if (amounts.readAs(*firstAsGroup, problem)) return true;
    }
    ImportText::showProblem(problem);
    return false;
}

// Every check number of the rows to write, read before anything is: one
// that is no check number the file holds exactly refuses the import, naming
// its line, rather than being stored as another number or none.
bool checkNumbersReadable(const MappedTable& table, const QVector<int>& roles, int numberRole,
                          const LocaleNumber::Reader& reader) {
    const qsizetype column = roles.indexOf(numberRole);
    // Without a number column there is nothing to refuse. The single indexOf is enough because
    // setlistboxheading leaves a role on one column at most.
    if (column < 0) return true;
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        if (ImportText::ReadingProgress::cancelAsked()) return false;
        const QStringList& cells = table.rows[r];
        if (emptyRow(cells)) continue;
        // A row shorter than the column yields an empty text here, which goes through the same
        // reader as a filled cell.
        const QString cell = cells.value(column);
        // This is the same reader call the transaction writer makes later, which is what lets the
        // writer take the value without testing it.
        const LocaleNumber::WholeReading reading = Globals::ReadCheckNumber(cell, reader);
        if (reading.ok()) continue;
        ImportText::Problem problem;
        problem.line = int(table.lineOf(r));
        problem.what = Globals::CheckNumberRefusal(reading, cell) + QLatin1Char(' ') + Globals::CheckNumberTakes();
        ImportText::showProblem(problem);
        return false;
    }
    return true;
}

// Notes the date of every row to write with the run's dating and settles it.
bool settleDates(const MappedTable& table, const QVector<int>& roles, int dateRole, ImportRun::Dating& dating) {
    // With no date column the dating is left as constructed and nothing is settled. The account
    // import then uses the present time, and the transaction import passes an empty date text.
    const qsizetype column = roles.indexOf(dateRole);
    if (column < 0) return true;
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        if (ImportText::ReadingProgress::cancelAsked()) return false;
        if (!emptyRow(table.rows[r])) dating.note(table.rows[r].value(column), table.lineOf(r));
    }
    // Settling comes after the loop, once the dates of all non-empty rows have been noted, and its
    // answer decides whether the import goes on.
    return dating.settle();
}

}  // namespace

// ---- reading and splitting ---------------------------------------------------

QString chooseLineBreak(const QString& text) {
    // Counted twice: in all the text, and outside double-quoted fields,
    // whose line breaks are their own text (a memo of many lines written by
    // the export). The second counts when the quotes pair up and leave a
    // line break outside them.
    struct Counts {
        // A CR LF pair adds one to each of the three counters, so cr and lf include the halves of
        // pairs and are never below crlf.
        qsizetype cr = 0, lf = 0, crlf = 0;
    } all, outside;
    bool quoted = false;
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('"')) {
            // A doubled quote inside a field flips the state twice and so leaves it unchanged. A
            // state still open at the end means the quotes do not pair up.
            quoted = !quoted;
        } else if (c == QLatin1Char('\r')) {
            // The pair is only noted here. Its LF is met on the next turn and counted there, under
            // the same quote state.
            const bool pair = i + 1 < n && p[i + 1] == QLatin1Char('\n');
            ++all.cr;
            all.crlf += pair;
            if (!quoted) {
                ++outside.cr;
                outside.crlf += pair;
            }
        } else if (c == QLatin1Char('\n')) {
            ++all.lf;
            outside.lf += !quoted;
        }
    }
    const Counts& c = !quoted && outside.cr + outside.lf > 0 ? outside : all;
    // Since pairs are part of cr and lf, CR LF wins only when no lone CR or LF was counted. Two
    // pairs and one lone LF give crlf 2, cr 2, lf 3, and the answer is LF. Text without a line
    // break has three zeros and gives CR LF.
    if (c.crlf >= c.lf && c.crlf >= c.cr) return QStringLiteral("\r\n");
    // Reached with at least one lone CR or LF. Equal counts fall to LF, for example one lone CR
    // and one lone LF.
    if (c.cr > c.lf) return QStringLiteral("\r");
    return QStringLiteral("\n");
}

bool readFile(const QString& path, QString& text, QString& lineBreak, ImportText::Problem& problem) {
    const QString name = QFileInfo(path).fileName();
    const ImportText::ReadingProgress reading;
    QString read;
    bool tooLong = false;
    // The assignment inside the return both records the overrun and ends the walk: the first line
    // numbered above kMaxLines sets tooLong and makes the callback answer false.
    const auto check = [&tooLong](QStringView, int number) { return !(tooLong = number > kMaxLines); };
    // tooLong is tested on its own as well, so the limit refuses the file whatever forEachLine
    // answers for a walk its callback stopped.
    if (!ImportText::readFile(path, read, problem) || !ImportText::forEachLine(read, check, problem) || tooLong) {
        if (tooLong)
            problem = {0, tr("The file has more than 1,000,000 lines.")};
        // A cancelled read keeps its problem as it is; for the rest the file name is put in front,
        // because the problem text by itself does not say which file it concerns.
        if (!problem.cancelled)
            problem.what = name + QStringLiteral(": ") + problem.what;
        return false;
    }
    // The outputs are assigned only after every check has passed, so a refused file leaves the
    // caller's earlier text and line break in place.
    text = read;
    lineBreak = chooseLineBreak(text);
    return true;
}

namespace {
// One range serves the reader, the refusal and the hint, so the limits told to the user cannot
// drift from those applied.
constexpr LocaleNumber::WholeRange kStartRows{1, kMaxLines};
}  // namespace

std::optional<qint64> readStartRow(const QString& text) {
    const LocaleNumber::WholeReading row = LocaleNumber::readWholeIn(text, kStartRows);
    if (!row.ok()) return std::nullopt;
    return row.value;
}

// Reads the field the same way as readStartRow, so it gives an empty text exactly when that
// function gives a row.
QString startRowProblem(const QString& text) {
    const LocaleNumber::WholeReading row = LocaleNumber::readWholeIn(text, kStartRows);
    if (row.ok()) return {};
    return LocaleNumber::refusalMessage(row.problem, text, kStartRows) + QLatin1Char(' ') +
           LocaleNumber::wholeFieldTakes(tr("\"Start import at row\""), kStartRows);
}

QString columnsStepProblem(const QString& startRowText, const ModDataDoers::TextTable& values) {
    const std::optional<qint64> row = readStartRow(startRowText);
    // The row field is judged first, because an empty table can be explained by its start row only
    // when that row is a valid number.
    if (!row)
        return startRowProblem(startRowText);
    if (values.isEmpty())
        return tr("The file has no line at row %1 or after it to import.").arg(*row);
    return {};
}

// The row's text is itself the qualifier character, apart from "None" in any letter case, which
// becomes an empty qualifier.
QString qualifierOf(const QString& rowText) {
    return sameText(rowText, QStringLiteral("None")) ? QString() : rowText;
}

// On any result but Split, values and origins keep what they held, so a caller can go on showing
// the earlier table. The checks run in a fixed order: start row, width, then an open qualifier.
SplitResult split(const QString& text, const QString& lineBreak, const SplitOptions& options,
                  ModDataDoers::TextTable& values, ImportText::Problem& problem, ModDataDoers::RowOrigins* origins,
                  const ModDataDoers::SplitProgress& progress) {
    if (options.startRow < 1) return SplitResult::BadStartRow;
    ModDataDoers::SplitNotes notes;
    ModDataDoers::TextTable table =
        ModDataDoers::delimitedtoarray(text, options.delimiters, options.other, options.consecutiveAsOne,
                                       options.qualifier, lineBreak, options.startRow, kMaxColumns, notes, progress);
    // Line numbers start at 1 here, so 0 stands for no such line. Width is tested first, and a
    // file with both faults is reported as TooWide.
    if (notes.tooWideLine > 0) {
        problem = {int(notes.tooWideLine), tr("The line has more than 1,000 columns.")};
        return SplitResult::TooWide;
    }
    // The lines after a qualifier left open would vanish into one field.
    if (notes.unclosedLine > 0) {
        problem = {int(notes.unclosedLine),
                   tr("The text qualifier %1 opened on this line is not closed. If the file does not enclose its "
                      "fields in it, choose \"None\" as the text qualifier.")
                       .arg(options.qualifier)};
        return SplitResult::Unclosed;
    }
    values = std::move(table);
    // The origins are moved out last, after the notes have served the checks above. A caller that
    // does not need them passes null.
    if (origins) *origins = std::move(notes.rows);
    return SplitResult::Split;
}

bool narrowColumns(qsizetype columns, double listWidth) {
    // The limit is 80 units of width per column: a list 800 wide takes 10 columns in the wide
    // form, and an eleventh makes them narrow.
    return double(columns) > listWidth / 80.0;
}

// The narrow form has one width per column, so 12 columns in a list 800 wide give twelve times 80.
// The wide form is a fixed set of 11 widths and does not depend on the column count.
QList<int> splitPreviewWidths(qsizetype columns, double listWidth) {
    if (narrowColumns(columns, listWidth)) return QList<int>(columns, 80);
    return QList<int>(11, 150);
}

// ---- the mapped table ----------------------------------------------------------

QString withoutQualifier(const QString& field, int qualifierRow) {
    // Row 0 stands for the double quote and row 1 for the single quote; with another row the field
    // is returned untouched.
    if (qualifierRow != 0 && qualifierRow != 1) return field;
    const QString inside = ModDataDoers::TrimQuotes(field, qualifierRow);
    // An unchanged length means nothing was trimmed, so the field was not enclosed and its doubled
    // quotes are its own text.
    if (inside.size() == field.size()) return field;
    // Inside an enclosed field a qualifier is written twice.
    const QString quote = qualifierRow == 0 ? QStringLiteral("\"") : QStringLiteral("'");
    // With row 0, a field written as "a ""b"" c" is trimmed to a ""b"" c and ends as a "b" c. The
    // copy is needed because replace changes the string it is called on.
    return QString(inside).replace(quote + quote, quote);
}

QStringList keepHeadings(const QStringList& old, qsizetype columns) {
    QStringList headings;
    headings.reserve(columns);
    for (qsizetype i = 0; i < columns; ++i) {
        // Reading past the end of the old list gives an empty text, which becomes the no-role
        // space. Old headings of "Name" with 3 columns give "Name", " ", " "; with fewer columns
        // than before the surplus headings are dropped.
        const QString kept = old.value(i);
        headings << (kept.isEmpty() ? QStringLiteral(" ") : kept);
    }
    return headings;
}

void setlistboxheading(QStringList& headings, qsizetype column, const QString& text) {
    if (column < 0 || column >= headings.size()) return;
    if (sameText(text, QStringLiteral("none"))) {
        headings[column] = QStringLiteral(" ");
        return;
    }
    // The role is first taken off whichever column has it, then given to the chosen one. Code that
    // finds a column with indexOf relies on a role not appearing twice.
    for (QString& heading : headings)
        if (sameText(heading, text)) heading = QStringLiteral(" ");
    headings[column] = text;
}

// Index 2 and negative indexes have no kind of their own and keep the current one; from 3 upwards
// the kind is person.
QString kindText(int kindIndex, const QString& current) {
    if (kindIndex == 0) return QStringLiteral("account");
    if (kindIndex == 1) return QStringLiteral("transaction");
    if (kindIndex >= 3) return QStringLiteral("person");
    return current;
}

QStringList roleMenuRows(const QString& kind) {
    // The labels start at row 2, after "None" and an empty row. roleMenuRow adds the same 2, so
    // the two functions have to change together.
    QStringList rows{QStringLiteral("None"), QString()};
    for (const QString& label : ModDataDoers::getimportlabels(kind).split(QLatin1Char(','), Qt::SkipEmptyParts))
        rows << localizations::getlocalstring(label);
    return rows;
}

int roleMenuRow(const QString& heading, const QString& kind) {
    // A column without a role maps to the "None" row, while -1 at the end means the heading
    // belongs to no label of this kind.
    if (isNoRole(heading) || sameText(heading, QStringLiteral("None"))) return 0;
    const QStringList labels = ModDataDoers::getimportlabels(kind).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < labels.size(); ++i)
        if (sameText(labels[i], heading)) return i + 2;
    return -1;
}

// ---- accounts ------------------------------------------------------------------

Outcome doimportaccount(const MappedTable& table, bool forCompanySetup) {
    if (table.columnCount() < 1 || table.rowCount() < 1) return Outcome::NothingToDo;
    // columnRoles returns positions in the label list below, so these names must stay in the same
    // order as that list.
    enum { Name, OpeningDate, OpeningBalance, Notes, Description, AccountNumber, Association, Type, Taxable };
    const QVector<int> roles = columnRoles(
        table.headings, {QStringLiteral("Name"), QStringLiteral("Opening Date"), QStringLiteral("Opening Balance"),
                         QStringLiteral("Notes"), QStringLiteral("Description"), QStringLiteral("Account Number"),
                         QStringLiteral("Association"), QStringLiteral("Type"), QStringLiteral("Taxable")});
    // The rows are made ready under the import's window, which takes its
    // events meanwhile: Cancel there ends the import before anything is
    // written, telling nothing.
    const ImportText::ReadingProgress preparing(tr("Importing:"));
    ImportText::FileAmounts amounts = noteAmounts(table, roles, {OpeningBalance});
    // The cancel test comes first, since noteAmounts stops early on a cancel and its notes then
    // cover just part of the table.
    if (ImportText::ReadingProgress::cancelAsked() || !readAmounts(amounts)) return Outcome::Stopped;
    const ImportText::Notation& numbers = amounts.notation();
    ImportRun::Dating dating;
    if (!settleDates(table, roles, OpeningDate, dating)) return Outcome::Stopped;
    const QString none = tr("None");
    qint64 count = 0;
    // Collects the accounts whose stored balances are affected; it is handed over once, after the
    // last row.
    QVector<qint64> withBalance;
    ImportRun::Progress progress(tr("Importing:"), table.rows.size());
    const bool written = writeAll([&](db::Database& db, LedgerAction::Owed& owed) {
        // A new account is attached to none, written as the fixed -1, so there are ten bound
        // values and the ID is the tenth.
        auto insert = db.prepare(QStringLiteral(
            "INSERT INTO Dorivori (Name, BankNo, Description, Notes, Type, Association, AccountAttachedTo, "
            "StartDate, StartingBalance, Taxable, ID) VALUES (?, ?, ?, ?, ?, ?, -1, ?, ?, ?, ?)"));
        qsizetype next = 0;
        // Each call handles one row and answers whether another is left. The index moves on before
        // the empty-row test, so an empty row is used up rather than met again.
        const auto nextRow = [&] {
            if (next >= table.rows.size()) return false;
            const QStringList& cells = table.rows[next++];
            if (emptyRow(cells)) return next < table.rows.size();
            // A field without a column keeps its unset variant and is bound that way; Type,
            // Association and the start date have defaults of their own.
            QVariant name, bankNo, description, notes, balance, taxable;
            int type = 0;
            QString association = none;
            QString start;
            bool dated = false;
            for (qsizetype c = 0; c < roles.size(); ++c) {
                const QString cell = cells.value(c);
                switch (roles[c]) {
                    case Name:
                        name = cell;
                        break;
                    case OpeningDate: {
                        // The dating fills a whole row record, of which an account needs just the
                        // date.
                        ImportRun::Row opening;
                        dating.date(cell, opening);
                        start = LedgerDates::toSqlDateTime(opening.date);
                        dated = true;
                        break;
                    }
                    case OpeningBalance:
                        balance = readNumber(cell, numbers);
                        break;
                    case Notes:
                        notes = cell;
                        break;
                    case Description:
                        description = cell;
                        break;
                    case AccountNumber:
                        bankNo = cell;
                        break;
                    case Association:
                        // An empty cell leaves the translated "None" standing rather than storing
                        // an empty association.
                        if (!cell.isEmpty()) association = cell;
                        break;
                    case Type:
                        type = ModDataDoers::FigureAccountTypeFromString(cell);
                        break;
                    case Taxable:
                        taxable = ModDataDoers::FigureTaxableFromString(cell);
                        break;
                    default:
                        break;
                }
            }
            // This covers a table with no opening date column. With the column present, even an
            // empty cell has already gone through the dating.
            if (!dated) start = LedgerDates::toSqlDateTime(Clock::now());
            insert.reset();
            insert.bind(1, name).bind(2, bankNo).bind(3, description).bind(4, notes);
            insert.bindInt(5, type).bindText(6, association).bindText(7, start).bind(8, balance).bind(9, taxable);
            insert.bindInt(10, RecordIds::Next(db, RecordIds::Table::Accounts));
            insert.run();
            ++count;
            // The row ID must be taken right after the insert, before another insert on this
            // connection replaces it. A zero or unset balance adds nothing to any sum, so its
            // account is not listed.
            if (balance.toDouble() != 0) withBalance << db.lastInsertRowId();
            return next < table.rows.size();
        };
        // False here makes the surrounding action roll back the rows already inserted.
        if (!progress.write(db, nextRow)) return false;
        progress.commitAside(db);
        // An opening balance is part of every stored balance of its account.
        owed.add(withBalance, ModYearSplit::EveryYear);
        return true;
    });
    // The reason was already told where the failure arose, or the user cancelled, so nothing more
    // is shown.
    if (!written) return Outcome::Stopped;
    Ui::service().message(tr("Imported") + QStringLiteral(" ") + QString::number(count) + QStringLiteral(" ") +
                          tr("Account(s)") + QStringLiteral("."));
    if (forCompanySetup)
        ImportRun::reloadCompanySettingsWindow({"IRFloadaccounts"});
    else if (const auto& reload = AppServices::instance().IRFLoadDorivori)
        reload();
    return Outcome::Imported;
}

// ---- people --------------------------------------------------------------------

Outcome doimportpeople(const MappedTable& table, int personType, bool forCompanySetup) {
    if (table.columnCount() < 1 || table.rowCount() < 1) return Outcome::NothingToDo;
    // Label 0 is the full name; label k (1..16) fills field k - 1.
    const QStringList labels =
        ModDataDoers::getimportlabels(QStringLiteral("person")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QVector<int> roles = columnRoles(table.headings, labels);
    // This is the number of People columns ahead of Type and ID in the insert, which puts those
    // two at parameters 17 and 18.
    constexpr int kFields = 16;
    qint64 count = 0;
    const ImportText::ReadingProgress preparing(tr("Importing:"));
    ImportRun::Progress progress(tr("Importing:"), table.rows.size());
    // The action's Owed argument stays unnamed because this import writes only to People and has
    // no account balance to report.
    const bool written = writeAll([&](db::Database& db, LedgerAction::Owed&) {
        auto insert = db.prepare(QStringLiteral(
            "INSERT INTO People (FirstName, LastName, Title, Company, Email, Phone1, Phone2, Mobile, Fax, "
            "Address1, Address2, City, State, Zip, Country, Notes, Type, ID) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        qsizetype next = 0;
        const auto nextRow = [&] {
            if (next >= table.rows.size()) return false;
            const QStringList& cells = table.rows[next++];
            if (emptyRow(cells)) return next < table.rows.size();
            QVariant fields[kFields];
            for (qsizetype c = 0; c < roles.size(); ++c) {
                const QString cell = cells.value(c);
                // A full name is split over the first two fields. Columns are taken from left to
                // right, so a column of role 1 or 2 further right overwrites its part, and one
                // further left is overwritten.
                if (roles[c] == 0) {
                    fields[0] = Globals::SplitNameFromString(cell, QStringLiteral("first"));
                    fields[1] = Globals::SplitNameFromString(cell, QStringLiteral("last"));
                } else if (roles[c] > 0 && roles[c] <= kFields) {
                    // Role 5 goes to fields[4], which is bound as parameter 5, Email. The label
                    // order therefore has to match the column order of the insert.
                    fields[roles[c] - 1] = cell;
                }
            }
            insert.reset();
            for (int f = 0; f < kFields; ++f) insert.bind(f + 1, fields[f]);
            // The caller's type applies to the whole run; no column can set it.
            insert.bindInt(kFields + 1, personType);
            insert.bindInt(kFields + 2, RecordIds::Next(db, RecordIds::Table::People));
            insert.run();
            ++count;
            return next < table.rows.size();
        };
        if (!progress.write(db, nextRow)) return false;
        progress.commitAside(db);
        return true;
    });
    if (!written) return Outcome::Stopped;
    Ui::service().message(tr("Imported") + QStringLiteral(" ") + QString::number(count) + QStringLiteral(" ") +
                          tr("People") + QStringLiteral("."));
    if (forCompanySetup) ImportRun::reloadCompanySettingsWindow({"IRFloadPeople"});
    return Outcome::Imported;
}

// ---- transactions --------------------------------------------------------------

namespace {

// The values are positions in transactionLabels, so a role added or moved in one has to be added
// or moved in the other.
enum TransactionRole { AccountTo, AccountFrom, Payee, CreditAmount, DebitAmount, Amount, Number, Memo, Date };

const QStringList& transactionLabels() {
    static const QStringList labels{
        QStringLiteral("Account To"),    QStringLiteral("Account From"), QStringLiteral("Payee"),
        QStringLiteral("Credit Amount"), QStringLiteral("Debit Amount"), QStringLiteral("Amount"),
        QStringLiteral("Number"),        QStringLiteral("Memo"),         QStringLiteral("Date")};
    return labels;
}

// The amount a row writes: the amount column furthest right that writes,
// with its role's sign and Invert Amounts (sign -1); none when no column
// writes (an empty Debit or Credit cell writes nothing, an empty Amount 0).
std::optional<double> rowAmount(const QStringList& cells, const QVector<int>& roles, double sign,
                                const ImportText::Notation& notation) {
    std::optional<double> amount;
    for (qsizetype c = 0; c < roles.size(); ++c) {
        const QString cell = cells.value(c);
        // Credit and debit take opposite signs: with sign 1 a credit of 50 gives -50 and a debit
        // of 50 gives 50, and Invert Amounts swaps the two.
        if (roles[c] == CreditAmount && !cell.isEmpty())
            amount = -sign * readNumber(cell, notation);
        else if (roles[c] == DebitAmount && !cell.isEmpty())
            amount = sign * readNumber(cell, notation);
        else if (roles[c] == Amount)
            amount = cell.isEmpty() ? 0.0 : sign * readNumber(cell, notation);
    }
    return amount;
}

// The account of the side that has no column, picked once for the run; 0
// when the user cancelled.
qint64 askForSide(const char* missing, const char* explanation, int modein) {
    Ui::service().message(tr(missing) + QStringLiteral("\r\r") + tr(explanation));
    const qint64 picked = Globals::SelectAccountByName(QString(), modein);
    // Anything not positive becomes 0, which keeps a cancelled pick apart from the -1 that marks a
    // side with its own column.
    return picked > 0 ? picked : 0;
}

// A line that ends before the field of its amount has no amount to read:
// stored, it would be 0.00. One without a field for the "Amount" column,
// or, with no such column, for any "Debit Amount" or "Credit Amount"
// column, refuses the import, naming its line.
bool amountFieldsInLines(const MappedTable& table, const QVector<int>& roles) {
    const qsizetype amount = roles.indexOf(Amount);
    const qsizetype debit = roles.indexOf(DebitAmount), credit = roles.indexOf(CreditAmount);
    if (amount < 0 && debit < 0 && credit < 0) return true;
    // This is the Amount column if there is one, else the leftmost of Debit and Credit. With debit
    // at 3 and credit at 4 it is 3.
    const qsizetype first = amount >= 0 ? amount : debit < 0 ? credit : credit < 0 ? debit : std::min(debit, credit);
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        if (ImportText::ReadingProgress::cancelAsked()) return false;
        if (emptyRow(table.rows[r])) continue;
        // The count of the line's own fields is needed because a missing cell and an empty one
        // both read as an empty text.
        const qsizetype fields = table.fieldsOf(r);
        // With debit at 3 and credit at 4, a line of 4 fields passes although its credit field is
        // missing; a line of 3 fields is refused.
        if (amount >= 0 ? amount < fields : first < fields) continue;
        ImportText::showProblem({int(table.lineOf(r)), tr("The line ends after %1 field(s), before its \"%2\" field: "
                                                           "it has no amount to import.")
                                                            .arg(fields)
                                                            .arg(table.headings.value(first))});
        return false;
    }
    return true;
}

}  // namespace

Outcome doimporttransaction(const MappedTable& table, const TransactionChoices& choices) {
    if (table.columnCount() < 1 || table.rowCount() < 1) return Outcome::NothingToDo;
    // The rows are made ready under the import's window, which takes its
    // events meanwhile and has the questions shown over it: Cancel there
    // ends the import before anything is written, telling nothing.
    const ImportText::ReadingProgress preparing(tr("Importing transactions:"));
    const QVector<int> roles = columnRoles(table.headings, transactionLabels());
    // For each side, 0 means no column, -1 means a column supplies it row by row, and a positive
    // number is the one account picked for the run.
    qint64 presetTo = 0, presetFrom = 0;
    for (int role : roles) {
        if (role == AccountTo)
            presetTo = -1;
        else if (role == AccountFrom)
            presetFrom = -1;
    }
    if (presetTo == 0 && presetFrom == 0) {
        Ui::service().message(tr("You must select either an Account To or Account From column!") +
                              QStringLiteral("\r\r") +
                              tr("Transactions go from one account to another. Please change your column setup to "
                                 "include either an Account To, Account From, or both."));
        return Outcome::Stopped;
    }
    // At most one side can still be 0 here, since both missing has returned above, so the user is
    // asked for one account at most.
    if (presetFrom == 0) {
        presetFrom = askForSide("You have not selected an Account From column!",
                                "If you'd like all of these transactions to come from one specific Account for this "
                                "import, please select the account in the next window.",
                                1);
        if (presetFrom == 0) return Outcome::Stopped;
    } else if (presetTo == 0) {
        presetTo = askForSide("You have not selected an Account To column!",
                              "If you'd like all of these transactions to go to one specific Account for this "
                              "import, please select the account in the next window.",
                              2);
        if (presetTo == 0) return Outcome::Stopped;
    }
    // This runs ahead of reading the amounts, because a missing field would be passed over there
    // as an empty cell.
    if (!amountFieldsInLines(table, roles)) return Outcome::Stopped;
    // The question tells the first amount as it will be stored, so the
    // file's amounts are read first.
    ImportText::FileAmounts amounts = noteAmounts(table, roles, {CreditAmount, DebitAmount, Amount});
    // Unlike the account import, this one may ask which of two readings is meant.
    if (ImportText::ReadingProgress::cancelAsked() || !readAmounts(amounts, true)) return Outcome::Stopped;
    const ImportText::Notation& numbers = amounts.notation();
    if (!ConfirmDorivori(table, choices.invertAmounts, numbers)) return Outcome::Stopped;
    if (!checkNumbersReadable(table, roles, Number, numbers.reader())) return Outcome::Stopped;
    ImportRun::Dating dating;
    if (!settleDates(table, roles, Date, dating)) return Outcome::Stopped;

    // Every question about an account name is asked before the first write.
    ImportRun::Accounts accounts;
    // The resolved IDs are not kept here. The writer resolves the same texts again through the
    // same accounts object, so that object has to live until the write is done.
    for (const QStringList& cells : table.rows) {
        if (ImportText::ReadingProgress::cancelAsked()) return Outcome::Stopped;
        if (emptyRow(cells)) continue;
        for (qsizetype c = 0; c < roles.size(); ++c)
            if (roles[c] == AccountTo || roles[c] == AccountFrom) accounts.resolve(cells.value(c));
    }

    // Without a chosen currency each row is in the currency of the accounts
    // it goes between, as a row typed into their register would be.
    const bool chosen = !choices.currency.isEmpty();
    // The rate field is the window's, written in the user's locale.
    double rate = 0;
    // Text that is no number, or not a finite one, becomes 0 and then 1 by the next test, which
    // also turns a negative rate such as -2 into 1.
    if (!ImportText::readNumber(choices.rateText, rate, LocaleNumber::Reader(UserLocale::get())) ||
        !std::isfinite(rate))
        rate = 0;
    if (!(rate > 0)) rate = 1;  // a zero rate would make every conversion of the row zero
    const double sign = choices.invertAmounts ? -1.0 : 1.0;

    qint64 imported = 0, skipped = 0;
    ImportRun::FiscalYears years;
    QVector<qint64> touched;
    ImportRun::Progress progress(tr("Importing transactions:"), table.rows.size());
    const bool written = writeAll([&](db::Database& db, LedgerAction::Owed& owed) {
        // Both maps are keyed by the account pair in the order to, from, so the check and the
        // currency rule run once per pair however many rows share it.
        QHash<QPair<qint64, qint64>, bool> pairs;
        QHash<QPair<qint64, qint64>, std::pair<QVariant, QVariant>> currencies;  // currency, rate
        Globals::PayeeFinder payees(db);
        // TransactionAttachedTo is written as a fixed 0, which leaves eleven bound values with the
        // ID as the last.
        auto insert = db.prepare(QStringLiteral(
            "INSERT INTO Transactions (AccountTo, AccountFrom, TransactionAttachedTo, Currency, ExchangeRate, "
            "Payee, Amount, CheckNumber, Memo, DateCreated, FiscalYear, ID) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        qsizetype next = 0;
        const auto nextRow = [&] {
            if (next >= table.rows.size()) return false;
            const QStringList& cells = table.rows[next++];
            if (emptyRow(cells)) return next < table.rows.size();
            // A side with a column starts at -1 and is replaced while the cells are read; a picked
            // account stays as it is for all rows.
            qint64 to = presetTo, from = presetFrom;
            QString payeeName;
            QVariant amount, checkNumber, memo;
            QString dateText;
            for (qsizetype c = 0; c < roles.size(); ++c) {
                const QString cell = cells.value(c);
                switch (roles[c]) {
                    case AccountTo:
                        to = accounts.resolve(cell);
                        break;
                    case AccountFrom:
                        from = accounts.resolve(cell);
                        break;
                    case Payee:
                        if (!cell.isEmpty()) payeeName = cell;
                        break;
                    case Number:
                        // The value is taken without a test because checkNumbersReadable has
                        // already refused a table with an unreadable number.
                        checkNumber = Globals::ReadCheckNumber(cell, numbers.reader()).value;
                        break;
                    case Memo:
                        memo = cell;
                        break;
                    case Date:
                        dateText = cell;
                        break;
                    default:
                        break;
                }
            }
            // When no amount column writes, the variant stays unset, which is not the same as an
            // amount of 0.
            if (const std::optional<double> written = rowAmount(cells, roles, sign, numbers)) amount = *written;
            const QPair<qint64, qint64> pair(to, from);
            auto fits = pairs.constFind(pair);
            if (fits == pairs.constEnd()) {
                // The record holds nothing but the two accounts, which is why the answer can be
                // kept for the pair and reused for later rows.
                const db::Row record{{QStringLiteral("AccountTo"), QStringLiteral("AccountFrom")}, {to, from}};
                fits = pairs.insert(pair, Globals::checkTransactionRecDorivori(&record));
            }
            if (!*fits) {
                ++skipped;
                return next < table.rows.size();
            }
            // Looked up only for a row that is written: a skipped row adds
            // no person.
            QVariant payee;
            if (!payeeName.isEmpty()) {
                // A result of 0 means no person was found or made, and the payee is then left
                // unset.
                if (const qint64 found = payees.find(payeeName); found != 0) payee = found;
            }
            ImportRun::Row row;
            dating.date(dateText, row);
            insert.reset();
            QVariant currency = choices.currency;
            QVariant rowRate = rate;
            // With a chosen currency the window's rate goes with it. Otherwise both come from the
            // pair's rule, so a currency is not combined with a rate meant for another.
            if (!chosen) {
                auto known = currencies.constFind(pair);
                if (known == currencies.constEnd()) {
                    const QVariant rule = LedgerMoney::rowCurrency(db, from, to);
                    known = currencies.insert(pair, {rule, LedgerMoney::entryRate(rule)});
                }
                std::tie(currency, rowRate) = *known;
            }
            insert.bindInt(1, to).bindInt(2, from).bind(3, currency).bind(4, rowRate);
            insert.bind(5, payee).bind(6, amount).bind(7, checkNumber).bind(8, memo);
            insert.bindText(9, LedgerDates::toSqlDateTime(row.date)).bindInt(10, row.fiscalYear);
            insert.bindInt(11, RecordIds::Next(db, RecordIds::Table::Transactions));
            insert.run();
            ++imported;
            // Both sides of a written row change balance. Skipped rows have returned earlier, so
            // their accounts and years are not reported.
            LedgerAction::AddOnce(touched, to);
            LedgerAction::AddOnce(touched, from);
            years.add(row.fiscalYear);
            return next < table.rows.size();
        };
        if (!progress.write(db, nextRow)) return false;
        progress.commitAside(db);
        // The accounts and fiscal years are complete only after the last row, so the debt to the
        // stored balances is recorded here, still inside the action.
        owed.add(touched, years.argument());
        return true;
    });
    if (!written) return Outcome::Stopped;
    Ui::service().message(tr("Imported") + QStringLiteral(" ") + QString::number(imported) + QStringLiteral(" ") +
                          tr("Transaction(s)") + QStringLiteral(".") + QStringLiteral("\r\r") +
                          QString::number(skipped) + QStringLiteral(" ") +
                          tr("skipped due to Account incompatibilities."));
    if (choices.forCompanySetup) ImportRun::reloadCompanySettingsWindow({"IRFloadtransactionAmount"});
    return Outcome::Imported;
}

// ---- the direction question and the currency ------------------------------------

Direction firstLineDirection(const MappedTable& table, bool invertAmounts, const ImportText::Notation& notation) {
    Direction d;
    const QString fromLabel = tr("Account From"), toLabel = tr("Account To");
    // The example uses the table's first row as it stands, and an empty list when there are no
    // rows, so value() falls back to empty texts.
    const QStringList first = table.rowCount() > 0 ? table.rows[0] : QStringList();
    for (qsizetype c = 0; c < table.columnCount(); ++c) {
        const QString& heading = table.headings[c];
        if (sameText(heading, fromLabel))
            d.from = first.value(c);
        else if (sameText(heading, toLabel))
            d.to = first.value(c);
    }
    // A side with no column, or with an empty first cell, gets a general phrase so the question
    // still reads as a sentence.
    if (d.to.isEmpty()) d.to = tr("Your Account To");
    if (d.from.isEmpty()) d.from = tr("Your Account From");
    // The amount the row will store, in the words of what it moves.
    const std::optional<double> amount =
        rowAmount(first, columnRoles(table.headings, transactionLabels()), invertAmounts ? -1.0 : 1.0, notation);
    // Without an amount the text stays empty and the two sides keep their order.
    if (!amount) return d;
    d.amount = Formatters::formatmoney(ModDataDoers::cstb(std::fabs(*amount)), false, false, QString());
    // A negative amount moves money the other way, so the sides are swapped and the absolute value
    // is shown. A credit of 50 without inversion is stored as -50 and told as 50 going from the
    // Account To to the Account From.
    if (*amount < 0) std::swap(d.from, d.to);
    return d;
}

QString directionExplanation(const Direction& d) {
    // With amount 20, from Cash and to Rent, the text ends in "20 will be paid from Cash to Rent".
    // Only the opening sentence goes through the text lookup.
    return tr("Make sure you have selected the desired direction for these transactions.") +
           QStringLiteral(" Your first import line as an example: ") + d.amount +
           QStringLiteral(" will be paid from ") + d.from + QStringLiteral(" to ") + d.to;
}

// This form is for a caller that has no settled notation yet; it reads the amounts itself and
// passes the result to the other overload.
bool ConfirmDorivori(const MappedTable& table, bool invertAmounts) {
    // Amounts of two notations are refused when the import runs; until then
    // the user's tells the line.
    ImportText::FileAmounts amounts =
        noteAmounts(table, columnRoles(table.headings, transactionLabels()), {CreditAmount, DebitAmount, Amount});
    ImportText::Problem ignored;
    amounts.read(ignored);
    return ConfirmDorivori(table, invertAmounts, amounts.notation());
}

bool ConfirmDorivori(const MappedTable& table, bool invertAmounts, const ImportText::Notation& notation) {
    const int answer = Ui::service().ask(tr("Please Check confirm your desired Account To and Account From!"),
                                         directionExplanation(firstLineDirection(table, invertAmounts, notation)),
                                         {QStringLiteral("OK"), tr("Cancel")}, 0, 1);
    // The answer is the index of the pressed button, so only OK, at index 0, lets the import go
    // on.
    return answer == 0;
}

CurrencyRows loadcurrencies(const QString& id) {
    CurrencyRows out;
    const QList<QStringList> table = ModCurrency::currencies();
    // The list is read before findcurrencyspot is called, so a row added by that call is not in
    // it.
    const QString defaultID = ModCurrency::defaultcurrency();
    for (int spot = 0; spot < table.size(); ++spot) {
        QString text = CurrencyTable::popupLabel(table, spot);
        if (sameText(table[spot].value(0), defaultID)) text += QStringLiteral(" ") + tr("DEFAULT");
        // Texts and IDs are filled in step, so the selected index is valid for both lists.
        out.texts << text;
        out.ids << table[spot].value(0);
    }
    // An empty table gets its default row here, after the pop-up was filled:
    // the pop-up then stays without a selection.
    const int spot = ModCurrency::findcurrencyspot(id.isEmpty() ? defaultID : id);
    out.selected = spot >= 0 && spot < out.texts.size() ? spot : -1;
    return out;
}

QString rateText(const QString& currencyID) {
    // The position is looked up before the list is read, so a default row added by the lookup is
    // already in the list when the position is used.
    const int spot = ModCurrency::findcurrencyspot(currencyID);
    const QList<QStringList> table = ModCurrency::currencies();
    if (spot < 0 || spot >= table.size()) return QString();
    // The rate is held as text in the fourth column and goes through a number before it is
    // formatted. A currency that is not in the table has given an empty text above.
    return ModDataDoers::FRMmoney(ModDataDoers::FRMtodoublefromstdbl(table[spot].value(3)), true, false);
}

}  // namespace DelimitedImport
