/*
 * Turns a stored recurring transaction into the texts and picker values an editor shows, and turns
 * the user's entries back into a row of RecurringTransactions. Loading reads the row by ID, or
 * gives defaults for ID -1. Saving resolves typed names to IDs, checks accounts, then date, count
 * and amount, and writes inside one LedgerAction::Run, where the names are checked a second time.
 * The date is stored in two ways: a new item keeps it stepped back by one interval, while a
 * rewritten item keeps the entered date itself. Either way the day of the month is stored
 * separately in RecurDay.
 */
#include "editors/RecurringItem.h"

#include "base/Clock.h"
#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/AccountPairing.h"
#include "data/LedgerAction.h"
#include "data/NamedRecords.h"
#include "data/RecordIds.h"
#include "data/RecurringDue.h"
#include "db/Database.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"
#include "format/WholeRange.h"

#include <algorithm>

namespace RecurringItem {

namespace {

using localizations::getlocalstring;

QString moneyText(double amount) {
    return Formatters::formatmoney(ModDataDoers::cstb(amount, false), false, false, QString());
}

// The counts the schedule steps by: below 1 an item would never recur, and
// past the largest int the date arithmetic cannot step.
constexpr LocaleNumber::WholeRange kCounts{1, 2147483647};

}  // namespace

Loaded newItem() {
    Loaded item;
    const QDate today = Clock::today();
    item.status = Loaded::NewItem;
    // The day number can run past the end of the month, 35 for a 28th, so this counts on makeDate
    // carrying it into the next month.
    item.date = DateHelper::shortDateText(DateHelper::makeDate(today.year(), today.month(), today.day() + 7));
    item.count = QStringLiteral("1");
    item.unit = Months;
    item.caption = getlocalstring(QStringLiteral("Initial Date:"));
    return item;
}

Loaded load(qint64 recurID) {
    // An ID of -1 stands for an item not yet stored; save gives it the same meaning.
    if (recurID == -1)
        return newItem();
    Loaded item;
    item.caption = getlocalstring(QStringLiteral("Initial Date:"));
    try {
        auto st = OpenCompany::instance().db().prepare(
            QStringLiteral("SELECT * FROM RecurringTransactions WHERE ID = ? LIMIT 1"));
        st.bindInt(1, recurID);
        if (!st.step()) {
            item.status = Loaded::Missing;
            Ui::service().message(
                getlocalstring(QStringLiteral("This Recurring Transaction could not be found in the database!")));
            return item;
        }
        item.status = Loaded::Stored;
        item.from = st.intValue(QStringLiteral("AccountFrom"));
        item.to = st.intValue(QStringLiteral("AccountTo"));
        item.payee = st.intValue(QStringLiteral("Payee"));
        item.amount = moneyText(st.doubleValue(QStringLiteral("Amount")));
        item.memo = st.textValue(QStringLiteral("Memo"));
        QDateTime date = DateHelper::fromSqlText(st.textValue(QStringLiteral("LastRecur")));
        // An unreadable LastRecur is shown as now, which is not before the start of today, so the
        // caption below stays "Initial Date:".
        if (!date.isValid())
            date = Clock::now();
        // Comparing with midnight instead of the present moment keeps an item dated earlier today
        // under "Initial Date:", while one from yesterday at 23:59 gets "Last Recur:".
        const QDateTime startOfToday(Clock::today(), QTime(0, 0));
        item.caption = getlocalstring(date < startOfToday ? QStringLiteral("Last Recur:") : QStringLiteral("Initial Date:"));
        item.date = DateHelper::shortDateText(date.date());
        item.count = QString::number(st.intValue(QStringLiteral("RecurValue")));
        const qint64 interval = st.intValue(QStringLiteral("RecurInterval"));
        // The unit pop-up has rows 0 to 2, so a stored interval outside them, such as 7, is shown
        // as months.
        item.unit = (interval >= Years && interval <= Days) ? int(interval) : Months;
    } catch (const std::exception& e) {
        // The sheet still opens, empty, as for a row that could not be read.
        FailureLog::swallowed(lcData(), "RecurringItem::load", e);
        // Fields read before the exception are dropped, so a half-read row does not reach the
        // editor, and the QueryFailed status makes fillsPickers() false.
        item = Loaded{};
        item.status = Loaded::QueryFailed;
        item.caption = getlocalstring(QStringLiteral("Initial Date:"));
    }
    return item;
}

// Two different failures end in an invalid QDateTime, which save turns into a refusal: StepRecur
// can refuse the step, or the step can land on a date that readsBack rejects. A unit outside 0 to
// 2 gives the date back unstepped.
QDateTime stepBack(const QDateTime& date, qint64 count, int unit) {
    QDateTime back = date;
    if (unit < Years || unit > Days)
        return back;
    // Stepping forward again on the entered day gives the entered date back,
    // whatever day the earlier month lacks.
    if (!ModDataDoers::StepRecur(unit, -count, date.date().day(), back) || !DateHelper::readsBack(back.date()))
        return QDateTime();
    return back;
}

// Counts from 1 January of the first year read, so the result is 0 when no whole step fits and
// negative for a day in an earlier year. For 15 March two years after that first year the answers
// are 2 years or 2 * 12 + 3 - 1 = 26 months, the latter landing in January of the first year. An
// unknown unit has no limit of its own, because stepBack does not step for it.
qint64 largestStepBack(const QDate& day, int unit) {
    const QDate first(DateHelper::kFirstYearRead, 1, 1);
    switch (unit) {
    case Years:
        return day.year() - first.year();
    case Months:
        return qint64(day.year() - first.year()) * 12 + day.month() - 1;
    case Days:
        return day.toJulianDay() - first.toJulianDay();
    default:
        return kCounts.largest;
    }
}

namespace {

// A box with no row chosen but a name typed: the ID the file holds for the
// name when the box lacked it (filled before the name was made, or from a
// read that failed). False when the names could not be read (told).
bool typedOnFile(std::optional<qint64>& chosen, NamedRecords::Kind kind, const QString& typed) {
    if (chosen || typed.isEmpty())
        return true;
    qint64 id = 0;
    if (!NamedRecords::findTyped(kind, typed, id, NamedRecords::nothingSaved()))
        return false;
    // A name that is not found leaves the choice empty and still returns true. For an account,
    // save then asks the user to select one; a payee goes on to the inFile check as ID 0 with its
    // typed text.
    if (id > 0)
        chosen = id;
    return true;
}

QVector<NamedRecords::Named> namedIn(const Entries& e) {
    using NamedRecords::Kind;
    return {{Kind::Account, e.from.value_or(0), e.fromName},
            {Kind::Account, e.to.value_or(0), e.toName},
            {Kind::Person, e.payee.value_or(0), e.payeeName}};
}

}  // namespace

// Each check returns at once, so their order decides which message appears when several entries
// are wrong. The order also matters to the code: both accounts must be known to be present before
// they are dereferenced, and the date and count must be read before the step back is tried.
SaveResult save(qint64 recurID, const Entries& typed, Entry* refused) {
    UiService& ui = Ui::service();
    Entry ignored = Entry::None;
    // Binding to a local when the caller passes null lets the checks below set the refused entry
    // without testing the pointer each time.
    Entry& about = refused ? *refused : ignored;
    about = Entry::None;
    // typedOnFile fills IDs into this copy, so everything below must read entries; the caller's
    // typed may still lack an ID that was found by name.
    Entries entries = typed;
    using NamedRecords::Kind;
    if (!typedOnFile(entries.from, Kind::Account, entries.fromName) ||
        !typedOnFile(entries.to, Kind::Account, entries.toName) ||
        !typedOnFile(entries.payee, Kind::Person, entries.payeeName))
        return SaveResult::Refused;
    if (!entries.from || !entries.to) {
        Ui::refuse(getlocalstring(QStringLiteral("You must first select an Account To and an Account From.")));
        // With both accounts missing the focus goes to From, and To is named when From is already
        // there.
        about = entries.from ? Entry::To : Entry::From;
        return SaveResult::Refused;
    }
    if (*entries.to == *entries.from) {
        Ui::refuse(getlocalstring(QStringLiteral("You cannot create a transaction from an Account to itself.")) +
                   QStringLiteral("\r\r") +
                   getlocalstring(QStringLiteral("Please select a different Account To or Account From.")));
        about = Entry::To;
        return SaveResult::Refused;
    }
    // A type read from an account deleted since would pass for a bank's.
    if (const NamedRecords::Answer named = NamedRecords::inFile(namedIn(entries)); !named.present()) {
        NamedRecords::tell(named, NamedRecords::nothingSaved());
        return SaveResult::Refused;
    }
    if (!Globals::CheckAccountToAccount(*entries.to, *entries.from, -1)) {
        Ui::refuse(getlocalstring(QStringLiteral("The Account To and Account From are not compatible Dorivori!")) +
                   QStringLiteral("\r\r") +
                   getlocalstring(QStringLiteral("Please select a different Account To or Account From. Expense "
                                                 "Dorivori and Income Dorivori, for example, are not compatible.")));
        about = Entry::To;
        return SaveResult::Refused;
    }
    QDateTime parsed;
    if (!ModDataDoers::parsedateb(entries.date, parsed, false)) {
        Ui::refuse(getlocalstring(QStringLiteral(
            "The Date format is not compatible with your system setup. Please try entering another date.")));
        about = Entry::Date;
        return SaveResult::DateRefused;
    }
    // A typed day starts at midnight, so its occurrence falls due on that day
    // whatever time of day the date reader would have given it.
    const QDateTime day(parsed.date(), QTime(0, 0));
    // A count the schedule cannot step by, or an amount that does not read,
    // is refused with a word, never stored as another number.
    const LocaleNumber::WholeReading countRead = LocaleNumber::readWholeIn(entries.count, kCounts);
    if (!countRead.ok()) {
        Ui::refuse(LocaleNumber::refusalMessage(countRead.problem, entries.count, kCounts),
                   LocaleNumber::wholeFieldTakes(getlocalstring(QStringLiteral("The number of years, months or days")),
                                                 kCounts));
        about = Entry::Count;
        return SaveResult::Refused;
    }
    const LocaleNumber::AmountReading amountRead = LocaleNumber::readBounded(entries.amount, LocaleNumber::kLargestAmount);
    if (!amountRead.ok()) {
        Ui::refuse(LocaleNumber::refusalMessage(amountRead.problem, entries.amount, LocaleNumber::kLargestAmount),
                   LocaleNumber::amountFieldTakes(getlocalstring(QStringLiteral("The amount")),
                                                  LocaleNumber::kLargestAmount));
        about = Entry::Amount;
        return SaveResult::Refused;
    }
    const double amount = amountRead.value;
    const qint64 recurValue = countRead.value;
    // A new item keeps the occurrence one step before its date, which has to
    // be a date the program reads back.
    const QDateTime back = recurID == -1 ? stepBack(day, recurValue, entries.unit) : day;
    // This test must come before the general one below. In the first year read, a yearly item has
    // a largest step of 0, so asking for a smaller count could not help and the user is told to
    // change the date.
    if (!back.isValid() && largestStepBack(day.date(), entries.unit) < kCounts.smallest) {
        // No count at all steps back from it: the date is what is wrong.
        QDateTime earliest(QDate(DateHelper::kFirstYearRead, 1, 1), QTime(0, 0));
        // Stepping the first readable date forward by one unit gives the earliest date the message
        // can offer, for example 1 January of the following year for a yearly item.
        ModDataDoers::StepRecur(entries.unit, kCounts.smallest, 0, earliest);
        Ui::refuse(getlocalstring(QStringLiteral("The date %1 is too early.")).arg(DateHelper::shortDateText(day.date())),
                   getlocalstring(QStringLiteral("A new item is kept one step before its date, and no date before %1 "
                                                 "is read: the date takes a day from %2 on."))
                       .arg(DateHelper::shortDateText(QDate(DateHelper::kFirstYearRead, 1, 1)),
                            DateHelper::shortDateText(earliest.date())));
        about = Entry::Date;
        return SaveResult::DateRefused;
    }
    if (!back.isValid()) {
        // Here at least one step fits, so the message narrows the allowed range to what this date
        // permits: if 26 months fit, a count of 30 is refused with 1 to 26 as the range.
        const LocaleNumber::WholeRange fits{kCounts.smallest, largestStepBack(day.date(), entries.unit)};
        // The order must match the Unit values, which index this array. It has no entry for other
        // units and relies on stepBack returning their date unstepped, so that they do not arrive
        // here.
        const char* units[] = {"The number of years before %1", "The number of months before %1",
                               "The number of days before %1"};
        Ui::refuse(LocaleNumber::refusalMessage(LocaleNumber::Problem::TooLarge, entries.count, fits),
                   LocaleNumber::wholeFieldTakes(
                       getlocalstring(QString::fromLatin1(units[entries.unit])).arg(DateHelper::shortDateText(day.date())),
                       fits));
        about = Entry::Count;
        return SaveResult::Refused;
    }

    // The lambda reports through these two variables why it returned false; after Run they
    // separate a vanished row or name from a failed write.
    bool missing = false;
    NamedRecords::Answer named;
    const bool saved = LedgerAction::Run([&](db::Database& db) {
        // An account or payee can disappear between the first check and the write, so the names
        // are looked up again through the database handle the write uses.
        named = NamedRecords::inFile(db, namedIn(entries));
        if (!named.present())
            return false;
        RecurDay::keep(db);
        if (recurID == -1) {
            auto insert = db.prepare(QStringLiteral(
                "INSERT INTO RecurringTransactions (Memo, Amount, RecurValue, RecurInterval, AccountFrom, AccountTo, "
                "Payee, LastRecur, ID, RecurDay) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            insert.bindText(1, entries.memo)
                .bindDouble(2, amount)
                .bindInt(3, recurValue)
                .bindInt(4, entries.unit)
                .bindInt(5, *entries.from)
                .bindInt(6, *entries.to);
            if (entries.payee)
                insert.bindInt(7, *entries.payee);
            else
                insert.bindNull(7);
            insert.bindText(8, DateHelper::toSqlText(back));
            insert.bindInt(9, RecordIds::Next(db, RecordIds::Table::RecurringItems));
            // The day comes from the entered date, not from back: an item dated 31 March steps
            // back to the last day of February, yet must keep 31 to return to the 31st.
            insert.bindInt(10, day.date().day());
            insert.run();
            return true;
        }
        auto stored =
            db.prepare(QStringLiteral("SELECT ID, RecurDay FROM RecurringTransactions WHERE ID = ? LIMIT 1"));
        stored.bindInt(1, recurID);
        // Without this test, an update of a row deleted since loading would match nothing and
        // still be reported as saved.
        if (!stored.step()) {
            missing = true;
            return false;
        }
        // The date shown again (a month's end the item fell on) keeps the
        // item's day; another date gives it that date's day.
        const int recurDay = RecurDay::of(day.date(), stored.value(1));
        stored.reset();
        // The payee is rewritten only when one is chosen; the stored one stays.
        const QString payee = entries.payee ? QStringLiteral("Payee = ?, ") : QString();
        auto update = db.prepare(QStringLiteral("UPDATE RecurringTransactions SET Memo = ?, Amount = ?, Currency = ?, "
                                                "RecurValue = ?, RecurInterval = ?, AccountFrom = ?, AccountTo = ?, ") +
                                 payee + QStringLiteral("LastRecur = ?, RecurDay = ? WHERE ID = ?"));
        update.bindText(1, entries.memo)
            .bindDouble(2, amount)
            .bindText(3, ModCurrency::defaultcurrency())
            .bindInt(4, recurValue)
            .bindInt(5, entries.unit)
            .bindInt(6, *entries.from)
            .bindInt(7, *entries.to);
        // The optional payee shifts the placeholders after it. Without one, LastRecur, RecurDay
        // and ID are 8, 9 and 10; with one, the payee takes 8 and they become 9, 10 and 11. A
        // column added to the SET list has to move these numbers too.
        int next = 8;
        if (entries.payee)
            update.bindInt(next++, *entries.payee);
        update.bindText(next, DateHelper::toSqlText(day));
        update.bindInt(next + 1, recurDay);
        update.bindInt(next + 2, recurID);
        update.run();
        return true;
    });
    if (saved)
        return SaveResult::Saved;
    // These messages wait until Run has returned, so no message box is opened from inside the
    // write.
    if (missing) {
        ui.message(getlocalstring(QStringLiteral("This Recurring Transaction could not be found in the database!")));
        return SaveResult::Refused;
    }
    if (!named.present()) {
        NamedRecords::tell(named, NamedRecords::nothingSaved());
        return SaveResult::Refused;
    }
    // What remains is a write that did not go through for a reason other than a missing row or
    // name.
    return SaveResult::Failed;
}

}  // namespace RecurringItem
