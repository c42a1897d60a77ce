/*
 * Reads a QuickBooks IIF file and writes its transactions, accounts or people into the open
 * company. Each line goes through a parser: header lines starting with "!" say which column stands
 * at which field number, and the record lines after them are read by those positions. Amounts are
 * set aside as text and turned into numbers only after the last line, because the whole file must
 * share one notation. Reading fills a Parsed and touches no data; the import function for the mode
 * then builds rows from it. So a refused line or amount ends the import before anything is
 * written.
 */
#include "import/IIFImport.h"

#include "base/FailureLog.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/ModYearSplit.h"
#include "data/NameLookups.h"
#include "data/RecordIds.h"
#include "db/Database.h"
#include "import/ImportRun.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <optional>

namespace ModDataDoers {

QString TrimQuotes(const QString& text, int mode) {
    QChar quote;
    if (mode == 0)
        quote = QLatin1Char('"');
    else if (mode == 1)
        quote = QLatin1Char('\'');
    else
        return text;
    // Only one pair goes, so ""a"" keeps its inner pair and gives "a". A quote at one end alone
    // stays.
    if (text.startsWith(quote) && text.endsWith(quote))
        return text.size() <= 2 ? QString() : text.mid(1, text.size() - 2);
    return text;
}

// Codes come back as text because "-1" is the mark importAccounts tests to skip an account. The
// whole word must match, case ignored: "exp" gives "4", while a longer word that merely starts
// with EXP gives "-1".
QString GetTallymoorTypeNumberFromQuickbooksType(const QString& iifType) {
    static const QVector<QPair<QString, QString>> types = {
        {QStringLiteral("BANK"), QStringLiteral("0")}, {QStringLiteral("INC"), QStringLiteral("3")},
        {QStringLiteral("EXINC"), QStringLiteral("3")}, {QStringLiteral("EXP"), QStringLiteral("4")},
        {QStringLiteral("EXEXP"), QStringLiteral("4")}, {QStringLiteral("AR"), QStringLiteral("5")},
        {QStringLiteral("AP"), QStringLiteral("6")},
    };
    for (const auto& [word, code] : types)
        if (iifType.compare(word, Qt::CaseInsensitive) == 0)
            return code;
    return QStringLiteral("-1");
}

}  // namespace ModDataDoers

namespace IIF {

namespace {

// Compares the whole text without trimming, so a column name with a space around it matches
// nothing and its values are passed over.
bool is(QStringView text, const char* word) { return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }

// The header list of the latest run of header lines, each split into fields.
// Only the first header of each tag in a run is ever found, so only that one
// is kept: a run of many repeated header blocks costs one lookup per line.
class Headers {
public:
    // The first header line after a record line starts a new run and drops every earlier header,
    // also those of tags the new run does not repeat.
    void line(QStringView text) {
        if (!inRun_)
            byTag_.clear();
        inRun_ = true;
        // Without a tab indexOf gives -1, and left(-1) is the whole line, so a bare "!TRNS" is
        // still stored under its tag. Case folding here must match the folding in forType.
        const QString tag = text.left(text.indexOf(u'\t')).toString().toCaseFolded();
        if (!byTag_.contains(tag))
            byTag_.insert(tag, text.toString().split(QLatin1Char('\t')));
    }
    // Only ends the run. The stored headers stay in use for this and the following record lines
    // until the next "!" line.
    void recordLine() { inRun_ = false; }
    // The first header whose tag is "!" + the record type; null without one.
    const QStringList* forType(QStringView type) const {
        if (byTag_.isEmpty())
            return nullptr;
        key_.resize(0);
        key_ += QLatin1Char('!');
        key_ += type;
        const auto found = byTag_.constFind(key_.toCaseFolded());
        // The pointer leads into byTag_ and holds only until the next header line changes the
        // hash; callers use it within one record line.
        return found == byTag_.constEnd() ? nullptr : &*found;
    }

private:
    QHash<QString, QStringList> byTag_;
    mutable QString key_;
    bool inRun_ = false;
};

// A record line's fields, viewed in the line: only the fields its header
// names become strings.
using Fields = QList<QStringView>;

// The value of field n (from 1) of a record line's fields.
QString value(const Fields& fields, qsizetype n) {
    // A record line shorter than its header gives "" for the fields it lacks. The line was already
    // split at its tabs, so quotes do not keep a tab inside a field.
    return ModDataDoers::TrimQuotes(n <= fields.size() ? fields[n - 1].toString() : QString(), 0);
}

// The open transaction lives in accounts_, names_, amounts_ and memos_, which share one index per
// split line. An empty accounts_ means that no transaction is open; spl, endtrns and finish all
// rely on this, so the lists must grow and be cleared together. Callers feed all lines first, then
// call finish and readAmounts.
class Parser {
public:
    Parser(Mode mode, Parsed& parsed, ImportText::Problem& problem)
        : mode_(mode), parsed_(parsed), problem_(problem) {}

    // Split lines with no ENDTRNS after them: the file was cut short.
    void finish() { parsed_.unfinishedFrom = accounts_.isEmpty() ? 0 : firstSplitLine_; }

    // Reads every kept amount in the file's one notation; false with the
    // problem naming the line.
    bool readAmounts() {
        // The index is the one keep() handed over, the amount's place in kept_. An entry with item
        // 1 and split 0 sets the first split of the second group; split -1 sets the opening
        // balance of account `item`.
        return fileAmounts_.read(problem_, [this](qsizetype index, double value) {
            const AmountAt& a = kept_[index];
            if (a.split < 0)
                parsed_.accounts[a.item].openingBalance = value;
            else
                parsed_.groups[a.item].splits[a.split].amount = value;
        });
    }

    // Every path returns true: a record without a header or of another mode is passed over, and an
    // unreadable amount comes to light only in readAmounts.
    bool line(QStringView text, int lineNumber) {
        if (text.startsWith(QLatin1Char('!'))) {
            headers_.line(text);
            return true;
        }
        // Called even for lines this mode skips, since any record line ends a run of headers.
        headers_.recordLine();
        line_ = lineNumber;
        // The fields are split only for a line this mode reads: a file of
        // millions of other lines costs no list per line.
        const qsizetype tab = text.indexOf(u'\t');
        const QStringView type = tab < 0 ? text : text.left(tab);
        if (is(type, "TRNS") || is(type, "SPL") || is(type, "ENDTRNS")) {
            if (mode_ != Mode::Transactions)
                return true;
            if (is(type, "TRNS")) {
                trnsLine_ = lineNumber;
                trns(text.split(u'\t'));
            }
            else if (is(type, "SPL"))
                return spl(text.split(u'\t'));
            else
                endtrns();
        } else if (is(type, "ACCNT")) {
            if (mode_ == Mode::Accounts)
                return accnt(text.split(u'\t'));
        } else if (mode_ == Mode::People) {
            // The position in this list is the number stored as the person's type: VEND 0, EMP 1,
            // CUST 2, OTHERNAME 3.
            static const char* const kinds[] = {"VEND", "EMP", "CUST", "OTHERNAME"};
            for (int code = 0; code < 4; ++code)
                if (is(type, kinds[code]))
                    person(text.split(u'\t'), code);
        }
        return true;
    }

private:
    // An amount of the file, read once every amount is seen: a group's or an
    // account's (split -1).
    struct AmountAt {
        // Filled only while the amount waits in groupAmounts_; keep() hands the text to
        // fileAmounts_ and stores an empty one.
        QString text;
        int line = 0;
        // Index into parsed_.groups or parsed_.accounts. An index outlives the growth of those
        // vectors, where a pointer to the element would not.
        qsizetype item = 0;
        qsizetype split = -1;
    };
    void keep(const AmountAt& at) {
        // kept_.size() is read before the append below, so it is the very index this entry gets.
        // Swapping the two lines would store each amount one place off.
        fileAmounts_.note(at.text, at.line, kept_.size());
        kept_.append({QString(), at.line, at.item, at.split});
    }

    void trns(const Fields& fields) {
        const QStringList* header = headers_.forType(QStringLiteral("TRNS"));
        if (!header)
            return;
        for (qsizetype n = 1; n <= header->size(); ++n) {
            const QString& column = (*header)[n - 1];
            if (is(column, "DATE")) {
                headDate_ = value(fields, n);
                // Set even when the date is blank; endtrns uses it only if the date has text.
                headDateLine_ = line_;
            }
            else if (is(column, "ACCNT"))
                headAccount_ = value(fields, n);
        }
    }

    bool spl(const Fields& fields) {
        const QStringList* header = headers_.forType(QStringLiteral("SPL"));
        if (!header)
            return true;
        // Must be taken before the loop, which may add the first account and so hide that this
        // line opens the group.
        const bool opensGroup = accounts_.isEmpty();
        for (qsizetype n = 1; n <= header->size(); ++n) {
            const QString& column = (*header)[n - 1];
            if (is(column, "ACCNT")) {
                accounts_ << value(fields, n);
            } else if (is(column, "NAME")) {
                names_ << value(fields, n);
            } else if (is(column, "AMOUNT")) {
                // amounts_.size() is this split's index as long as it is read before the 0.0 is
                // added. That zero only holds the place until readAmounts, and item stays 0 until
                // endtrns knows the group's index.
                groupAmounts_.append({value(fields, n), line_, 0, amounts_.size()});
                amounts_ << 0.0;
            } else if (is(column, "MEMO")) {
                memos_ << value(fields, n);
            }
        }
        if (opensGroup)
            firstSplitLine_ = line_;
        // Pads the lists to equal length, since a header may lack some columns. With only ACCNT
        // and AMOUNT, the first split leaves sizes 1, 0, 1, 0, and names_ and memos_ each get one
        // "". Otherwise endtrns would read past their ends, and later values would slide to the
        // wrong split.
        const qsizetype longest = std::max({accounts_.size(), names_.size(), amounts_.size(), memos_.size()});
        for (QStringList* list : {&accounts_, &names_, &memos_})
            while (list->size() < longest)
                list->append(QString());
        amounts_.resize(longest, 0.0);
        return true;
    }

    // Turns the open lists into one Group. An ENDTRNS with no split lines before it adds no group.
    void endtrns() {
        if (accounts_.isEmpty())
            return;
        // A group without a date is named by its TRNS line, or its first
        // split line when it has none.
        const int dateLine = !headDate_.trimmed().isEmpty() ? headDateLine_
                             : trnsLine_ > 0               ? trnsLine_
                                                           : firstSplitLine_;
        // Cleared so that a following group without a TRNS line is not named by this one's.
        trnsLine_ = 0;
        Group group{headDate_, dateLine, headAccount_, {}};
        group.splits.reserve(accounts_.size());
        for (qsizetype i = 0; i < accounts_.size(); ++i)
            group.splits.append({accounts_[i], names_[i], amounts_[i], memos_[i]});
        // Runs before the group is appended, while groups.size() is still the index it will get.
        for (AmountAt& at : groupAmounts_) {
            at.item = parsed_.groups.size();
            keep(at);
        }
        parsed_.groups.append(std::move(group));
        // Emptying accounts_ closes the group: the next split line opens a new one, and finish
        // reports nothing unfinished.
        for (QStringList* list : {&accounts_, &names_, &memos_})
            list->clear();
        amounts_.clear();
        groupAmounts_.clear();
    }

    bool accnt(const Fields& fields) {
        Account account;
        QString obamount;
        if (const QStringList* header = headers_.forType(QStringLiteral("ACCNT"))) {
            for (qsizetype n = 1; n <= header->size(); ++n) {
                const QString& column = (*header)[n - 1];
                if (is(column, "NAME"))
                    account.name = value(fields, n);
                else if (is(column, "DESC"))
                    account.description = value(fields, n);
                else if (is(column, "ACCNTTYPE"))
                    account.type = value(fields, n);
                else if (is(column, "OBAMOUNT"))
                    obamount = value(fields, n);
            }
        }
        // accounts.size() is the index of the account appended next, so this must come first. The
        // -1 tells readAmounts that the value is an opening balance.
        keep({obamount, line_, parsed_.accounts.size(), -1});
        parsed_.accounts.append(account);
        return true;
    }

    // Gathers column and value pairs in header order. Without a header for the type the person is
    // still kept, with no fields, and becomes a row of Type and ID alone.
    void person(const Fields& fields, int type) {
        Person person{type, {}};
        const QStringList* header = headers_.forType(fields.first());
        // Looks for the column, not its value: an empty Address1 already added counts as present.
        auto has = [&person](const char* column) {
            for (const auto& pair : person.fields)
                if (pair.first == QLatin1String(column))
                    return true;
            return false;
        };
        auto add = [&person](const char* column, const QString& v) {
            person.fields.append({QString::fromLatin1(column), v});
        };
        for (qsizetype n = 1; header && n <= header->size(); ++n) {
            const QString& column = (*header)[n - 1];
            const QString v = value(fields, n);
            if (is(column, "NAME")) {
                add("FirstName", Globals::SplitNameFromString(v, QStringLiteral("first")));
                add("LastName", Globals::SplitNameFromString(v, QStringLiteral("last")));
            } else if (is(column, "PHONE1")) {
                add("Phone1", v);
            } else if (is(column, "PHONE2")) {
                add("Phone2", v);
            } else if (is(column, "FAXNUM")) {
                add("Fax", v);
            } else if (is(column, "NOTE")) {
                add("Notes", v);
            } else if (is(column, "ADDR2")) {
                // Added without asking has(), so this column wins in either order. Before BADDR2
                // it blocks that one; after it, it adds a second Address1, and importPeople keeps
                // the later value.
                add("Address1", v);
            } else if (is(column, "ADDR3")) {
                add("Address2", v);
            } else if (is(column, "BADDR2") || is(column, "SADDR2")) {
                // Between BADDR2 and SADDR2, the one the header names first is taken.
                if (!has("Address1"))
                    add("Address1", v);
            } else if (is(column, "BADDR3") || is(column, "SADDR3")) {
                if (!has("Address2"))
                    add("Address2", v);
            } else if (is(column, "FIRSTNAME")) {
                // Fills in only when no NAME column came before. A NAME after it adds its own
                // FirstName, which then replaces this one in importPeople.
                if (!has("FirstName"))
                    add("FirstName", v);
            } else if (is(column, "LASTNAME")) {
                if (!has("LastName"))
                    add("LastName", v);
            } else if (is(column, "COMPANYNAME")) {
                add("Company", v);
            } else if (is(column, "CUSTFIELD1")) {
                add("Other1", v);
            } else if (is(column, "CUSTFIELD2")) {
                add("Other2", v);
            }
        }
        parsed_.people.append(person);
    }

    Mode mode_;
    // Parsed and Problem belong to the caller and must outlive the parser.
    Parsed& parsed_;
    ImportText::Problem& problem_;
    ImportText::FileAmounts fileAmounts_;
    QVector<AmountAt> kept_, groupAmounts_;  // where the kept amounts go; the open group's amounts
    Headers headers_;
    int line_ = 0;
    // Has a meaning only while accounts_ holds something; finish checks that before using it.
    int firstSplitLine_ = 0;
    int headDateLine_ = 0;
    int trnsLine_ = 0;  // the TRNS line of the group being read
    QString headDate_;
    QString headAccount_;
    QStringList accounts_, names_, memos_;
    QVector<double> amounts_;
};

}  // namespace

// Any unknown text gives Nothing, under which the lines are still walked but no record is taken.
Mode modeFromText(const QString& mode) {
    if (mode.isEmpty())
        return Mode::Transactions;
    if (is(mode, "dorivori"))
        return Mode::Accounts;
    if (is(mode, "people"))
        return Mode::People;
    return Mode::Nothing;
}

// On false, `parsed` may already hold part of the file and must not be used. The amounts come last
// because a late line can still decide how an early "2.500" is read.
bool parse(const QString& text, Mode mode, Parsed& parsed, ImportText::Problem& problem) {
    Parser parser(mode, parsed, problem);
    bool ok = true;
    if (!ImportText::forEachLine(
            text, [&](QStringView line, int number) { return ok = parser.line(line, number); }, problem))
        return false;
    parser.finish();
    return ok && parser.readAmounts();
}

}  // namespace IIF

namespace ModDataDoers {

namespace {

QString tr(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

// TRNS and SPL rows: the head account receives what each split line gives.
// Under the reading's window, which takes its events while the rows are
// made ready; Cancel there ends the import before anything is written.
bool importGroups(const QVector<IIF::Group>& groups) {
    // Two passes over the groups: the first shows every date to `dating`, settle decides on them
    // together, and only then does the second ask for each row's date. Dates are noted once per
    // split, as they are asked for once per split.
    ImportRun::Dating dating;
    for (const IIF::Group& group : groups) {
        if (ImportText::ReadingProgress::cancelAsked())
            return false;
        for (qsizetype i = 0; i < group.splits.size(); ++i)
            dating.note(group.headDate, group.headDateLine);
    }
    if (!dating.settle())
        return false;
    ImportRun::Accounts accounts;
    ImportRun::FiscalYears years;
    QVector<ImportRun::Group> rows;
    rows.reserve(groups.size());
    for (const IIF::Group& group : groups) {
        if (ImportText::ReadingProgress::cancelAsked())
            return false;
        ImportRun::Group out;
        out.reserve(group.splits.size());
        for (const IIF::Split& split : group.splits) {
            ImportRun::Row row;
            dating.date(group.headDate, row);
            // Must follow dating.date, which is handed the row before its fiscal year is read
            // here.
            years.add(row.fiscalYear);
            // The split's sign is turned, as the row is seen from the head account: -45.67 on the
            // split becomes 45.67 from the split's account to the head account. Zero is set apart
            // because negating it would give -0.0.
            row.amount = split.amount == 0 ? 0 : -split.amount;
            row.to = accounts.resolveAndTouch(group.headAccount);
            row.from = accounts.resolveAndTouch(split.account);
            row.memo = split.memo;
            row.payeeName = split.name;
            out.append(row);
        }
        rows.append(out);
    }
    // Needs the touched accounts and fiscal years gathered over all rows, so it can only run after
    // the loop.
    if (!ImportRun::writeGroups(rows, accounts.touched(), years.argument()))
        return false;
    ImportRun::finish();
    return true;
}

bool importAccounts(const QVector<IIF::Account>& accounts) {
    QVector<qint64> withBalance;
    // The callback gives the new row's id for an account with an opening balance, and 0 for one
    // without or one it skips.
    const bool ok = ImportRun::writeEachLine(
        accounts.size(),
        [&accounts](db::Database& db, qint64 i) -> qint64 {
            const IIF::Account& a = accounts[i];
            if (!Globals::CheckSaveAccount(a.name, -1, false))
                return 0;
            const QString code = GetTallymoorTypeNumberFromQuickbooksType(a.type);
            // A type outside the table skips this account alone; the others are still imported.
            if (code == QLatin1String("-1"))
                return 0;
            // Codes 3 and 4, from INC, EXINC, EXP and EXEXP, get a different TotalsFields list
            // from the other types.
            const bool totalsOfPeriod = code == QLatin1String("3") || code == QLatin1String("4");
            db.execute(QStringLiteral("INSERT INTO Dorivori (Type, AccountAttachedTo, StartingBalance, Name, "
                                      "Description, Association, TotalsFields, Inactive, Taxable, ID) "
                                      "VALUES (?, -1, ?, ?, ?, 'None', ?, 0, 1, ?)"),
                       {code.toInt(), a.openingBalance, a.name, a.description,
                        totalsOfPeriod ? QStringLiteral("7,17,13,20,9,18,") : QStringLiteral("0,2,3,5,7,4,"),
                        RecordIds::Next(db, RecordIds::Table::Accounts)});
            // Must directly follow the insert, as another insert on this connection would change
            // the id.
            return a.openingBalance != 0 ? db.lastInsertRowId() : 0;
        },
        withBalance);
    if (ok)
        ImportRun::finish();
    return ok;
}

bool importPeople(const QVector<IIF::Person>& people) {
    QVector<qint64> none;
    const bool ok = ImportRun::writeEachLine(
        people.size(),
        [&people](db::Database& db, qint64 i) -> qint64 {
            // A column named twice keeps its later value. The column names
            // come from the fixed table of the reader, never from the file.
            QMap<QString, QString> columns;
            for (const auto& [column, value] : people[i].fields)
                columns.insert(column, value);
            QString names = QStringLiteral("Type");
            QString marks = QStringLiteral("?");
            QVariantList values{people[i].type};
            // Names, marks and values grow together, so each mark keeps its value. Fields Fax and
            // Company give "Type, Company, Fax, ID" with four marks, the map having sorted the
            // columns. The values are bound, so quotes in them do not touch the statement.
            for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
                names += QStringLiteral(", ") + it.key();
                marks += QStringLiteral(", ?");
                values << it.value();
            }
            names += QStringLiteral(", ID");
            marks += QStringLiteral(", ?");
            values << RecordIds::Next(db, RecordIds::Table::People);
            db.execute(QStringLiteral("INSERT INTO People (") + names + QStringLiteral(") VALUES (") + marks +
                           QStringLiteral(")"),
                       values);
            return 0;
        },
        none);
    if (ok)
        ImportRun::finish();
    return ok;
}

}  // namespace

// Runs the whole import: checks the extension, reads, parses, then writes by mode. Failures are
// shown here or by the functions it calls; the caller gets no result.
void importQuickBooksFile(const QString& file, const QString& mode) {
    if (file.isEmpty() || file.right(4).compare(QLatin1String(".iif"), Qt::CaseInsensitive) != 0) {
        Ui::service().message(tr("This file cannot be imported as an IIF file."));
        return;
    }
    try {
        QString text;
        ImportText::Problem problem;
        IIF::Parsed parsed;
        const IIF::Mode kind = IIF::modeFromText(mode);
        // One window from the command to the last row written.
        std::optional<ImportText::ReadingProgress> reading(std::in_place);
        if (!ImportText::readFile(file, text, problem) || !IIF::parse(text, kind, parsed, problem)) {
            reading.reset();
            ImportText::showProblem(problem);
            return;
        }
        // Frees the file's text before the rows are built. Parsed holds its own strings, so
        // nothing in it still views this text.
        text = QString();
        const bool nothing = (kind == IIF::Mode::Transactions && parsed.groups.isEmpty()) ||
                             (kind == IIF::Mode::Accounts && parsed.accounts.isEmpty()) ||
                             (kind == IIF::Mode::People && parsed.people.isEmpty());
        // Only a message; the switch below still runs, with an empty list.
        if (nothing)
            ImportRun::tellNothingToImport();
        // A file cut short: what it holds whole is imported, and the user
        // learns that the rest is not.
        if (kind == IIF::Mode::Transactions && parsed.unfinishedFrom > 0)
            ImportRun::tellEndsInsideTransaction(tr("Line %1: the split lines from this line on have no ENDTRNS "
                                                    "line after them and are not imported.")
                                                     .arg(parsed.unfinishedFrom));
        switch (kind) {
        case IIF::Mode::Transactions:
            importGroups(parsed.groups);
            break;
        case IIF::Mode::Accounts:
            importAccounts(parsed.accounts);
            break;
        case IIF::Mode::People:
            importPeople(parsed.people);
            break;
        // An unknown mode goes through the same write and finish steps with no rows, for every
        // year.
        case IIF::Mode::Nothing:
            ImportRun::writeGroups({}, {}, ModYearSplit::EveryYear);
            ImportRun::finish();
            break;
        }
    } catch (const std::exception& e) {
        // Exceptions from reading or writing end here. The reading window is already gone by then,
        // since leaving the try block destroys it before the handler runs.
        FailureLog::swallowed(lcData(), "ModDataDoers::importQuickBooksFile", e);
        ImportRun::failUnexpected();
    }
}

}  // namespace ModDataDoers
