#include "import/QIFImport.h"

#include "base/FailureLog.h"
#include "base/UiService.h"
#include "base/UserLocale.h"
#include "base/localizations.h"
#include "import/ImportRun.h"
#include "data/NameLookups.h"

#include <algorithm>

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

bool parse(const QStringList& lines, QVector<Record>& records, ImportText::Problem& problem) {
    Record record;
    bool inList = false;
    const LocaleNumber::Reader numbers(UserLocale::get());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty())
            continue;
        const QChar code = line[0].toUpper();
        auto amount = [&](double& out) {
            const QString text = ModDataDoers::GetValueFromQIFString(line);
            if (ImportText::readAmount(text, out, numbers))
                return true;
            problem = {int(i + 1),
                       localizations::getlocalstring(QStringLiteral("The amount \"%1\" is out of range.")).arg(text)};
            return false;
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
            if (!record.splitStarted) {
                record.splitCategories.clear();
                record.splitAmounts.clear();
                record.splitMemos.clear();
                record.splitStarted = true;
            }
            record.splitCategories << ModDataDoers::GetValueFromQIFString(line);
            break;
        case u'$': {
            double a = 0;
            if (!inList && !amount(a))
                return false;
            record.splitAmounts << a;
            break;
        }
        case u'E':
            record.splitMemos << ModDataDoers::GetValueFromQIFString(line);
            break;
        case u'T':
            if (!inList && !amount(record.amount))
                return false;
            break;
        case u'^':
            if (!inList)
                records.append(record);
            record = Record();
            break;
        default:
            break;  // N, A, C and unknown codes carry nothing that is kept
        }
    }
    return true;
}

}  // namespace QIF

namespace ModDataDoers {

namespace {

QString tr(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

// "1/15'24": the apostrophe QIF writes before the year is a separator.
QString dateText(const QString& text) {
    QString out = text;
    return out.replace(QLatin1Char('\''), QLatin1Char('/'));
}

void importRecords(const QVector<QIF::Record>& records, qint64 target) {
    const QString unknown = tr("Unknown Account");
    ImportRun::Dating dating;
    ImportRun::Accounts accounts;
    ImportRun::FiscalYears years;
    QVector<ImportRun::Group> groups;
    groups.reserve(records.size());
    auto row = [&](const QIF::Record& r, double amount, const QString& name, const QString& memo) {
        ImportRun::Row out;
        dating.date(dateText(r.date), out);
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
        ImportRun::Group group;
        if (!r.splitStarted) {
            const QString name = !r.category.isEmpty() ? r.category
                                 : !r.memo.isEmpty()   ? r.memo
                                 : !r.payee.isEmpty()  ? r.payee
                                                       : unknown;
            group.append(row(r, r.amount, name, r.memo));
        } else {
            const qsizetype count =
                std::max({r.splitCategories.size(), r.splitAmounts.size(), r.splitMemos.size()});
            for (qsizetype i = 0; i < count; ++i) {
                const QString category = r.splitCategories.value(i);
                const QString memo = r.splitMemos.value(i);
                const QString name = !category.isEmpty() ? category : !memo.isEmpty() ? memo : unknown;
                group.append(row(r, r.splitAmounts.value(i, 0.0), name, memo));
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
        QStringList lines;
        ImportText::Problem problem;
        QVector<QIF::Record> records;
        if (!ImportText::readFile(file, text, problem) || !ImportText::splitLines(text, lines, problem) ||
            !QIF::parse(lines, records, problem)) {
            ImportText::showProblem(problem);
            return;
        }
        text.clear();
        lines.clear();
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
