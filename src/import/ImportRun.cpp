#include "import/ImportRun.h"

#include "base/Clock.h"
#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/RunState.h"
#include "base/UiService.h"
#include "base/WindowService.h"
#include "base/localizations.h"
#include "data/LedgerAction.h"
#include "data/LedgerDates.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"
#include "data/NameLookups.h"
#include "data/RecordIds.h"
#include "db/BulkWork.h"
#include "db/Database.h"
#include "format/ModDataDoers.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace ImportRun {

namespace {

// Unreadable dates are named by their first lines, this many at most.
constexpr int kLinesShown = 5;

}  // namespace

Dating::Dating(ImportText::TwoDigitYears years)
    : years_(years), dayFirst_(ImportText::localeDayFirst()), now_(Clock::now()) {
    LedgerDates::settingMonthDay(QStringLiteral("FiscalYearStartDate"), startMonth_, startDay_);
}

void Dating::note(const QString& text, qint64 line) {
    auto found = noted_.find(text);
    if (found == noted_.end()) {
        order_.see(text);
        ImportText::DateParts parts;
        marked_ = marked_ || (ImportText::dateParts(text, parts) && parts.apostrophe);
        found = noted_.insert(text, Noted());
    }
    ++found->rows;
    if (!found->lines.contains(line)) {
        if (found->lines.size() < kLinesShown)
            found->lines.append(line);
        else
            found->moreLines = true;
    }
}

namespace {

// "3, 8, 12": the first lines of some rows, or "3, 5, 7, 9, 11..." when
// there are more than are shown.
QString lineList(QVector<qint64> lines, bool& more) {
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    QStringList shown;
    for (qsizetype i = 0; i < lines.size() && i < kLinesShown; ++i)
        shown << QString::number(lines[i]);
    more = more || lines.size() > kLinesShown;
    return shown.join(QStringLiteral(", ")) + (more ? QStringLiteral("...") : QString());
}

}  // namespace

bool Dating::settle() {
    dayFirst_ = order_.dayFirst();
    // Without one apostrophe year the file does not mark its 2000s, and a
    // slash says nothing about the century.
    if (years_ == ImportText::TwoDigitYears::QifMarks && !marked_)
        years_ = ImportText::TwoDigitYears::Window;
    // Rows without a date are told with the unreadable ones: a line that is
    // no entry at all (an exported account's total line, say) would
    // otherwise be written dated today without a word.
    struct Told {
        qint64 rows = 0;
        QVector<qint64> lines;
        bool moreLines = false;
    } unreadable, undated;
    for (auto it = noted_.cbegin(); it != noted_.cend(); ++it) {
        // Stopped on the import's window: the caller ends it, telling nothing.
        if (ImportText::ReadingProgress::cancelAsked())
            return false;
        Told* told = it.key().trimmed().isEmpty() ? &undated : !read(it.key()).isValid() ? &unreadable : nullptr;
        if (!told)
            continue;
        told->rows += it->rows;
        told->lines += it->lines;
        told->moreLines = told->moreLines || it->moreLines;
    }
    noted_.clear();
    if (unreadable.rows == 0 && undated.rows == 0)
        return true;
    const auto tr = [](const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); };
    // A list cut short ends in its ellipsis rather than a full stop.
    const auto sentence = [&tr](const char* text, const Told& told) {
        bool more = told.moreLines;
        const QString list = lineList(told.lines, more);
        return tr(text).arg(told.rows).arg(list) + (more ? QString() : QStringLiteral("."));
    };
    QStringList parts;
    if (unreadable.rows > 0)
        parts << sentence("%1 row(s) have a date that cannot be read, first on line(s) %2", unreadable);
    if (undated.rows > 0)
        parts << sentence("%1 row(s) have no date, first on line(s) %2", undated);
    parts << tr("Continue dates them today; Cancel imports nothing.");
    return Ui::service().ask(tr("Some dates cannot be read."), parts.join(QLatin1Char(' ')),
                             {tr("Continue"), tr("Cancel")}, 1, 1) == 0;
}

QDate Dating::read(const QString& text) const {
    const QDate day = ImportText::readDate(text, dayFirst_, years_);
    if (day.isValid())
        return day;
    ImportText::DateParts parts;
    if (ImportText::dateParts(text, parts))
        return {};
    if (namedMonths_ && !text.isEmpty() && text[0].isLetter()) {
        const QDate named = namedMonths_(text);
        return ImportText::plausibleDate(named) ? named : QDate();
    }
    // Forms of the user's own (a month by name, say) as typed dates read,
    // but with an imported two-digit year's century.
    QDateTime typed;
    if (ModDataDoers::parsedateb(text, typed, false))
        return ImportText::windowedTypedDate(typed.date(), text);
    return {};
}

void Dating::date(const QString& text, Row& row) {
    auto found = parsed_.constFind(text);
    if (found == parsed_.constEnd()) {
        const QDate day = read(text);
        // The row stores whole seconds; its fiscal year comes from that.
        const QDateTime date = day.isValid()
                                   ? QDateTime(day, QTime(0, 0))
                                   : QDateTime(now_.date(), QTime(now_.time().hour(), now_.time().minute(),
                                                                  now_.time().second()));
        found = parsed_.insert(text, date);
    }
    row.date = *found;
    row.fiscalYear = ModYearSplit::FiscalYearForDate(row.date, startMonth_, startDay_);
}

qint64 Accounts::resolve(const QString& name) {
    const QString key = name.toCaseFolded();
    auto found = cache_.constFind(key);
    if (found == cache_.constEnd())
        found = cache_.insert(key, Globals::FindAccountFromName(name, true));
    return *found;
}

qint64 Accounts::resolveAndTouch(const QString& name) {
    const qint64 id = resolve(name);
    touch(id);
    return id;
}

void Accounts::touch(qint64 account) {
    if (account > 0)
        LedgerAction::AddOnce(touched_, account);
}

void FiscalYears::add(qint64 year) {
    if (!years_.contains(year))
        years_.append(year);
}

qint64 FiscalYears::argument() const { return years_.size() == 1 ? years_.first() : ModYearSplit::EveryYear; }

Progress::Progress(const QString& label, qint64 total) : label_(label), total_(total) {
    wasRunning_ = RunState::instance().ImportRunning;
    RunState::instance().ImportRunning = true;
    window_.emplace(label_, Ui::Waiting::Cancel::Offered, localizations::getlocalstring(QStringLiteral("Import")));
}

Progress::~Progress() {
    window_.reset();
    RunState::instance().ImportRunning = wasRunning_;
}

void Progress::turn() {
    if (!window_->shown()) {
        // Under the window of the import's reading, the moment counts from
        // the command: that window comes up when it is due, and this one is
        // a step of it at once.
        ImportText::ReadingProgress::cancelAsked();
        window_->turn();
    }
    if (window_->shown())
        Ui::service().progressMoved(done_.load(), total_);
}

bool Progress::write(db::Database& db, const std::function<bool()>& row, const std::function<void()>& between) {
    // Cancel pressed while the rows were made ready (a question answered
    // last): not one row is written.
    if (ImportText::ReadingProgress::cancelAsked())
        return false;
    for (bool more = true; more;) {
        std::atomic<bool> cancelled{false};
        if (!db::runAsideUnlessCancelled(
                db,
                [&](db::Database&) {
                    QElapsedTimer slice;
                    slice.start();
                    endSlice_ = false;
                    do {
                        more = row();
                        ++done_;
                    } while (more && !endSlice_ && !cancelled && slice.elapsed() < kSliceMs);
                },
                // The share stands while the slice runs; the window takes
                // its events as Cancel is looked for.
                [this, &cancelled] {
                    turn();
                    if (window_->cancelled())
                        cancelled = true;
                    return cancelled.load();
                }))
            return false;
        if (between)
            between();
        turn();
        if (window_->cancelled())
            return false;
    }
    return true;
}

void Progress::commitAside(db::Database& db) {
    // A run that went by without its window: the commit shows one without
    // Cancel once it is due (at once under the reading's window).
    if (!window_->shown())
        window_.emplace(label_, Ui::Waiting::Cancel::NotOffered,
                        localizations::getlocalstring(QStringLiteral("Import")));
    // Kept by the action for its commit, after this call has returned.
    const auto turn = [this] {
        if (!window_->shown()) {
            ImportText::ReadingProgress::cancelAsked();
            window_->turn();
        } else {
            Ui::service().progressMoved(0, 0);
        }
        // The window shown offers Cancel no more: the commit cannot be
        // stopped.
        if (window_->shown() && !std::exchange(cancelGone_, true))
            Ui::service().progressCancelTakenAway();
    };
    turn();
    db.commitAside(turn);
}

namespace {

// Rows whose both accounts are known are the ones written.
bool writable(const Row& row) { return row.to > 0 && row.from > 0; }

}  // namespace

bool writeGroups(const QVector<Group>& groups, const QVector<qint64>& touched, qint64 fiscalYear) {
    qint64 total = 0;
    for (const Group& g : groups)
        total += g.size();
    Progress progress(localizations::getlocalstring(QStringLiteral("Importing transactions:")), total);
    return LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        try {
            owed.add(touched, fiscalYear);
            // Each row goes into every index of a large ledger at its own
            // place: the usual page cache would read most of them back.
            const db::BulkWorkScope bulk(db);
            Globals::PayeeFinder payees(db);
            auto insert = db.prepare(QStringLiteral(
                "INSERT INTO Transactions (DateCreated, FiscalYear, Amount, AccountTo, AccountFrom, Memo, Payee, "
                "TransactionAttachedTo, Currency, ID, ExchangeRate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // A file is written for the account it is imported into (a bank's
            // statement), so its amounts are in that account's currency, at
            // its rate of today where rates are kept per item.
            QHash<qint64, std::pair<QVariant, QVariant>> currencies;
            const auto currencyOf = [&](qint64 account) {
                auto known = currencies.constFind(account);
                if (known == currencies.constEnd()) {
                    const QVariant currency = LedgerMoney::accountCurrency(db, account);
                    known = currencies.insert(account, {currency, LedgerMoney::entryRate(currency)});
                }
                return *known;
            };
            // Where the run has come to: a group, a row of it, how many of
            // its rows are written and the head row's ID once written.
            qsizetype g = 0, r = 0;
            int toWrite = 0;
            qint64 head = 0;
            const auto nextRow = [&] {
                if (g >= groups.size())
                    return false;
                const Group& group = groups[g];
                if (r == 0) {
                    toWrite = 0;
                    for (const Row& row : group)
                        toWrite += writable(row) ? 1 : 0;
                    head = 0;
                }
                if (r < group.size()) {
                    const Row& row = group[r];
                    const qint64 payee = payees.find(row.payeeName);
                    if (writable(row)) {
                        const qint64 attachedTo = toWrite == 1 ? 0 : (head == 0 ? -2 : head);
                        const auto& [currency, rate] = currencyOf(row.to);
                        insert.reset();
                        insert.bindText(1, LedgerDates::toSqlDateTime(row.date))
                            .bindInt(2, row.fiscalYear)
                            .bindDouble(3, row.amount)
                            .bindInt(4, row.to)
                            .bindInt(5, row.from)
                            .bindText(6, row.memo)
                            .bindInt(7, payee)
                            .bindInt(8, attachedTo)
                            .bind(9, currency)
                            .bindInt(10, RecordIds::Next(db, RecordIds::Table::Transactions))
                            .bind(11, rate);
                        insert.run();
                        if (attachedTo == -2)
                            head = db.lastInsertRowId();
                    }
                    ++r;
                }
                if (r >= group.size()) {
                    ++g;
                    r = 0;
                }
                return g < groups.size();
            };
            if (!progress.write(db, nextRow))
                return false;  // undone whole
            progress.commitAside(db);
            return true;
        } catch (const db::DatabaseError&) {
            throw;
        } catch (const std::exception& e) {
            FailureLog::swallowed(lcData(), "ImportRun::writeGroups", e);
            failUnexpected();
            return false;
        }
    });
}

namespace {

// Errors after which no further line can be written either.
bool companyFileFailing(int code) {
    switch (code & 0xFF) {
    case 5:   // SQLITE_BUSY
    case 6:   // SQLITE_LOCKED
    case 7:   // SQLITE_NOMEM
    case 8:   // SQLITE_READONLY
    case 10:  // SQLITE_IOERR
    case 11:  // SQLITE_CORRUPT
    case 13:  // SQLITE_FULL
    case 14:  // SQLITE_CANTOPEN
    case 26:  // SQLITE_NOTADB
        return true;
    default:
        return false;
    }
}

}  // namespace

bool writeEachLine(qint64 count, const std::function<qint64(db::Database&, qint64 line)>& writeLine,
                   QVector<qint64>& written) {
    return writeEachLine(count, writeLine, written, ModYearSplit::EveryYear);
}

bool writeEachLine(qint64 count, const std::function<qint64(db::Database&, qint64 line)>& writeLine,
                   QVector<qint64>& written, qint64 fiscalYear) {
    Progress progress(localizations::getlocalstring(QStringLiteral("Importing:")), count);
    QVector<qint64> kept;
    const bool ok = LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        try {
            // The savepoints must nest in a transaction of the action's own:
            // releasing an outermost savepoint would commit the line.
            if (!db.inTransaction())
                db.execute(QStringLiteral("BEGIN"));
            qint64 i = 0;
            bool refused = false;
            const auto nextLine = [&] {
                if (i >= count)
                    return false;
                db.execute(QStringLiteral("SAVEPOINT importline"));
                try {
                    const qint64 account = writeLine(db, i);
                    db.execute(QStringLiteral("RELEASE importline"));
                    if (account > 0)
                        kept.append(account);
                } catch (const db::DatabaseError& e) {
                    if (companyFileFailing(e.code()) || !db.inTransaction())
                        throw;
                    db.execute(QStringLiteral("ROLLBACK TO importline"));
                    db.execute(QStringLiteral("RELEASE importline"));
                    // Told on the main thread before the next line.
                    refused = true;
                    progress.endSlice();
                }
                return ++i < count;
            };
            const auto tellRefused = [&refused] {
                // The connection still holds the refused statement's error.
                if (std::exchange(refused, false))
                    OpenCompany::instance().DisplayDatabaseError(false);
            };
            if (!progress.write(db, nextLine, tellRefused))
                return false;  // undone whole
            progress.commitAside(db);
            owed.add(kept, fiscalYear);
            return true;
        } catch (const db::DatabaseError&) {
            throw;
        } catch (const std::exception& e) {
            FailureLog::swallowed(lcData(), "ImportRun::writeEachLine", e);
            failUnexpected();
            return false;
        }
    });
    if (ok)
        written = kept;
    return ok;
}

void failUnexpected() {
    OpenCompany& company = OpenCompany::instance();
    // Inside the import's action, the action undoes it once its statements
    // give up.
    if (company.hasOpenCompany() && !company.OrdersDB->inAction())
        company.OrdersDB->rollback();
    Ui::service().message(localizations::getlocalstring(QStringLiteral("There was an error importing the file.")));
}

void reloadCompanySettingsWindow() {
    reloadCompanySettingsWindow({"IRFloadtransactionAmount", "IRFloadaccounts", "IRFloadPeople"});
}

void reloadCompanySettingsWindow(std::initializer_list<const char*> reloads) {
    QObject* window = Windows::service().companySettingsWindow();
    if (!window)
        return;
    // Reached by name: the window declares its reloads invokable, and the
    // imports need nothing else of it.
    for (const char* reload : reloads)
        if (window->metaObject()->indexOfMethod(QByteArray(reload) + "()") >= 0)
            QMetaObject::invokeMethod(window, reload, Qt::DirectConnection);
}

void finish() { reloadCompanySettingsWindow(); }

void tellNothingToImport() {
    Ui::service().message(localizations::getlocalstring(QStringLiteral("The file holds nothing to import.")),
                          localizations::getlocalstring(
                              QStringLiteral("No line of the file is of the kind this import reads.")));
}

void tellEndsInsideTransaction(const QString& explanation) {
    Ui::service().message(localizations::getlocalstring(QStringLiteral("The file ends inside a transaction.")),
                          explanation);
}

}  // namespace ImportRun
