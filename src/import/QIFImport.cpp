#include "import/QIFImport.h"

#include "base/FailureLog.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "import/ImportRun.h"
#include "data/NameLookups.h"

#include <algorithm>
#include <optional>

namespace ModDataDoers {

QString GetValueFromQIFString(const QString& line) {
    if (line.isEmpty())
        return QString();
    const QChar code = line[0].toUpper();
    QString rest = line.mid(1);
    if (rest.startsWith(QLatin1Char('\t')))
        rest.remove(0, 1);
    if ((code == u'T' || code == u'$') && !rest.isEmpty() &&
        (rest[0] == u'$' || rest[0] == QChar(0x20AC) || rest[0] == QChar(0x00A3)))
        rest.remove(0, 1);
    return rest;
}

}  // namespace ModDataDoers

namespace QIF {

namespace {

// Sections that list accounts, categories, classes or memorized items rather
// than transactions; their records end with "^" too.
bool startsList(const QString& line) {
    const QString header = line.trimmed();
    if (header.startsWith(QLatin1String("!Account"), Qt::CaseInsensitive))
        return true;
    if (!header.startsWith(QLatin1String("!Type:"), Qt::CaseInsensitive))
        return false;
    const QString type = header.mid(6).trimmed();
    for (const char* list : {"Cat", "Class", "Memorized"})
        if (type.compare(QLatin1String(list), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool startsTransactions(const QString& line) {
    return line.trimmed().startsWith(QLatin1String("!Type:"), Qt::CaseInsensitive) && !startsList(line);
}

}  // namespace

namespace {

// An amount of a record, read once the file's notation is known.
struct AmountAt {
    QString text;
    int line = 0;
    qsizetype record = 0;
    qsizetype split = kOwn;
    static constexpr qsizetype kOwn = -1;     // the record's own "T" amount
    static constexpr qsizetype kNoPart = -2;  // a "$" before the first "S"
};

}  // namespace

bool parse(const QString& text, QVector<Record>& records, ImportText::Problem& problem, int* unfinishedFrom) {
    Record record;
    bool inList = false;
    bool amountSeen = false;  // the record has a "T" or a "$" line
    ImportText::FileAmounts amounts;
    QVector<AmountAt> kept, recordAmounts;  // where the kept amounts go; the open record's amounts
    const auto keep = [&] {
        for (AmountAt& a : recordAmounts) {
            a.record = records.size();
            amounts.note(a.text, a.line, kept.size());
            kept.append(std::move(a));
        }
        recordAmounts.clear();
        records.append(record);
    };
    QString line;
    const auto each = [&](QStringView view, int number) {
        if (view.isEmpty())
            return true;
        line = view.toString();
        const QChar code = line[0].toUpper();
        // A blank or stray line after the last "^" opens no record.
        if ((code.isLetter() || code == u'$' || code == u'^') && record.line == 0)
            record.line = number;
        if (code == u'T' || code == u'$')
            amountSeen = true;
        auto amount = [&](qsizetype split) {
            QString value = ModDataDoers::GetValueFromQIFString(line);
            // A currency sign alone is no amount: the reader is given it.
            if (value.isEmpty() && line.trimmed().size() > 1)
                value = line.mid(1).trimmed();
            recordAmounts.append({value, number, 0, split});
        };
        switch (code.unicode()) {
        case u'!':
            if (startsList(line))
                inList = true;
            else if (startsTransactions(line))
                inList = false;
            break;
        case u'D':
            record.date = ModDataDoers::GetValueFromQIFString(line);
            record.dateLine = number;
            break;
        case u'P':
            record.payee = ModDataDoers::GetValueFromQIFString(line);
            break;
        case u'L':
            record.category = ModDataDoers::GetValueFromQIFString(line);
            break;
        case u'M':
            record.memo = ModDataDoers::GetValueFromQIFString(line);
            break;
        case u'S':
            record.splitStarted = true;
            record.splits.append({ModDataDoers::GetValueFromQIFString(line), QString(), 0});
            break;
        case u'$':
            // A "$" or "E" before the record's first "S" belongs to no part,
            // yet its amount is read as every other.
            if (!inList)
                amount(record.splits.isEmpty() ? AmountAt::kNoPart : record.splits.size() - 1);
            break;
        case u'E':
            if (!record.splits.isEmpty())
                record.splits.last().memo = ModDataDoers::GetValueFromQIFString(line);
            break;
        case u'T':
            if (!inList)
                amount(AmountAt::kOwn);
            break;
        case u'^':
            if (!inList)
                keep();
            recordAmounts.clear();
            record = Record();
            amountSeen = false;
            break;
        default:
            break;  // N, A, C and unknown codes carry nothing that is kept
        }
        return true;
    };
    if (!ImportText::forEachLine(text, each, problem))
        return false;
    // A last record without its "^": a file cut short, or a writer that
    // leaves the last one open. With a date and an amount it is a whole
    // transaction; anything less is left out, and the caller says so.
    if (!inList && record.line > 0) {
        if (!record.date.trimmed().isEmpty() && amountSeen)
            keep();
        else if (unfinishedFrom)
            *unfinishedFrom = record.line;
    }
    return amounts.read(problem, [&](qsizetype index, double value) {
        const AmountAt& a = kept[index];
        Record& r = records[a.record];
        if (a.split == AmountAt::kOwn)
            r.amount = value;
        else if (a.split >= 0)
            r.splits[a.split].amount = value;
    });
}

}  // namespace QIF

namespace ModDataDoers {

namespace {

QString tr(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

void importRecords(const QVector<QIF::Record>& records, qint64 target) {
    const QString unknown = tr("Unknown Account");
    // "12/03/95" is 1995 and "1/15'04" 2004: the apostrophe marks the years
    // from 2000 on.
    ImportRun::Dating dating(ImportText::TwoDigitYears::QifMarks);
    for (const QIF::Record& r : records) {
        if (ImportText::ReadingProgress::cancelAsked())
            return;
        for (qsizetype i = 0; i < std::max<qsizetype>(1, r.splits.size()); ++i)
            dating.note(r.date, r.date.trimmed().isEmpty() ? r.line : r.dateLine);
    }
    if (!dating.settle())
        return;
    ImportRun::Accounts accounts;
    ImportRun::FiscalYears years;
    QVector<ImportRun::Group> groups;
    groups.reserve(records.size());
    auto row = [&](const QIF::Record& r, double amount, const QString& name, const QString& memo) {
        ImportRun::Row out;
        dating.date(r.date, out);
        years.add(out.fiscalYear);
        out.amount = amount;
        out.to = target;
        accounts.touch(target);
        out.from = accounts.resolveAndTouch(name);
        out.memo = memo;
        out.payeeName = r.payee;
        return out;
    };
    for (const QIF::Record& r : records) {
        if (ImportText::ReadingProgress::cancelAsked())
            return;
        ImportRun::Group group;
        if (!r.splitStarted) {
            const QString name = !r.category.isEmpty() ? r.category
                                 : !r.memo.isEmpty()   ? r.memo
                                 : !r.payee.isEmpty()  ? r.payee
                                                       : unknown;
            group.append(row(r, r.amount, name, r.memo));
        } else {
            for (const QIF::Split& split : r.splits) {
                const QString name = !split.category.isEmpty() ? split.category
                                     : !split.memo.isEmpty()   ? split.memo
                                                               : unknown;
                group.append(row(r, split.amount, name, split.memo));
            }
        }
        groups.append(group);
    }
    if (ImportRun::writeGroups(groups, accounts.touched(), years.argument()))
        ImportRun::finish();
}

}  // namespace

void importQIFFile(const QString& file, const QString& /*mode*/) {
    if (file.isEmpty() || file.right(4).compare(QLatin1String(".qif"), Qt::CaseInsensitive) != 0) {
        Ui::service().message(tr("This file cannot be imported as a QIF file."));
        return;
    }
    try {
        QString text;
        ImportText::Problem problem;
        QVector<QIF::Record> records;
        int unfinishedFrom = 0;
        // One window from the command to the last row written; the
        // questions before the writing show over it.
        std::optional<ImportText::ReadingProgress> reading(std::in_place);
        if (!ImportText::readFile(file, text, problem) || !QIF::parse(text, records, problem, &unfinishedFrom)) {
            reading.reset();
            ImportText::showProblem(problem);
            return;
        }
        text = QString();
        // What cannot be imported is told before the account is asked for.
        if (unfinishedFrom > 0)
            ImportRun::tellEndsInsideTransaction(
                tr("Line %1: the record from this line on has no date or no amount and no ^ line after it, and is "
                   "not imported.")
                    .arg(unfinishedFrom));
        else if (records.isEmpty())
            ImportRun::tellNothingToImport();
        if (records.isEmpty())
            return;
        const qint64 target = Globals::SelectAccountByName(QString(), 3);
        if (target == -1)
            return;
        importRecords(records, target);
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "ModDataDoers::importQIFFile", e);
        ImportRun::failUnexpected();
    }
}

}  // namespace ModDataDoers
